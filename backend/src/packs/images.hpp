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

// How hard the PNG encoder works: `smallest` for files that are kept, `fast` for pictures made
// to be shown at once (a few percent larger, many times quicker to make).
enum class PngEffort { smallest, fast };

// An 8-bit RGBA PNG of the image.
Result<std::string> encode_png(const RgbaImage& image, PngEffort effort = PngEffort::smallest);

// A TGA file as a PNG to be shown: the pixels decode_tga gives, written quickly. A colour-mapped
// picture of 8-bit indices stays one byte a pixel and becomes a PNG with a palette.
Result<std::string> tga_to_png(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels = kImageMaxPixels);

// The TGA header's size: the bytes tga_conversion_memory reads.
inline constexpr std::size_t kTgaHeaderSize = 18;

// The most memory tga_to_png takes for a file starting with `header`, besides the file's bytes:
// the decoded pixels and the PNG being written. Small for a header the decoder refuses, which
// fails before it takes any.
std::uint64_t tga_conversion_memory(std::span<const std::uint8_t> header, std::uint64_t max_pixels);

}  // namespace tessaline
