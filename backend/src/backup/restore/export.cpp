#include "backup/restore/export.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "backup/repository/content.hpp"
#include "backup/repository/keys.hpp"
#include "backup/restore/listing.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/restore/retrieval.hpp"
#include "export/zip_writer.hpp"
#include "platform/os_error.hpp"
#include "support/arithmetic.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::backup {
namespace fs = std::filesystem;

std::string export_entry_name(std::string_view relative_path) {
  std::string name(relative_path);
  std::replace(name.begin(), name.end(), '\\', '/');
  name.erase(0, name.find_first_not_of('/') == std::string::npos ? name.size() : name.find_first_not_of('/'));
  return name;
}

namespace {

ByosExportResult unsuccessful(std::string message) { return ByosExportResult{false, std::move(message)}; }

std::string export_extension(const SnapshotItemMetadata& item, bool archive_copy) {
  if (item.item_type == BackupItemType::world) return ".mcworld";
  if (archive_copy && item.container_folder == "skins") return ".png";
  return ".mcpack";
}

ByosExportResult exported(const SnapshotItemMetadata& item, bool archive_copy, const fs::path& destination) {
  return {true, fmt::format("Successfully exported '{}' as {} to {}", item.name, export_extension(item, archive_copy),
                            destination.string())};
}

// A hidden sibling of the destination, created owner-only, or the system's reason.
struct TempSibling {
  fs::path path;
  UniqueFd fd;
};
Result<TempSibling> create_temp_sibling(const fs::path& destination) {
  const fs::path parent = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
  std::string pattern = (parent / ("." + destination.filename().string() + ".XXXXXX")).string();
  UniqueFd fd(::mkstemp(pattern.data()));
  if (fd.get() < 0) return fail(platform::os_error_text(errno));
  return TempSibling{fs::path(pattern), std::move(fd)};
}

// The bytes in a temporary sibling, flushed, then renamed over the destination.
Status write_replacing(const fs::path& destination, std::string_view bytes) {
  auto temp = create_temp_sibling(destination);
  if (!temp) return fail(temp.error());
  int error = 0;
  std::size_t written = 0;
  while (error == 0 && written < bytes.size()) {
    ssize_t n = ::write(temp->fd.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) written += static_cast<std::size_t>(n);
  }
  if (error == 0 && (::fchmod(temp->fd.get(), 0644) != 0 || ::fsync(temp->fd.get()) != 0)) error = errno;
  if (int closed = temp->fd.close(); error == 0) error = closed;
  if (error == 0 && ::rename(temp->path.c_str(), destination.c_str()) != 0) error = errno;
  if (error == 0) return ok();
  ::unlink(temp->path.c_str());
  return fail(platform::os_error_text(error));
}

std::string pack_key(std::string_view pack_id) { return fmt::format("v2/packs/{}.pack", pack_id); }

// The object's bytes, no further than a stored form of the entry's file can reach: an object
// longer than that comes cut there and fails the check.
ProviderResult<std::optional<std::string>> download_entry(CloudStorageProvider& provider, std::string_view key,
                                                          const BackupFileEntry& entry) {
  auto got = download_within(provider, key, stored_form_limit(entry.size));
  if (!got) return std::unexpected(std::move(got.error()));
  if (!*got) return std::optional<std::string>();
  return std::optional<std::string>(std::move((*got)->bytes));
}

// A temporary folder that goes with the object.
struct PartsFolder {
  fs::path path;
  ~PartsFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

}  // namespace

Result<ByosExportResult> export_item_to_archive(CloudStorageProvider& provider, std::string_view item_key,
                                                const std::optional<std::string>& snapshot_id,
                                                const fs::path& destination) {
  auto v1 = load_backup_index(provider);
  if (!v1) return fail(v1.error());
  auto v2 = load_v2_backup_index(provider);
  if (!v2) return fail(v2.error());
  std::string id;
  if (snapshot_id) {
    id = *snapshot_id;
  } else {
    auto rows = merge_snapshot_listings(v1->snapshots, v2->snapshots);
    if (rows.empty()) return unsuccessful(std::string(kNoSnapshotsToExportText));
    id = rows.front().snapshot_id;
  }
  auto loaded = load_snapshot_manifest(provider, id);
  if (!loaded) return fail(loaded.error());
  if (!*loaded) return unsuccessful(fmt::format("Snapshot manifest '{}' could not be loaded.", id));
  const SnapshotManifest& manifest = (*loaded)->manifest;
  const bool v2_layout = (*loaded)->storage_tag == "v2";

  auto item_it = std::find_if(manifest.items.begin(), manifest.items.end(),
                              [&](const SnapshotItemMetadata& item) { return item.item_key == item_key; });
  if (item_it == manifest.items.end())
    return unsuccessful(fmt::format("Item '{}' was not found in snapshot '{}'.", item_key, id));
  const SnapshotItemMetadata& item = *item_it;
  std::vector<const BackupFileEntry*> entries;
  for (const BackupFileEntry& entry : manifest.entries)
    if (entry.item_key == item_key) entries.push_back(&entry);
  if (entries.empty()) return unsuccessful(fmt::format("No files found for item '{}' in snapshot.", item_key));
  std::stable_sort(entries.begin(), entries.end(),
                   [](const BackupFileEntry* a, const BackupFileEntry* b) { return a->relative_path < b->relative_path; });

  const std::string& first_path = entries.front()->relative_path;
  const bool archive_copy = entries.size() == 1 && (first_path.ends_with(".mcpack") || first_path.ends_with(".mcworld") ||
                                                    first_path.ends_with(".png") || first_path.ends_with(".zip"));

  if (const fs::path parent = destination.parent_path(); !parent.empty()) {
    std::error_code error;
    fs::create_directories(parent, error);
    if (error) return fail("Failed to create destination directory: " + platform::os_error_text(error.value()));
  }

  if (archive_copy) {
    const BackupFileEntry& entry = *entries.front();
    const std::string primary = !entry.object_key.empty()
                                    ? entry.object_key
                                    : item_archive_key(item.container_folder, item.folder_name, entry.relative_path);
    std::optional<std::string> bytes;
    if (entry.version_key) {
      auto got = download_entry(provider, *entry.version_key, entry);
      if (!got) return fail(got.error().message);
      bytes = std::move(*got);
    }
    if (!bytes) {
      auto got = download_entry(provider, primary, entry);
      if (!got) return fail(got.error().message);
      bytes = std::move(*got);
    }
    if (!(bytes && (entry.version_key || verify_blob_hash(*bytes, entry))) && !entry.version_key) {
      if (auto versions = entry_object_key(entry)) {
        auto got = download_entry(provider, *versions, entry);
        if (!got) return fail(got.error().message);
        if (*got) bytes = std::move(*got);
      }
    }
    if (!bytes) return fail(fmt::format("Package file '{}' not found in cloud storage.", primary));
    if (!verify_blob_hash(*bytes, entry))
      return unsuccessful(fmt::format("Data integrity verification failed for '{}'.", entry.relative_path));
    if (auto ready = provider.prepare(); !ready) return fail(ready.error().message);
    if (auto written = write_replacing(destination, *bytes); !written)
      return fail(fmt::format("Failed to write export file '{}': {}", destination.string(), written.error()));
    return exported(item, true, destination);
  }

  // A new archive: every file fetched, checked and added; the packs its blobs lie in fetched once.
  std::optional<V2BlobIndex> blobs;
  std::unordered_map<std::string, std::string> packs;
  if (v2_layout) {
    auto index = load_blob_index(provider);
    if (!index) return fail(index.error());
    blobs = std::move(*index);
    // Each pack is read only as far as the last blob wanted from it reaches.
    std::map<std::string, std::uint64_t> ends;
    for (const BackupFileEntry* entry : entries)
      if (auto location = blobs->blobs.find(entry->hash); location != blobs->blobs.end()) {
        std::uint64_t& end = ends[location->second.pack_id];
        end = std::max(end, saturating_add(location->second.offset, location->second.length));
      }
    for (const auto& [pack_id, end] : ends)
      if (auto got = download_within(provider, pack_key(pack_id), end); got && *got)
        packs[pack_id] = std::move((*got)->bytes);
  }
  if (auto ready = provider.prepare(); !ready) return fail(ready.error().message);

  // Files come one at a time from the provider, far slower than one worker compresses them; with
  // one worker each file's failure is told by its own add_file.
  auto writer = exports::ZipWriter::create(destination, nullptr, 1);
  if (!writer) return fail(fmt::format("Failed to create export archive '{}': {}", destination.string(), writer.error()));
  // Each file waits on disk until the archive is written, one at a time.
  PartsFolder parts;
  {
    std::error_code error;
    fs::path temp = fs::temp_directory_path(error);
    std::string pattern = (temp / "tessaline-export-XXXXXX").string();
    if (error || ::mkdtemp(pattern.data()) == nullptr)
      return fail(fmt::format("Failed to create export archive '{}': {}", destination.string(),
                              platform::os_error_text(error ? error.value() : errno)));
    parts.path = pattern;
  }

  std::set<std::string> names;
  std::size_t part = 0;
  for (const BackupFileEntry* entry : entries) {
    std::optional<std::string> bytes;
    const V2BlobLocation* location = nullptr;
    if (v2_layout && blobs)
      if (auto found = blobs->blobs.find(entry->hash); found != blobs->blobs.end() && packs.contains(found->second.pack_id))
        location = &found->second;
    if (location) {
      const std::string& pack = packs.at(location->pack_id);
      if (location->offset > std::numeric_limits<std::uint64_t>::max() - location->length ||
          location->offset + location->length > pack.size())
        return unsuccessful(fmt::format("Corrupt pack '{}': offset bounds exceeded.", location->pack_id));
      auto inflated = inflate_blob(std::string_view(pack).substr(location->offset, location->length),
                                   location->compression, entry->size);
      if (!inflated) return unsuccessful(inflated.error());
      bytes = std::move(*inflated);
    } else if (v2_layout) {
      auto got =
          download_entry(provider, item_archive_key(item.container_folder, item.folder_name, entry->relative_path), *entry);
      if (!got) return fail(got.error().message);
      bytes = std::move(*got);
      if (!bytes) {
        if (entry->object_key.empty())
          return unsuccessful(fmt::format("File '{}' not found in backup storage.", entry->relative_path));
        auto object = download_entry(provider, entry->object_key, *entry);
        if (!object) return fail(object.error().message);
        if (!*object) return fail(fmt::format("Object '{}' not found in cloud storage.", entry->object_key));
        bytes = std::move(*object);
      }
    } else {
      // An empty key names no object; no provider is asked for it.
      if (entry->object_key.empty()) return fail(std::string("Object '' not found in cloud storage."));
      auto object = download_entry(provider, entry->object_key, *entry);
      if (!object) return fail(object.error().message);
      if (!*object) return fail(fmt::format("Object '{}' not found in cloud storage.", entry->object_key));
      bytes = std::move(*object);
    }
    std::string content = decode_verified_blob(std::move(*bytes), *entry);
    if (!verify_blob_hash(content, *entry))
      return unsuccessful(fmt::format("Data integrity verification failed for '{}'.", entry->relative_path));
    const std::string name = export_entry_name(entry->relative_path);
    if (!names.insert(name).second) continue;
    if (auto ready = provider.prepare(); !ready) return fail(ready.error().message);
    const fs::path file = parts.path / std::to_string(part++);
    {
      UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
      bool written = fd.get() >= 0;
      for (std::size_t at = 0; written && at < content.size();) {
        ssize_t n = ::write(fd.get(), content.data() + at, content.size() - at);
        if (n < 0 && errno != EINTR) written = false;
        if (n > 0) at += static_cast<std::size_t>(n);
      }
      if (!written || fd.close() != 0)
        return fail(fmt::format("Failed to write zip entry '{}': {}", name, platform::os_error_text(errno)));
    }
    if (auto added = (*writer)->add_file(name, file, content.size()); !added)
      return fail(fmt::format("Failed to start zip entry '{}': {}", name, added.error()));
  }
  if (auto finished = (*writer)->finish(); !finished)
    return fail(finished.error().own_text ? finished.error().message
                                          : "Failed to finalize export archive: " + finished.error().message);
  return exported(item, false, destination);
}

}  // namespace tessaline::backup
