#include "backup/repository/repository_access.hpp"

#include "backup/repository/content.hpp"
#include "backup/repository/manifest_cache.hpp"
#include "backup/restore/listing.hpp"

namespace tessaline::backup {

namespace {

ProviderResult<std::optional<std::string>> read_index(CloudStorageProvider& provider, std::string_view key,
                                                      const IndexCopies* copies) {
  return copies ? copies->read(provider, key) : provider.download(key);
}

Status write_index(CloudStorageProvider& provider, std::string_view key, std::string bytes,
                   const IndexCopies* copies) {
  auto stored = copies ? copies->write(provider, key, std::move(bytes), "application/json")
                       : provider.upload(key, UploadSource(std::move(bytes)), "application/json");
  if (!stored) return fail(stored.error().message);
  return ok();
}

}  // namespace

Result<BackupIndex> load_backup_index(CloudStorageProvider& provider, const IndexCopies* copies) {
  return parse_repository_document<BackupIndex>(read_index(provider, kBackupIndexKey, copies), kBackupIndexKey,
                                                "backup index", BackupIndex{});
}

Result<V2BackupIndex> load_v2_backup_index(CloudStorageProvider& provider, const IndexCopies* copies) {
  return parse_repository_document<V2BackupIndex>(read_index(provider, kV2BackupIndexKey, copies), kV2BackupIndexKey,
                                                  "backup index", V2BackupIndex{});
}

Result<V2BlobIndex> load_blob_index(CloudStorageProvider& provider) {
  return load_repository_document<V2BlobIndex>(provider, kV2BlobIndexKey, "blob index", V2BlobIndex{});
}

Status save_backup_index(CloudStorageProvider& provider, const BackupIndex& index, const IndexCopies* copies) {
  return write_index(provider, kBackupIndexKey, serialize_backup_index(index), copies);
}

Status save_v2_backup_index(CloudStorageProvider& provider, const V2BackupIndex& index, const IndexCopies* copies) {
  return write_index(provider, kV2BackupIndexKey, serialize_v2_backup_index(index), copies);
}

namespace {

struct ManifestDocument {
  SnapshotManifest manifest;
  std::string bytes;
};

Result<std::optional<ManifestDocument>> download_manifest_document(CloudStorageProvider& provider,
                                                                   std::string_view key,
                                                                   std::uint32_t expected_version) {
  auto bytes = provider.download(key);
  if (!bytes)
    return fail("Failed to download snapshot manifest '" + std::string(key) + "': " + bytes.error().message);
  if (!*bytes) return std::optional<ManifestDocument>();
  auto manifest = parse_snapshot_manifest(**bytes);
  if (!manifest)
    return fail("Snapshot manifest '" + std::string(key) + "' is corrupt and could not be parsed: " + manifest.error());
  if (manifest->version != expected_version) return std::optional<ManifestDocument>();
  return std::optional<ManifestDocument>(ManifestDocument{std::move(*manifest), std::move(**bytes)});
}

}  // namespace

Result<std::optional<SnapshotManifest>> download_snapshot_manifest(CloudStorageProvider& provider,
                                                                   std::string_view key,
                                                                   std::uint32_t expected_version) {
  auto document = download_manifest_document(provider, key, expected_version);
  if (!document) return fail(std::move(document.error()));
  if (!*document) return std::optional<SnapshotManifest>();
  return std::optional<SnapshotManifest>(std::move((*document)->manifest));
}

std::string manifest_key(std::string_view prefix, std::string_view snapshot_id) {
  return std::string(prefix) + "/" + std::string(snapshot_id) + ".json";
}

Result<std::optional<LoadedManifest>> load_snapshot_manifest(CloudStorageProvider& provider,
                                                             std::string_view snapshot_id) {
  return load_snapshot_manifest(provider, snapshot_id, {});
}

Result<std::optional<LoadedManifest>> load_snapshot_manifest(CloudStorageProvider& provider,
                                                             std::string_view snapshot_id,
                                                             const std::function<void(std::string_view)>& read) {
  auto found = [&](ManifestDocument document, std::string_view tag) {
    if (read) read(document.bytes);
    return std::optional<LoadedManifest>(
        LoadedManifest{std::move(document.manifest), std::string(tag), sha256_hex(document.bytes)});
  };
  auto current = download_manifest_document(provider, manifest_key(kManifestPrefix, snapshot_id), 2);
  if (!current) return fail(std::move(current.error()));
  if (*current) return found(std::move(**current), kStorageTagV2);
  auto first = download_manifest_document(provider, manifest_key(kV1ManifestPrefix, snapshot_id), 1);
  if (!first) return fail(std::move(first.error()));
  if (*first) return found(std::move(**first), kStorageTagV1);
  return std::optional<LoadedManifest>();
}

}  // namespace tessaline::backup
