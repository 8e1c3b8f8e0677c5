// The avatar picture: what a dialog answer names, decoding by content (PNG, JPEG turned by its
// EXIF orientation, still and animated WebP), the centred square at 512 × 512, the refusal of
// huge pictures from their header, and hostile bytes.

#include <gtest/gtest.h>

#include <turbojpeg.h>
#include <webp/encode.h>
#include <zlib.h>

#include <functional>

#include "account/avatar_image.hpp"
#include "platform/file_dialogs.hpp"
#include "support/files.hpp"
#include "support/hostile_input.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using Pixel = std::array<std::uint8_t, 4>;
using Painter = std::function<Pixel(std::uint32_t x, std::uint32_t y)>;

// Builds a test picture by asking the painter for the colour at each position, row by row from the
// top, with four bytes a pixel and no gap between rows.
RgbaImage paint(std::uint32_t width, std::uint32_t height, const Painter& colour) {
  // The width is widened before the multiplication, so the byte count is not worked out in 32
  // bits.
  RgbaImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      Pixel p = colour(x, y);
      std::copy(p.begin(), p.end(), &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4]);
    }
  return image;
}

// Reads one pixel with the same offset formula as paint: in a picture 64 wide, (5, 20) starts at
// byte (20 × 64 + 5) × 4 = 5140. There is no bounds check, so callers assert the size first where
// it is in question.
Pixel at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  Pixel p;
  std::copy_n(&image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4], 4, p.begin());
  return p;
}

// The span only points into the string. A temporary may be passed straight into a call, because it
// lives until the full expression ends, but the span must not be stored beyond that.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string png_of(const RgbaImage& image) { return encode_png(image).value(); }

// Compresses at quality 95 without chroma subsampling, so colours stay close to the painted ones
// and do not spread over neighbouring pixels. TurboJPEG allocates the output because out starts as
// null, and that buffer has to go back through tjFree after the copy.
std::string jpeg_of(const RgbaImage& image) {
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // The 0 after the width is the pitch and means tightly packed rows. EXPECT is used because
  // ASSERT cannot return from a function that has a result.
  EXPECT_EQ(tjCompress2(handle, image.pixels.data(), static_cast<int>(image.width), 0, static_cast<int>(image.height),
                        TJPF_RGBA, &out, &size, TJSAMP_444, 95, 0),
            0);
  std::string bytes(reinterpret_cast<char*>(out), size);
  tjFree(out);
  tjDestroy(handle);
  return bytes;
}

// The JPEG with an EXIF block holding only the orientation, right after its start marker.
std::string with_orientation(const std::string& jpeg, std::uint8_t orientation) {
  // A big-endian TIFF header whose first directory starts at offset 8, then one entry: tag 0x0112,
  // type SHORT, count 1, and the orientation in the low byte of its value. Four zero bytes say
  // that no directory follows. The explicit lengths are needed because a plain literal would end
  // at its first zero byte.
  const std::string tiff = std::string("MM\0*\0\0\0\x08", 8) + std::string("\0\x01", 2) +
                           std::string("\x01\x12\0\x03\0\0\0\x01\0", 9) + static_cast<char>(orientation) +
                           std::string("\0\0", 2) + std::string(4, '\0');
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  // A JPEG segment length counts its own two bytes but not the marker. Here the payload is 6 + 26
  // = 32 bytes, so the length is 34, written high byte first as 00 22.
  const std::size_t length = payload.size() + 2;
  std::string segment = "\xFF\xE1";
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 0xFF);
  return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

// Encodes a still with libwebp, either exactly or lossy at quality 90. The library allocates the
// output, so it is copied and then released with WebPFree.
std::string webp_of(const RgbaImage& image, bool lossless) {
  std::uint8_t* out = nullptr;
  const int stride = static_cast<int>(image.width * 4);
  std::size_t size = lossless
                         ? WebPEncodeLosslessRGBA(image.pixels.data(), static_cast<int>(image.width),
                                                  static_cast<int>(image.height), stride, &out)
                         : WebPEncodeRGBA(image.pixels.data(), static_cast<int>(image.width),
                                          static_cast<int>(image.height), stride, 90, &out);
  std::string bytes(reinterpret_cast<char*>(out), size);
  WebPFree(out);
  return bytes;
}

