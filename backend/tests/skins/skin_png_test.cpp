// The skin PNG codec: container walk, decoding of every accepted format and filter, the
// acceptance rule with its 64x32 upgrade, the encoder, the arm-model guess and hostile input.

#include <gtest/gtest.h>

#include <random>

#include <spng.h>

#include "skins/png_builder.hpp"
#include "skins/skin_png.hpp"
#include "skins/skin_test_env.hpp"
#include "support/files.hpp"
#include "support/hostile_input.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::skins {
namespace {

using testing::build_png;
using testing::PngParts;
using testing::png_chunk_bytes;
using testing::rgba_png;

// libspng's reading of a PNG as 8-bit RGBA with transparency applied.
std::vector<std::uint8_t> spng_rgba(std::string_view png) {
  // An empty result stands for failure in either sizing or decoding, so a comparison against real
  // pixels fails instead of passing on half-written data.
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, png.data(), png.size());
  std::size_t size = 0;
  std::vector<std::uint8_t> out;
  if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
    out.resize(size);
    if (spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) out.clear();
  }
  spng_ctx_free(ctx);
  return out;
}

// libspng's encoding of packed samples with the given filter choice.
std::string spng_encode(std::uint32_t height, std::uint8_t color_type, std::uint8_t depth,
                        const std::vector<std::uint8_t>& packed, int filters, const std::string& palette = {},
                        const std::string& transparency = {}) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_option(ctx, SPNG_FILTER_CHOICE, filters);
  // Value-initialising leaves the compression, filter and interlace methods at 0, the standard
  // non-interlaced layout. The width is fixed at 64, so callers choose just the height, colour
  // type and depth.
  spng_ihdr ihdr{};
  ihdr.width = 64;
  ihdr.height = height;
  ihdr.bit_depth = depth;
  ihdr.color_type = color_type;
  spng_set_ihdr(ctx, &ihdr);
  if (!palette.empty()) {
    spng_plte plte{};
    // The palette arrives as flat RGB triples: 12 bytes give 4 entries. Alpha travels separately
    // through the transparency argument.
    plte.n_entries = static_cast<std::uint32_t>(palette.size() / 3);
    for (std::uint32_t i = 0; i < plte.n_entries; ++i)
      plte.entries[i] = {std::uint8_t(palette[3 * i]), std::uint8_t(palette[3 * i + 1]), std::uint8_t(palette[3 * i + 2]),
                         255};
    spng_set_plte(ctx, &plte);
  }
  if (!transparency.empty()) {
    spng_trns trns{};
    // For indexed images the string holds one alpha byte per palette entry, starting from entry 0.
    // For greyscale it is a single 16-bit big-endian key, so "\0\x21" becomes 33.
    if (color_type == 3) {
      trns.n_type3_entries = static_cast<std::uint32_t>(transparency.size());
      for (std::size_t i = 0; i < transparency.size(); ++i) trns.type3_alpha[i] = std::uint8_t(transparency[i]);
    } else {
      trns.gray = static_cast<std::uint16_t>((std::uint8_t(transparency[0]) << 8) | std::uint8_t(transparency[1]));
    }
    spng_set_trns(ctx, &trns);
  }
  std::string out;
  // SPNG_FMT_PNG says the samples are already packed in the PNG's own colour type and depth, so
  // libspng filters and compresses them without conversion. FINALIZE also writes the IEND chunk,
  // without which the buffer would not be a complete file.
  if (spng_encode_image(ctx, packed.data(), packed.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
    std::size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(ctx, &length, &error);
    if (buffer) {
      out.assign(static_cast<const char*>(buffer), length);
      // Fetching the buffer hands its ownership to the caller, and it was allocated with malloc,
      // so it has to be released here after the copy; freeing the context no longer covers it.
      std::free(buffer);
    }
  }
  spng_ctx_free(ctx);
  return out;
}

