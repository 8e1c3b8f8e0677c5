#pragma once

// Inspection of a pack candidate's manifest.json inside an install source held in memory: is it
// an installable pack, of which kind, and what later steps need of it (name, UUID, dependencies,
// the textures its skins.json names, a repaired manifest for format_version 3). A manifest is
// rejected with one message at the first rule it breaks; the rules run in a fixed order.
// Nothing here writes or fails as an operation.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/archive.hpp"
#include "installer/records.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline::installer {

class EntryLookup;

struct ManifestInspection {
  std::vector<PackDependency> dependencies;  // filled whenever the manifest parsed, also on rejection
  std::vector<AddonInstallProblem> issues;   // skins.json warnings of an accepted skin pack
  std::vector<std::string> repair_notes;     // format_version 3 repairs, in the order made
  std::optional<std::string> error;          // the rejection; absent when accepted
  std::optional<std::string> name;           // header.name as written
  std::optional<std::string> uuid;           // header.uuid trimmed, when not blank
  std::optional<std::string> repaired_manifest;
  std::map<std::string, std::string> skin_textures;  // lookup key -> texture path below the pack
  std::optional<std::string> pack_folder;  // "resource_packs", "behavior_packs" or "skin_packs"
  std::optional<std::string> pack_kind;    // "resource", "behavior" or "skin"
  bool operator==(const ManifestInspection&) const = default;
};

// `manifest` is the manifest.json entry, `pack_root` its folder inside the source ("" at the top).
ManifestInspection inspect_manifest(const std::vector<SourceEntry>& entries, std::string_view pack_root,
                                    const SourceEntry& manifest);
// The same with an index of the entries, for callers inspecting many candidates of one source.
ManifestInspection inspect_manifest(const EntryLookup& lookup, std::string_view pack_root,
                                    const SourceEntry& manifest);

// The path as messages name it; "manifest.json" for the empty path.
std::string manifest_path_label(std::string_view path);

// Three non-negative parts (text or array), each below 65536.
bool is_valid_version_triple(const Json& value);

// A JSON text value trimmed of white space at both ends.
std::string json_text_value(std::string_view value);

// Trimmed, dashes removed, lower-cased: how module UUIDs are compared with the header UUID.
std::string uuid_match_key(std::string_view uuid);

struct PackTarget {
  std::string_view folder;  // "resource_packs", "behavior_packs" or "skin_packs"
  std::string_view kind;    // "resource", "behavior" or "skin"
};
// The pack a module type makes; nothing for types the installer does not take.
std::optional<PackTarget> pack_kind_of_module_type(std::string_view type);

bool is_valid_dependency_entry(const Json& element);
// Every dependency naming a UUID, in manifest order (module-name dependencies are left out).
std::vector<PackDependency> manifest_dependencies(const Json& root);

// ------------------------------------------------------------------ skins.json

struct SkinsInspection {
  std::map<std::string, std::string> skin_textures;  // lookup key -> normalised texture path
  std::vector<AddonInstallProblem> issues;           // warnings, in the order found
  bool operator==(const SkinsInspection&) const = default;
};

// The skins.json of a skin pack: warnings for what only costs skins; fails with
// "skins.json references missing texture "{}"" when a named texture is not in the pack.
// `display_name` is the manifest's header name ("Unknown" when it has none).
Result<SkinsInspection> inspect_skins_json(const std::vector<SourceEntry>& entries, std::string_view pack_root,
                                           std::string_view display_name);
Result<SkinsInspection> inspect_skins_json(const EntryLookup& lookup, std::string_view pack_root,
                                           std::string_view display_name);

// skins.json is read strictly (no comments or trailing commas), after a byte order mark.
std::optional<Json> parse_skins_json(std::string_view text);

}  // namespace tessaline::installer