// WebP containers store numbers with the low byte first: 29999, which is 0x752F, becomes 2F 75 00.
std::string le24(std::uint32_t v) { return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF)}; }
std::string le32(std::uint32_t v) { return le24(v) + char(v >> 24); }
// A RIFF chunk is padded to an even length, but its size field leaves the padding out. A body of 5
// bytes gives 8 + 5 + 1 = 14 bytes and a stated size of 5. Without the padding, the next chunk
// would be looked for one byte too far.
std::string chunk(const std::string& name, const std::string& body) {
  std::string out = name + le32(static_cast<std::uint32_t>(body.size())) + body;
  if (body.size() % 2) out += '\0';
  return out;
}

// An animation of whole-canvas frames, each a lossless still, in the container's own layout.
std::string animated_webp(const std::vector<RgbaImage>& frames, std::uint32_t canvas_width, std::uint32_t canvas_height) {
  // The flags 0x12 announce an animation and alpha. The canvas sides are stored less one, so a
  // side of 40 is written as 39.
  std::string body = chunk("VP8X", std::string(1, '\x12') + std::string(3, '\0') + le24(canvas_width - 1) +
                                       le24(canvas_height - 1));
  // Four bytes of background colour, then a loop count of zero, which means endless repetition.
  body += chunk("ANIM", std::string(4, '\0') + std::string(2, '\0'));
  for (const auto& frame : frames) {
    const std::string still = webp_of(frame, true);
    const std::string image_chunk = still.substr(12);  // "VP8L" chunk after "RIFF", size, "WEBP"
    // The 16 bytes before the image are the frame's offset, its sides less one, a duration of 100
    // ms and a flag byte. The still's own chunk follows with its header and padding intact.
    body += chunk("ANMF", le24(0) + le24(0) + le24(frame.width - 1) + le24(frame.height - 1) + le24(100) +
                              std::string(1, '\0') + image_chunk);
  }
  // The outer size covers the "WEBP" tag and the body, hence the 4, but not "RIFF" or the size
  // field itself.
  return "RIFF" + le32(static_cast<std::uint32_t>(body.size() + 4)) + "WEBP" + body;
}

const Pixel kRed{220, 20, 20, 255}, kBlue{20, 20, 220, 255}, kGreen{20, 200, 40, 255};

// Compares channel by channel, alpha included. A tolerance of 0 demands equal pixels; the larger
// ones leave room for what lossy encoding changes.
bool near(const Pixel& a, const Pixel& b, int tolerance) {
  for (int c = 0; c < 4; ++c)
    if (std::abs(int(a[c]) - int(b[c])) > tolerance) return false;
  return true;
}

TEST(AvatarImage, ADialogAnswerNamesAPathOrALocalFileUrl) {
  struct Case {
    const char* pick;
    std::optional<fs::path> path;
  } cases[] = {
      {"/home/ann/a b.png", fs::path("/home/ann/a b.png")},
      {"file:///home/ann/a%20b.png", fs::path("/home/ann/a b.png")},
      {"file://localhost/tmp/x.webp", fs::path("/tmp/x.webp")},
      {"file://server/share/x.png", std::nullopt},
      {"https://example.test/x.png", std::nullopt},
      {"x.png", std::nullopt},
      {"", std::nullopt},
  };
  // The table accepts absolute paths and file URLs with an empty host or localhost, decoding %20
  // on the way. Another host, another scheme, a relative name or an empty answer gives no path.
  for (const auto& c : cases) EXPECT_EQ(picked_file_path(c.pick), c.path) << c.pick;
}

