#pragma once

// The file lists of folder items, each stored once as its own object beside the archives
// ("versions/{sha256}.json", the SHA-256 of the list's bytes) and named by the entry's filesKey.
// A manifest then stays a few hundred bytes per item whatever the items hold, and a run that
// changes one file uploads one list, not the lists of the whole library.
//
// Manifests written before lists had objects of their own carry them inline ("files"); they are
// still read, and the next run moves them out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/providers/provider.hpp"
#include "backup/repository/repository.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

// "versions/{hash}.json".
std::string file_list_key(std::string_view hash);
// The hash a list key names, when the key has that form.
std::optional<std::string> file_list_key_hash(std::string_view key);

struct FileListObject {
  std::string key;
  std::string bytes;
};
FileListObject file_list_object(const std::vector<ArchivedFile>& files);

// Gives every entry holding its list in memory the key of that list (the list stays, for its
// upload); entries without one are left as they are.
void assign_file_list_keys(std::vector<BackupFileEntry>& entries);

// The keys of the lists held in memory that `previous` does not already name: what a run has
// to store. Each once, in entry order.
std::vector<std::string> file_lists_to_store(const std::vector<BackupFileEntry>& entries,
                                             const SnapshotManifest* previous);

// Uploads the lists held in memory whose keys are in `keys` (as "application/json"); the
// provider's message on the first failure.
Status store_file_lists(CloudStorageProvider& provider, const std::vector<BackupFileEntry>& entries,
                        const std::vector<std::string>& keys);

// Drops the lists held in memory of entries that name their list object: what a manifest holds.
void drop_stored_file_lists(std::vector<BackupFileEntry>& entries);

// A list object, checked against the hash its key names. Errors: the provider's message, "File
// list '{key}' was not found.", "File list '{key}' does not match its hash.", or the reader's
// text for bytes that do not read.
Result<std::vector<ArchivedFile>> load_file_list(CloudStorageProvider& provider, std::string_view key);

// The previous snapshot's manifest brought up to what a scan that found no change learned about
// its entries: for every entry of the same file key and hash, the times, counts, list digest and
// list key the scan recorded (lists moved out of the manifest). None when nothing would change.
// Recording them is what spares the next run from packaging the same folders again.
std::optional<SnapshotManifest> refreshed_manifest(const SnapshotManifest& previous,
                                                   const std::vector<BackupFileEntry>& scanned);

}  // namespace tessaline::backup
