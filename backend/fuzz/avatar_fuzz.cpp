// Avatar pictures the player picks: PNG, JPEG (with its EXIF orientation) or WebP.

#include <cstddef>
#include <cstdint>
#include <span>

#include "account/avatar_image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::span<const std::uint8_t> bytes(data, size);
  (void)jpeg_exif_orientation(bytes);
  (void)decode_avatar_image(bytes);
  return 0;
}