TEST(AvatarImage, TheCentredSquareIsResizedTo512) {
  // Vertical bands 100 px wide: the square of a 1000 × 600 picture starts at x 200.
  const std::vector<Pixel> bands = {kRed, kBlue, kGreen, {240, 240, 0, 255}, {0, 240, 240, 255},
                                    {240, 0, 240, 255}, {10, 10, 10, 255}, {250, 250, 250, 255},
                                    {128, 64, 0, 255}, {0, 64, 128, 255}};
  RgbaImage wide = paint(1000, 600, [&](std::uint32_t x, std::uint32_t) { return bands[x / 100]; });
  auto png = convert_avatar_image(bytes_of(png_of(wide)));
  ASSERT_TRUE(png) << png.error();
  // The converted PNG is decoded again with the code under test, and since PNG is lossless the
  // pixels can be compared exactly.
  auto out = decode_avatar_image(bytes_of(*png));
  ASSERT_TRUE(out) << out.error();
  ASSERT_EQ(out->width, 512u);
  ASSERT_EQ(out->height, 512u);
  for (std::uint32_t y : {0u, 255u, 511u}) {
    // Output column 0 comes from about x 200 and column 511 from about x 799, so bands 2 and 7
    // must show. A crop taken from the left edge would show band 0 instead.
    EXPECT_EQ(at(*out, 0, y), bands[2]) << y;
    EXPECT_EQ(at(*out, 511, y), bands[7]) << y;
  }

  // A small picture is enlarged; a transparent margin does not darken its neighbour.
  RgbaImage small = paint(100, 100, [](std::uint32_t x, std::uint32_t) {
    // The transparent half hides a strong red, which would give itself away if it reached the
    // visible half.
    return x < 50 ? Pixel{255, 0, 0, 0} : Pixel{0, 200, 0, 255};
  });
  // The border at x 50 lands at 50 × 512 / 100 = 256, so columns 0 and 511 are far from any
  // blending.
  RgbaImage big = crop_and_resize_square(small);
  ASSERT_EQ(big.width, 512u);
  ASSERT_EQ(big.height, 512u);
  EXPECT_EQ(at(big, 511, 300), (Pixel{0, 200, 0, 255}));
  EXPECT_EQ(at(big, 0, 300)[3], 0);
  const Pixel edge = at(big, 262, 300);  // half covered, just right of the border
  EXPECT_GT(edge[3], 0);
  EXPECT_EQ(edge[0], 0) << "the hidden red of transparent pixels must not bleed in";
}

TEST(AvatarImage, EachFormatIsToldByItsContent) {
  // The colours meet at x 32. The samples at x 5 and x 60 keep well away from there, where lossy
  // formats blur.
  RgbaImage picture = paint(64, 48, [](std::uint32_t x, std::uint32_t) { return x < 32 ? kRed : kBlue; });
  struct Case {
    const char* name;
    std::string bytes;
    int tolerance;
  } cases[] = {
      {"PNG", png_of(picture), 0},
      {"JPEG", jpeg_of(picture), 12},
      {"lossy WebP", webp_of(picture, false), 20},
      {"lossless WebP", webp_of(picture, true), 0},
  };
  // Only the bytes reach the decoder; the name just labels failures.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_avatar_image(bytes_of(c.bytes));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->width, 64u);
    EXPECT_EQ(decoded->height, 48u);
    EXPECT_TRUE(near(at(*decoded, 5, 20), kRed, c.tolerance));
    EXPECT_TRUE(near(at(*decoded, 60, 20), kBlue, c.tolerance));
  }

  // An animation gives its first frame.
  RgbaImage red = paint(40, 30, [](auto, auto) { return kRed; });
  // The second frame has another colour, so returning the last frame or a mixture would fail. The
  // frames are lossless, which allows an exact comparison.
  RgbaImage blue = paint(40, 30, [](auto, auto) { return kBlue; });
  auto first = decode_avatar_image(bytes_of(animated_webp({red, blue}, 40, 30)));
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->width, 40u);
  EXPECT_EQ(at(*first, 20, 15), kRed);
}

