#pragma once

// The file-system side of a restore: temporary restore folders, extraction of item archives, and
// placement of staged worlds, pack folders and single files in the game's folders.
//
// Placement never writes into a target path. A staged item is completed on the target's file
// system in a restore area, "<base>/.tessaline-restore/<pid>-<n>/" (the base being the game root
// the item belongs to, outside its content folders), next to a marker naming the target, written
// and flushed last. Only then does the current copy go to the trash and the staged item get
// renamed in. A process killed at any step leaves either the old copy in place or a marked item
// that `sweep_restore_leftovers` moves into place at the next start; every other leftover of a
// dead process (restore areas, temporary restore folders) is removed by that sweep.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "backup/repository/repository.hpp"
#include "support/result.hpp"

namespace tessaline::platform {
class RecycleBin;
}

namespace tessaline::backup {

// Below the system's temporary folder: "tessaline-restore-<pid>-XXXXXX", one per restore, and
// the shared folder of that name alone that older versions used.
inline constexpr std::string_view kRestoreTempFolder = "tessaline-restore";
// Below a game root (or the folder holding the custom-skin folder).
inline constexpr std::string_view kRestoreAreaFolder = ".tessaline-restore";
inline constexpr std::string_view kStagingSuffix = ".tmp_restore";
// The marker file of a staged item in a restore area, and the staged item's name there.
inline constexpr std::string_view kRestoreMarkerName = "target";
inline constexpr std::string_view kRestoreItemName = "item";

// A folder of one restore's own for its temporary files, "<temp>/tessaline-restore-<pid>-XXXXXX",
// made by mkdtemp (mode 0700): never one that was already there, whoever made it. The system's
// text when it cannot be made.
Result<std::filesystem::path> make_restore_temp_folder();

// "<folder>/<key>-<n>": the key with < > * / : ? \ | " made "_", and a process-wide counter that
// grows with every name taken. Nothing is created.
std::filesystem::path restore_temp_dir_name(const std::filesystem::path& folder, std::string_view item_key);

// A single file's staging name: the whole file name followed by ".tmp_restore", so that two
// files differing only in their extension never share it.
std::string staging_file_name(std::string_view file_name);

// "{name trimmed} (Restored {YYYY-MM-DD})", the date in UTC.
std::string restored_copy_name(std::string_view name, std::int64_t now_unix_ms);

// Writes every entry of the ZIP archive below the folder. Entries whose names are absolute or
// climb out (".."), links, encrypted entries and entries of a compression method the reader
// lacks stop the extraction with "Failed to extract archive: {}"; entries written before stay.
// "Failed to read zip archive: {}" when the bytes are no archive, "Failed to create directory
// '{}': {}" when the folder cannot be made.
Status extract_zip_to_folder(std::string_view bytes, const std::filesystem::path& folder);
// The same for an archive in a file, read from disk as it is extracted ("Failed to read zip
// archive: {}" also when the file cannot be opened).
Status extract_zip_file_to_folder(const std::filesystem::path& archive, const std::filesystem::path& folder);

// Renames the folder; across file systems copies the tree (a link as the file it points to),
// then removes the source. The first copy failure is the error.
Status move_folder(const std::filesystem::path& source, const std::filesystem::path& target);

// Sets the access and modification times to mtimeMs: whole seconds toward zero, the fraction's
// nanoseconds limited to 0 and above (-1500 gives one second before 1970). Not a number gives 0;
// failures are ignored.
void set_restored_file_times(const std::filesystem::path& file, double mtime_ms);

// Where the restore area lies for an item whose local folder is `item_folder`: the root when the
// folder lies below it, else the folder above the item folder.
std::filesystem::path restore_area_base(const std::filesystem::path& root, const std::filesystem::path& item_folder);

// Puts the staged folder or file at the target through the restore area of `area_base`: the
// staged content moves there (copied when on another file system), the marker is flushed, the
// current copy at the target goes to the trash ("Could not move the current copy to the Recycle
// Bin: {}" when it cannot; the target is then untouched), and the staged content is renamed in.
// Whatever fails, nothing is left in the area and the staged path is gone or as it was.
Status replace_from_staging(const std::filesystem::path& staged, const std::filesystem::path& target,
                            const std::filesystem::path& area_base, platform::RecycleBin& trash);

// One pack or skin file: the bytes are written to "<name>.tmp_restore" in the restore area, given
// the times, marked, and renamed over the target (created with its folders when missing). When
// the rename fails over a plain file, that file goes to the trash first; a folder or link at the
// target fails the file.
Status place_restored_file(std::string_view bytes, const std::filesystem::path& target, double mtime_ms,
                           const std::filesystem::path& area_base, platform::RecycleBin& trash);

// The most bytes a world's name takes: a levelname.txt holding more is no name.
inline constexpr std::size_t kWorldNameLimit = 4096;

// A staged world placed beside the local ones: "<world root>/minecraftWorlds/<new uuid>", named
// restored_copy_name of its levelname.txt (or the item's name, or its folder's name, when that
// is missing, not UTF-8 or longer than kWorldNameLimit) in levelname.txt and level.dat. Gives
// the new folder.
Result<std::filesystem::path> place_world_copy(const std::filesystem::path& staged, const SnapshotItemMetadata& world,
                                               const std::filesystem::path& world_root, std::int64_t now_unix_ms,
                                               const std::filesystem::path& area_base);

// A fresh folder of this process in the restore area of `area_base`, on the target's own file
// system, to stage an item in where the temporary folder cannot hold it; an unmarked leftover of
// a dead process there is removed by the sweep. Released with everything left in it.
Result<std::filesystem::path> claim_restore_area_folder(const std::filesystem::path& area_base);
void release_restore_area_folder(const std::filesystem::path& folder);

// Finishes or removes what dead processes left: in the restore area of each base, an item whose
// marker names an absent target is renamed there, everything else is removed; the private
// temporary folders of dead processes go, and in the shared one of older versions what dead
// processes left (then the folder itself, once empty). Only folders this user owns are removed,
// and no link is followed. Folders of live processes are left alone.
void sweep_restore_leftovers(const std::vector<std::filesystem::path>& area_bases);

// Removes a file or folder tree, whatever is left of it; failures are not reported.
void remove_quietly(const std::filesystem::path& path);

}  // namespace tessaline::backup
