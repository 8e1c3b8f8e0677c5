#pragma once

// The local side of the backup listings: which candidates the interface asks about (by a path
// key), whether each is still the copy that was backed up, and the candidate rows with their
// scope keys and sizes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backup/backup_items.hpp"
#include "backup/state_records.hpp"
#include "records/backup_status_records.hpp"

namespace tessaline::backup {

// The text two item paths are compared by: every trailing "/" removed. Letter case and "\" stay,
// since on this platform both tell different folders apart.
std::string backup_path_key(std::string_view path);

// The keyed items whose path has the key of one of the root paths, in list order.
std::vector<KeyedBackupItem> select_items_by_root_paths(const std::vector<KeyedBackupItem>& items,
                                                        const std::vector<std::string>& root_paths);

// The measure a backup run records for an item: a regular file's own time, a folder's newest
// file time (links inside skipped, 0 when it holds no file), in Unix milliseconds with fraction;
// none for a file dated before 1970, a path that cannot be read or is neither, or a folder
// somewhere below which cannot be listed.
std::optional<double> latest_modified_ms(const std::filesystem::path& path);

// One row per item, in order: the record of its scope key (its at text), and up to date when
// there is a record and its path still gives the recorded file-list digest, or, for a record
// without one, a measure within 1 ms of the recorded one.
std::vector<ByosItemBackupState> build_item_backup_states(
    const std::vector<KeyedBackupItem>& items, const std::unordered_map<std::string, BackedUpItemRecord>& records);

// The candidate rows in item order: key, type and name of the keyed item, the rest of the
// scanned one; the i-th size when there are more than i sizes, else none.
std::vector<ByosBackupCandidate> collect_backup_candidates(const std::vector<BackupScanItem>& items,
                                                           const std::vector<KeyedBackupItem>& keyed,
                                                           const std::vector<std::uint64_t>& sizes);

}  // namespace tessaline::backup
