#include "skins/skin_png.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

#include <zlib.h>

#include "support/text.hpp"

namespace tessaline::skins {
namespace {

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint32_t kSkinWidth = 64;
// Decompressed image data beyond what the rows need is read to check the stream, up to this much.
constexpr std::size_t kMaxInflatedBytes = 16u << 20;

// An old 64x32 skin has no left arm and leg: the game draws the right ones mirrored. Each face of
// a right limb is flipped left to right into the same face of the left limb, whose outer and inner
// sides sit the other way round: {from x, from y, width, height, to x, to y}.
struct MirroredFace {
  std::size_t x, y, width, height, to_x, to_y;
};
constexpr std::array<MirroredFace, 12> kLegacyMirrors = {{
    // leg: top, bottom, outer, front, inner, back
    {4, 16, 4, 4, 20, 48},
    {8, 16, 4, 4, 24, 48},
    {0, 20, 4, 12, 24, 52},
    {4, 20, 4, 12, 20, 52},
    {8, 20, 4, 12, 16, 52},
    {12, 20, 4, 12, 28, 52},
    // arm
    {44, 16, 4, 4, 36, 48},
    {48, 16, 4, 4, 40, 48},
    {40, 20, 4, 12, 40, 52},
    {44, 20, 4, 12, 36, 52},
    {48, 20, 4, 12, 32, 52},
    {52, 20, 4, 12, 44, 52},
}};
constexpr std::size_t kLegacyRgbaBytes = 32 * kSkinRowBytes;

// The head's outer layer. An old skin painted without any transparency filled it by accident;
// the game leaves it out then.
constexpr std::array<std::array<std::size_t, 2>, 6> kHeadOuterFaces = {{{40, 0}, {48, 0}, {32, 8}, {40, 8}, {48, 8}, {56, 8}}};

// The 64x64 RGBA image the game shows for the 64x32 one in `top` (kLegacyRgbaBytes bytes).
std::vector<std::uint8_t> upgrade_legacy_rgba(std::span<const std::uint8_t> top) {
  std::vector<std::uint8_t> full(kSkinRgbaBytes, 0);
  std::copy(top.begin(), top.begin() + kLegacyRgbaBytes, full.begin());
  for (const auto& face : kLegacyMirrors)
    for (std::size_t row = 0; row < face.height; ++row)
      for (std::size_t col = 0; col < face.width; ++col) {
        const std::size_t from = (face.y + row) * kSkinRowBytes + (face.x + face.width - 1 - col) * 4;
        const std::size_t to = (face.to_y + row) * kSkinRowBytes + (face.to_x + col) * 4;
        std::copy_n(top.begin() + from, 4, full.begin() + to);
      }
  bool opaque = true;
  for (std::size_t at = 3; at < kLegacyRgbaBytes && opaque; at += 4) opaque = top[at] == 255;
  if (opaque)
    for (const auto& [x, y] : kHeadOuterFaces)
      for (std::size_t row = y; row < y + 8; ++row)
        std::fill_n(full.begin() + row * kSkinRowBytes + x * 4, 8 * 4, std::uint8_t{0});
  return full;
}

// A 64x64 skin whose lower half is what the upgrade of its upper half gives, or fully transparent
// as earlier versions left it: an old skin.
bool is_upgraded_legacy(std::span<const std::uint8_t> pixels) {
  const auto lower = pixels.subspan(kLegacyRgbaBytes);
  bool clear = true;
  for (std::size_t at = 3; at < lower.size() && clear; at += 4) clear = lower[at] == 0;
  if (clear) return true;
  const auto upgraded = upgrade_legacy_rgba(pixels);
  return std::equal(lower.begin(), lower.end(), upgraded.begin() + kLegacyRgbaBytes);
}

std::uint32_t read_be32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

void append_be32(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

unsigned channels_of(std::uint8_t color_type) {
  switch (color_type) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
  }
}

bool depth_accepted(std::uint8_t color_type, std::uint8_t depth) {
  switch (color_type) {
    case 0:
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8;
    default: return false;
  }
}

const PngChunk* first_chunk(const PngInfo& info, std::string_view type) {
  for (const auto& chunk : info.chunks)
    if (chunk.type == type) return &chunk;
  return nullptr;
}

// The joined IDAT data inflated as one zlib stream into exactly `needed` bytes; the rest of the
// stream is decompressed and checked but not kept. Nothing when the stream is broken, cut short
// or shorter than `needed`.
std::optional<std::vector<std::uint8_t>> inflate_image_data(const PngInfo& info, std::size_t needed) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  std::vector<std::uint8_t> out(needed);
  std::array<unsigned char, 16384> scratch;
  std::size_t produced = 0;
  std::size_t total = 0;
  bool ended = false;
  bool broken = false;
  for (const auto& chunk : info.chunks) {
    if (chunk.type != "IDAT") continue;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data.data()));
    zs.avail_in = static_cast<uInt>(chunk.data.size());
    for (;;) {
      const bool into_rows = produced < needed;
      unsigned char* target = into_rows ? out.data() + produced : scratch.data();
      const std::size_t room = into_rows ? needed - produced : scratch.size();
      zs.next_out = target;
      zs.avail_out = static_cast<uInt>(room);
      const int ret = inflate(&zs, Z_NO_FLUSH);
      const std::size_t written = room - zs.avail_out;
      if (into_rows) produced += written;
      total += written;
      if (ret == Z_STREAM_END) {
        ended = true;
        break;
      }
      if (ret == Z_BUF_ERROR) break;  // needs more input
      if (ret != Z_OK || total > kMaxInflatedBytes) {
        broken = true;
        break;
      }
      if (zs.avail_in == 0 && zs.avail_out != 0) break;
    }
    if (ended || broken) break;
  }
  inflateEnd(&zs);
  if (!ended || broken || produced < needed) return std::nullopt;
  return out;
}

