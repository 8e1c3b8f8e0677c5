#include "backup/run/publish.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "backup/repository/content.hpp"
#include "backup/repository/guide.hpp"
#include "backup/repository/keys.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/repository/snapshot_change.hpp"
#include "backup/run/item_scan.hpp"
#include "platform/os_error.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kZipType = "application/zip";
constexpr std::string_view kJsonType = "application/json";

bool is_transparent(const SnapshotManifest* manifest) {
  return manifest && manifest->storage_format == "transparent";
}

// A file as one read of it found it: its bytes and their modification time, and whether its
// size or times moved while it was read.
struct FileRead {
  std::string bytes;
  double mtime_ms = 0;
  bool moved = false;
};

bool same_stat(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The whole file, or the system's error text.
Result<FileRead> read_whole_file(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return fail(platform::os_error_text(errno));
  FileRead out;
  struct stat before {};
  if (::fstat(fd.get(), &before) != 0) return fail(platform::os_error_text(errno));
  if (before.st_size > 0) out.bytes.reserve(static_cast<std::size_t>(before.st_size));
  char buffer[1 << 16];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(platform::os_error_text(errno));
    }
    if (n == 0) break;
    out.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  struct stat after {};
  if (::fstat(fd.get(), &after) != 0) return fail(platform::os_error_text(errno));
  out.moved = !same_stat(before, after) || static_cast<std::uint64_t>(after.st_size) != out.bytes.size();
  out.mtime_ms = file_time_ms(after.st_mtim.tv_sec, after.st_mtim.tv_nsec);
  return out;
}

// A few reads until one finds the file standing still: a file being saved right now is read
// again, and one that keeps changing is reported as moving.
Result<FileRead> read_settled_file(const std::string& path) {
  constexpr int kReads = 3;
  Result<FileRead> read = fail(std::string());
  for (int attempt = 0; attempt < kReads; ++attempt) {
    read = read_whole_file(path);
    if (!read || !read->moved) return read;
  }
  return read;
}

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void report(const PublishOptions& options, std::string_view stage, double percent, std::uint32_t completed,
            std::uint32_t total) {
  if (options.progress) options.progress(progress_status("backup", stage, percent, completed, total));
}

std::uint32_t count32(std::size_t n) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// The entry's bytes as stored under the key, when they are what it records (as stored or as raw
// Deflate); none when the key holds nothing or something else. More than the recorded size, or
// than its raw-deflate form can take (stored blocks add a few bytes each), is not read.
Result<std::optional<std::string>> download_verified(CloudStorageProvider& provider, std::string_view key,
                                                     const BackupFileEntry& entry) {
  auto downloaded = provider.download_within(key, entry.size + entry.size / 4096 + 64);
  if (!downloaded && downloaded.error().too_large) return std::nullopt;
  if (!downloaded) return fail(std::move(downloaded.error().message));
  if (!*downloaded) return std::nullopt;
  std::string verified = decode_verified_blob(std::move(**downloaded), entry);
  if (!verify_blob_hash(verified, entry)) return std::nullopt;
  return std::optional<std::string>(std::move(verified));
}

// An unchanged entry whose readable key is not the one its previous entry was stored under (the
// key's escaping changed since): its bytes go to the new key before a manifest names it.
struct MovedEntry {
  BackupFileEntry entry;
  BackupFileEntry previous;
};

std::vector<MovedEntry> moved_entries(const SnapshotManifest* previous, const SnapshotManifest& manifest,
                                      const std::vector<PendingUpload>& uploads) {
  std::vector<MovedEntry> out;
  if (!is_transparent(previous)) return out;
  const auto previous_entries = entries_by_file_key(previous->entries);
  std::unordered_set<std::string> uploaded;
  for (const auto& upload : uploads) uploaded.insert(normalize_remote_key(upload.entry.object_key));
  std::unordered_set<std::string> moved_to;
  for (const auto& entry : manifest.entries) {
    const auto found = previous_entries.find(entry.file_key);
    if (found == previous_entries.end() || found->second.hash != entry.hash) continue;
    const std::string to = normalize_remote_key(entry.object_key);
    if (to == normalize_remote_key(found->second.object_key) || !is_backup_content_key(to)) continue;
    // A key this run uploads to, or already fills for another entry, is taken care of.
    if (uploaded.contains(to) || !moved_to.insert(to).second) continue;
    out.push_back({entry, found->second});
  }
  return out;
}

