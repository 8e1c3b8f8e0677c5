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

// Truecolour, greyscale and colour-mapped TGA, plain or run-length encoded. Any malformed or
// truncated input gives an error, never a crash.
Result<RgbaImage> decode_tga(std::span<const std::uint8_t> bytes);

// An 8-bit RGBA PNG of the image.
Result<std::string> encode_png(const RgbaImage& image);

}  // namespace tessaline
