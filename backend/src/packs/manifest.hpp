#pragma once

// Values of pack manifests: the three version readers (each with its own tolerance), the
// version-suffix rule, the UUID test, the details the Add-ons page shows and the subpack entries
// of library items. Readers never report errors: what cannot be read is absent or a stated
// default, and the caller chooses the message. The lenient JSON reader itself is
// support/game_json.hpp.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/install_records.hpp"
#include "records/library_records.hpp"
#include "support/game_json.hpp"
#include "support/json.hpp"

namespace tessaline {

// Three parts, each 0 to 2147483647.
using VersionTriple = std::array<std::int32_t, 3>;

struct VersionSuffixSplit {
  std::string core;
  std::optional<std::string> suffix;  // starting with its "-" or "+"
};

// Splits "1.2.3-beta.1+build.5" into "1.2.3" and "-beta.1+build.5". Absent when the pre-release
// or build part is not a list of dot-separated [A-Za-z0-9-] identifiers.
std::optional<VersionSuffixSplit> strip_version_suffix(std::string_view text);

// Never fails: unreadable pieces count 0, anything that is neither text nor array is [1, 0, 0].
VersionList pack_version_from_json(const Json& value);
// Absent when any part is unreadable, or for an empty text or array.
std::optional<VersionList> parse_version_list(const Json& value);
// Exactly three non-negative numbers, as text or array; absent otherwise.
std::optional<VersionTriple> parse_version_text(const Json& value);

// 32 hexadecimal digits, or the 36-character dashed form; surrounding white space ignored; the
// all-zero UUID refused.
bool is_uuid_text(std::string_view text);

// ------------------------------------------------------------------ pack details

// The details of the pack folder's manifest.json; absent when the manifest cannot be read.
std::optional<PackDetailsExtra> read_pack_details(const std::filesystem::path& pack_folder);
// The reply of addons_pack_details: the record, or null for a pack without readable details.
Json serialize_pack_details_reply(const std::optional<PackDetailsExtra>& details);

// One element of a manifest's "subpacks" array; never fails.
SubpackInfo subpack_info_from_json(const Json& entry);

}  // namespace tessaline