// Fills the entry's new key from a stored copy of its bytes: its version copy, copied within the
// storage where it can, else downloaded and checked; else its old readable copy once it checks
// out (that key may hold another item's bytes by now). False when no copy holds them or the
// storage refuses the new name.
Result<bool> fill_moved_key(CloudStorageProvider& provider, const BackupFileEntry& entry,
                            const BackupFileEntry& previous) {
  const auto version_key = entry_object_key(entry);
  if (version_key && provider.copy_object(*version_key, entry.object_key)) return true;
  std::vector<std::string> sources;
  if (version_key) sources.push_back(*version_key);
  if (is_backup_content_key(normalize_remote_key(previous.object_key))) sources.push_back(previous.object_key);
  for (const auto& source : sources) {
    auto verified = download_verified(provider, source, entry);
    if (!verified) return fail(std::move(verified.error()));
    if (!*verified) continue;
    auto sent = provider.upload(entry.object_key, std::move(**verified), content_type_for_path(entry.relative_path));
    if (!sent && sent.error().name_refused) return false;
    if (!sent) return fail(std::move(sent.error().message));
    return true;
  }
  return false;
}

}  // namespace

Status preserve_superseded_archives(CloudStorageProvider& provider, const SnapshotManifest* previous,
                                    const std::vector<PendingUpload>& uploads) {
  if (!is_transparent(previous)) return {};
  const auto archives = archive_entries_by_object_key(previous->entries);
  std::unordered_set<std::string> copied;
  for (const auto& upload : uploads) {
    const auto found = archives.find(upload.entry.object_key);
    if (found == archives.end()) continue;
    const BackupFileEntry& old = found->second;
    if (old.hash == upload.entry.hash || copied.contains(old.object_key)) continue;
    const auto version_key = entry_object_key(old);
    if (!version_key) continue;
    // A copy changed outside the program is not what the older snapshot recorded.
    auto verified = download_verified(provider, old.object_key, old);
    if (!verified) return fail(std::move(verified.error()));
    if (!*verified) continue;
    if (auto sent = provider.upload(*version_key, std::move(**verified), content_type_for_path(old.relative_path));
        !sent)
      return fail(std::move(sent.error().message));
    copied.insert(old.object_key);
  }
  return {};
}

void remove_stale_archives(CloudStorageProvider& provider, const SnapshotManifest* previous,
                           const std::vector<BackupFileEntry>& new_entries) {
  if (!is_transparent(previous)) return;
  std::unordered_set<std::string> kept;
  for (const auto& entry : new_entries) kept.insert(entry.object_key);
  for (const auto& old : previous->entries) {
    if (!old.version_key || !is_backup_content_key(old.object_key) || kept.contains(old.object_key)) continue;
    (void)provider.delete_object(old.object_key);
  }
}

void carry_previous_items(SnapshotManifest& manifest, const SnapshotManifest* previous, const ItemKeySet& keys) {
  if (keys.empty()) return;
  std::erase_if(manifest.entries, [&](const BackupFileEntry& entry) { return keys.contains(entry.item_key); });
  std::erase_if(manifest.items, [&](const SnapshotItemMetadata& item) { return keys.contains(item.item_key); });
  if (previous == nullptr) return;
  std::unordered_set<std::string> carried;
  for (const auto& entry : previous->entries) {
    if (!keys.contains(entry.item_key)) continue;
    manifest.entries.push_back(entry);
    carried.insert(entry.item_key);
  }
  for (const auto& item : previous->items)
    if (carried.contains(item.item_key)) {
      manifest.items.push_back(item);
      carried.erase(item.item_key);  // one record per item
    }
}

