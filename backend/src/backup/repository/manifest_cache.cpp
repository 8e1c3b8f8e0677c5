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
    auto read = read_regular_file(*path, std::numeric_limits<std::uint64_t>::max());
    if (read.error != 0 || sha256_hex(read.bytes) != sha256) continue;
    auto manifest = parse_snapshot_manifest(read.bytes);
    if (!manifest) continue;
    return LoadedManifest{std::move(*manifest), std::string(tag), std::string(sha256)};
  }
  return std::nullopt;
}

void ManifestCache::keep(std::string_view snapshot_id, std::string_view storage_tag, std::string_view bytes) const {
  const auto path = file(snapshot_id, storage_tag);
  if (!path) return;
  std::error_code ec;
  fs::create_directories(*folder_, ec);
  // Written aside and renamed: a reader never meets half a copy, and two writers never mix.
  const fs::path temporary = path->string() + "." + new_uuid_v4() + ".tmp";
  if (!write_all(temporary, bytes)) {
    fs::remove(temporary, ec);
    return;
  }
  fs::rename(temporary, *path, ec);
  if (ec) fs::remove(temporary, ec);
  // One copy per snapshot.
  const std::string_view other = storage_tag == kStorageTagV2 ? kStorageTagV1 : kStorageTagV2;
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

}  // namespace tessaline::backup
