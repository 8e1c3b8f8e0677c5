#pragma once

// Small image conversions: TGA decoding (game textures) and PNG encoding.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/result.hpp"

namespace tessaline {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // rows from the top, 4 bytes per pixel
};

// The most pixels a decoded picture may have: the width and height a file declares are checked
// before anything is decoded, as a few bytes of run-length data can declare any size. A pack icon
// needs far fewer; a texture of the largest packs still fits.
inline constexpr std::uint64_t kIconMaxPixels = 2048ull * 2048;
inline constexpr std::uint64_t kImageMaxPixels = 4096ull * 4096;

// Truecolour, greyscale and colour-mapped TGA, plain or run-length encoded. Any malformed or
// truncated input, or one of more than `max_pixels`, gives an error, never a crash.
Result<RgbaImage> decode_tga(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels = kImageMaxPixels);

// An 8-bit RGBA PNG of the image.
Result<std::string> encode_png(const RgbaImage& image);

}  // namespace tessaline
