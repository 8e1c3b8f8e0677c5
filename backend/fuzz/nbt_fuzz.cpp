// level.dat files: the 8-byte header and the little-endian NBT body, and writing back what was
// read. Each input is also read within a budget small enough that short inputs reach it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "worlds/nbt.hpp"
#include "worlds/world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto root = nbt_parse(bytes)) (void)nbt_serialize(*root);
  // What reads within the small budget reads alike within the full one.
  auto small = nbt_parse(bytes, {.values = 64, .json_bytes = 2048});
  if (small && !nbt_parse(bytes)) std::abort();
  if (auto level = decode_level_dat(bytes)) {
    (void)read_level_name(level->root);
    (void)level_dat_document(std::move(*level));
  }
  return 0;
}
