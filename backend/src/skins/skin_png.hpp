#pragma once

// The skin PNG codec: a chunk walker, a decoder for images 64 pixels wide (greyscale, truecolour,
// indexed, with or without alpha; 8 bits, or 1 to 8 for greyscale and indexed), an encoder of
// 64x64 RGBA images into stored-block PNGs, the 64x32 upgrade, the acceptance rule for skins and
// the arm-model guess. Only the Deflate decompression comes from zlib. Pure functions over byte
// buffers (only detect_skin_model_type reads a file); hostile bytes give an error, never a crash.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace tessaline::skins {

inline constexpr std::string_view kInvalidPngData = "Invalid PNG data";
inline constexpr std::string_view kInvalidPngFilter = "Invalid PNG filter";
inline constexpr std::string_view kIndexedMissingPalette = "Indexed PNG missing palette";
inline constexpr std::string_view kIndexedPaletteEntryMissing = "Indexed PNG palette entry missing";
inline constexpr std::string_view kInvalidSkinDimensions = "Invalid skin dimensions. Expected 64x64 or 64x32 PNG.";

inline constexpr std::size_t kSkinRowBytes = 64 * 4;
inline constexpr std::size_t kSkinRgbaBytes = 64 * kSkinRowBytes;  // 16,384

struct PngChunk {
  std::string type;  // four bytes
  std::string data;
};

struct PngInfo {
  std::vector<PngChunk> chunks;  // IHDR to IEND, in file order
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bit_depth = 0;
  std::uint8_t color_type = 0;
  std::uint8_t compression = 0;
  std::uint8_t filter = 0;
  std::uint8_t interlace = 0;
};

// Nothing when the bytes are not a PNG that can be walked: 32 bytes or fewer, a wrong signature,
// a chunk running past the end, no IEND, IHDR not first or not 13 bytes, a second IHDR, no IDAT.
// CRCs are not checked.
std::optional<PngInfo> parse_png_chunks(std::string_view bytes);

// RGBA pixels (256 bytes a row) of an image exactly 64 wide and `height` high.
Result<std::vector<std::uint8_t>> decode_png_rgba(const PngInfo& info, std::uint32_t height);

// The pixel conversion of unfiltered rows into RGBA.
Result<std::vector<std::uint8_t>> expand_png_pixels(std::span<const std::uint8_t> rows, const PngInfo& info,
                                                    std::uint32_t height);

// One chunk: length, type, data and the CRC-32 of type and data.
std::string png_chunk(std::string_view type, std::string_view data);

// A 64x64 8-bit RGBA PNG with one stored Deflate block: 16,516 bytes. `rgba` must hold
// kSkinRgbaBytes bytes; missing bytes count as 0 and extra bytes are ignored.
std::string encode_skin_png(std::span<const std::uint8_t> rgba);

// A 64x32 skin as 64x64, as the game shows it: its rows on top, the right arm and leg mirrored
// into the left ones, the rest of the lower half transparent, and the head's outer layer
// cleared when the old image has no transparent pixel at all.
Result<std::string> upgrade_legacy_skin_png(const PngInfo& info);

// The bytes to store for a skin: a 64x64 PNG that decodes, unchanged; a 64x32 PNG upgraded.
Result<std::string> check_skin_png(std::string_view bytes);

// "slim" when one of the slim-arm columns is fully transparent in a 64x64 skin, else "classic"
// (also for anything unreadable, and for an upgraded 64x32 skin: one whose lower half is the
// upgrade's, or fully transparent).
std::string detect_skin_model_type(const std::filesystem::path& path);
std::string detect_skin_model_type_of_bytes(std::string_view bytes);

}  // namespace tessaline::skins
