/*
 * Reads an installed pack's manifest back from disk and compares it with the record of its source:
 * first the header UUID, then the pack type, and for skin packs also the files that skins.json
 * refers to. The first mismatch ends the check with its error. World folders are handed to the
 * world check, whose result is turned into a Status. The source's manifest version is read from
 * its entries, not from the installed folder.
 */
#include "installer/verification.hpp"

#include <set>
#include <string>
#include <string_view>

#include "installer/inspection/manifest.hpp"
#include "installer/install_files.hpp"
#include "packs/manifest.hpp"
#include "support/game_json.hpp"
#include "support/text.hpp"
#include "worlds/world.hpp"

namespace tessaline::installer {

namespace fs = std::filesystem;

namespace {

// The empty list is static because a reference is returned; a root without entries thus reads as a
// source holding no files.
const std::vector<SourceEntry>& root_entries(const PackInstallRoot& root) {
  static const std::vector<SourceEntry> kNone;
  return root.entries ? *root.entries : kNone;
}

// Gives null for a non-object as well as for a missing key, so callers can pass on unchecked JSON.
// The pointer leads into `object` and is valid only while that document lives.
const Json* object_member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &*it;
}

// A skin pack keeps its skins.json and every texture it names that the source held.
Status verify_skin_files(const fs::path& folder, const PackInstallRoot& root) {
  const std::vector<SourceEntry>& entries = root_entries(root);
  const SourceEntry* source_skins = find_archive_entry(entries, root.root, "skins.json");
  if (!source_skins) return ok();
  if (!find_child_ignoring_case(folder, "skins.json")) return fail(skins_json_lost_error());

  const std::optional<std::string> text = entry_text(*source_skins);
  // From here on, source data that cannot be read or has an unexpected shape passes: without a
  // usable list of textures there is nothing to hold the installed folder to.
  if (!text) return ok();
  const std::optional<Json> document = parse_skins_json(*text);
  if (!document) return ok();
  const Json* skins = object_member(*document, "skins");
  if (!skins || !skins->is_array()) return ok();
  for (const Json& skin : *skins) {
    const Json* texture = object_member(skin, "texture");
    if (!texture || !texture->is_string()) continue;
    const std::string written = text::trim(texture->get_ref<const std::string&>());
    if (written.empty()) continue;
    auto cleaned = normalize_archive_path(written);
    if (!cleaned || cleaned->empty()) continue;
    // A texture the source itself lacked was not lost by the install, so only those found among
    // its entries are looked for on disk.
    if (!find_archive_entry(entries, root.root, *cleaned)) continue;
    // With the error code, a failing lookup does not throw but counts as a missing texture.
    std::error_code error;
    if (!fs::exists(path_below(folder, *cleaned), error))
      return fail("Installed skin pack lost texture \"" + written + "\" during staging");
  }
  return ok();
}

}  // namespace

Status verify_installed_pack(const fs::path& folder, const PackInstallRoot& root) {
  const auto manifest_file = find_child_ignoring_case(folder, "manifest.json");
  if (!manifest_file) return fail("Installed pack is missing manifest.json");
  const std::optional<Json> manifest = read_json_file(*manifest_file);
  if (!manifest) return fail("Installed pack manifest.json is invalid");
  const Json* header = object_member(*manifest, "header");
  if (!header || !header->is_object()) return fail("Installed pack manifest.json is missing a valid header");

  const Json* uuid = object_member(*header, "uuid");
  // A missing or non-string uuid becomes empty text and so fails against any root that has a UUID.
  const std::string installed_uuid = uuid && uuid->is_string() ? text::trim(uuid->get_ref<const std::string&>()) : "";
  // Byte for byte: a UUID that differs in letter case is another pack to the game.
  if (installed_uuid != root.uuid) return fail("Installed pack manifest UUID does not match the source pack");

  // One matching module is enough: a manifest whose modules map to two folders passes for a root
  // of either, and unknown module types are skipped.
  std::set<std::string_view> folders;
  if (const Json* modules = object_member(*manifest, "modules"); modules && modules->is_array()) {
    for (const Json& module : *modules) {
      const Json* type = object_member(module, "type");
      if (!type || !type->is_string()) continue;
      if (auto target = pack_kind_of_module_type(type->get_ref<const std::string&>())) folders.insert(target->folder);
    }
  }
  if (!folders.contains(root.pack_folder))
    return fail("Installed pack manifest no longer matches the expected pack type");

  if (root.pack_kind == "skin") return verify_skin_files(folder, root);
  return ok();
}

Status verify_installed_world(const fs::path& folder) {
  const WorldVerification check = verify_world_folder(folder);
  if (check.valid) return ok();
  return fail("Installed world failed verification (" + check.code.value_or("unknown") + ")");
}

std::optional<VersionList> source_manifest_version(const PackInstallRoot& root) {
  const SourceEntry* manifest = find_archive_entry(root_entries(root), root.root, "manifest.json");
  if (!manifest) return std::nullopt;
  const std::optional<std::string> text = entry_text(*manifest);
  if (!text) return std::nullopt;
  const std::optional<Json> document = parse_json_lenient(*text);
  if (!document) return std::nullopt;
  const Json* header = object_member(*document, "header");
  if (!header || !header->is_object()) return std::nullopt;
  const Json* version = object_member(*header, "version");
  if (!version) return std::nullopt;
  return pack_version_from_json(*version);
}

}  // namespace tessaline::installer
