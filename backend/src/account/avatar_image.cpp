/*
 * Turns a picked picture file into the PNG bytes and version text of an avatar, or into a JSON
 * failure reply. prepare_avatar_png drives the path: dialog, file name, size limits, bounded read,
 * then convert_avatar_image, which decodes, crops, resizes and encodes. The three decoders hand on
 * the same form, tightly packed RGBA rows from blank_image, so the later steps need not know the
 * source format. Each decoder has to pass the header's dimensions through check_dimensions before
 * it calls blank_image. The resize runs in two passes, across and then down, both fed by weight
 * tables from lanczos_taps.
 */
#include "account/avatar_image.hpp"

#include <spng.h>
#include <turbojpeg.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

#include <fmt/format.h>

#include "platform/file_dialogs.hpp"
#include "records/account_records.hpp"
#include "support/encoding.hpp"
#include "support/text.hpp"
#include "support/url.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

Json local_failure(std::string message) { return Json{{"success", false}, {"message", std::move(message)}}; }

// The sides are tested before the product, and both are 64-bit, so width * height cannot overflow.
// A long narrow picture meets the pixel limit first: 16384 × 1024 is exactly 16,777,216 pixels and
// passes, while 16384 × 1025 is refused.
Status check_dimensions(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return fail("the picture has no pixels");
  if (width > kAvatarMaxSide || height > kAvatarMaxSide || width * height > kAvatarMaxPixels)
    return fail(fmt::format("the picture is too large ({} × {})", width, height));
  return ok();
}

// Rows follow each other without padding, four bytes a pixel. The decoders and the index
// arithmetic in orient and crop_and_resize_square depend on that layout. The cast comes first so
// that the product is formed in std::size_t rather than in 32 bits.
RgbaImage blank_image(std::uint32_t width, std::uint32_t height) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  return image;
}

// ------------------------------------------------------------------ PNG

Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes) {
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx) return fail("out of memory");
  // Text and other side chunks are not needed; keep what they may cost small.
  spng_set_chunk_limits(ctx.get(), 1 << 20, 4 << 20);
  // A wrong checksum is an error in critical and in ancillary chunks alike, so a damaged PNG is
  // refused instead of being shown with faults.
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  spng_ihdr ihdr{};
  if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0 || spng_get_ihdr(ctx.get(), &ihdr) != 0)
    return fail("not a readable PNG");
  if (auto checked = check_dimensions(ihdr.width, ihdr.height); !checked) return fail(checked.error());
  std::size_t size = 0;
  if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0) return fail("not a readable PNG");
  RgbaImage image = blank_image(ihdr.width, ihdr.height);
  // The decoder writes by its own idea of the size, so it must agree with the buffer before the
  // pointer is handed over.
  if (size != image.pixels.size()) return fail("not a readable PNG");
  // SPNG_DECODE_TRNS turns a tRNS chunk into alpha; without it, pictures that keep their
  // transparency there would come out opaque.
  if (int error = spng_decode_image(ctx.get(), image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS); error)
    return fail(fmt::format("the PNG does not decode: {}", spng_strerror(error)));
  return image;
}

// ------------------------------------------------------------------ JPEG

struct ByteReader {
  std::span<const std::uint8_t> bytes;
  // Set once from the byte-order mark, before any number is read. The bytes 01 12 read as 0x0112
  // when this is true, and 12 01 read as 0x0112 when it is false.
  bool big_endian = true;
  // u16 and u32 do not check bounds, so a caller must ask here first. The test subtracts instead
  // of adding at + n, so a huge offset taken from the file cannot wrap round and pass.
  bool has(std::size_t at, std::size_t n) const { return at <= bytes.size() && bytes.size() - at >= n; }
  std::uint16_t u16(std::size_t at) const {
    return big_endian ? static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1])
                      : static_cast<std::uint16_t>(bytes[at + 1] << 8 | bytes[at]);
  }
  std::uint32_t u32(std::size_t at) const {
    // Each byte is widened to 32 unsigned bits first; as a plain int, a high byte shifted by 24
    // could reach the sign bit.
    std::uint32_t a = bytes[at], b = bytes[at + 1], c = bytes[at + 2], d = bytes[at + 3];
    return big_endian ? (a << 24 | b << 16 | c << 8 | d) : (d << 24 | c << 16 | b << 8 | a);
  }
};