// Chains the container walk and the pixel decoding. A failed walk gets its own text, which tells
// it apart from the errors of the decoding step. The height has to match the image, so tests of
// 32-row files pass it explicitly.
Result<std::vector<std::uint8_t>> decode(std::string_view png, std::uint32_t height = 64) {
  auto info = parse_png_chunks(png);
  if (!info) return fail("not walkable");
  return decode_png_rgba(*info, height);
}

std::string valid_skin() { return rgba_png(64, 64, testing::pattern_rgba(64, 64)); }

// Each case spoils one property of an otherwise well-formed file, and all of them must end in the
// same message, whichever stage of check_skin_png notices the problem.
TEST(SkinPngTest, UnreadableOrUnsupportedFilesAreInvalidPngData) {
  const std::string good = valid_skin();
  const std::string ihdr = png_chunk_bytes("IHDR", testing::ihdr_data(64, 64, 8, 6));
  // Skips the 8-byte signature and the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4 CRC),
  // leaving IDAT and IEND. The cases below put other chunks in front of this remainder.
  const std::string rest = good.substr(8 + ihdr.size());
  // Starts from a plain 64x64 RGBA image and lets the case alter it. The rows are not rebuilt
  // after a header field changes, so in those cases the header alone is what differs from a good
  // file.
  auto with = [&](auto change) {
    PngParts parts;
    parts.rows = testing::unfiltered_rows(testing::pattern_rgba(64, 64), 256);
    change(parts);
    return build_png(parts);
  };
  std::string wrong_signature = good;
  wrong_signature[1] = 'Q';
  std::string huge_length = testing::png_signature() + ihdr;
  // The claimed length far exceeds the 64 bytes that follow. Chunk data begins at offset 41 here,
  // and 41 + 0xFFFFFFF0 would wrap to 25 in 32-bit arithmetic, a position inside the file, so the
  // bounds check must not overflow.
  testing::put_be32(huge_length, 0xFFFFFFF0u);
  huge_length += "IDAT";
  huge_length += std::string(64, 'x');
  // The image data's Deflate stream cut in half inside a well-formed IDAT chunk.
  const std::string idat = rest.substr(0, rest.size() - 12);
  // Drops the chunk's 8 bytes of length and type in front and its 4 CRC bytes behind, leaving the
  // bare zlib stream. This relies on the image data being one IDAT chunk directly followed by
  // IEND.
  const std::string stream = idat.substr(8, idat.size() - 12);
  const std::string broken_idat = png_chunk_bytes("IDAT", stream.substr(0, stream.size() / 2));

  // The cuts are chosen by chunk layout. 32 bytes is one short of the end of IHDR at 33; removing
  // 12 bytes takes away exactly the IEND chunk; removing 20 also takes the CRC and last 4 data
  // bytes of IDAT. The short image has 63 rows of 257 bytes, 16,191 in place of the 16,448 that
  // the header calls for.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"32 bytes", good.substr(0, 32)},
      {"wrong signature", wrong_signature},
      {"cut before IEND", good.substr(0, good.size() - 12)},
      {"cut inside a chunk", good.substr(0, good.size() - 20)},
      {"no IDAT", testing::png_signature() + ihdr + png_chunk_bytes("IEND", "")},
      {"chunk before IHDR", testing::png_signature() + png_chunk_bytes("tEXt", "a\0b") + ihdr + rest},
      {"second IHDR", testing::png_signature() + ihdr + ihdr + rest},
      {"IHDR of 12 bytes", testing::png_signature() + png_chunk_bytes("IHDR", testing::ihdr_data(64, 64, 8, 6).substr(0, 12)) + rest},
      {"interlaced", with([](PngParts& p) { p.interlace = 1; })},
      {"16 bits", with([](PngParts& p) { p.depth = 16; })},
      {"colour type 1", with([](PngParts& p) { p.color_type = 1; })},
      {"truecolour of 4 bits", with([](PngParts& p) { p.color_type = 2; p.depth = 4; })},
      {"huge chunk length", huge_length},
      {"bad zlib", testing::png_signature() + ihdr + png_chunk_bytes("IDAT", "not a zlib stream at all") +
                       png_chunk_bytes("IEND", "")},
      {"zlib stream cut short", testing::png_signature() + ihdr + broken_idat + png_chunk_bytes("IEND", "")},
      {"image data one row short",
       with([](PngParts& p) { p.rows = testing::unfiltered_rows(testing::pattern_rgba(64, 63), 256); })},
  };
  for (const auto& [name, bytes] : cases) {
    auto checked = check_skin_png(bytes);
    // This must stop the test, because error() is meaningful only on a failed result.
    ASSERT_FALSE(checked) << name;
    EXPECT_EQ(checked.error(), "Invalid PNG data") << name;
  }
}

