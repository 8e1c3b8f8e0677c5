#pragma once

// Whether a candidate snapshot differs from the previous one, and the row a committed snapshot
// puts at the front of "v2/index.json".

#include <vector>

#include "backup/repository/repository.hpp"

namespace tessaline::backup {

// True when the counts differ or an entry of `second` has a file key missing from `first` or
// another hash there (of two entries of `first` with one file key the later counts). Order does
// not matter.
bool file_sets_differ(const std::vector<BackupFileEntry>& first, const std::vector<BackupFileEntry>& second);

// True when an item key found in only one of the two item lists names an entry of either entry
// list: an item added or removed without files changes nothing.
bool item_sets_differ(const std::vector<SnapshotItemMetadata>& first_items,
                      const std::vector<SnapshotItemMetadata>& second_items,
                      const std::vector<BackupFileEntry>& first_entries,
                      const std::vector<BackupFileEntry>& second_entries);

// Removes the first row with the new row's id, then puts the new row first.
void record_snapshot_row(std::vector<ByosSnapshotSummary>& rows, ByosSnapshotSummary row);

}  // namespace tessaline::backup