// The orientation tag of IFD0 in an EXIF block (after its "Exif\0\0" header).
std::optional<int> exif_block_orientation(std::span<const std::uint8_t> tiff) {
  ByteReader in{tiff};
  if (!in.has(0, 8)) return std::nullopt;
  if (tiff[0] == 'I' && tiff[1] == 'I') in.big_endian = false;
  else if (tiff[0] != 'M' || tiff[1] != 'M') return std::nullopt;
  if (in.u16(2) != 42) return std::nullopt;
  // The offset counts from the start of the TIFF header, not of the JPEG, and may be any 32-bit
  // value, hence the check that follows.
  const std::size_t ifd = in.u32(4);
  if (!in.has(ifd, 2)) return std::nullopt;
  const std::size_t count = in.u16(ifd);
  for (std::size_t i = 0; i < count; ++i) {
    // A two-byte count comes first, then entries of 12 bytes: with the directory at 8, entry 0 is
    // at 10 and entry 1 at 22. The check on each entry also stops a count that claims more entries
    // than the block holds.
    const std::size_t entry = ifd + 2 + i * 12;
    if (!in.has(entry, 12)) return std::nullopt;
    if (in.u16(entry) != 0x0112) continue;
    // A SHORT, stored in the first two bytes of the value field.
    if (in.u16(entry + 2) != 3 || in.u32(entry + 4) < 1) return std::nullopt;
    // The value is read in the block's byte order. One outside 1 to 8 counts as no orientation, so
    // the picture stays as stored.
    const int value = in.u16(entry + 8);
    if (value < 1 || value > 8) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

// Applies an EXIF orientation: the stored picture turned and mirrored as it is meant to be seen.
RgbaImage orient(const RgbaImage& stored, int orientation) {
  if (orientation <= 1 || orientation > 8) return stored;
  const std::uint32_t w = stored.width, h = stored.height;
  // Orientations 5 to 8 include a quarter turn or a diagonal flip, so width and height change
  // places.
  const bool swaps = orientation >= 5;
  RgbaImage out = blank_image(swaps ? h : w, swaps ? w : h);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    for (std::uint32_t x = 0; x < out.width; ++x) {
      // The mapping runs backwards, from each output pixel to the stored pixel it shows, so no
      // output pixel is left unfilled. For orientation 6 and a stored picture 3 wide and 2 high,
      // the output is 2 × 3 and its pixel (0, 0) comes from stored (0, 1): the bottom left corner
      // moves to the top left.
      std::uint32_t sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x, sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y, sy = x; break;
        case 6: sx = y, sy = h - 1 - x; break;
        case 7: sx = w - 1 - y, sy = h - 1 - x; break;
        case 8: sx = w - 1 - y, sy = x; break;
      }
      std::copy_n(&stored.pixels[(static_cast<std::size_t>(sy) * w + sx) * 4], 4,
                  &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 4]);
    }
  }
  return out;
}

Result<RgbaImage> decode_jpeg(std::span<const std::uint8_t> bytes) {
  std::unique_ptr<void, decltype(&tjDestroy)> handle(tjInitDecompress(), tjDestroy);
  if (!handle) return fail("out of memory");
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<unsigned long>::max()) ||
      tjDecompressHeader3(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                          &subsampling, &colourspace) != 0)
    return fail("not a readable JPEG");
  // Negative values must be refused before the casts below, which would turn them into huge
  // unsigned ones.
  if (width < 0 || height < 0) return fail("not a readable JPEG");
  if (auto checked = check_dimensions(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)); !checked)
    return fail(checked.error());
  RgbaImage image = blank_image(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  // Warnings (a few stray bytes) still give a picture; a fatal error does not.
  if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), image.pixels.data(), width,
                    0, height, TJPF_RGBA, TJFLAG_LIMITSCANS) != 0 &&
      tjGetErrorCode(handle.get()) != TJERR_WARNING)
    return fail(fmt::format("the JPEG does not decode: {}", tjGetErrorStr2(handle.get())));
  // The decoder ignores EXIF, so the turn is applied here. Swapping the sides needs no new size
  // check, as the limits treat width and height alike.
  if (auto orientation = jpeg_exif_orientation(bytes)) return orient(image, *orientation);
  return image;
}

// ------------------------------------------------------------------ WebP

