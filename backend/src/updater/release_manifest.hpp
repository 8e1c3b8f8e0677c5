#pragma once

// The release host's signed release manifest: one JSON object naming the newest release
// ("version", or "name" in its place; optional "notes" and "pub_date") and where its package lies,
// either per platform under "platforms" ({"linux-x86_64": {"url", "signature"}, …}) or as "url"
// and "signature" at the top level. Versions are semantic versions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace tessaline::updater {

// A semantic version: MAJOR.MINOR.PATCH with an optional pre-release ("-rc.1") and build
// ("+abc") part; the build part takes no part in the order.
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;
  std::string build;
};
Result<SemVer> parse_semver(std::string_view text);
// Below zero when a comes first, zero when they rank equal, above zero when b comes first.
int compare_semver(const SemVer& a, const SemVer& b);

// One release, as the manifest describes it.
struct UpdateDescription {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;        // the package's address
  std::string signature;  // base64 of the package's minisign signature file
  bool operator==(const UpdateDescription&) const = default;
};

// This build's key under "platforms": "linux-x86_64" or "linux-aarch64".
std::string_view platform_key();

// Reads a manifest: the release when it is newer than the running version, none when it is not,
// or the reason the manifest cannot be used.
Result<std::optional<UpdateDescription>> read_release_manifest(std::string_view body, std::string_view running_version,
                                                               std::string_view platform = platform_key());

}  // namespace tessaline::updater
