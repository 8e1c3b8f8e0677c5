#include "backup/restore/retrieval.hpp"

#include <limits>

#include "backup/repository/content.hpp"
#include "backup/repository/keys.hpp"

namespace tessaline::backup {
namespace {

// The object's bytes; a missing object and an error alike give none.
std::optional<std::string> download(CloudStorageProvider& provider, const std::string& key) {
  auto bytes = provider.download(key);
  if (!bytes || !*bytes) return std::nullopt;
  return std::move(**bytes);
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The decoded blob of the entry's pack slice, when every condition holds and it decodes.
std::optional<std::string> pack_slice(const BackupFileEntry& entry, const EntryFetchContext& context) {
  if (context.layout != "v2" || !context.blob_index || context.blob_index->blobs.empty() || context.packs.empty())
    return std::nullopt;
  auto location = context.blob_index->blobs.find(entry.hash);
  if (location == context.blob_index->blobs.end()) return std::nullopt;
  auto pack = context.packs.find(location->second.pack_id);
  if (pack == context.packs.end()) return std::nullopt;
  const std::uint64_t offset = location->second.offset;
  const std::uint64_t length = location->second.length;
  if (offset > std::numeric_limits<std::uint64_t>::max() - length) return std::nullopt;
  if (offset + length > pack->second.size()) return std::nullopt;
  const std::string_view slice = std::string_view(pack->second).substr(offset, length);
  // Inflation of remote bytes is bounded: well past what a stored form of a file of this size
  // can take, so a matching blob always fits.
  const std::uint64_t bound = saturating_add(saturating_add(entry.size, entry.size / 8), 64 * 1024);
  auto decoded = inflate_blob(slice, location->second.compression, bound);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

}  // namespace

std::optional<std::string> fetch_entry_content(const BackupFileEntry& entry, const EntryFetchContext& context) {
  if (!context.provider) return std::nullopt;
  CloudStorageProvider& provider = *context.provider;

  // 1. The recorded copy.
  if (entry.version_key)
    if (auto bytes = download(provider, *entry.version_key)) return decode_verified_blob(std::move(*bytes), entry);

  // 2-4. Only the first source that yields bytes gives the candidate.
  std::optional<std::string> candidate;
  auto item = context.items.find(entry.item_key);
  const std::string item_key = item != context.items.end()
                                   ? item_archive_key(item->second.container_folder, item->second.folder_name,
                                                      entry.relative_path)
                                   : entry.object_key;
  if (!item_key.empty())
    if (auto bytes = download(provider, item_key)) candidate = decode_verified_blob(std::move(*bytes), entry);
  if (!candidate)
    if (auto decoded = pack_slice(entry, context)) candidate = decode_verified_blob(std::move(*decoded), entry);
  if (!candidate && !entry.object_key.empty())
    if (auto bytes = download(provider, entry.object_key)) candidate = decode_verified_blob(std::move(*bytes), entry);

  // 5. A candidate that checks out.
  if (candidate && verify_blob_hash(*candidate, entry)) return candidate;
  // 6. The content-addressed key would be the versionKey again.
  if (entry.version_key) return candidate;
  // 7. The content-addressed copy.
  auto versions_key = entry_object_key(entry);
  if (!versions_key) return candidate;
  if (auto bytes = download(provider, *versions_key)) {
    candidate.reset();
    return decode_verified_blob(std::move(*bytes), entry);
  }
  return candidate;
}

}  // namespace tessaline::backup