Result<std::uint32_t> publish_snapshot(CloudStorageProvider& provider, const SnapshotManifest* previous,
                                       const SnapshotManifest& given, std::vector<PendingUpload> uploads,
                                       V2BackupIndex& index, const PublishOptions& options) {
  if (auto preserved = preserve_superseded_archives(provider, previous, uploads); !preserved)
    return fail(std::move(preserved.error()));

  const std::vector<MovedEntry> moved = moved_entries(previous, given, uploads);
  if (options.journal) {
    std::vector<std::string> keys;
    for (const auto& upload : uploads) {
      if (upload.entry.version_key) keys.push_back(*upload.entry.version_key);
      keys.push_back(upload.entry.object_key);
    }
    for (const auto& move : moved) keys.push_back(move.entry.object_key);
    keys.push_back(manifest_key(kManifestPrefix, given.snapshot_id));
    options.journal(keys);
  }
  // Entries no stored copy could fill the new key for stay recorded where they were.
  std::unordered_map<std::string, std::string> stay_at;
  for (const auto& move : moved) {
    auto filled = fill_moved_key(provider, move.entry, move.previous);
    if (!filled) return fail(std::move(filled.error()));
    if (!*filled) stay_at.emplace(move.entry.file_key, move.previous.object_key);
  }

  std::stable_partition(uploads.begin(), uploads.end(), [](const PendingUpload& upload) {
    return upload.archive.has_value() || !is_directory(upload.root_path);
  });

  const std::uint32_t n = count32(uploads.size());
  std::uint32_t uploaded = 0;
  std::uint32_t handled = 0;
  ItemKeySet left_out;
  std::vector<BackupFileEntry> recorded_again;  // files whose bytes changed since the scan
  auto leave_out = [&](const PendingUpload& upload, std::string reason) {
    left_out.insert(upload.entry.item_key);
    if (options.left_out) options.left_out({upload.entry.item_key, std::move(reason)});
  };
  if (n > 0) report(options, "uploading", 0, 0, n);
  for (auto& upload : uploads) {
    std::optional<UploadSource> source;
    std::string_view content_type = kZipType;
    if (upload.archive) {
      source = upload.archive->upload_source();
    } else if (is_directory(upload.root_path)) {
      auto packaged = package_item(upload.root_path, options.archive);
      if (!packaged && packaged.error().temporary_folder) {
        const int error = packaged.error().os_error;
        leave_out(upload, error == ENOSPC || error == EDQUOT || error == 0
                              ? temporary_space_text(upload.name)
                              : fmt::format("The temporary folder could not hold the archive of {}: {}.", upload.name,
                                            packaged.error().text));
      } else if (!packaged) {
        return fail(fmt::format("Failed to package archive '{}': {}", upload.root_path, packaged.error().text));
      } else if (upload.packaged_again && packaged->sha256() != upload.entry.hash) {
        leave_out(upload, fmt::format("{} changed while it was being backed up.", upload.name));
      } else {
        upload.archive = std::move(*packaged);
        source = upload.archive->upload_source();
      }
      if (!source) {
        ++handled;
        report(options, "uploading", handled * 100.0 / n, handled, n);
        continue;
      }
    } else {
      auto read = read_settled_file(upload.root_path);
      if (!read) return fail(fmt::format("Failed to read file for backup '{}': {}", upload.root_path, read.error()));
      if (read->moved) {
        leave_out(upload, fmt::format("{} changed while it was being backed up.", upload.name));
        ++handled;
        report(options, "uploading", handled * 100.0 / n, handled, n);
        continue;
      }
      // The file was read again for its upload: saved since the scan, it holds other bytes, and
      // what the manifest records is what is stored.
      if (const std::string hash = sha256_hex(read->bytes); hash != upload.entry.hash) {
        upload.entry.hash = hash;
        upload.entry.size = read->bytes.size();
        upload.entry.mtime_ms = read->mtime_ms;
        if (upload.entry.version_key) {
          upload.entry.version_key = version_object_key(hash, upload.entry.relative_path);
          if (options.journal) options.journal({*upload.entry.version_key});
        }
        recorded_again.push_back(upload.entry);
      }
      source = UploadSource(std::move(read->bytes));
      content_type = content_type_for_path(upload.entry.relative_path);
    }
    if (options.item_bytes) {
      const std::uint64_t total = source->size();
      const std::uint32_t before = handled;
      source->on_read([&options, &upload, total, before, n](std::uint64_t sent) {
        const double part = total == 0 ? 0 : std::min(1.0, static_cast<double>(sent) / static_cast<double>(total));
        options.item_bytes(progress_status("backup", "uploading", (before + part) * 100.0 / n, before, n),
                           ItemBytesProgress{upload.name, std::min(sent, total), total});
      });
    }
    // The bytes go up once, as the version copy; the storage copies them to the category key
    // itself, and only a storage that cannot gets them a second time. A name the storage refuses
    // concerns this item alone: it is left out and the others go on.
    std::optional<ProviderError> refused;
    bool copied = false;
    if (upload.entry.version_key) {
      if (auto sent = provider.upload(*upload.entry.version_key, *source, content_type); !sent) {
        if (!sent.error().name_refused) return fail(std::move(sent.error().message));
        refused = std::move(sent.error());
      } else {
        copied = provider.copy_object(*upload.entry.version_key, upload.entry.object_key).has_value();
      }
    }
    if (!copied && !refused)
      if (auto sent = provider.upload(upload.entry.object_key, std::move(*source), content_type); !sent) {
        if (!sent.error().name_refused) return fail(std::move(sent.error().message));
        refused = std::move(sent.error());
      }
    // The archive's temporary file goes as soon as its bytes are stored.
    upload.archive.reset();
    if (refused) leave_out(upload, fmt::format("{} could not be stored: {}", upload.name, refused->message));
    else ++uploaded;
    ++handled;
    report(options, "uploading", handled * 100.0 / n, handled, n);
  }

  std::optional<SnapshotManifest> adjusted;
  if (!stay_at.empty()) {
    adjusted = given;
    for (auto& entry : adjusted->entries)
      if (const auto found = stay_at.find(entry.file_key); found != stay_at.end()) entry.object_key = found->second;
  }
  if (!recorded_again.empty()) {
    if (!adjusted) adjusted = given;
    for (auto& entry : adjusted->entries)
      for (const auto& again : recorded_again)
        if (entry.file_key == again.file_key) entry = again;
  }
  if (!left_out.empty()) {
    if (!adjusted) adjusted = given;
    carry_previous_items(*adjusted, previous, left_out);
  }
  const SnapshotManifest& manifest = adjusted ? *adjusted : given;

  remove_stale_archives(provider, previous, manifest.entries);

  report(options, "saving", 95, 0, 1);
  // Written once: until the index lists it, no reader looks for it, so a copy aside first
  // would guard nothing.
  const std::string json = serialize_snapshot_manifest(manifest);
  if (auto sent = provider.upload(manifest_key(kManifestPrefix, manifest.snapshot_id), json, kJsonType); !sent)
    return fail(std::move(sent.error().message));
  const V2BackupIndex read = options.save_index ? index : V2BackupIndex{};
  index.manifest_hashes[manifest.snapshot_id] = sha256_hex(json);
  if (options.manifest_written) options.manifest_written(manifest.snapshot_id, json);

  ByosSnapshotSummary row;
  row.snapshot_id = manifest.snapshot_id;
  row.created_at = manifest.created_at;
  row.type = ByosBackupType::incremental;
  row.file_count = count32(manifest.entries.size());
  row.item_count = count32(manifest.items.size());
  row.changed_files = uploaded;
  for (const auto& entry : manifest.entries) row.total_size_bytes += entry.size;
  record_snapshot_row(index.snapshots, std::move(row));
  if (options.save_index) {
    auto saved = save_v2_backup_index(provider, read, index, options.index_copies);
    if (!saved) return fail(std::move(saved.error()));
    index = std::move(*saved);
  }

  // The guide tells which file holds which item: it is written again when the items it lists
  // change, not for every new content of one of them.
  if (!previous || guide_listing_differs(*previous, manifest)) {
    const RepositoryGuide guide = build_repository_guide(manifest);
    (void)provider.upload(kReadmeKey, guide.readme, "text/plain");
    (void)provider.upload(kSummaryKey, guide.summary, kJsonType);
  }
  return uploaded;
}

}  // namespace tessaline::backup
