// Pack icons: TGA decoding (and the PNG written from it), within the full pixel budget and within
// a small one that short run-length inputs reach; the PNG made for sending, which shows the
// decoded pixels; and the check of a PNG before it is saved.

#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "packs/images.hpp"
#include "packs/pack_icon.hpp"

namespace {

std::vector<std::uint8_t> shown_pixels(const std::string& png) {
  std::vector<std::uint8_t> pixels;
  spng_ctx* ctx = spng_ctx_new(0);
  std::size_t size = 0;
  if (spng_set_png_buffer(ctx, png.data(), png.size()) == 0 &&
      spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
    pixels.resize(size);
    if (spng_decode_image(ctx, pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) pixels.clear();
  }
  spng_ctx_free(ctx);
  return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto image = decode_tga(bytes)) (void)encode_png(*image);
  auto small = decode_tga(bytes, 4096);
  if (small && small->pixels.size() > 4096 * 4) std::abort();
  // What is sent shows what is decoded, and fails where decoding fails.
  auto png = tga_to_png(bytes, 4096);
  if (png.has_value() != small.has_value()) std::abort();
  if (png && shown_pixels(*png) != small->pixels) std::abort();
  (void)tga_conversion_memory(bytes, kImageMaxPixels);
  (void)validate_generated_icon(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
