// Backup repository files as a storage provider hands them back (indexes, blob index, snapshot
// manifests, item file lists), and the backup service's own state file.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backup/repository/repository.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/state_records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline::backup;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)parse_backup_index(bytes);
  (void)parse_v2_backup_index(bytes);
  (void)parse_v2_blob_index(bytes);
  // Manifests read piece by piece come out as the whole reader reads them, texts included.
  const auto whole = parse_snapshot_manifest(bytes);
  const auto pieces = read_snapshot_manifest(bytes);
  if (whole.has_value() != pieces.has_value()) __builtin_trap();
  if (whole ? !(*whole == *pieces) : whole.error() != pieces.error()) __builtin_trap();
  (void)parse_item_file_list(bytes);
  (void)deserialize_backup_store_state(bytes);
  return 0;
}
