// Backup repository files as a storage provider hands them back (indexes, blob index, snapshot
// manifests, item file lists), and the backup service's own state file.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backup/repository/repository.hpp"
#include "backup/state_records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline::backup;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)parse_backup_index(bytes);
  (void)parse_v2_backup_index(bytes);
  (void)parse_v2_blob_index(bytes);
  (void)parse_snapshot_manifest(bytes);
  (void)parse_item_file_list(bytes);
  (void)deserialize_backup_store_state(bytes);
  return 0;
}