TEST(AvatarImage, AJpegIsTurnedAsItsExifOrientationSaysBeforeTheCrop) {
  // Upright: 100 × 60, red above blue. Stored sideways (turned a quarter left) with orientation
  // 6, which shows it turned a quarter right.
  RgbaImage upright = paint(100, 60, [](std::uint32_t, std::uint32_t y) { return y < 30 ? kRed : kBlue; });
  // Turning this a quarter right moves its left column to the top row, so red left of blue becomes
  // red above blue and 60 × 100 becomes 100 × 60.
  RgbaImage stored = paint(60, 100, [](std::uint32_t x, std::uint32_t) { return x < 30 ? kRed : kBlue; });
  const std::string jpeg = with_orientation(jpeg_of(stored), 6);
  EXPECT_EQ(jpeg_exif_orientation(bytes_of(jpeg)), 6);
  auto shown = decode_avatar_image(bytes_of(jpeg));
  ASSERT_TRUE(shown) << shown.error();
  ASSERT_EQ(shown->width, 100u);
  ASSERT_EQ(shown->height, 60u);
  auto png = convert_avatar_image(bytes_of(jpeg));
  ASSERT_TRUE(png);
  auto avatar = decode_avatar_image(bytes_of(*png));
  ASSERT_TRUE(avatar);
  // The crop keeps the full height of 60, so the colours meet at output row 256 and rows 10 and
  // 500 lie deep inside each half. Without the turn, red would fill the left side, and the sample
  // at (10, 500) would be red instead of blue.
  for (std::uint32_t x : {10u, 500u}) {
    EXPECT_TRUE(near(at(*avatar, x, 10), kRed, 16)) << x;
    EXPECT_TRUE(near(at(*avatar, x, 500), kBlue, 16)) << x;
  }

  // Every orientation puts the block marked green in the corner where it is shown.
  RgbaImage marked = paint(32, 16, [](std::uint32_t x, std::uint32_t y) { return x < 8 && y < 8 ? kGreen : kRed; });
  // Orientations 5 to 8 swap the sides. Number 6, for example, turns a quarter right, so the mark
  // goes from the top left to the top right of a picture 16 wide and 32 high.
  struct Turn {
    std::uint8_t orientation;
    bool sideways, right, bottom;  // the shown size turned, and the corner of the mark
  } turns[] = {{1, false, false, false}, {2, false, true, false}, {3, false, true, true}, {4, false, false, true},
               {5, true, false, false},  {6, true, true, false},  {7, true, true, true},  {8, true, false, true}};
  for (const auto& t : turns) {
    SCOPED_TRACE(int(t.orientation));
    auto turned = decode_avatar_image(bytes_of(with_orientation(jpeg_of(marked), t.orientation)));
    ASSERT_TRUE(turned);
    ASSERT_EQ(turned->width, t.sideways ? 16u : 32u);
    ASSERT_EQ(turned->height, t.sideways ? 32u : 16u);
    // Picks a pixel inside the 8 × 8 mark, 3 in from the edges. With a width of 16 and the mark at
    // the right, x is 12, and the mirrored position checked below is 3.
    const std::uint32_t x = t.right ? turned->width - 4 : 3, y = t.bottom ? turned->height - 4 : 3;
    EXPECT_TRUE(near(at(*turned, x, y), kGreen, 16));
    // The opposite corner must stay red, so a wrong turn cannot pass by accident.
    EXPECT_TRUE(near(at(*turned, turned->width - 1 - x, turned->height - 1 - y), kRed, 16));
  }
}

