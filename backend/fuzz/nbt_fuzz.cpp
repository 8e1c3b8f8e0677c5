// level.dat files: the 8-byte header and the little-endian NBT body, and writing back what was
// read.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "worlds/nbt.hpp"
#include "worlds/world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto root = nbt_parse(bytes)) (void)nbt_serialize(*root);
  if (auto level = decode_level_dat(bytes)) {
    (void)level_dat_document(*level);
    (void)read_level_name(level->root);
  }
  return 0;
}