TEST(SkinPngTest, WrongCrcsAndSplitImageDataStillDecode) {
  const auto pixels = testing::pattern_rgba(64, 64);
  PngParts parts;
  parts.rows = testing::unfiltered_rows(pixels, 256);
  parts.good_crc = false;
  parts.idat_pieces = 5;
  const std::string png = build_png(parts);
  // An accepted 64x64 file comes back byte for byte, with its wrong checksums and split data
  // intact, not re-encoded.
  ASSERT_EQ(check_skin_png(png).value(), png);
  EXPECT_EQ(decode(png).value(), pixels);
  // IHDR, five IDAT pieces and IEND make 7. The walker reports the pieces separately; joining them
  // into one zlib stream happens later, when the pixels are decoded.
  EXPECT_EQ(parse_png_chunks(png)->chunks.size(), 7u);
}

TEST(SkinPngTest, OnlyTheTwoSkinSizesAreAccepted) {
  // Every file here is well formed, so its size alone causes the rejection. The pairs include a
  // correct width with a wrong height and the reverse, which shows that both are checked.
  for (auto [width, height] : {std::pair{128u, 128u}, {64u, 48u}, {32u, 64u}, {64u, 128u}}) {
    auto checked = check_skin_png(rgba_png(width, height, testing::pattern_rgba(width, height)));
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), "Invalid skin dimensions. Expected 64x64 or 64x32 PNG.") << width << "x" << height;
  }
}

TEST(SkinPngTest, PaletteAndFilterErrorsHaveTheirOwnTexts) {
  // Builds a 64x64 indexed image with one byte per pixel, all pixels using the same index, and
  // puts the given chunks ahead of the image data.
  auto indexed = [](std::vector<std::string> before, std::uint8_t index) {
    PngParts parts;
    parts.color_type = 3;
    parts.before = std::move(before);
    parts.rows = testing::unfiltered_rows(std::vector<std::uint8_t>(64 * 64, index), 64);
    return build_png(parts);
  };
  // Six bytes make two entries, so index 1 is the last valid one and index 2 the first without a
  // colour. A 2-byte PLTE holds no complete entry and is reported like an absent one.
  const std::string two_colours = png_chunk_bytes("PLTE", std::string("\x10\x20\x30\x40\x50\x60", 6));
  EXPECT_EQ(check_skin_png(indexed({two_colours}, 2)).error(), "Indexed PNG palette entry missing");
  EXPECT_EQ(check_skin_png(indexed({}, 0)).error(), "Indexed PNG missing palette");
  EXPECT_EQ(check_skin_png(indexed({png_chunk_bytes("PLTE", "ab")}, 0)).error(), "Indexed PNG missing palette");
  EXPECT_TRUE(check_skin_png(indexed({two_colours}, 1)));

  PngParts parts;
  parts.rows = testing::unfiltered_rows(testing::pattern_rgba(64, 64), 256);
  // A row is one filter byte plus 256 bytes of pixels, so offset 257 * 10 is the filter byte of
  // row 10. PNG defines filters 0 to 4, which makes 5 the first invalid value.
  parts.rows[257 * 10] = 5;
  EXPECT_EQ(check_skin_png(build_png(parts)).error(), "Invalid PNG filter");
}