Result<RgbaImage> decode_webp(std::span<const std::uint8_t> bytes) {
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return fail("not a readable WebP");
  if (features.width <= 0 || features.height <= 0) return fail("not a readable WebP");
  // This check has to stand before both branches: the animation decoder allocates its own canvas
  // buffers when it is created.
  if (auto checked = check_dimensions(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height));
      !checked)
    return fail(checked.error());
  if (!features.has_animation) {
    RgbaImage image = blank_image(static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height));
    if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), image.pixels.data(), image.pixels.size(),
                            static_cast<int>(image.width * 4)))
      return fail("the WebP does not decode");
    return image;
  }
  // An animation: its first frame as shown on the canvas.
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return fail("the WebP does not decode");
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  WebPData data{bytes.data(), bytes.size()};
  std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> decoder(WebPAnimDecoderNew(&data, &options),
                                                                              WebPAnimDecoderDelete);
  if (!decoder) return fail("the WebP animation does not read");
  WebPAnimInfo info{};
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return fail("the WebP animation does not read");
  // The buffer below is sized from the canvas that the animation decoder reports, so these numbers
  // are checked in their own right.
  if (auto checked = check_dimensions(info.canvas_width, info.canvas_height); !checked) return fail(checked.error());
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || frame == nullptr)
    return fail("the WebP animation has no frame");
  RgbaImage image = blank_image(info.canvas_width, info.canvas_height);
  // The frame belongs to the decoder and goes away with it, so the pixels are copied out before
  // returning.
  std::copy_n(frame, image.pixels.size(), image.pixels.data());
  return image;
}

// ------------------------------------------------------------------ Lanczos-3

constexpr double kLobes = 3.0;

double sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

// The value is 1 at zero and practically 0 at other whole numbers, so a resize to the same size
// gives back the source pixels.
double lanczos(double x) { return std::abs(x) < kLobes ? sinc(x) * sinc(x / kLobes) : 0.0; }

// For each output position, the first source index and the normalised weights of its taps;
// taps outside the source are left out, so the edges do not darken.
struct Taps {
  // Entry i says where the window of output i begins in the source; its weights start at stride *
  // i, and the first count[i] of them are in use.
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<float> weights;  // `stride` per output position
  std::size_t stride = 0;
};

// Both sizes must be at least 1: target is a divisor, and source - 1 would wrap at zero. From 1024
// to 512 the ratio is 2, the support 6 and the stride 14. Output 100 has its centre at 200.5 and
// uses sources 195 to 206, 12 taps; output 0 has its centre at 0.5 and keeps just 0 to 6.
Taps lanczos_taps(std::uint32_t source, std::uint32_t target) {
  const double ratio = static_cast<double>(source) / target;
  const double stretch = std::max(1.0, ratio);  // widen the kernel when shrinking
  const double support = kLobes * stretch;
  Taps taps;
  taps.stride = static_cast<std::size_t>(std::ceil(support) * 2 + 2);
  taps.first.resize(target);
  taps.count.resize(target);
  taps.weights.assign(taps.stride * target, 0.0f);
  for (std::uint32_t i = 0; i < target; ++i) {
    // Pixel centres lie at half positions, so the shift by 0.5 on both scales keeps the picture
    // from sliding sideways when its size changes.
    const double centre = (i + 0.5) * ratio - 0.5;
    const auto low = static_cast<std::int64_t>(std::max(0.0, std::floor(centre - support + 1)));
    const auto high = static_cast<std::int64_t>(std::min<double>(source - 1, std::ceil(centre + support - 1)));
    double sum = 0.0;
    std::vector<double> raw;
    for (std::int64_t j = low; j <= high; ++j) {
      const double w = lanczos((static_cast<double>(j) - centre) / stretch);
      raw.push_back(w);
      sum += w;
    }
    if (raw.empty() || sum == 0.0) {
      // A degenerate window: the nearest pixel.
      const auto nearest = static_cast<std::uint32_t>(std::clamp<double>(std::round(centre), 0, source - 1));
      taps.first[i] = nearest;
      taps.count[i] = 1;
      taps.weights[taps.stride * i] = 1.0f;
      continue;
    }
    taps.first[i] = static_cast<std::uint32_t>(low);
    taps.count[i] = static_cast<std::uint32_t>(std::min(raw.size(), taps.stride));
    // Dividing by the sum makes the weights add up to 1, also where the window was cut at an edge,
    // so an even area keeps its value.
    for (std::size_t k = 0; k < taps.count[i]; ++k) taps.weights[taps.stride * i + k] = static_cast<float>(raw[k] / sum);
  }
  return taps;
}

}  // namespace

