/*
 * Ties the folder-size structs to their JSON keys and uses those ties to read the cache file's
 * text and to write it back. Both directions rest on the same records, so a key changed here
 * changes the stored file format as well.
 */
#include "records/folder_size_records.hpp"

namespace tessaline {

const json::Record<FolderSizeCacheEntry>& json_record(json::Tag<FolderSizeCacheEntry>) {
  static const auto record = json::Record<FolderSizeCacheEntry>("FolderSizeCacheEntry")
                                 .required("size", &FolderSizeCacheEntry::size)
                                 .required("mtimeMs", &FolderSizeCacheEntry::mtime_ms);
  return record;
}

// The map sits under a single "entries" key, so the file's top level is an object rather than the
// bare path map.
const json::Record<FolderSizeCacheData>& json_record(json::Tag<FolderSizeCacheData>) {
  static const auto record =
      json::Record<FolderSizeCacheData>("FolderSizeCacheData").required("entries", &FolderSizeCacheData::entries);
  return record;
}

const json::Record<FolderSizeUpdate>& json_record(json::Tag<FolderSizeUpdate>) {
  static const auto record = json::Record<FolderSizeUpdate>("FolderSizeUpdate")
                                 .required("path", &FolderSizeUpdate::path)
                                 .required("size", &FolderSizeUpdate::size);
  return record;
}

Result<FolderSizeCacheData> read_folder_size_cache(std::string_view text) {
  return json::read_text<FolderSizeCacheData>(text);
}

// Encodes through the records above, so their keys and the order of their calls shape the text.
std::string folder_size_cache_text(const FolderSizeCacheData& data) {
  return json::write(json::encode(data), json::Layout::indented);
}

}  // namespace tessaline
