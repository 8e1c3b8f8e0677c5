#pragma once

// The skin library: the packs of the game's skin_packs and development_skin_packs folders with
// their skins, and the custom skins (loose PNGs of the custom skins folder), read from disk on
// every call. Nothing is reported: what cannot be read is left out.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/skin_records.hpp"
#include "support/json.hpp"
#include "support/time.hpp"

namespace tessaline::skins {

SkinLibrary read_skin_library(std::optional<std::string_view> minecraft_path);
SkinLibrary read_skin_library_at(const std::filesystem::path& game_folder);

// The packs of <game folder>/<folder name>, in listing order.
std::vector<SkinPackEntry> read_skin_packs_root(const std::filesystem::path& game_folder,
                                                std::string_view folder_name, bool is_development);
// Nothing when the folder has no readable manifest with a header uuid text.
std::optional<SkinPackEntry> read_skin_pack(const std::filesystem::path& pack_folder, bool is_development);
// The custom skins folder's PNG files, newest first.
std::vector<SkinLibraryEntry> read_custom_skins();

// The file's modification time; now when its metadata cannot be read.
SystemTime file_modified_time(const std::filesystem::path& path);
// That time as RFC 3339 UTC text with "+00:00" and 0, 3, 6 or 9 fraction digits.
std::string file_modified_rfc3339(const std::filesystem::path& path);

// The file's one JSON value (strict, a leading UTF-8 byte order mark skipped); nothing when the
// file cannot be read or parsed.
std::optional<Json> read_json_strict(const std::filesystem::path& path);
std::optional<Json> parse_json_strict(std::string_view bytes);

// "slim" or "classic" from a skins.json entry's geometry and type.
std::string model_type_from_entry(const Json& entry);

}  // namespace tessaline::skins
