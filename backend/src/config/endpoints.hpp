#pragma once

// The addresses of the fixed public hosts the program talks to (identity, storage providers,
// catalogue and release hosts), in one named table. An endpoints file named by the environment
// variable TESSALINE_ENDPOINTS replaces entries at start; tests point them at loopback fakes.
// Addresses built on a configured MAIN_VITE_* base stay on that base and are not listed here.

#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tessaline {

// Entry names: lower-case words joined by "-". Each hosted-service client names its own.
namespace endpoint {
inline constexpr std::string_view kCatalog = "catalog";
inline constexpr std::string_view kReleaseManifest = "release-manifest";
inline constexpr std::string_view kReleasePublicKey = "release-public-key";
}  // namespace endpoint

struct EndpointDefault {
  std::string_view name;
  std::string_view address;  // an origin or URL; empty where this build has no value
};

// Every known entry with its built-in address.
std::span<const EndpointDefault> known_endpoints();

class Endpoints {
 public:
  // The built-in table.
  Endpoints();

  // The built-in table with the entries of a JSON file {"<name>": "<origin or URL>"}. A file that
  // cannot be read, is not such an object, or names an unknown entry is an error naming it.
  static Result<Endpoints> from_file(const std::filesystem::path& file);
  // As from_file for the file TESSALINE_ENDPOINTS names; the built-in table when it is unset or empty.
  static Result<Endpoints> from_environment();

  // The entry's address ("" when it has none, or for a name that is not an entry).
  const std::string& get(std::string_view name) const;
  // Whether the endpoints file named this entry.
  bool overridden(std::string_view name) const;
  // Replaces one entry (tests, injected tables); unknown names are refused.
  Status set(std::string_view name, std::string address);

 private:
  std::map<std::string, std::string, std::less<>> entries_;
  std::set<std::string, std::less<>> overridden_;
};

}  // namespace tessaline
