// Marketplace catalogue files: the manifest, snapshots and deltas as downloaded (gzip, bounded
// as downloads are), the catalogue stored on disk, and a project's detail file. Snapshots and the
// stored catalogue are decoded project by project as they are parsed; each must give exactly what
// reading the whole document gives, the same value or the same error.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "marketplace/catalog_integrity.hpp"
#include "marketplace/catalog_records.hpp"
#include "marketplace/marketplace_service.hpp"
#include "support/time.hpp"

namespace {
using namespace tessaline;
using namespace tessaline::marketplace;

template <class T>
void same_as_whole(const Result<T>& streamed, std::string_view bytes, bool (*equal)(const T&, const T&)) {
  const auto whole = json::read_text<T>(bytes, json::ReadOptions{.duplicates = json::Duplicates::reject});
  if (streamed.has_value() != whole.has_value()) std::abort();
  if (streamed ? !equal(*streamed, *whole) : streamed.error() != whole.error()) std::abort();
}

bool same_stored(const StoredCatalog& a, const StoredCatalog& b) { return a == b; }
bool same_snapshot(const CatalogSnapshotFile& a, const CatalogSnapshotFile& b) {
  return a.schema_version == b.schema_version && a.version == b.version && a.projects == b.projects;
}

void read_snapshot(std::string_view bytes) { same_as_whole(read_catalog_snapshot(bytes), bytes, same_snapshot); }

// The stored catalogue is read from a mapping that gives back the pages before each offset the
// reader says it has passed: the offsets only go forward, within the text.
void read_stored(std::string_view bytes) {
  std::size_t reached = 0;
  auto read = read_stored_catalog(bytes, [&](std::size_t offset) {
    if (offset < reached || offset > bytes.size()) std::abort();
    reached = offset;
  });
  same_as_whole(read, bytes, same_stored);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)read_catalog_manifest(bytes);
  read_snapshot(bytes);
  (void)read_catalog_delta(bytes);
  read_stored(bytes);
  static const tessaline::FakeClock clock;
  (void)compose_catalog_detail(bytes, "1", nullptr, clock);
  if (auto text = decompress_catalog_file(bytes, 1 << 20)) {
    read_snapshot(*text);
    (void)read_catalog_delta(*text);
  }
  return 0;
}