TEST(AvatarImage, BrokenForeignAndHugePicturesAreRefusedBeforeAnyPixelBuffer) {
  RgbaImage picture = paint(32, 32, [](auto, auto) { return kGreen; });
  const std::string png = png_of(picture);

  // A PNG header declaring 30000 × 30000, with a valid checksum and no picture data.
  std::string huge_png = png.substr(0, 33);
  // Overwrites four bytes with the high byte first, as PNG stores its numbers: 30000 becomes 00 00
  // 75 30.
  auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  // The 33 bytes kept are the 8-byte signature and the whole IHDR chunk. Its width is at offset 16
  // and its height at 20.
  put32(huge_png, 16, 30000);
  put32(huge_png, 20, 30000);
  // The checksum at offset 29 covers the chunk name and its 13 data bytes, 17 in all from offset
  // 12. It has to be renewed after each change of the sides, or the picture could be refused for a
  // bad checksum instead of its size.
  put32(huge_png, 29, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(huge_png.data() + 12), 17)));
  // Within the side limit, yet 40 megapixels: 160 MB of pixels, beyond the decoding budget.
  std::string wide_png = huge_png;
  put32(wide_png, 16, 8000);
  put32(wide_png, 20, 5000);
  put32(wide_png, 29, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(wide_png.data() + 12), 17)));
  // A JPEG whose frame header says 30000 × 30000.
  std::string huge_jpeg = jpeg_of(picture);
  // FF C0 starts a baseline frame header. Two length bytes and one precision byte follow, so
  // height and width sit at offset 5 as two bytes each, and 75 30 is 30000.
  const std::size_t sof = huge_jpeg.find("\xFF\xC0");
  // Without this stop, npos + 5 would wrap round to 4 and the replacement would damage other
  // bytes.
  ASSERT_NE(sof, std::string::npos);
  huge_jpeg.replace(sof + 5, 4, "\x75\x30\x75\x30");
  // An animation on a canvas of 30000 × 30000 around a small frame.
  const std::string huge_webp = animated_webp({picture}, 30000, 30000);

  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a truncated PNG", png.substr(0, png.size() - 20)},
      {"a GIF", std::string("GIF89a\x01\0\x01\0\0\0\0;", 13)},
      {"a huge PNG header", huge_png},
      {"a huge JPEG header", huge_jpeg},
      {"a huge WebP canvas", huge_webp},
      {"nothing", std::string()},
  };
  // Conversion must answer with an error for each of these, empty input included.
  for (const auto& c : cases) {
    auto converted = convert_avatar_image(bytes_of(c.bytes));
    EXPECT_FALSE(converted) << c.name;
  }
  // The wording proves why they were refused. Since huge_png and wide_png end right after their
  // header, "too large" cannot come from reading picture data.
  for (const std::string& huge : {huge_png, wide_png, huge_jpeg, huge_webp}) {
    auto refused = decode_avatar_image(bytes_of(huge));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("too large"), std::string::npos) << refused.error();
  }
}

TEST(AvatarImage, HostileBytesNeverCrashTheDecoders) {
  // The gradient stays within a byte: x × 10 reaches 230 and y × 15 reaches 225.
  RgbaImage picture = paint(24, 16, [](std::uint32_t x, std::uint32_t y) {
    return Pixel{static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 15), 90, 200};
  });
  // The seeds cover PNG, JPEG with an EXIF block, both kinds of WebP still and an animation, so
  // mutations start from bytes that each decoder accepts.
  const std::vector<std::string> seeds = {png_of(picture), with_orientation(jpeg_of(picture), 6),
                                          webp_of(picture, false), webp_of(picture, true),
                                          animated_webp({picture, picture}, 24, 16)};
  // Counts the inputs that still decode. If it stayed at zero, the run would have exercised
  // nothing but refusals.
  std::size_t decoded = 0;
  testing::for_each_hostile_input(seeds, 3000, 7, [&](const std::string& bytes) {
    auto result = decode_avatar_image(bytes_of(bytes));
    if (result) ++decoded;
  });
  // The resize takes any decoded size, the smallest included.
  EXPECT_EQ(crop_and_resize_square(paint(1, 7, [](auto, auto) { return kRed; })).pixels.size(), 512u * 512u * 4u);
  EXPECT_GT(decoded, 0u) << "some mutations still decode";
}

// Runs the whole step from dialog answer to PNG without a real dialog. Each prepare call first
// queues one answer and then lets prepare_avatar_png ask for it. GoogleTest builds a new fixture
// for each test, so the folder, the recorded requests and the clock are not shared.
class PrepareAvatarTest : public ::testing::Test {
 protected:
  // No pick queues an empty answer, which stands for a cancelled dialog; otherwise the answer is a
  // list with one entry.
  std::variant<AvatarPng, Json> prepare(std::optional<std::string> pick) {
    if (pick) dialogs.push(std::vector<std::string>{*pick});
    else dialogs.push(std::nullopt);
    return prepare_avatar_png(dialogs, clock);
  }
  // Turns either outcome into one string, so that a table-like line can compare it. The JSON is
  // compared as compact text, which fixes the order of its keys as well as the wording.
  std::string failure(std::optional<std::string> pick) {
    auto result = prepare(std::move(pick));
    if (auto* local = std::get_if<Json>(&result)) return json::to_compact(*local);
    return "converted";
  }
  // Writes the bytes under the given name in the temporary folder and returns the full path, so
  // name and content can disagree on purpose.
  fs::path file(const std::string& name, const std::string& bytes) {
    fs::path path = dir.path() / name;
    testing::write_file(path, bytes);
    return path;
  }