std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  const int p = int(a) + int(b) - int(c);
  const int pa = std::abs(p - int(a));
  const int pb = std::abs(p - int(b));
  const int pc = std::abs(p - int(c));
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

// The sample at index `i` of a row packed at `depth` bits, from the most significant bit.
unsigned sample_at(const std::uint8_t* row, unsigned depth, std::size_t i) {
  if (depth == 8) return row[i];
  const std::size_t bit = i * depth;
  const unsigned shift = 8 - depth - unsigned(bit % 8);
  return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

}  // namespace

std::optional<PngInfo> parse_png_chunks(std::string_view bytes) {
  if (bytes.size() <= 32) return std::nullopt;
  if (std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) != 0) return std::nullopt;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  PngInfo info;
  std::size_t at = kSignature.size();
  bool seen_idat = false;
  for (;;) {
    if (bytes.size() - at < 12) return std::nullopt;
    const std::uint32_t length = read_be32(data + at);
    std::string type(bytes.substr(at + 4, 4));
    if (!text::is_valid_utf8(type)) return std::nullopt;
    const std::size_t body = at + 8;
    // The data and the CRC after it must lie within the input.
    if (length > bytes.size() - body || bytes.size() - body - length < 4) return std::nullopt;
    const bool first = info.chunks.empty();
    if (first != (type == "IHDR")) return std::nullopt;
    if (first && length != 13) return std::nullopt;
    if (type == "IDAT") seen_idat = true;
    info.chunks.push_back(PngChunk{type, std::string(bytes.substr(body, length))});
    at = body + length + 4;
    if (type == "IEND") break;
  }
  if (!seen_idat) return std::nullopt;
  const auto* header = reinterpret_cast<const unsigned char*>(info.chunks.front().data.data());
  info.width = read_be32(header);
  info.height = read_be32(header + 4);
  info.bit_depth = header[8];
  info.color_type = header[9];
  info.compression = header[10];
  info.filter = header[11];
  info.interlace = header[12];
  return info;
}

