#include "packs/images.hpp"

#include <spng.h>

#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/format.h>

namespace tessaline {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

std::uint16_t u16_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// One stored colour of the given depth (bytes little-endian, BGR order).
Rgba read_colour(const std::uint8_t* p, unsigned depth, bool grey, bool alpha_bits) {
  if (grey) return {p[0], p[0], p[0], depth == 16 ? p[1] : std::uint8_t(255)};
  switch (depth) {
    case 15:
    case 16: {
      const unsigned v = p[0] | (p[1] << 8);
      const bool transparent = depth == 16 && alpha_bits && (v & 0x8000) == 0;
      return {static_cast<std::uint8_t>(((v >> 10) & 31) * 255 / 31), static_cast<std::uint8_t>(((v >> 5) & 31) * 255 / 31),
              static_cast<std::uint8_t>((v & 31) * 255 / 31), transparent ? std::uint8_t(0) : std::uint8_t(255)};
    }
    case 24: return {p[2], p[1], p[0], 255};
    default: return {p[2], p[1], p[0], p[3]};
  }
}

struct TgaHeader {
  unsigned id_length = 0;
  unsigned map_type = 0;
  unsigned map_first = 0;
  unsigned map_length = 0;
  unsigned map_depth = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  unsigned depth = 0;
  bool rle = false;
  bool mapped = false;
  bool grey = false;
  bool alpha_bits = false;
  bool right_to_left = false;
  bool top_down = false;
  std::size_t pixel_bytes = 0;
  std::uint64_t count() const { return std::uint64_t(width) * height; }
  // A colour-mapped picture of 8-bit indices keeps one byte a pixel when converted.
  bool indexed() const { return mapped && depth == 8; }
};

Result<TgaHeader> read_header(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  if (bytes.size() < kTgaHeaderSize) return fail("not a TGA image: the header is cut short");
  TgaHeader h;
  h.id_length = bytes[0];
  h.map_type = bytes[1];
  const unsigned image_type = bytes[2];
  h.map_first = u16_at(bytes, 3);
  h.map_length = u16_at(bytes, 5);
  h.map_depth = bytes[7];
  h.width = u16_at(bytes, 12);
  h.height = u16_at(bytes, 14);
  h.depth = bytes[16];
  const unsigned descriptor = bytes[17];

  h.rle = image_type >= 9;
  const unsigned base_type = h.rle ? image_type - 8 : image_type;
  if (base_type < 1 || base_type > 3 || (image_type > 3 && image_type < 9) || image_type > 11)
    return fail(fmt::format("unsupported TGA image type {}", image_type));
  if (h.map_type > 1) return fail("unsupported TGA colour map type");
  if (h.width == 0 || h.height == 0) return fail("the TGA image has no pixels");
  if (h.count() > max_pixels) return fail(fmt::format("the TGA image is too large ({}x{} pixels)", h.width, h.height));
  h.mapped = base_type == 1;
  h.grey = base_type == 3;
  if (h.mapped && (h.map_type != 1 || (h.depth != 8 && h.depth != 16))) return fail("malformed colour-mapped TGA image");
  if (base_type == 2 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32)
    return fail(fmt::format("unsupported TGA pixel depth {}", h.depth));
  if (h.grey && h.depth != 8 && h.depth != 16) return fail(fmt::format("unsupported TGA pixel depth {}", h.depth));
  h.alpha_bits = (descriptor & 0x0F) != 0;
  h.right_to_left = (descriptor & 0x10) != 0;
  h.top_down = (descriptor & 0x20) != 0;
  h.pixel_bytes = (h.depth + 7) / 8;
  return h;
}

// The colour map, and where the pixel data starts.
struct ColourMap {
  std::vector<Rgba> colours;
  std::size_t pixels_at = 0;
};

Result<ColourMap> read_colour_map(const TgaHeader& h, std::span<const std::uint8_t> bytes) {
  std::size_t pos = kTgaHeaderSize;
  if (bytes.size() - pos < h.id_length) return fail("the TGA image is cut short");
  pos += h.id_length;
  ColourMap map;
  if (h.map_type == 1) {
    if (h.map_depth != 15 && h.map_depth != 16 && h.map_depth != 24 && h.map_depth != 32)
      return fail("unsupported TGA colour map depth");
    const std::size_t entry = (h.map_depth + 7) / 8;
    if (bytes.size() - pos < entry * h.map_length) return fail("the TGA colour map is cut short");
    map.colours.reserve(h.map_length);
    for (unsigned i = 0; i < h.map_length; ++i)
      map.colours.push_back(read_colour(&bytes[pos + i * entry], h.map_depth, false, h.alpha_bits));
    pos += entry * h.map_length;
  }
  // The fewest bytes that can describe the pixels (runs of 128 repeated ones when run-length
  // encoded): a file cut shorter is refused before the picture's memory is taken.
  const std::uint64_t least = h.rle ? (h.count() + 127) / 128 * (1 + h.pixel_bytes) : h.count() * h.pixel_bytes;
  if (bytes.size() - pos < least) return fail("the TGA image is cut short");
  map.pixels_at = pos;
  return map;
}

constexpr std::string_view kIndexOutside = "a TGA colour index lies outside the map";

// Walks the pixels in file order and writes each, through `put(source, target)` (false for an
// index outside the map), straight to its place in a top-down picture of `size` bytes a pixel.
template <std::size_t size, class Put>
Status walk_pixels(const TgaHeader& h, std::span<const std::uint8_t> bytes, std::size_t pos, std::uint8_t* out,
                   Put&& put) {
  const std::size_t source_size = h.pixel_bytes;
  const std::ptrdiff_t step = h.right_to_left ? -std::ptrdiff_t(size) : std::ptrdiff_t(size);
  auto row_start = [&](std::uint32_t y) {
    const std::size_t row = h.top_down ? y : h.height - 1 - y;
    return out + (row * h.width + (h.right_to_left ? h.width - 1 : 0)) * size;
  };
  std::uint32_t x = 0, y = 0;
  std::uint8_t* target = row_start(0);
  auto next = [&] {
    if (++x < h.width) {
      target += step;
    } else {
      x = 0;
      if (++y < h.height) target = row_start(y);
    }
  };

  const std::uint64_t count = h.count();
  if (!h.rle) {
    // read_colour_map checked that every pixel's bytes are there.
    const std::uint8_t* source = bytes.data() + pos;
    for (std::uint64_t i = 0; i < count; ++i, source += source_size) {
      if (!put(source, target)) return fail(std::string(kIndexOutside));
      next();
    }
    return ok();
  }
  for (std::uint64_t done = 0; done < count;) {
    if (pos >= bytes.size()) return fail("the TGA image is cut short");
    const std::uint8_t packet = bytes[pos++];
    const std::uint64_t run = std::min<std::uint64_t>((packet & 0x7F) + 1u, count - done);
    if (packet & 0x80) {
      if (bytes.size() - pos < source_size) return fail("the TGA image is cut short");
      std::uint8_t value[size];
      if (!put(&bytes[pos], value)) return fail(std::string(kIndexOutside));
      pos += source_size;
      for (std::uint64_t i = 0; i < run; ++i) {
        std::memcpy(target, value, size);
        next();
      }
    } else {
      if (bytes.size() - pos < source_size * run) return fail("the TGA image is cut short");
      for (std::uint64_t i = 0; i < run; ++i, pos += source_size) {
        if (!put(&bytes[pos], target)) return fail(std::string(kIndexOutside));
        next();
      }
    }
    done += run;
  }
  return ok();
}

void put_rgba(std::uint8_t* target, const Rgba& colour) { std::memcpy(target, colour.data(), 4); }

// The pixels as RGBA, one depth's reading inlined into the walk.
Status decode_rgba(const TgaHeader& h, const ColourMap& map, std::span<const std::uint8_t> bytes, std::uint8_t* out) {
  const std::size_t at = map.pixels_at;
  if (h.mapped) {
    const std::vector<Rgba>& colours = map.colours;
    const unsigned first = h.map_first;
    if (h.depth == 8)
      return walk_pixels<4>(h, bytes, at, out, [&](const std::uint8_t* p, std::uint8_t* t) {
        const unsigned index = p[0];
        if (index < first || index - first >= colours.size()) return false;
        put_rgba(t, colours[index - first]);
        return true;
      });
    return walk_pixels<4>(h, bytes, at, out, [&](const std::uint8_t* p, std::uint8_t* t) {
      const unsigned index = p[0] | (p[1] << 8);
      if (index < first || index - first >= colours.size()) return false;
      put_rgba(t, colours[index - first]);
      return true;
    });
  }
  auto with = [&](auto read) {
    return walk_pixels<4>(h, bytes, at, out, [&](const std::uint8_t* p, std::uint8_t* t) {
      put_rgba(t, read(p));
      return true;
    });
  };
  if (h.grey && h.depth == 8) return with([](const std::uint8_t* p) { return Rgba{p[0], p[0], p[0], 255}; });
  if (h.grey) return with([](const std::uint8_t* p) { return Rgba{p[0], p[0], p[0], p[1]}; });
  if (h.depth == 24) return with([](const std::uint8_t* p) { return Rgba{p[2], p[1], p[0], 255}; });
  if (h.depth == 32) return with([](const std::uint8_t* p) { return Rgba{p[2], p[1], p[0], p[3]}; });
  const unsigned depth = h.depth;
  const bool alpha_bits = h.alpha_bits;
  return with([=](const std::uint8_t* p) { return read_colour(p, depth, false, alpha_bits); });
}

// A PNG written to a growing text rather than to a buffer copied into one afterwards.
struct PngOutput {
  std::string bytes;
  static int write(spng_ctx*, void* user, void* data, std::size_t length) {
    static_cast<PngOutput*>(user)->bytes.append(static_cast<const char*>(data), length);
    return 0;
  }
};

struct PngPalette {
  spng_plte colours{};
  spng_trns alphas{};
  bool transparent = false;
};

Result<std::string> write_png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels,
                              const PngPalette* palette, PngEffort effort) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  if (!ctx) return fail("cannot start the PNG encoder");
  PngOutput output;
  int error = spng_set_png_stream(ctx, &PngOutput::write, &output);
  if (!error && effort == PngEffort::fast) {
    error = spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
    // The encoder's choice of filter for every row is most of its time; palette pictures take
    // none, as PNG advises.
    if (!error) error = spng_set_option(ctx, SPNG_FILTER_CHOICE, palette ? SPNG_DISABLE_FILTERING : SPNG_FILTER_CHOICE_PAETH);
  }
  spng_ihdr ihdr{};
  ihdr.width = width;
  ihdr.height = height;
  ihdr.bit_depth = 8;
  ihdr.color_type = palette ? SPNG_COLOR_TYPE_INDEXED : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  if (!error) error = spng_set_ihdr(ctx, &ihdr);
  if (!error && palette) {
    spng_plte colours = palette->colours;
    error = spng_set_plte(ctx, &colours);
    if (!error && palette->transparent) {
      spng_trns alphas = palette->alphas;
      error = spng_set_trns(ctx, &alphas);
    }
  }
  if (!error)
    error = spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  spng_ctx_free(ctx);
  if (error) return fail(fmt::format("PNG encoding failed: {}", spng_strerror(error)));
  return std::move(output.bytes);
}

}  // namespace