TEST(SkinPngTest, SamplesAndTransparencyExpandToRgba) {
  // Greyscale of 1 bit: alternating bits give black and white only.
  PngParts grey;
  grey.color_type = 0;
  grey.depth = 1;
  grey.rows = testing::unfiltered_rows(std::vector<std::uint8_t>(64 * 8, 0xA5), 8);
  auto grey_pixels = decode(build_png(grey)).value();
  for (std::size_t p = 0; p < 64 * 64; ++p) {
    // Samples are packed from the high bit down. 0xA5 is 10100101, so pixel 0 reads bit 7 and is
    // white, pixel 1 reads bit 6 and is black, and the pattern repeats every 8 pixels.
    const bool white = (0xA5 >> (7 - p % 8)) & 1;
    const std::vector<std::uint8_t> expected = white ? std::vector<std::uint8_t>{255, 255, 255, 255}
                                                     : std::vector<std::uint8_t>{0, 0, 0, 255};
    ASSERT_EQ(std::vector<std::uint8_t>(grey_pixels.begin() + p * 4, grey_pixels.begin() + p * 4 + 4), expected) << p;
  }

  // Truecolour ignores tRNS: every pixel stays opaque even where the key matches.
  PngParts rgb;
  rgb.color_type = 2;
  // The key is three 16-bit samples, all zero, and so matches every black pixel below. The
  // explicit length of 6 is needed because a plain literal would end at its first NUL.
  rgb.before = {png_chunk_bytes("tRNS", std::string("\0\0\0\0\0\0", 6))};
  rgb.rows = testing::unfiltered_rows(std::vector<std::uint8_t>(64 * 64 * 3, 0), 192);
  auto rgb_pixels = decode(build_png(rgb)).value();
  for (std::size_t p = 0; p < 64 * 64; ++p) ASSERT_EQ(rgb_pixels[p * 4 + 3], 255) << p;

  // Greyscale with a tRNS key: only that sample becomes transparent.
  PngParts keyed;
  keyed.color_type = 0;
  // A greyscale key takes two bytes even for 8-bit samples, high byte first: 0x0007 matches the
  // sample 7 at pixel 5 and leaves the 9s around it opaque.
  keyed.before = {png_chunk_bytes("tRNS", std::string("\0\x07", 2))};
  std::vector<std::uint8_t> samples(64 * 64, 9);
  samples[5] = 7;
  keyed.rows = testing::unfiltered_rows(samples, 64);
  auto keyed_pixels = decode(build_png(keyed)).value();
  EXPECT_EQ(keyed_pixels[5 * 4 + 3], 0);
  EXPECT_EQ(keyed_pixels[6 * 4 + 3], 255);

  // Indexed with a tRNS shorter than the palette: alpha from tRNS where it reaches, else opaque.
  PngParts indexed;
  indexed.color_type = 3;
  indexed.depth = 2;
  indexed.before = {png_chunk_bytes("PLTE", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9)),
                    png_chunk_bytes("tRNS", std::string("\x80", 1))};
  // Each byte packs four 2-bit indices, high bits first: 00 01 10 00 gives entries 0, 1, 2 and 0.
  // The one tRNS byte covers entry 0, so the first and fourth pixels get alpha 128 and the two
  // between get 255.
  indexed.rows = testing::unfiltered_rows(std::vector<std::uint8_t>(64 * 16, 0b00011000), 16);
  auto indexed_pixels = decode(build_png(indexed)).value();
  EXPECT_EQ(std::vector<std::uint8_t>(indexed_pixels.begin(), indexed_pixels.begin() + 16),
            (std::vector<std::uint8_t>{1, 2, 3, 128, 4, 5, 6, 255, 7, 8, 9, 255, 1, 2, 3, 128}));
}