Result<std::vector<std::uint8_t>> decode_png_rgba(const PngInfo& info, std::uint32_t height) {
  if (info.width != kSkinWidth || info.height != height || height == 0 || height > kSkinWidth ||
      info.compression != 0 || info.filter != 0 || info.interlace != 0 ||
      !depth_accepted(info.color_type, info.bit_depth))
    return fail(std::string(kInvalidPngData));
  const unsigned channels = channels_of(info.color_type);
  const std::size_t row_bytes = std::size_t(info.bit_depth) * channels * kSkinWidth / 8;
  const std::size_t stride = row_bytes + 1;
  auto inflated = inflate_image_data(info, std::size_t(height) * stride);
  if (!inflated) return fail(std::string(kInvalidPngData));

  const std::size_t left = std::max<std::size_t>(1, std::size_t(info.bit_depth) * channels / 8);
  std::vector<std::uint8_t> rows(std::size_t(height) * row_bytes);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t filter = (*inflated)[y * stride];
    const std::uint8_t* in = inflated->data() + y * stride + 1;
    std::uint8_t* cur = rows.data() + y * row_bytes;
    const std::uint8_t* prev = y > 0 ? cur - row_bytes : nullptr;
    for (std::size_t x = 0; x < row_bytes; ++x) {
      const std::uint8_t a = x >= left ? cur[x - left] : 0;
      const std::uint8_t b = prev ? prev[x] : 0;
      const std::uint8_t c = prev && x >= left ? prev[x - left] : 0;
      std::uint8_t predicted = 0;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = static_cast<std::uint8_t>((unsigned(a) + unsigned(b)) / 2); break;
        case 4: predicted = paeth(a, b, c); break;
        default: return fail(std::string(kInvalidPngFilter));
      }
      cur[x] = static_cast<std::uint8_t>(in[x] + predicted);
    }
  }
  return expand_png_pixels(rows, info, height);
}

Result<std::vector<std::uint8_t>> expand_png_pixels(std::span<const std::uint8_t> rows, const PngInfo& info,
                                                    std::uint32_t height) {
  const unsigned depth = info.bit_depth;
  const unsigned channels = channels_of(info.color_type);
  const std::size_t row_bytes = std::size_t(depth) * channels * kSkinWidth / 8;
  if (channels == 0 || rows.size() < std::size_t(height) * row_bytes) return fail(std::string(kInvalidPngData));
  std::vector<std::uint8_t> out(std::size_t(height) * kSkinRowBytes, 0);
  const PngChunk* trns = first_chunk(info, "tRNS");
  const PngChunk* plte = first_chunk(info, "PLTE");
  if (info.color_type == 3 && (plte == nullptr || plte->data.size() < 3))
    return fail(std::string(kIndexedMissingPalette));

  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = rows.data() + y * row_bytes;
    std::uint8_t* px = out.data() + y * kSkinRowBytes;
    for (std::size_t x = 0; x < kSkinWidth; ++x, px += 4) {
      switch (info.color_type) {
        case 0: {
          const unsigned v = sample_at(row, depth, x);
          const unsigned max = (1u << depth) - 1;
          const unsigned g = std::min(255u, (v * 255 + max / 2) / max);
          px[0] = px[1] = px[2] = static_cast<std::uint8_t>(g);
          bool transparent = false;
          if (trns && trns->data.size() >= 2) {
            const unsigned key = (unsigned(std::uint8_t(trns->data[0])) << 8) | std::uint8_t(trns->data[1]);
            transparent = key == v;
          }
          px[3] = transparent ? 0 : 255;
          break;
        }
        case 2:
          std::memcpy(px, row + x * 3, 3);
          px[3] = 255;
          break;
        case 3: {
          const std::size_t i = sample_at(row, depth, x);
          if (3 * i + 2 >= plte->data.size()) return fail(std::string(kIndexedPaletteEntryMissing));
          std::memcpy(px, plte->data.data() + 3 * i, 3);
          px[3] = trns && i < trns->data.size() ? std::uint8_t(trns->data[i]) : 255;
          break;
        }
        case 4:
          px[0] = px[1] = px[2] = row[x * 2];
          px[3] = row[x * 2 + 1];
          break;
        case 6:
          std::memcpy(px, row + x * 4, 4);
          break;
      }
    }
  }
  return out;
}