std::optional<fs::path> picked_file_path(std::string_view pick) {
  if (pick.empty()) return std::nullopt;
  // A plain path is taken literally, without percent decoding, so a file whose name really
  // contains "%20" is still found.
  if (pick.front() == '/') return fs::path(std::string(pick));
  auto url = Url::parse(pick);
  if (!url || url->scheme() != "file") return std::nullopt;
  auto host = url->host();
  if (host && !host->empty() && *host != "localhost") return std::nullopt;
  std::string path = encoding::percent_decode(url->path());
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return std::nullopt;
  return fs::path(std::move(path));
}

std::optional<int> jpeg_exif_orientation(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = bytes[at + 1];
    // Extra 0xFF bytes may stand before a marker; stepping one byte at a time finds the real one.
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // The metadata segments come before the picture data.
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;
    // The length counts its own two bytes but not the marker. A segment at 2 with length 16 thus
    // has 14 bytes of content from 6 on, and the next marker is at 20. A length below 2 would make
    // length - 2 wrap.
    const std::size_t length = static_cast<std::size_t>(bytes[at + 2] << 8 | bytes[at + 3]);
    if (length < 2 || bytes.size() - at - 2 < length) return std::nullopt;
    std::span<const std::uint8_t> segment = bytes.subspan(at + 4, length - 2);
    static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    // Other metadata, such as XMP, also uses 0xE1, so a segment without the Exif header is passed
    // over and the search goes on. The first Exif block decides, even when it holds no
    // orientation.
    if (marker == 0xE1 && segment.size() > sizeof kExif && std::equal(std::begin(kExif), std::end(kExif), segment.begin()))
      return exif_block_orientation(segment.subspan(sizeof kExif));
    at += 2 + length;
  }
  return std::nullopt;
}

Result<RgbaImage> decode_avatar_image(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The content alone chooses the decoder, so a JPEG named "x.png" still decodes.
  if (bytes.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), bytes.begin())) return decode_png(bytes);
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return decode_jpeg(bytes);
  if (bytes.size() >= 12 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF") &&
      std::equal(bytes.begin() + 8, bytes.begin() + 12, "WEBP"))
    return decode_webp(bytes);
  return fail("not a PNG, JPEG or WebP picture");
}

// The image must have pixels. With a width of 7 and a height of 4, the margin of 3 gives left = 1:
// one column is dropped on the left and two on the right.
RgbaImage crop_and_resize_square(const RgbaImage& image, std::uint32_t side) {
  const std::uint32_t square = std::min(image.width, image.height);
  const std::uint32_t left = (image.width - square) / 2;
  const std::uint32_t top = (image.height - square) / 2;
  const Taps across = lanczos_taps(square, side);
  const Taps down = lanczos_taps(square, side);

  // Across each row of the square, premultiplied: square rows × side columns.
  std::vector<float> row(static_cast<std::size_t>(square) * 4);
  std::vector<float> narrow(static_cast<std::size_t>(square) * side * 4);
  for (std::uint32_t y = 0; y < square; ++y) {
    const std::uint8_t* source = &image.pixels[((static_cast<std::size_t>(top) + y) * image.width + left) * 4];
    for (std::uint32_t x = 0; x < square; ++x) {
      // Colour is weighted by alpha so that the hidden colour of transparent pixels does not bleed
      // into visible edges. Alpha itself stays on the 0 to 255 scale.
      const float alpha = source[x * 4 + 3] / 255.0f;
      row[x * 4 + 0] = source[x * 4 + 0] * alpha;
      row[x * 4 + 1] = source[x * 4 + 1] * alpha;
      row[x * 4 + 2] = source[x * 4 + 2] * alpha;
      row[x * 4 + 3] = source[x * 4 + 3];
    }
    float* out = &narrow[static_cast<std::size_t>(y) * side * 4];
    for (std::uint32_t i = 0; i < side; ++i) {
      const float* weights = &across.weights[across.stride * i];
      // The tap indices count from the edge of the square, which is why row holds the cropped part
      // alone.
      const float* in = &row[static_cast<std::size_t>(across.first[i]) * 4];
      float r = 0, g = 0, b = 0, a = 0;
      for (std::uint32_t k = 0; k < across.count[i]; ++k) {
        r += weights[k] * in[k * 4 + 0];
        g += weights[k] * in[k * 4 + 1];
        b += weights[k] * in[k * 4 + 2];
        a += weights[k] * in[k * 4 + 3];
      }
      out[i * 4 + 0] = r, out[i * 4 + 1] = g, out[i * 4 + 2] = b, out[i * 4 + 3] = a;
    }
  }

  // Down each column, then back to straight colour.
  RgbaImage result = blank_image(side, side);
  // One whole output row is summed at a time, so narrow is read along its rows and not in jumps
  // down a column.
  std::vector<float> sums(static_cast<std::size_t>(side) * 4);
  for (std::uint32_t j = 0; j < side; ++j) {
    std::fill(sums.begin(), sums.end(), 0.0f);
    const float* weights = &down.weights[down.stride * j];
    for (std::uint32_t k = 0; k < down.count[j]; ++k) {
      const float w = weights[k];
      const float* in = &narrow[(static_cast<std::size_t>(down.first[j]) + k) * side * 4];
      for (std::size_t c = 0; c < sums.size(); ++c) sums[c] += w * in[c];
    }
    std::uint8_t* out = &result.pixels[static_cast<std::size_t>(j) * side * 4];
    for (std::uint32_t i = 0; i < side; ++i) {
      // The filter has negative lobes, so sums can leave 0 to 255 and are clamped before the
      // casts. Opaque red mixed half and half with full transparency gives red 127.5 and alpha
      // 127.5; the scale of 2 restores red to 255. Alpha 0 takes scale 0, which avoids a division
      // by zero.
      const float alpha = std::clamp(sums[i * 4 + 3], 0.0f, 255.0f);
      const float scale = alpha > 0.0f ? 255.0f / alpha : 0.0f;
      for (int c = 0; c < 3; ++c)
        out[i * 4 + c] = static_cast<std::uint8_t>(std::lround(std::clamp(sums[i * 4 + c] * scale, 0.0f, 255.0f)));
      out[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(alpha));
    }
  }
  return result;
}

