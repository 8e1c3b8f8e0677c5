#include "updater/release_manifest.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "support/json.hpp"

namespace tessaline::updater {
namespace {

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

std::optional<std::uint64_t> numeric_part(std::string_view text) {
  if (!is_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> version_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  while (true) {
    std::size_t dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts;
}

int compare_identifier(const std::string& a, const std::string& b) {
  const bool a_number = is_digits(a), b_number = is_digits(b);
  if (a_number && b_number) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;  // no leading zeros
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }
  if (a_number != b_number) return a_number ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// A text member: absent and null give none; another type is an error naming the field.
Result<std::optional<std::string>> optional_text_member(const Json& object, std::string_view key) {
  auto it = object.find(std::string(key));
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return fail(fmt::format("the `{}` field of the updater response is not a text", key));
  return std::optional<std::string>(it->get<std::string>());
}

Result<std::string> required_text(const Json& object, std::string_view key) {
  auto value = optional_text_member(object, key);
  if (!value) return fail(std::move(value.error()));
  if (!*value) return fail(fmt::format("the `{}` field was not set on the updater response", key));
  return std::move(**value);
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  const std::string refused = fmt::format("\"{}\" is not a semantic version", text);
  SemVer version;
  std::string_view rest = text;
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    std::string_view build = rest.substr(plus + 1);
    for (auto part : version_parts(build))
      if (!is_identifier(part)) return fail(refused);
    version.build = std::string(build);
    rest = rest.substr(0, plus);
  }
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    for (auto part : version_parts(rest.substr(dash + 1))) {
      if (!is_identifier(part) || (is_digits(part) && !numeric_part(part))) return fail(refused);
      version.pre_release.emplace_back(part);
    }
    rest = rest.substr(0, dash);
  }
  auto core = version_parts(rest);
  if (core.size() != 3) return fail(refused);
  auto major = numeric_part(core[0]), minor = numeric_part(core[1]), patch = numeric_part(core[2]);
  if (!major || !minor || !patch) return fail(refused);
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

int compare_semver(const SemVer& a, const SemVer& b) {
  for (auto [x, y] : {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}})
    if (x != y) return x < y ? -1 : 1;
  // A pre-release ranks below its release.
  if (a.pre_release.empty() != b.pre_release.empty()) return a.pre_release.empty() ? 1 : -1;
  const std::size_t shared = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < shared; ++i)
    if (int order = compare_identifier(a.pre_release[i], b.pre_release[i])) return order;
  if (a.pre_release.size() == b.pre_release.size()) return 0;
  return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

std::string_view platform_key() {
#if defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-x86_64";
#endif
}

Result<std::optional<UpdateDescription>> read_release_manifest(std::string_view body, std::string_view running_version,
                                                               std::string_view platform) {
  auto parsed = json::parse_text(body);
  if (!parsed) return fail(fmt::format("the release manifest is not valid JSON: {}", parsed.error()));
  if (!parsed->is_object()) return fail("the release manifest is not a JSON object");
  const Json& manifest = *parsed;

  UpdateDescription update;
  auto version = optional_text_member(manifest, "version");
  if (!version) return fail(std::move(version.error()));
  if (!*version) {
    version = optional_text_member(manifest, "name");
    if (!version) return fail(std::move(version.error()));
  }
  if (!*version) return fail("the `version` field was not set on the updater response");
  update.version = std::move(**version);
  auto offered = parse_semver(update.version);
  if (!offered) return fail(fmt::format("the release manifest's version {}", offered.error()));

  auto notes = optional_text_member(manifest, "notes");
  if (!notes) return fail(std::move(notes.error()));
  update.notes = std::move(*notes);
  auto date = optional_text_member(manifest, "pub_date");
  if (!date) return fail(std::move(date.error()));
  update.pub_date = std::move(*date);

  const Json* entry = &manifest;
  if (auto platforms = manifest.find("platforms"); platforms != manifest.end() && !platforms->is_null()) {
    if (!platforms->is_object()) return fail("the `platforms` field of the updater response is not an object");
    auto found = platforms->find(std::string(platform));
    if (found == platforms->end())
      return fail(fmt::format("the platform `{}` was not found on the updater response's `platforms`", platform));
    if (!found->is_object())
      return fail(fmt::format("the platform `{}` of the updater response is not an object", platform));
    entry = &*found;
  }
  auto url = required_text(*entry, "url");
  if (!url) return fail(std::move(url.error()));
  auto signature = required_text(*entry, "signature");
  if (!signature) return fail(std::move(signature.error()));
  // Only the web's schemes: the address comes from outside and names what the client opens.
  if (!url->starts_with("https://") && !url->starts_with("http://"))
    return fail("the `url` field of the updater response is not an http or https address");
  update.url = std::move(*url);
  update.signature = std::move(*signature);

  auto running = parse_semver(running_version);
  if (!running) return fail(fmt::format("the running version {}", running.error()));
  if (compare_semver(*offered, *running) <= 0) return std::optional<UpdateDescription>{};
  return std::optional<UpdateDescription>(std::move(update));
}

}  // namespace tessaline::updater
