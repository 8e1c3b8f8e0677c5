// Pack icons: TGA decoding (and the PNG written from it), and the check of a PNG before it is
// saved.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "packs/images.hpp"
#include "packs/pack_icon.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  if (auto image = decode_tga(std::span<const std::uint8_t>(data, size))) (void)encode_png(*image);
  (void)validate_generated_icon(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
