// Strict JSON text and the record codec: state files (config.json, folder-size-cache.json) as
// they are read back from disk.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/folder_size_records.hpp"
#include "settings/settings.hpp"
#include "support/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto value = json::parse_text(text)) (void)json::to_indented(*value);
  if (auto settings = deserialize_app_settings(text)) (void)json::to_compact(serialize_app_settings(*settings));
  (void)json::read_text<FolderSizeCacheData>(text);
  return 0;
}