Result<RgbaImage> decode_tga(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  auto header = read_header(bytes, max_pixels);
  if (!header) return fail(std::move(header.error()));
  auto map = read_colour_map(*header, bytes);
  if (!map) return fail(std::move(map.error()));
  RgbaImage image;
  image.width = header->width;
  image.height = header->height;
  image.pixels.resize(header->count() * 4);
  if (auto walked = decode_rgba(*header, *map, bytes, image.pixels.data()); !walked) return fail(walked.error());
  return image;
}

Result<std::string> encode_png(const RgbaImage& image, PngEffort effort) {
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    return fail("the image has no pixels to encode");
  return write_png(image.width, image.height, image.pixels, nullptr, effort);
}

Result<std::string> tga_to_png(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  auto header = read_header(bytes, max_pixels);
  if (!header) return fail(std::move(header.error()));
  if (!header->indexed()) {
    auto image = decode_tga(bytes, max_pixels);
    if (!image) return fail(std::move(image.error()));
    return encode_png(*image, PngEffort::fast);
  }
  auto map = read_colour_map(*header, bytes);
  if (!map) return fail(std::move(map.error()));
  // PNG indices are the file's own: entry i of the palette is the colour index i names.
  const unsigned first = header->map_first;
  const unsigned end = static_cast<unsigned>(std::min<std::size_t>(256, first + map->colours.size()));
  if (first >= end) return fail(std::string(kIndexOutside));
  PngPalette palette;
  palette.colours.n_entries = end;
  palette.alphas.n_type3_entries = end;
  for (unsigned i = first; i < end; ++i) {
    const Rgba& colour = map->colours[i - first];
    palette.colours.entries[i] = {colour[0], colour[1], colour[2], 255};
    palette.alphas.type3_alpha[i] = colour[3];
    palette.transparent = palette.transparent || colour[3] != 255;
  }
  for (unsigned i = 0; i < first; ++i) palette.alphas.type3_alpha[i] = 255;
  std::vector<std::uint8_t> indices(header->count());
  auto walked = walk_pixels<1>(*header, bytes, map->pixels_at, indices.data(), [&](const std::uint8_t* p, std::uint8_t* t) {
    if (p[0] < first || p[0] >= end) return false;
    *t = p[0];
    return true;
  });
  if (!walked) return fail(walked.error());
  return write_png(header->width, header->height, indices, &palette, PngEffort::fast);
}

std::uint64_t tga_conversion_memory(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  constexpr std::uint64_t kEncoderState = 1ull << 20;
  auto header = read_header(bytes, max_pixels);
  if (!header) return kEncoderState;
  const std::uint64_t pixels = header->count() * (header->indexed() ? 1 : 4);
  // A PNG of incompressible pixels is a little larger than they are, and the text it is written
  // to grows by doubling.
  const std::uint64_t png = pixels + header->height + (pixels >> 6) + 4096;
  return pixels + 2 * png + kEncoderState;
}

}  // namespace tessaline
