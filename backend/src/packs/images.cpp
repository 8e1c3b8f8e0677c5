#include "packs/images.hpp"

#include <spng.h>

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

namespace tessaline {
namespace {

struct ImageReader {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
  bool has(std::size_t n) const { return bytes.size() - pos >= n; }
  std::uint8_t u8() { return bytes[pos++]; }
  std::uint16_t u16() {
    std::uint16_t v = static_cast<std::uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
    pos += 2;
    return v;
  }
};

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// One stored colour of the given depth (bytes little-endian, BGR order).
Colour read_colour(const std::uint8_t* p, unsigned depth, bool grey, bool alpha_bits) {
  Colour c;
  if (grey) {
    c.r = c.g = c.b = p[0];
    if (depth == 16) c.a = p[1];
    return c;
  }
  switch (depth) {
    case 15:
    case 16: {
      unsigned v = p[0] | (p[1] << 8);
      c.r = static_cast<std::uint8_t>(((v >> 10) & 31) * 255 / 31);
      c.g = static_cast<std::uint8_t>(((v >> 5) & 31) * 255 / 31);
      c.b = static_cast<std::uint8_t>((v & 31) * 255 / 31);
      if (depth == 16 && alpha_bits) c.a = (v & 0x8000) ? 255 : 0;
      break;
    }
    case 24:
      c.b = p[0], c.g = p[1], c.r = p[2];
      break;
    case 32:
      c.b = p[0], c.g = p[1], c.r = p[2], c.a = p[3];
      break;
  }
  return c;
}

}  // namespace

Result<RgbaImage> decode_tga(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  ImageReader in{bytes};
  if (!in.has(18)) return fail("not a TGA image: the header is cut short");
  unsigned id_length = in.u8();
  unsigned map_type = in.u8();
  unsigned image_type = in.u8();
  unsigned map_first = in.u16();
  unsigned map_length = in.u16();
  unsigned map_depth = in.u8();
  in.u16();  // x origin
  in.u16();  // y origin
  std::uint32_t width = in.u16();
  std::uint32_t height = in.u16();
  unsigned depth = in.u8();
  unsigned descriptor = in.u8();

  bool rle = image_type >= 9;
  unsigned base_type = rle ? image_type - 8 : image_type;
  if (base_type < 1 || base_type > 3 || (image_type > 3 && image_type < 9) || image_type > 11)
    return fail(fmt::format("unsupported TGA image type {}", image_type));
  if (map_type > 1) return fail("unsupported TGA colour map type");
  if (width == 0 || height == 0) return fail("the TGA image has no pixels");
  if (static_cast<std::uint64_t>(width) * height > max_pixels)
    return fail(fmt::format("the TGA image is too large ({}x{} pixels)", width, height));
  bool mapped = base_type == 1;
  bool grey = base_type == 3;
  if (mapped && (map_type != 1 || (depth != 8 && depth != 16))) return fail("malformed colour-mapped TGA image");
  if (base_type == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
    return fail(fmt::format("unsupported TGA pixel depth {}", depth));
  if (grey && depth != 8 && depth != 16) return fail(fmt::format("unsupported TGA pixel depth {}", depth));
  bool alpha_bits = (descriptor & 0x0F) != 0;

  if (!in.has(id_length)) return fail("the TGA image is cut short");
  in.pos += id_length;

  std::vector<Colour> palette;
  if (map_type == 1) {
    if (map_depth != 15 && map_depth != 16 && map_depth != 24 && map_depth != 32)
      return fail("unsupported TGA colour map depth");
    std::size_t entry = (map_depth + 7) / 8;
    if (!in.has(entry * map_length)) return fail("the TGA colour map is cut short");
    for (unsigned i = 0; i < map_length; ++i)
      palette.push_back(read_colour(&bytes[in.pos + i * entry], map_depth, false, alpha_bits));
    in.pos += entry * map_length;
  }

  std::size_t pixel_bytes = (depth + 7) / 8;
  auto decode_pixel = [&](const std::uint8_t* p) -> Result<Colour> {
    if (!mapped) return read_colour(p, depth, grey, alpha_bits);
    unsigned index = depth == 8 ? p[0] : (p[0] | (p[1] << 8));
    if (index < map_first || index - map_first >= palette.size()) return fail("a TGA colour index lies outside the map");
    return palette[index - map_first];
  };

  const std::uint64_t count = static_cast<std::uint64_t>(width) * height;
  // The fewest bytes that can describe the pixels (runs of 128 repeated ones when run-length
  // encoded): a file cut shorter is refused before the picture's memory is taken.
  const std::uint64_t least = rle ? (count + 127) / 128 * (1 + pixel_bytes) : count * pixel_bytes;
  if (bytes.size() - in.pos < least) return fail("the TGA image is cut short");

  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(count * 4);
  const bool right_to_left = descriptor & 0x10;
  const bool top_down = descriptor & 0x20;
  // Pixels arrive in file order; each goes straight to its place in the top-down picture.
  std::uint32_t x = 0, y = 0;
  auto put = [&](const Colour& c) {
    const std::uint32_t row = top_down ? y : height - 1 - y;
    const std::uint32_t column = right_to_left ? width - 1 - x : x;
    std::uint8_t* out = &image.pixels[(static_cast<std::size_t>(row) * width + column) * 4];
    out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
    if (++x == width) x = 0, ++y;
  };

  std::uint64_t done = 0;
  while (done < count) {
    std::size_t run = 1;
    bool repeat = false;
    if (rle) {
      if (!in.has(1)) return fail("the TGA image is cut short");
      std::uint8_t packet = in.u8();
      run = (packet & 0x7F) + 1u;
      repeat = packet & 0x80;
    } else {
      run = count - done;
    }
    run = std::min<std::uint64_t>(run, count - done);
    if (repeat) {
      if (!in.has(pixel_bytes)) return fail("the TGA image is cut short");
      auto colour = decode_pixel(&bytes[in.pos]);
      if (!colour) return fail(colour.error());
      in.pos += pixel_bytes;
      for (std::size_t i = 0; i < run; ++i) put(*colour);
    } else {
      if (!in.has(pixel_bytes * run)) return fail("the TGA image is cut short");
      for (std::size_t i = 0; i < run; ++i) {
        auto colour = decode_pixel(&bytes[in.pos]);
        if (!colour) return fail(colour.error());
        in.pos += pixel_bytes;
        put(*colour);
      }
    }
    done += run;
  }
  return image;
}

Result<std::string> encode_png(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    return fail("the image has no pixels to encode");
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  if (!ctx) return fail("cannot start the PNG encoder");
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr {};
  ihdr.width = image.width;
  ihdr.height = image.height;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  int error = spng_set_ihdr(ctx, &ihdr);
  if (!error)
    error = spng_encode_image(ctx, image.pixels.data(), image.pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  std::string out;
  if (!error) {
    std::size_t length = 0;
    void* buffer = spng_get_png_buffer(ctx, &length, &error);
    if (buffer) {
      out.assign(static_cast<const char*>(buffer), length);
      std::free(buffer);
    }
  }
  spng_ctx_free(ctx);
  if (error) return fail(fmt::format("PNG encoding failed: {}", spng_strerror(error)));
  return out;
}

}  // namespace tessaline