Result<std::string> convert_avatar_image(std::span<const std::uint8_t> bytes) {
  auto decoded = decode_avatar_image(bytes);
  if (!decoded) return fail(std::move(decoded.error()));
  return encode_png(crop_and_resize_square(*decoded));
}

std::variant<AvatarPng, Json> prepare_avatar_png(platform::FileDialogs& dialogs, const Clock& clock) {
  platform::DialogRequest request{
      .kind = platform::DialogKind::OpenFile,
      .filters = {{"Images", {"png", "jpg", "jpeg", "webp"}}},
  };
  auto answer = dialogs.show(request);
  // A dialog that gives no answer and one that gives an empty list both count as cancelled.
  if (!answer || answer->empty()) return avatar_upload_cancelled_reply();
  auto path = picked_file_path(answer->front());
  if (!path) return local_failure("Could not resolve selected file.");

  // The text after the last "." of a name that has something before it.
  const std::string name = path->filename().string();
  // "photo.tar.PNG" gives "png", while ".png" has no extension and is refused. An extension that
  // is not valid UTF-8 becomes empty and is refused too.
  const std::size_t dot = name.rfind('.');
  std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
  extension = text::is_valid_utf8(extension) ? text::to_lower(extension) : std::string();
  if (extension != "png" && extension != "jpg" && extension != "jpeg" && extension != "webp")
    return local_failure("Unsupported image format. Use PNG, JPG, JPEG, or WEBP.");

  // The size comes from the file's metadata: a large file is never read.
  std::error_code error;
  const auto size = fs::file_size(*path, error);
  if (error) return local_failure("Could not read selected file: " + error.message());
  // A file of exactly 2,097,152 bytes is still accepted.
  if (size > kAvatarFileLimit) return local_failure("Avatar image must be 2 MB or smaller.");

  std::ifstream in(*path, std::ios::binary);
  if (!in) return local_failure("Could not read selected file: " + std::generic_category().message(errno));
  // A file that grew since its size was read is read only up to the limit and one byte.
  std::string bytes(static_cast<std::size_t>(kAvatarFileLimit) + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer sets the end and fail flags in the normal course, so bad() is
  // the one tested; gcount then gives the real length.
  if (in.bad()) return local_failure("Could not read selected file: " + std::generic_category().message(EIO));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > kAvatarFileLimit) return local_failure("Avatar image must be 2 MB or smaller.");

  auto png = convert_avatar_image(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  // The decoder's own message is dropped here, and the user gets the one fixed text.
  if (!png) return local_failure(std::string(kAvatarProcessingFailed));
  return AvatarPng{.png = std::move(*png), .version = std::to_string(unix_millis(clock.now()))};
}

}  // namespace tessaline