// Random images of every accepted format, written by libspng with each filter in turn (and all
// of them mixed), decode to the same pixels as libspng reads.
TEST(SkinPngTest, DecodesLikeLibspngForEveryFormatAndFilter) {
  struct Format {
    std::uint8_t color_type;
    std::uint8_t depth;
    unsigned channels;
  };
  // Each row is colour type, bit depth and channels per pixel. Indexed images count as one
  // channel, since a pixel stores just its index.
  const Format formats[] = {{0, 1, 1}, {0, 2, 1}, {0, 4, 1}, {0, 8, 1}, {2, 8, 3}, {3, 1, 1},
                            {3, 2, 1}, {3, 4, 1}, {3, 8, 1}, {4, 8, 2}, {6, 8, 4}};
  const int filters[] = {SPNG_FILTER_CHOICE_NONE, SPNG_FILTER_CHOICE_SUB, SPNG_FILTER_CHOICE_UP,
                         SPNG_FILTER_CHOICE_AVG, SPNG_FILTER_CHOICE_PAETH, SPNG_FILTER_CHOICE_ALL};
  // A fixed seed makes failures repeatable. The generator is shared by all the loops, so adding,
  // removing or reordering a format or filter changes the data of every image after it.
  std::mt19937 rng(7);
  for (const auto& format : formats) {
    for (int filter : filters) {
      for (std::uint32_t height : {32u, 64u}) {
        // With 64 pixels to a row, every depth fills whole bytes: 1-bit grey takes 8 bytes and
        // 8-bit RGBA 256, so rows need no padding bits.
        const std::size_t row_bytes = std::size_t(format.depth) * format.channels * 64 / 8;
        std::vector<std::uint8_t> packed(row_bytes * height);
        // Smooth rows with noise, so that the prediction filters have something to predict.
        for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = static_cast<std::uint8_t>(i / 3 + rng() % 8);
        std::string palette;
        std::string transparency;
        if (format.color_type == 3) {
          // The palette has an entry for every index the depth can express, 4 entries or 12 bytes
          // at 2 bits, so random pixels cannot run into the error for a missing entry.
          for (int i = 0; i < (1 << format.depth) * 3; ++i) palette += static_cast<char>(rng());
          // Alpha is given for the first half of the palette only, for example 2 of 4 entries at 2
          // bits, so an image can mix alpha 64 with the opaque default.
          transparency = std::string(std::size_t(1) << (format.depth - 1), '\x40');
        }
        // The key is 33, a value the generated samples can take, so the comparison can cover keyed
        // pixels as well as opaque ones.
        if (format.color_type == 0 && format.depth == 8) transparency = std::string("\0\x21", 2);
        const std::string png = spng_encode(height, format.color_type, format.depth, packed, filter, palette,
                                            transparency);
        ASSERT_FALSE(png.empty());
        auto ours = decode(png, height);
        ASSERT_TRUE(ours) << ours.error() << " type " << int(format.color_type) << " depth " << int(format.depth);
        EXPECT_EQ(*ours, spng_rgba(png)) << "type " << int(format.color_type) << " depth " << int(format.depth)
                                          << " filter " << filter << " height " << height;
      }
    }
  }
}

