#pragma once

// The folder-size cache as folder-size-cache.json stores it, and the "sizes-updated" payload.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "support/json.hpp"

namespace tessaline {

// A measured size stays valid only while the folder's modification time equals `mtime_ms`.
struct FolderSizeCacheEntry {
  std::uint64_t size = 0;
  std::int64_t mtime_ms = 0;  // milliseconds since the Unix epoch; negative before 1970
  bool operator==(const FolderSizeCacheEntry&) const = default;
};

// The whole file: one entry per folder, keyed by the folder's path text compared exactly.
struct FolderSizeCacheData {
  std::map<std::string, FolderSizeCacheEntry> entries;
  bool operator==(const FolderSizeCacheData&) const = default;
};

// One element of the "sizes-updated" payload.
struct FolderSizeUpdate {
  std::string path;
  std::uint64_t size = 0;
  bool operator==(const FolderSizeUpdate&) const = default;
};

const json::Record<FolderSizeCacheEntry>& json_record(json::Tag<FolderSizeCacheEntry>);
const json::Record<FolderSizeCacheData>& json_record(json::Tag<FolderSizeCacheData>);
const json::Record<FolderSizeUpdate>& json_record(json::Tag<FolderSizeUpdate>);

// Reads the file's text; the whole map or the reader's error, never a part of it.
Result<FolderSizeCacheData> read_folder_size_cache(std::string_view text);
// The file's text: indented, `size` before `mtimeMs` in every entry.
std::string folder_size_cache_text(const FolderSizeCacheData& data);

}  // namespace tessaline
