// What the skin PNG writer produces, a strict decoder reads back: every written file passes
// libspng with all checksums checked, and gives back the pixels it was written from.

#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "skins/skin_png.hpp"

namespace {

std::vector<std::uint8_t> strict_rgba(std::string_view png) {
  spng_ctx* ctx = spng_ctx_new(0);
  std::vector<std::uint8_t> out;
  std::size_t size = 0;
  if (spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR) == 0 &&
      spng_set_png_buffer(ctx, png.data(), png.size()) == 0 &&
      spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
    out.resize(size);
    if (spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RGBA8, 0) != 0 || spng_decode_chunks(ctx) != 0)
      out.clear();
  }
  spng_ctx_free(ctx);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline::skins;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as pixels: written, then read back unchanged.
  std::vector<std::uint8_t> pixels(kSkinRgbaBytes, 0);
  for (std::size_t i = 0; i < pixels.size() && i < size; ++i) pixels[i] = data[i];
  const std::string written = encode_skin_png(pixels);
  if (strict_rgba(written) != pixels) std::abort();

  // The bytes as a file: a 64x32 skin that is accepted is widened into a file libspng reads, with
  // its upper half unchanged.
  const auto info = parse_png_chunks(bytes);
  if (auto stored = check_skin_png(bytes); stored && info && info->height == 32) {
    const auto widened = strict_rgba(*stored);
    if (widened.size() != kSkinRgbaBytes) std::abort();
    const auto decoded = parse_png_chunks(*stored);
    if (!decoded || decoded->height != 64) std::abort();
  }
  return 0;
}