std::string png_chunk(std::string_view type, std::string_view data) {
  std::string out;
  out.reserve(12 + data.size());
  append_be32(out, static_cast<std::uint32_t>(data.size()));
  out += type;
  out += data;
  // Over type and data in one call: zlib answers 0 for a null buffer, which an empty
  // string_view may hand it.
  const uLong crc = crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(out.data() + 4), out.size() - 4);
  append_be32(out, static_cast<std::uint32_t>(crc));
  return out;
}

std::string encode_skin_png(std::span<const std::uint8_t> rgba) {
  std::string raw;
  raw.reserve(64 * (kSkinRowBytes + 1));
  for (std::size_t y = 0; y < 64; ++y) {
    raw += '\0';
    for (std::size_t x = 0; x < kSkinRowBytes; ++x) {
      const std::size_t i = y * kSkinRowBytes + x;
      raw += static_cast<char>(i < rgba.size() ? rgba[i] : 0);
    }
  }
  std::string zlib_stream = {'\x78', '\x01'};
  std::size_t at = 0;
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + length == raw.size();
    zlib_stream += static_cast<char>(last ? 1 : 0);
    zlib_stream += static_cast<char>(length & 0xFF);
    zlib_stream += static_cast<char>(length >> 8);
    zlib_stream += static_cast<char>(~length & 0xFF);
    zlib_stream += static_cast<char>((~length >> 8) & 0xFF);
    zlib_stream.append(raw, at, length);
    at += length;
  } while (at < raw.size());
  const uLong adler = adler32_z(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  append_be32(zlib_stream, static_cast<std::uint32_t>(adler));

  std::string header;
  append_be32(header, 64);
  append_be32(header, 64);
  header += {'\x08', '\x06', '\x00', '\x00', '\x00'};

  std::string out(reinterpret_cast<const char*>(kSignature.data()), kSignature.size());
  out += png_chunk("IHDR", header);
  out += png_chunk("IDAT", zlib_stream);
  out += png_chunk("IEND", {});
  return out;
}

Result<std::string> upgrade_legacy_skin_png(const PngInfo& info) {
  auto top = decode_png_rgba(info, 32);
  if (!top) return fail(std::move(top.error()));
  return encode_skin_png(upgrade_legacy_rgba(*top));
}

Result<std::string> check_skin_png(std::string_view bytes) {
  auto info = parse_png_chunks(bytes);
  if (!info) return fail(std::string(kInvalidPngData));
  if (info->width != kSkinWidth || (info->height != 32 && info->height != 64))
    return fail(std::string(kInvalidSkinDimensions));
  if (info->height == 32) return upgrade_legacy_skin_png(*info);
  auto pixels = decode_png_rgba(*info, 64);
  if (!pixels) return fail(std::move(pixels.error()));
  return std::string(bytes);
}

std::string detect_skin_model_type_of_bytes(std::string_view bytes) {
  auto info = parse_png_chunks(bytes);
  if (!info || info->width != kSkinWidth || info->height != 64) return "classic";
  auto pixels = decode_png_rgba(*info, 64);
  if (!pixels) return "classic";
  // Old skins are classic; after the upgrade their lower half holds only the mirrored limbs, and
  // the empty outer layers there would read as slim arms.
  if (is_upgraded_legacy(*pixels)) return "classic";
  auto column_clear = [&](std::size_t x, std::size_t y0, std::size_t y1) {
    for (std::size_t y = y0; y <= y1; ++y)
      if ((*pixels)[y * kSkinRowBytes + x * 4 + 3] != 0) return false;
    return true;
  };
  if (column_clear(47, 20, 31) || column_clear(55, 52, 63) || column_clear(39, 52, 63)) return "slim";
  return "classic";
}

std::string detect_skin_model_type(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "classic";
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return "classic";
  return detect_skin_model_type_of_bytes(bytes);
}

}  // namespace tessaline::skins