  TempDir dir;
  platform::QueuedFileDialogs dialogs;
  FakeClock clock;
};

TEST_F(PrepareAvatarTest, TheDialogTheExtensionAndTheSizeAreCheckedBeforeTheContent) {
  const std::string png = png_of(paint(8, 8, [](auto, auto) { return kRed; }));
  EXPECT_EQ(failure(std::nullopt), R"({"success":false,"cancelled":true,"message":"Avatar upload cancelled."})");
  // Must be read before the next prepare call, as the later ones would add requests of their own.
  const auto requests = dialogs.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests.front();
  EXPECT_EQ(request.kind, platform::DialogKind::OpenFile);
  EXPECT_EQ(request.title, "");
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].name, "Images");
  EXPECT_EQ(request.filters[0].extensions, (std::vector<std::string>{"png", "jpg", "jpeg", "webp"}));

  const std::string unsupported = R"({"success":false,"message":"Unsupported image format. Use PNG, JPG, JPEG, or WEBP."})";
  // The extension is matched without regard to case. The next three files hold the same good PNG,
  // so only their names can cause the refusal: "png" has no dot, and ".png" counts as a name
  // without an extension.
  EXPECT_EQ(failure(file("x.PNG", png).string()), "converted");
  EXPECT_EQ(failure(file("png", png).string()), unsupported);
  EXPECT_EQ(failure(file(".png", png).string()), unsupported);
  EXPECT_EQ(failure(file("a.gif", png).string()), unsupported);
  EXPECT_EQ(failure("https://example.test/a.png"), R"({"success":false,"message":"Could not resolve selected file."})");
  // rfind with position 0 tests for a prefix. The rest of the message is left open here.
  EXPECT_EQ(failure((dir.path() / "missing.png").string()).rfind(R"({"success":false,"message":"Could not read selected file: )", 0), 0u);
  // JPEG bytes under a PNG name are read as JPEG.
  EXPECT_EQ(failure(file("photo.png", jpeg_of(paint(8, 8, [](auto, auto) { return kBlue; }))).string()), "converted");
  // The first 40 bytes hold the signature, the complete header and 7 bytes more, so the file looks
  // like a PNG but has no usable picture.
  EXPECT_EQ(failure(file("broken.png", png.substr(0, 40)).string()),
            R"({"success":false,"message":"Failed to process the selected image. Please ensure it is a valid, uncorrupted image."})");

  // The version is the clock's Unix milliseconds.
  auto converted = prepare(file("y.png", png).string());
  ASSERT_TRUE(std::holds_alternative<AvatarPng>(converted));
  // The clock is read again after the call, so the comparison relies on its time standing still in
  // between.
  EXPECT_EQ(std::get<AvatarPng>(converted).version, std::to_string(unix_millis(clock.now())));
}

TEST_F(PrepareAvatarTest, TheSizeLimitComesFromTheFilesMetadata) {
  // A valid PNG padded to exactly 2 MiB passes (bytes after IEND are ignored by the decoder).
  std::string png = png_of(paint(8, 8, [](auto, auto) { return kRed; }));
  // Fills the file up to the limit exactly, and the next case adds a single byte. Together they
  // show that the limit itself is still allowed.
  std::string padded = png + std::string(kAvatarFileLimit - png.size(), '\0');
  EXPECT_EQ(failure(file("limit.png", padded).string()), "converted");
  EXPECT_EQ(failure(file("over.png", padded + "x").string()),
            R"({"success":false,"message":"Avatar image must be 2 MB or smaller."})");

  // A sparse file of 3 GiB is refused from its size alone.
  const fs::path sparse = dir.path() / "sparse.png";
  testing::write_file(sparse, "");
  // 3 GiB is 3221225472, more than a signed 32-bit number holds, so a size squeezed into one would
  // turn negative and slip under the limit. The ull suffix keeps the shift itself from
  // overflowing.
  fs::resize_file(sparse, 3ull << 30);
  EXPECT_EQ(failure(sparse.string()), R"({"success":false,"message":"Avatar image must be 2 MB or smaller."})");
}

}  // namespace
}  // namespace tessaline
