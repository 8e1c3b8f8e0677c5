#pragma once

// PNG files built byte by byte for the skin tests, so that each test controls exactly the
// chunks, filters and header fields it is about.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <spng.h>
#include <zlib.h>

namespace tessaline::testing {

inline void put_be32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// libspng's strict reading of a whole PNG file as 8-bit RGBA: every chunk's CRC is checked,
// the chunks after the image data included; empty when any of it fails.
inline std::vector<std::uint8_t> strict_png_rgba(std::string_view png) {
  spng_ctx* ctx = spng_ctx_new(0);
  std::vector<std::uint8_t> out;
  std::size_t size = 0;
  if (spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR) == 0 &&
      spng_set_png_buffer(ctx, png.data(), png.size()) == 0 &&
      spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
    out.resize(size);
    if (spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0 ||
        spng_decode_chunks(ctx) != 0)
      out.clear();
  }
  spng_ctx_free(ctx);
  return out;
}

inline std::string png_chunk_bytes(std::string_view type, std::string_view data, bool good_crc = true) {
  std::string out;
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  out += type;
  out += data;
  std::string covered = std::string(type) + std::string(data);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(covered.data()), static_cast<uInt>(covered.size()));
  put_be32(out, good_crc ? static_cast<std::uint32_t>(crc) : static_cast<std::uint32_t>(crc ^ 0xDEADBEEF));
  return out;
}

inline std::string zlib_compress(std::string_view raw) {
  uLongf length = compressBound(static_cast<uLong>(raw.size()));
  std::string out(length, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  out.resize(length);
  return out;
}

inline std::string png_signature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

inline std::string ihdr_data(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t color_type,
                             std::uint8_t interlace = 0) {
  std::string data;
  put_be32(data, width);
  put_be32(data, height);
  data += static_cast<char>(depth);
  data += static_cast<char>(color_type);
  data += '\0';
  data += '\0';
  data += static_cast<char>(interlace);
  return data;
}

struct PngParts {
  std::uint32_t width = 64;
  std::uint32_t height = 64;
  std::uint8_t depth = 8;
  std::uint8_t color_type = 6;
  std::uint8_t interlace = 0;
  std::string rows;                  // the filtered rows, each with its filter byte
  std::vector<std::string> before;   // whole chunks between IHDR and IDAT (PLTE, tRNS, ...)
  std::size_t idat_pieces = 1;       // the compressed stream split over this many IDAT chunks
  bool good_crc = true;
};

inline std::string build_png(const PngParts& parts) {
  std::string out = png_signature();
  out += png_chunk_bytes("IHDR", ihdr_data(parts.width, parts.height, parts.depth, parts.color_type, parts.interlace),
                         parts.good_crc);
  for (const auto& chunk : parts.before) out += chunk;
  const std::string stream = zlib_compress(parts.rows);
  const std::size_t step = (stream.size() + parts.idat_pieces - 1) / parts.idat_pieces;
  for (std::size_t at = 0; at < stream.size(); at += step)
    out += png_chunk_bytes("IDAT", std::string_view(stream).substr(at, step), parts.good_crc);
  out += png_chunk_bytes("IEND", "", parts.good_crc);
  return out;
}

// Rows of `row_bytes` sample bytes each, every row with filter byte 0.
inline std::string unfiltered_rows(const std::vector<std::uint8_t>& samples, std::size_t row_bytes) {
  std::string rows;
  for (std::size_t at = 0; at < samples.size(); at += row_bytes) {
    rows += '\0';
    rows.append(reinterpret_cast<const char*>(samples.data() + at), row_bytes);
  }
  return rows;
}

// An 8-bit RGBA PNG of the pixels (width x height x 4 bytes).
inline std::string rgba_png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba) {
  PngParts parts;
  parts.width = width;
  parts.height = height;
  parts.rows = unfiltered_rows(rgba, std::size_t(width) * 4);
  return build_png(parts);
}

// Opaque pixels in a pattern that differs at every position.
inline std::vector<std::uint8_t> pattern_rgba(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const std::size_t p = i / 4;
    rgba[i] = static_cast<std::uint8_t>(p * 7);
    rgba[i + 1] = static_cast<std::uint8_t>(p / 3);
    rgba[i + 2] = static_cast<std::uint8_t>(255 - p);
    rgba[i + 3] = 255;
  }
  return rgba;
}

}  // namespace tessaline::testing