TEST(SkinPngTest, EncoderWritesTheStoredBlockFileThatLibspngReads) {
  const auto pixels = testing::pattern_rgba(64, 64);
  const std::string png = encode_skin_png(pixels);
  // 8 for the signature, 25 for IHDR, 12 + 16,459 for IDAT and 12 for IEND make 16,516. Stored
  // blocks do not compress, so the size is the same for every picture.
  EXPECT_EQ(png.size(), 16'516u);
  EXPECT_EQ(spng_rgba(png), pixels);
  EXPECT_EQ(decode(png).value(), pixels);
  auto info = parse_png_chunks(png).value();
  ASSERT_EQ(info.chunks.size(), 3u);
  // The zlib stream is a 2-byte header, a 5-byte stored block header, 64 rows of 257 bytes
  // (16,448) and a 4-byte Adler-32.
  EXPECT_EQ(info.chunks[1].data.size(), 16'459u);
  // 78 01 is the zlib header, and the next 01 marks a stored block that is also the last one.
  EXPECT_EQ(info.chunks[1].data.substr(0, 3), std::string("\x78\x01\x01", 3));

  EXPECT_EQ(testing::strict_png_rgba(png), pixels);

  // The file ends with the standard IEND chunk, checksum included.
  const std::string blank = encode_skin_png(std::vector<std::uint8_t>(kSkinRgbaBytes, 0));
  EXPECT_EQ(blank.substr(blank.size() - 12), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
  EXPECT_EQ(testing::strict_png_rgba(blank), std::vector<std::uint8_t>(kSkinRgbaBytes, 0));
}

TEST(SkinPngTest, LegacySkinsAreUpgradedAsTheGameShowsThemAndModernOnesKeptAsTheyAre) {
  for (const auto& fixture : testing::legacy_skin_fixtures()) {
    ASSERT_EQ(fixture.upgraded.size(), kSkinRgbaBytes) << fixture.name;
    auto upgraded = check_skin_png(fixture.legacy);
    ASSERT_TRUE(upgraded) << fixture.name << ": " << upgraded.error();
    // The same size as in the encoder test, as an upgraded skin is written out anew instead of
    // keeping its original bytes.
    EXPECT_EQ(upgraded->size(), 16'516u) << fixture.name;
    const auto pixels = testing::strict_png_rgba(*upgraded);
    ASSERT_EQ(pixels.size(), kSkinRgbaBytes) << fixture.name;
    // The first pixel that differs, by its place, says which face went wrong.
    const auto [got, wanted] = std::mismatch(pixels.begin(), pixels.end(), fixture.upgraded.begin());
    if (got != pixels.end()) {
      // Four bytes make a pixel and 64 pixels a row: byte 10,000 is pixel 2,500, reported as (4,
      // 39).
      const auto at = static_cast<std::size_t>(got - pixels.begin()) / 4;
      ADD_FAILURE() << fixture.name << ": pixel (" << at % 64 << ", " << at / 64 << ") differs";
    }
  }

  const std::string modern = valid_skin();
  EXPECT_EQ(check_skin_png(modern).value(), modern);
}

TEST(SkinPngTest, ArmModelIsGuessedFromTransparentColumns) {
  auto skin_with = [](std::vector<std::pair<std::size_t, std::size_t>> clear) {
    auto rgba = testing::pattern_rgba(64, 64);
    // Clears alpha only and leaves the colour bytes, so the guess has to come from transparency
    // and not from black pixels.
    for (auto [x, y] : clear) rgba[(y * 64 + x) * 4 + 3] = 0;
    return rgba_png(64, 64, rgba);
  };
  auto column = [](std::size_t x, std::size_t y0, std::size_t y1, std::optional<std::size_t> skip = {}) {
    std::vector<std::pair<std::size_t, std::size_t>> pixels;
    // Both ends are included, so 20 to 31 is 12 rows. An empty optional compares unequal to every
    // number, so without a skip no row is left out.
    for (std::size_t y = y0; y <= y1; ++y)
      if (y != skip) pixels.emplace_back(x, y);
    return pixels;
  };
  // Every pixel of rows 32-63 clear except one.
  auto lower_half_but = [](std::size_t keep_x, std::size_t keep_y) {
    std::vector<std::pair<std::size_t, std::size_t>> pixels;
    for (std::size_t y = 32; y < 64; ++y)
      for (std::size_t x = 0; x < 64; ++x)
        if (x != keep_x || y != keep_y) pixels.emplace_back(x, y);
    return pixels;
  };
  TempDir dir;
  // One opaque pixel in a column is enough to undo its vote. A fully clear lower half stays
  // classic although columns 39 and 55 are clear in it; (64, 64) lies outside the image, so that
  // call spares no pixel. Sparing (55, 60) makes the lower half count again, and column 39, still
  // clear, gives slim. A 64x32 file is classic however transparent it is.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"opaque", skin_with({}), "classic"},
      {"column 47 clear", skin_with(column(47, 20, 31)), "slim"},
      {"column 47 with one opaque pixel", skin_with(column(47, 20, 31, 25)), "classic"},
      {"column 55 clear", skin_with(column(55, 52, 63)), "slim"},
      {"column 39 clear", skin_with(column(39, 52, 63)), "slim"},
      {"legacy with column 47 clear", rgba_png(64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 0)), "classic"},
      {"not a PNG", "hello", "classic"},
      {"legacy upgraded to 64x64", check_skin_png(rgba_png(64, 32, testing::pattern_rgba(64, 32))).value(), "classic"},
      {"legacy upgraded with a clear lower half", skin_with(lower_half_but(64, 64)), "classic"},
      {"empty lower half but one pixel", skin_with(lower_half_but(55, 60)), "slim"},
  };
  for (const auto& [name, bytes, expected] : cases) {
    EXPECT_EQ(detect_skin_model_type_of_bytes(bytes), expected) << name;
    // The same bytes go through the path-based function too, so the two entry points must agree.
    // Each case overwrites the file of the one before.
    testing::write_file(dir.path() / "skin.png", bytes);
    EXPECT_EQ(detect_skin_model_type(dir.path() / "skin.png"), expected) << name;
  }
  // A file that cannot be read falls back to classic, just as bytes that are not a PNG do.
  EXPECT_EQ(detect_skin_model_type(dir.path() / "missing.png"), "classic");
}

TEST(SkinPngTest, HostileInputGivesErrorsNeverCrashes) {
  PngParts indexed;
  indexed.color_type = 3;
  indexed.depth = 4;
  // 48 bytes are 16 entries, one for every 4-bit index, so the unaltered seed is a valid image.
  // Its tRNS covers just the first two.
  indexed.before = {png_chunk_bytes("PLTE", std::string(48, '\x33')), png_chunk_bytes("tRNS", "\x01\x02")};
  indexed.rows = testing::unfiltered_rows(std::vector<std::uint8_t>(64 * 32, 0x12), 32);
  const std::vector<std::string> seeds = {valid_skin(), rgba_png(64, 32, testing::pattern_rgba(64, 32)),
                                          build_png(indexed), encode_skin_png(testing::pattern_rgba(64, 64))};
  std::size_t accepted = 0;
  testing::for_each_hostile_input(seeds, 4000, 11, [&](const std::string& input) {
    auto checked = check_skin_png(input);
    (void)detect_skin_model_type_of_bytes(input);
    // Rejection is a proper outcome for altered input; this leaves the callback for the current
    // input only. The assertions below likewise end just this call, since they sit inside the
    // lambda.
    if (!checked) return;
    ++accepted;
    // Whatever is accepted is a 64x64 skin that decodes.
    auto info = parse_png_chunks(*checked);
    ASSERT_TRUE(info);
    // Holds for the 64x32 seed as well, because accepting a legacy skin returns its upgraded form.
    ASSERT_EQ(info->height, 64u);
    ASSERT_TRUE(decode_png_rgba(*info, 64));
  });
  // Without this the checks on accepted files could pass by not running at all, for instance if
  // every input were rejected.
  EXPECT_GT(accepted, 0u);

  // A Deflate bomb behind a valid header stops at the inflate limit.
  PngParts bomb;
  // 64 MiB of zero bytes, while the 64x64 RGBA header accounts for 16,448.
  bomb.rows = std::string(64u << 20, '\0');
  EXPECT_EQ(check_skin_png(build_png(bomb)).error(), "Invalid PNG data");
}

}  // namespace
}  // namespace tessaline::skins
