#pragma once

// Installed packs become .mcpack archives and worlds .mcworld archives, a world's archive with
// the packs its pack lists name, found by UUID in the game folders. Each operation writes one
// archive, replacing a file at the destination only once the new archive is complete.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "records/library_records.hpp"
#include "support/leftover_records.hpp"
#include "support/result.hpp"

namespace tessaline::exports {

class ZipWriter;

// {true, "Exported to <path>"}, {false, "Addon folder not found"} or {false, "Failed to
// export addon: ..."} and the walk's own texts.
// With `records`, the archive's temporary file is recorded there while it exists, and `workers`
// compress at once (see ZipWriter::create); the same for worlds.
CommandResult export_addon_archive(const std::filesystem::path& addon_folder, const std::filesystem::path& output,
                                   const LeftoverRecords* records = nullptr, std::size_t workers = 0);

// The world's files from the top of the archive, then its referenced packs under
// resource_packs/<folder>/ and behavior_packs/<folder>/, searched in `game_folders` (in
// priority order; the world's own game folder first). Packs that cannot be found are left out.
CommandResult export_world_archive(const std::filesystem::path& world_folder, const std::filesystem::path& output,
                                   const std::vector<std::filesystem::path>& game_folders,
                                   const LeftoverRecords* records = nullptr, std::size_t workers = 0);

// Adds every file below `folder` under `prefix` (none when empty). Files of a folder come before
// those of its sub-folders; links, pipes and devices are left out, never followed. With a
// written-names set, a name already in it is skipped and every added name goes into it.
Status zip_directory(ZipWriter& archive, const std::filesystem::path& folder, std::string_view prefix,
                     std::set<std::string>* written_names);

struct ManifestIdentity {
  std::string uuid;  // as written, not trimmed
  VersionList version;
};

// The header UUID and version of the folder's manifest.json; nothing when it cannot be read or
// has no non-empty text UUID.
std::optional<ManifestIdentity> read_manifest_identity(const std::filesystem::path& pack_folder);

// Whether both paths lead to the same place (each resolved when it can be).
bool same_canonical_path(const std::filesystem::path& a, const std::filesystem::path& b);

// A text made safe as a file name: characters that file names cannot hold become "_", white
// space around it goes. May be empty.
std::string sanitize_file_name(std::string_view text);

// "<name>.mcworld" for ids beginning with "world:", else "<name>.mcpack"; the name trimmed and
// made safe, "export" when nothing is left.
std::string default_export_file_name(std::string_view item_id, const std::optional<std::string>& name);

// The file name of one item of a bulk export: the safe name ("export" when nothing is left) and
// the extension, with " (2)", " (3)", ... when an earlier item of the same export took it.
std::string bulk_export_file_name(std::string_view name, std::string_view extension, std::set<std::string>& taken);

}  // namespace tessaline::exports
