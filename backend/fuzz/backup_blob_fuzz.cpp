// Downloaded backup blobs: raw Deflate streams, bounded as restores bound them, and the check of
// a blob against its entry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backup/repository/content.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline::backup;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr std::uint64_t kBound = 1 << 20;
  if (auto inflated = inflate_raw_deflate(bytes, kBound); inflated && inflated->size() > kBound + 1) __builtin_trap();
  (void)inflate_blob(bytes, std::string("deflate"), kBound);
  (void)inflate_blob(bytes, std::nullopt, kBound);
  BackupFileEntry entry;
  entry.size = 4096;
  entry.hash = sha256_hex("");
  (void)decode_verified_blob(std::string(bytes), entry);
  return 0;
}
