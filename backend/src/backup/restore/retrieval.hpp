#pragma once

// Getting the bytes of one backed-up file for a restore. The repository may hold a file in
// several places (a recorded content-addressed copy, a key under its item's folder, a slice of a
// pack, a plain object); they are tried in a fixed order and what is found is decoded and
// checked against the entry's size and hash. Nothing here reports an error: a provider error is
// "not there", and the bytes handed back may still fail the check, so every caller checks them
// again before it writes anything.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "backup/providers/provider.hpp"
#include "backup/repository/repository.hpp"

namespace tessaline::backup {

// What a restore prepares once and shares, read-only, with every retrieval of the run.
struct EntryFetchContext {
  // "v2" when the snapshot's manifest came from "v2/manifests"; only then are packs read.
  std::string layout;
  std::shared_ptr<CloudStorageProvider> provider;
  // Pack id → the whole bytes of "v2/packs/{id}.pack"; a pack that could not be downloaded is
  // absent.
  std::unordered_map<std::string, std::string> packs;
  // The snapshot's items being restored, by item key.
  std::unordered_map<std::string, SnapshotItemMetadata> items;
  std::optional<V2BlobIndex> blob_index;
};

// The file's bytes, or none when no source yields any:
// 1. the entry's versionKey, returned decoded without a check;
// 2. the item's archive key (the objectKey when the item is not in the context), else
// 3. the pack slice of the blob index (layout "v2" only, bounds checked), else
// 4. the objectKey;
// 5. the candidate of 2-4 when its size and hash match;
// 6. with a versionKey, that candidate unchecked;
// 7. else the content-addressed copy "versions/{hash}.{ext}" unchecked, or the candidate.
// What a fetch that found no good bytes met on its way, to tell why.
struct FetchNotes {
  // The errno of a failure to write the file (0 when none).
  int write_error = 0;
  // Bytes arrived that were not the entry's file.
  bool mismatched = false;
  // The storage's message of the last download that failed (not one that found nothing).
  std::optional<std::string> provider_error;
};

// Every download of a file's sources reads no further than one byte past
// stored_form_limit(entry.size): bytes beyond that are not the file whatever the storage serves.
std::optional<std::string> fetch_entry_content(const BackupFileEntry& entry, const EntryFetchContext& context,
                                               FetchNotes* notes = nullptr);

// The most bytes a stored form of a file of `size` bytes can take: the file itself, or a raw
// Deflate stream of it (whose stored blocks add a few bytes to an incompressible file).
std::uint64_t stored_form_limit(std::uint64_t size);

// The object's first `limit` bytes at most, streamed, the transfer stopped once more arrive;
// none when no object has the key.
struct LimitedBytes {
  std::string bytes;
  bool cut = false;  // the object holds more than `limit` bytes
};
ProviderResult<std::optional<LimitedBytes>> download_within(CloudStorageProvider& provider, std::string_view key,
                                                            std::uint64_t limit);

// The same sources in the same order, for files too large to hold (item archives): each download
// streams into `file` (made or replaced) and is hashed on the way, and is stopped, as not the
// file, once it passes stored_form_limit(entry.size). True only when the file then
// holds exactly the entry's file (size and hash checked); on false the file is gone, and
// `notes` (when given) says what the sources gave.
bool fetch_entry_to_file(const BackupFileEntry& entry, const EntryFetchContext& context,
                         const std::filesystem::path& file, FetchNotes* notes = nullptr);

}  // namespace tessaline::backup
