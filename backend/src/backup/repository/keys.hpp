#pragma once

// Keys of the remote backup repository: "/"-separated texts relative to the root folder
// "TessalineBackups" of the user's storage, how each storage client spells them, and the way
// back from a snapshot item to a folder on this PC. Nothing here fails: unusable input gives
// none or false and the caller words the message.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backup/repository/repository.hpp"
#include "records/settings_records.hpp"

namespace tessaline::backup {

// The repository's root folder in the user's storage.
inline constexpr std::string_view kBackupRootFolder = "TessalineBackups";

// Every "\" becomes "/", then leading "/" characters go; nothing else changes (empty middle
// segments and a trailing "/" stay).
std::string normalize_remote_key(std::string_view key);

// "versions/{hash}.{ext}" with the ASCII-lower-cased extension of the path's file name, or
// "versions/{hash}" when it has none ("a", ".hidden", "..", a folder's dot) or it is not UTF-8.
// A name ending in "." has the empty extension: "versions/{hash}.".
std::string version_object_key(std::string_view hash, std::string_view relative_path);

// The entry's versionKey; else, when its hash is 64 hex digits (either case), the version key of
// its hash and relative path; else none. The objectKey plays no part.
std::optional<std::string> entry_object_key(const BackupFileEntry& entry);

// The archive file name of an item: ".png" in the category "skins" (exactly), ".mcworld" for a
// world, ".mcpack" otherwise; a name already ending in it (any case) stays, a ".zip" ending is
// replaced.
std::string item_archive_file_name(std::string_view category, std::string_view name, BackupItemType type);
// The file name as every storage accepts it: what one of them refuses in a name is written as
// its UTF-8 bytes in "%XX" form (bytes that are not UTF-8, control characters, " * : < > ? \ |,
// characters outside the Basic Multilingual Plane, spaces at either end, a leading "~$", "_vti_"),
// and so is a "%" followed by two hexadecimal digits, so that two names never share a file name.
// Any other name comes back as it is, so the keys of names stored before stay the same.
std::string storable_file_name(std::string_view name);
// "{category trimmed}/{storable_file_name(item_archive_file_name)}".
std::string item_archive_object_key(std::string_view category, std::string_view name, BackupItemType type);

// Where a snapshot's file of an item is stored: the item's archive in the category folder (its
// name as storable_file_name writes it, so an item's archive key is its item_archive_object_key),
// or a loose file under the item's folder.
std::string item_archive_key(std::string_view category, std::string_view folder_name, std::string_view relative_path);

// Whether the key lies in one of the repository's content folders (the category folders and
// "versions"), with no "." or ".." segment: the only keys the run and retention delete because
// a manifest names them.
bool is_backup_content_key(std::string_view key);

// The category folder of a local item path: the first game content folder the path passes
// through, else the folder of the item type.
std::string category_folder_for_path(std::string_view path, BackupItemType type);

// Whether Windows reads the text as an absolute path: a drive with a root ("C:\", "C:/"), or a
// network or device path ("\\server\share", "\\?\x", "\\.\x", either separator).
bool is_windows_absolute_path(std::string_view text);

// One folder name, trimmed; none when blank, "." or "..", or holding "/", "\", NUL or ":".
std::optional<std::string> safe_path_segment(std::string_view text);
// The segments of a relative file path ("\" a separator, empty segments dropped); none for an
// absolute path, no segments, or a segment that is "." or ".." or holds NUL or ":".
std::optional<std::vector<std::string>> safe_relative_segments(std::string_view path);
// The base with the segments appended, when it stays inside the base.
std::optional<std::filesystem::path> safe_join(const std::filesystem::path& base, std::string_view relative_path);

// The local folder of a snapshot item: the custom-skin folder for the category "skins", else
// root/category/folder for the game's own content folders; none otherwise.
std::optional<std::filesystem::path> local_target_for_item(const std::filesystem::path& root,
                                                          const SnapshotItemMetadata& item);
// Item key → the folder where that item lies on this PC now.
using ItemOverrides = std::map<std::string, std::string>;
// The local path of one snapshot file: under the item's override when there is one, else under
// its local target.
std::optional<std::filesystem::path> find_entry_by_key(const std::filesystem::path& root,
                                                      const SnapshotItemMetadata& item,
                                                      std::string_view relative_path, const ItemOverrides& overrides);

// The older flat name of a key in the Drive root folder: URL-safe base64 without padding of the
// normalized key's bytes, then ".tsl".
std::string google_flat_file_name(std::string_view key);

// A Graph drive path: split at "/", empty segments dropped, each segment percent-encoded byte by
// byte (A-Z a-z 0-9 - . _ ~ stay), joined with "/".
std::string onedrive_encode_path(std::string_view key);

// Names read from remote documents before they go into keys that are deleted: a content hash is
// exactly 64 lower-case hex digits; a pack or snapshot id is a plain name (not empty, not "."
// or "..", no "/" or "\").
bool is_content_hash(std::string_view text);
bool is_plain_pack_id(std::string_view text);
bool is_plain_snapshot_id(std::string_view text);

// ------------------------------------------------------------------ lookups of a snapshot
// Maps keep the later element of two with one key.

using ItemKeySet = std::unordered_set<std::string>;

std::unordered_map<std::string, SnapshotItemMetadata> item_metadata_by_key(
    const std::vector<SnapshotItemMetadata>& items);
std::unordered_map<std::string, BackupFileEntry> entries_by_file_key(const std::vector<BackupFileEntry>& entries);
std::unordered_map<std::string, std::string> hashes_by_file_key(const std::vector<BackupFileEntry>& entries);
// Entries without a versionKey whose objectKey is a content key: the archives a snapshot stores
// in its category folders.
std::unordered_map<std::string, BackupFileEntry> archive_entries_by_object_key(
    const std::vector<BackupFileEntry>& entries);
// Copies of the entries (items) whose item key is not in the set, in list order.
std::vector<BackupFileEntry> entries_outside_items(const std::vector<BackupFileEntry>& entries, const ItemKeySet& keys);
std::vector<SnapshotItemMetadata> items_outside_set(const std::vector<SnapshotItemMetadata>& items,
                                                    const ItemKeySet& keys);

}  // namespace tessaline::backup
