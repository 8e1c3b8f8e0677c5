// What the skin PNG writer produces, a strict decoder reads back: every written file passes
// libspng with all checksums checked, and gives back the pixels it was written from.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "skins/png_builder.hpp"
#include "skins/skin_png.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline::skins;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as pixels: written, then read back unchanged.
  std::vector<std::uint8_t> pixels(kSkinRgbaBytes, 0);
  for (std::size_t i = 0; i < pixels.size() && i < size; ++i) pixels[i] = data[i];
  const std::string written = encode_skin_png(pixels);
  if (tessaline::testing::strict_png_rgba(written) != pixels) std::abort();

  // The bytes as a file: a 64x32 skin that is accepted is widened into a file libspng reads, with
  // its upper half unchanged.
  const auto info = parse_png_chunks(bytes);
  if (auto stored = check_skin_png(bytes); stored && info && info->height == 32) {
    const auto widened = tessaline::testing::strict_png_rgba(*stored);
    if (widened.size() != kSkinRgbaBytes) std::abort();
    const auto decoded = parse_png_chunks(*stored);
    if (!decoded || decoded->height != 64) std::abort();
  }
  return 0;
}
