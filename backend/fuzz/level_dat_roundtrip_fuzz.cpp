// What the level.dat writer produces reads back as what was written: a level.dat that decodes is
// written again from its document, and that file decodes to the same NBT body.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "worlds/nbt.hpp"
#include "worlds/world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto level = decode_level_dat(bytes);
  if (!level) return 0;
  auto body = nbt_serialize(level->root);
  if (!body) return 0;
  const std::string written = encode_level_dat(level->version, *body);
  auto again = decode_level_dat(written);
  if (!again || again->version != level->version) std::abort();
  auto body_again = nbt_serialize(again->root);
  if (!body_again || *body_again != *body) std::abort();
  return 0;
}
