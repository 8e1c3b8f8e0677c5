#include "backup/repository/manifest_cache.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <system_error>

#include "backup/repository/content.hpp"
#include "backup/repository/keys.hpp"
#include "backup/restore/listing.hpp"
#include "support/file_store.hpp"
#include "support/ids.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".json";

bool write_all(const fs::path& path, std::string_view bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd.valid()) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes the bytes aside and renames them over the file: a reader never meets half a copy, and
// two writers never mix. A failed write leaves the file as it was.
void replace_file(const fs::path& folder, const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path temporary = path.string() + "." + new_uuid_v4() + ".tmp";
  if (!write_all(temporary, bytes)) {
    fs::remove(temporary, ec);
    return;
  }
  fs::rename(temporary, path, ec);
  if (ec) fs::remove(temporary, ec);
}

}  // namespace

std::optional<fs::path> ManifestCache::file(std::string_view snapshot_id, std::string_view storage_tag) const {
  // Ids come from the storage: only plain names become file names.
  if (!folder_ || !is_plain_snapshot_id(snapshot_id)) return std::nullopt;
  return *folder_ / (std::string(snapshot_id) + "." + std::string(storage_tag) + std::string(kSuffix));
}

std::optional<LoadedManifest> ManifestCache::find(std::string_view snapshot_id, std::string_view sha256) const {
  for (const std::string_view tag : {kStorageTagV2, kStorageTagV1}) {
    const auto path = file(snapshot_id, tag);
    if (!path) return std::nullopt;
    auto read = read_regular_file(*path, kManifestDocumentLimit);
    if (read.error != 0 || sha256_hex(read.bytes) != sha256) continue;
    auto manifest = read_snapshot_manifest(read.bytes);
    if (!manifest) continue;
    return LoadedManifest{std::move(*manifest), std::string(tag), std::string(sha256)};
  }
  return std::nullopt;
}

void ManifestCache::keep(std::string_view snapshot_id, std::string_view storage_tag, std::string_view bytes) const {
  const auto path = file(snapshot_id, storage_tag);
  if (!path) return;
  replace_file(*folder_, *path, bytes);
  // One copy per snapshot.
  const std::string_view other = storage_tag == kStorageTagV2 ? kStorageTagV1 : kStorageTagV2;
  std::error_code ec;
  if (const auto stale = file(snapshot_id, other)) fs::remove(*stale, ec);
}

void ManifestCache::keep_only(const std::unordered_set<std::string>& snapshot_ids) const {
  if (!folder_) return;
  std::error_code ec;
  for (fs::directory_iterator it(*folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // "<id>.<tag>.json", or a copy left half-written.
    const auto dot = name.find('.');
    const std::string id = name.substr(0, dot);
    const bool copy = name.ends_with(kSuffix) && std::count(name.begin(), name.end(), '.') == 2;
    if (copy && snapshot_ids.contains(id)) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

std::optional<fs::path> manifest_cache_folder(const std::optional<fs::path>& state_file) {
  if (!state_file) return std::nullopt;
  return state_file->parent_path() / std::string(kManifestCacheFolderName);
}

// ------------------------------------------------------------------ index copies

namespace {

// A copy file: "<provider>\n<version>\n<sha256>\n" and the bytes.
struct IndexCopy {
  std::string provider;
  std::string version;
  std::string sha256;
  std::string bytes;
};

std::string provider_tag(ByosProvider provider) { return std::to_string(static_cast<int>(provider)); }

std::optional<IndexCopy> parse_index_copy(std::string text) {
  IndexCopy copy;
  std::size_t start = 0;
  for (std::string* field : {&copy.provider, &copy.version, &copy.sha256}) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) return std::nullopt;
    *field = text.substr(start, end - start);
    start = end + 1;
  }
  text.erase(0, start);
  copy.bytes = std::move(text);
  return copy;
}

}  // namespace

std::optional<fs::path> IndexCopies::file(std::string_view key) const {
  if (!folder_) return std::nullopt;
  if (key == kBackupIndexKey) return *folder_ / "index.json";
  if (key == kV2BackupIndexKey) return *folder_ / "v2-index.json";
  return std::nullopt;
}

void IndexCopies::keep(std::string_view key, ByosProvider provider, std::string_view version,
                       std::string_view bytes) const {
  const auto path = file(key);
  if (!path) return;
  // A version the record cannot hold is no version.
  if (version.empty() || version.find('\n') != std::string_view::npos) return forget(key);
  std::string text = provider_tag(provider) + "\n" + std::string(version) + "\n" + sha256_hex(bytes) + "\n";
  text += bytes;
  replace_file(*folder_, *path, text);
}

void IndexCopies::forget(std::string_view key) const {
  std::error_code ec;
  if (const auto path = file(key)) fs::remove(*path, ec);
}

ProviderResult<std::optional<std::string>> IndexCopies::read(CloudStorageProvider& provider, std::string_view key,
                                                              std::uint64_t max_bytes) const {
  const auto path = file(key);
  std::error_code ec;
  if (!path || fs::exists(*distrust_marker(provider.kind()), ec)) return provider.download_within(key, max_bytes);
  auto version = provider.object_version(key);
  // No answer: read as if there were no copy.
  if (!version) return provider.download_within(key, max_bytes);
  if (!*version) {
    forget(key);
    return std::optional<std::string>();
  }
  // The copy holds its header and the bytes.
  auto read = read_regular_file(*path, max_bytes + 4096);
  if (read.error == 0)
    if (auto copy = parse_index_copy(std::move(read.bytes));
        copy && copy->provider == provider_tag(provider.kind()) && copy->version == **version &&
        sha256_hex(copy->bytes) == copy->sha256)
      return std::optional<std::string>(std::move(copy->bytes));
  auto bytes = provider.download_within(key, max_bytes);
  if (!bytes) return bytes;
  // Kept with the version asked for before the download: a change in between is read again.
  if (*bytes) keep(key, provider.kind(), **version, **bytes);
  else forget(key);
  return bytes;
}

void IndexCopies::remember(CloudStorageProvider& provider, std::string_view key,
                           const std::optional<std::string>& version, std::string_view bytes) const {
  if (!file(key)) return;
  if (version) keep(key, provider.kind(), *version, bytes);
  else forget(key);
}

std::optional<fs::path> IndexCopies::distrust_marker(ByosProvider provider) const {
  if (!folder_) return std::nullopt;
  return *folder_ / ("untrusted-versions-" + provider_tag(provider));
}

void IndexCopies::distrust(CloudStorageProvider& provider) const {
  const auto marker = distrust_marker(provider.kind());
  if (!marker) return;
  forget(kBackupIndexKey);
  forget(kV2BackupIndexKey);
  replace_file(*folder_, *marker, "");
}

std::optional<fs::path> index_copies_folder(const std::optional<fs::path>& state_file) {
  if (!state_file) return std::nullopt;
  return state_file->parent_path() / std::string(kIndexCopiesFolderName);
}

}  // namespace tessaline::backup
