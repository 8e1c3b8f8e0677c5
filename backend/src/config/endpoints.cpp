/*
 * Keeps a table of named service addresses that starts from built-in values and can be partly
 * replaced from a JSON file. from_environment picks between the plain table and from_file, which
 * builds a fresh table, passes each entry through set and notes its name as overridden. The set of
 * names is fixed by the constructor: set changes addresses but never adds an entry. Readers then
 * use get and overridden, neither of which reports an error for an unknown name.
 */
#include "config/endpoints.hpp"

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "support/json.hpp"

namespace tessaline {

namespace {

// Keep the names sorted; each hosted-service client adds its entries here.
constexpr std::array kKnown = {
    EndpointDefault{endpoint::kCatalog, ""},
    EndpointDefault{"dropbox-account-info", "https://api.dropboxapi.com"},
    EndpointDefault{"dropbox-api", "https://api.dropboxapi.com"},
    EndpointDefault{"dropbox-content", "https://content.dropboxapi.com"},
    EndpointDefault{"google-account-info", "https://www.googleapis.com"},
    EndpointDefault{"google-apis", "https://www.googleapis.com"},
    EndpointDefault{"google-authorize", "https://accounts.google.com"},
    EndpointDefault{"google-token", "https://oauth2.googleapis.com"},
    EndpointDefault{"identity-toolkit", "https://identitytoolkit.googleapis.com"},
    EndpointDefault{"microsoft-account-info", "https://graph.microsoft.com"},
    EndpointDefault{"microsoft-graph", "https://graph.microsoft.com"},
    EndpointDefault{"microsoft-login", "https://login.microsoftonline.com"},
    EndpointDefault{endpoint::kReleaseManifest, ""},
    EndpointDefault{endpoint::kReleasePublicKey, ""},
    EndpointDefault{"secure-token", "https://securetoken.googleapis.com"},
};

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run.
std::span<const EndpointDefault> known_endpoints() { return kKnown; }

Endpoints::Endpoints() {
  for (const auto& entry : kKnown) entries_.emplace(std::string(entry.name), std::string(entry.address));
}

Result<Endpoints> Endpoints::from_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(fmt::format("endpoints file {} cannot be read", file.string()));
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return fail(fmt::format("endpoints file {} cannot be read", file.string()));
  auto parsed = json::parse_text(text.str());
  if (!parsed || !parsed->is_object())
    return fail(fmt::format("endpoints file {} is not a JSON object of addresses", file.string()));
  // Starting from the built-in table means that entries the file omits keep their defaults. An
  // error on any entry returns without the table, so a file is never applied in part.
  Endpoints table;
  for (const auto& [name, value] : parsed->items()) {
    if (!value.is_string())
      return fail(fmt::format("endpoints file {}: entry \"{}\" is not a text", file.string(), name));
    // set refuses names outside the table, so a misspelt name in the file becomes an error instead
    // of being ignored.
    if (auto set = table.set(name, value.get<std::string>()); !set)
      return fail(fmt::format("endpoints file {}: {}", file.string(), set.error()));
    // Only this line marks an entry as overridden. It does so even if the file repeats the
    // built-in address, while a direct call of set leaves the mark untouched.
    table.overridden_.insert(name);
  }
  return table;
}

Result<Endpoints> Endpoints::from_environment() {
  const char* path = std::getenv("TESSALINE_ENDPOINTS");
  if (!path || !*path) return Endpoints();
  return from_file(path);
}

const std::string& Endpoints::get(std::string_view name) const {
  // The function returns a reference, so the empty answer needs an object that outlives the call.
  // A reference to a real entry lasts as long as the table and shows later changes made by set.
  static const std::string none;
  auto found = entries_.find(name);
  return found == entries_.end() ? none : found->second;
}

bool Endpoints::overridden(std::string_view name) const { return overridden_.contains(name); }

Status Endpoints::set(std::string_view name, std::string address) {
  auto found = entries_.find(name);
  if (found == entries_.end()) return fail(fmt::format("unknown endpoint \"{}\"", name));
  // The address is stored as given, without any check of its form.
  found->second = std::move(address);
  return ok();
}

}  // namespace tessaline
