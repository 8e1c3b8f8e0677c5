// Marketplace catalogue files: the manifest, snapshots and deltas as downloaded (gzip, bounded
// as downloads are), and the catalogue stored on disk.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "marketplace/catalog_integrity.hpp"
#include "marketplace/catalog_records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline::marketplace;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)read_catalog_manifest(bytes);
  (void)read_catalog_snapshot(bytes);
  (void)read_catalog_delta(bytes);
  (void)read_stored_catalog(bytes);
  if (auto text = decompress_catalog_file(bytes, 1 << 20)) {
    (void)read_catalog_snapshot(*text);
    (void)read_catalog_delta(*text);
  }
  return 0;
}
