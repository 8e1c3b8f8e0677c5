// Pack icons: TGA decoding (and the PNG written from it), within the full pixel budget and within
// a small one that short run-length inputs reach, and the check of a PNG before it is saved.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "packs/images.hpp"
#include "packs/pack_icon.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto image = decode_tga(bytes)) (void)encode_png(*image);
  if (auto small = decode_tga(bytes, 4096); small && small->pixels.size() > 4096 * 4) std::abort();
  (void)validate_generated_icon(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
