#pragma once

// Packs declaring manifest format_version 3 load only in the form the game expects of that
// format: versions written as texts, a min_engine_version of at least 1.21.100, a
// memory_performance_tier on every subpack and a strictly formed settings array. The repair
// brings a manifest into that form, or refuses it when its settings cannot be fixed without
// guessing. It works on a copy; the installed pack gets the new text in place of its manifest.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packs/manifest.hpp"

#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline::installer {

// The lowest min_engine_version a format-3 pack may declare.
inline constexpr std::array<std::int32_t, 3> kFormatV3MinEngineVersion = {1, 21, 100};

struct RepairedManifest {
  std::string text;                // the whole new manifest.json
  std::vector<std::string> notes;  // one per change, in the order made; never empty
  bool operator==(const RepairedManifest&) const = default;
};

// Nothing to repair (absent), the repaired manifest, or the refusal message.
Result<std::optional<RepairedManifest>> repair_format_v3_manifest(const Json& root);

// The first broken rule of a format-3 `settings` array, or nothing.
std::optional<std::string> check_format_v3_settings(const Json& root);

// Writes a version given as an array (or another readable form) as its dotted text, noting the
// change under `label`; a text or an unreadable value is left alone.
void convert_version_to_text(Json& value, std::string_view label, std::vector<std::string>& notes);

// "1.21.100"; "unknown" for an absent or empty version.
std::string version_display_text(const std::optional<VersionList>& version);

// How repaired manifests are written: two-space indentation, members in byte order of their
// names, one line feed at the end.
std::string manifest_json_text(const Json& root);

}  // namespace tessaline::installer
