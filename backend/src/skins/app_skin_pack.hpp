#pragma once

// The application's own skin pack, "Tessaline Skins" in the game's skin_packs folder: its fixed
// manifest, the skin list, the English language file and one PNG per skin. Every change holds
// one process-wide lock, reads what it needs (skins.json leniently) before it writes anything,
// and fails without changing a file when the folder belongs to another pack or a file it must
// keep cannot be read.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "records/skin_records.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline::skins {

inline constexpr std::string_view kAppPackFolderName = "Tessaline Skins";
inline constexpr std::string_view kAppPackSerializeName = "TessalineSkins";
inline constexpr std::string_view kAppPackHeaderUuid = "5145e8a7-6e33-4f0e-8f5f-be0d00000001";
inline constexpr std::string_view kAppPackModuleUuid = "5145e8a7-6e33-4f0e-8f5f-be0d00000002";
inline constexpr std::string_view kSlimGeometry = "geometry.humanoid.customSlim";
inline constexpr std::string_view kClassicGeometry = "geometry.humanoid.custom";

// A skin pack's manifest.json or skins.json read like other game files and, failing that, once
// more without trailing commas, which hand edits often leave behind (the game reads them).
// Absent when unreadable.
std::optional<Json> read_pack_json(const std::filesystem::path& path);

// Held by every change of the pack.
std::mutex& app_skin_pack_mutex();

// <game folder>/skin_packs/Tessaline Skins.
std::filesystem::path app_skin_pack_dir(const std::filesystem::path& game_folder);
// The geometry written for a model type: slim only for exactly "slim".
std::string_view geometry_for_model(std::string_view model_type);

// What a change reads before it writes: the pack folder, the current skin list and, when asked
// for, the language file's text (absent when the file does not exist).
struct AppSkinPackState {
  std::filesystem::path folder;
  Json skins = Json::array();
  std::optional<std::string> language_text;
};

// Reads the pack without writing. Fails when the manifest names another pack, or when
// skins.json (or, with `with_language`, texts/en_US.lang) exists but cannot be read.
Result<AppSkinPackState> read_app_skin_pack(const std::filesystem::path& game_folder, bool with_language);
// Writes the fixed files: manifest.json, skins.json with `skins`, texts/languages.json, and
// texts/en_US.lang with the pack line when it is missing.
Status refresh_app_skin_pack(const AppSkinPackState& state);
// Both steps: the pack is created or refreshed; its skin list is returned. Caller holds the lock.
Result<AppSkinPackState> write_app_skin_pack_manifest(const std::filesystem::path& game_folder);

// Adds the (already checked) PNG as a new skin named after `name` and returns its library entry.
// Takes the lock.
Result<SkinLibraryEntry> write_app_skin_pack(const std::filesystem::path& game_folder, std::string_view png,
                                             std::string_view name, std::string_view model_type);

// The library entry of the pack's skin stored in `texture`; built from the file when the library
// does not list it.
Result<SkinLibraryEntry> find_app_skin_pack_entry(const std::filesystem::path& game_folder, std::string_view texture);

// skins.json's content for a skin list.
Json app_skin_pack_skins_json(const Json& skins);
// The display label of a name: trimmed, "Saved Skin" when blank, as a file stem.
std::string app_skin_label(std::string_view name);
// The localization name a label starts from: ASCII letters, digits, "-" and "_" only.
std::string app_skin_base_name(std::string_view label);
// The language file after setting `skin_key` to `label`: comments, blank lines and lines
// without "=" dropped, "skinpack." lines first, then by key; LF line ends.
std::string merge_app_skin_language(std::string_view old_text, const std::string& skin_key, const std::string& label);

}  // namespace tessaline::skins
