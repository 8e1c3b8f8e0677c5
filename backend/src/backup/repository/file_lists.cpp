#include "backup/repository/file_lists.hpp"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "backup/repository/content.hpp"
#include "backup/repository/keys.hpp"

namespace tessaline::backup {

namespace {

constexpr std::string_view kListPrefix = "versions/";
constexpr std::string_view kListSuffix = ".json";

}  // namespace

std::string file_list_key(std::string_view hash) {
  return std::string(kListPrefix) + std::string(hash) + std::string(kListSuffix);
}

std::optional<std::string> file_list_key_hash(std::string_view key) {
  if (!key.starts_with(kListPrefix) || !key.ends_with(kListSuffix)) return std::nullopt;
  key.remove_prefix(kListPrefix.size());
  key.remove_suffix(kListSuffix.size());
  if (!is_content_hash(key)) return std::nullopt;
  return std::string(key);
}

FileListObject file_list_object(const std::vector<ArchivedFile>& files) {
  FileListObject out;
  out.bytes = serialize_item_file_list(ItemFileList{.version = 1, .files = files});
  out.key = file_list_key(sha256_hex(out.bytes));
  return out;
}

void assign_file_list_keys(std::vector<BackupFileEntry>& entries) {
  for (auto& entry : entries) {
    if (!entry.files) continue;
    // Only the key is kept here; the bytes are made again at upload, one list at a time.
    entry.files_key = file_list_object(*entry.files).key;
  }
}

std::vector<std::string> file_lists_to_store(const std::vector<BackupFileEntry>& entries,
                                             const SnapshotManifest* previous) {
  std::unordered_set<std::string> stored;
  if (previous)
    for (const auto& entry : previous->entries)
      if (entry.files_key) stored.insert(*entry.files_key);
  std::vector<std::string> out;
  for (const auto& entry : entries) {
    if (!entry.files || !entry.files_key) continue;
    if (stored.insert(*entry.files_key).second) out.push_back(*entry.files_key);
  }
  return out;
}

Status store_file_lists(CloudStorageProvider& provider, const std::vector<BackupFileEntry>& entries,
                        const std::vector<std::string>& keys) {
  std::unordered_set<std::string> wanted(keys.begin(), keys.end());
  for (const auto& entry : entries) {
    if (!entry.files || !entry.files_key || !wanted.contains(*entry.files_key)) continue;
    FileListObject list = file_list_object(*entry.files);
    if (auto sent = provider.upload(list.key, UploadSource(std::move(list.bytes)), "application/json"); !sent)
      return fail(std::move(sent.error().message));
    wanted.erase(*entry.files_key);
  }
  return {};
}

void drop_stored_file_lists(std::vector<BackupFileEntry>& entries) {
  for (auto& entry : entries)
    if (entry.files_key) entry.files.reset();
}

Result<std::vector<ArchivedFile>> load_file_list(CloudStorageProvider& provider, std::string_view key) {
  const auto hash = file_list_key_hash(key);
  if (!hash) return fail("File list '" + std::string(key) + "' is not a file list key.");
  auto bytes = provider.download(key);
  if (!bytes) return fail(std::move(bytes.error().message));
  if (!*bytes) return fail("File list '" + std::string(key) + "' was not found.");
  if (sha256_hex(**bytes) != *hash) return fail("File list '" + std::string(key) + "' does not match its hash.");
  auto parsed = parse_item_file_list(**bytes);
  if (!parsed) return fail("File list '" + std::string(key) + "' could not be read: " + parsed.error());
  return std::move(parsed->files);
}

std::optional<SnapshotManifest> refreshed_manifest(const SnapshotManifest& previous,
                                                   const std::vector<BackupFileEntry>& scanned) {
  std::unordered_map<std::string_view, const BackupFileEntry*> by_key;
  for (const auto& entry : scanned) by_key.insert_or_assign(entry.file_key, &entry);
  SnapshotManifest out = previous;
  bool changed = false;
  for (auto& entry : out.entries) {
    const auto found = by_key.find(entry.file_key);
    if (found == by_key.end() || found->second->hash != entry.hash) continue;
    const BackupFileEntry& now = *found->second;
    // Within a millisecond a scan takes the time as unchanged: no rewrite for that.
    if (std::fabs(entry.mtime_ms - now.mtime_ms) > 1.0) {
      entry.mtime_ms = now.mtime_ms;
      changed = true;
    }
    if (entry.file_count != now.file_count || entry.total_bytes != now.total_bytes) {
      entry.file_count = now.file_count;
      entry.total_bytes = now.total_bytes;
      changed = true;
    }
    if (now.files_digest && entry.files_digest != now.files_digest) {
      entry.files_digest = now.files_digest;
      changed = true;
    }
    if (entry.left_out != now.left_out) {
      entry.left_out = now.left_out;
      changed = true;
    }
    if (now.files_key && (entry.files_key != now.files_key || entry.files)) {
      entry.files_key = now.files_key;
      entry.files.reset();
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  return out;
}

}  // namespace tessaline::backup
