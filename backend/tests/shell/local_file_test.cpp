// The local-file scheme: byte ranges, the allowed-folder check, the answers and their headers,
// the same answers through the serve host, and TGA textures served as PNG.

#include <gtest/gtest.h>

#include <httplib.h>
#include <spng.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "app/app.hpp"
#include "host/serve.hpp"
#include "packs/images.hpp"
#include "shell/byte_range.hpp"
#include "shell/local_file.hpp"
#include "support/eventually.hpp"
#include "support/gate.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using Range = std::optional<std::pair<std::uint64_t, std::uint64_t>>;

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void set_mtime(const fs::path& path, std::int64_t seconds) {
  fs::last_write_time(path, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))));
}

std::string encode_path(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') out += static_cast<char>(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

TEST(ByteRange, ParsesTheFirstRangeOfAHeader) {
  struct Case {
    const char* header;
    Range want;
  } cases[] = {
      {"bytes=0-499", std::pair{0ull, 499ull}},
      {"bytes=500-", std::pair{500ull, 999ull}},
      {"bytes=-200", std::pair{800ull, 999ull}},
      {"bytes=-5000", std::pair{0ull, 999ull}},
      {"bytes=900-5000", std::pair{900ull, 999ull}},
      {"BYTES=0-0", std::pair{0ull, 0ull}},
      {"  bytes= 10 - 20 ", std::pair{10ull, 20ull}},
      {"bytes=0-1,5-6", std::pair{0ull, 1ull}},
      {"bytes=+5-+9", std::pair{5ull, 9ull}},
      {"bytes=1000-", std::nullopt},
      {"bytes=1000-1001", std::nullopt},
      {"bytes=20-10", std::nullopt},
      {"bytes=-0", std::nullopt},
      {"bytes=-", std::nullopt},
      {"bytes=abc-10", std::nullopt},
      {"bytes=5", std::nullopt},
      {"bytes=+-10", std::nullopt},
      {"bytes=1-2-3", std::nullopt},
      {"items=0-10", std::nullopt},
      {"x bytes=0-10", std::nullopt},
      {"bytes=0-99999999999999999999", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_byte_range(c.header, 1000), c.want) << c.header;
  EXPECT_EQ(parse_byte_range("bytes=0-", 0), std::nullopt);
  EXPECT_EQ(parse_byte_range("bytes=-1", 0), std::nullopt);
}

// A game folder with a pack, a world, a linked pack, a skin folder and files outside.
class LocalFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = temp.path() / "com.mojang";
    pack = game / "resource_packs" / "Pack";
    write_file(pack / "pack_icon.png", std::string(1000, 'p'));
    set_mtime(pack / "pack_icon.png", 1700000000);
    write_file(pack / "empty.json", "");
    write_file(pack / "texts" / "en_US.lang", "pack.name=Pack");
    write_file(game / "minecraftWorlds" / "W" / "level.dat", "nbt");
    write_file(temp.path() / "outside" / "secret.txt", "secret");
    write_file(temp.path() / "elsewhere" / "LinkedPack" / "manifest.json", "{}");
    write_file(temp.path() / "elsewhere" / "LinkedPack" / "pack_icon.png", "linked");
    write_file(temp.path() / "elsewhere" / "NotAPack" / "pack_icon.png", "plain");
    fs::create_directories(game / "behavior_packs");
    fs::create_directory_symlink(temp.path() / "elsewhere" / "LinkedPack", game / "behavior_packs" / "Linked");
    fs::create_directory_symlink(temp.path() / "elsewhere" / "NotAPack", game / "behavior_packs" / "Plain");
    fs::create_directory_symlink(temp.path() / "outside", temp.path() / "elsewhere" / "LinkedPack" / "escape");
    skins = temp.path() / "Tessaline" / "skin_editor_skins";
    write_file(skins / "steve.png", "skin");
    roots = local_file_roots(std::make_shared<FixedRootsProvider>(std::vector{game}, std::vector{skins}).get(),
                             resource_dir("inbuilt_avatars"));
  }

  LocalFileResponse get(const std::string& query, std::vector<std::pair<std::string, std::string>> headers = {},
                        const std::string& kind = "icon") {
    LocalFileRequest request;
    request.uri = "local-file://localhost/" + kind + "?" + query;
    request.header = [headers](std::string_view name) -> std::optional<std::string> {
      for (const auto& [key, value] : headers)
        if (key == name) return value;
      return std::nullopt;
    };
    return serve_local_file(request, roots, nullptr, conversions);
  }
  LocalFileResponse get_path(const fs::path& path, std::vector<std::pair<std::string, std::string>> headers = {}) {
    return get("path=" + encode_path(path.string()), std::move(headers));
  }

  TempDir temp;
  fs::path game, pack, skins;
  std::vector<fs::path> roots;
  LocalFileConversions* conversions = nullptr;
};

TEST_F(LocalFileTest, AllowsFilesInsideTheRootsOnly) {
  struct Case {
    fs::path path;
    bool allowed;
  } cases[] = {
      {pack / "pack_icon.png", true},
      {pack / "texts" / "en_US.lang", true},
      {pack, true},
      {game / "minecraftWorlds" / "W" / "level.dat", true},
      {skins / "steve.png", true},
      {game / "resource_packs", false},  // a root folder itself
      {game / "minecraftWorlds", false},
      {pack / ".." / ".." / ".." / "outside" / "secret.txt", false},
      {temp.path() / "outside" / "secret.txt", false},
      {game / "behavior_packs" / "Linked" / "pack_icon.png", true},  // a linked pack holding manifest.json
      {game / "behavior_packs" / "Plain" / "pack_icon.png", false},  // linked, but no manifest or level.dat
      {game / "behavior_packs" / "Linked" / "escape" / "secret.txt", false},
      {game / "behavior_packs" / "Linked" / ".." / "Linked" / "pack_icon.png", false},
      {pack / "missing.png", false},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_within_roots(c.path, roots).has_value(), c.allowed) << c.path;
  EXPECT_EQ(resolve_within_roots(game / "behavior_packs" / "Linked" / "pack_icon.png", roots),
            fs::canonical(temp.path() / "elsewhere" / "LinkedPack" / "pack_icon.png"));
}

TEST_F(LocalFileTest, ServesAFileWithValidatorsAndProtectiveHeaders) {
  auto response = get_path(pack / "pack_icon.png");
  ASSERT_EQ(response.status, 200);
  EXPECT_EQ(response.read_body(), std::string(1000, 'p'));
  std::vector<std::pair<std::string, std::string>> want = {
      {"Content-Type", "image/png"},
      {"Accept-Ranges", "bytes"},
      {"Content-Length", "1000"},
      {"Access-Control-Allow-Origin", "*"},
      {"Access-Control-Expose-Headers", "Content-Range, Content-Length, Accept-Ranges"},
      {"Cache-Control", "no-cache"},
      {"X-Content-Type-Options", "nosniff"},
      {"Content-Security-Policy", "default-src 'none'; img-src data:; style-src 'unsafe-inline'; sandbox"},
      {"ETag", "W/\"1000-1700000000\""},
      {"Last-Modified", "Tue, 14 Nov 2023 22:13:20 GMT"},
  };
  EXPECT_EQ(response.headers, want);
  // The three kinds of address are served alike.
  auto skin = get("path=" + encode_path((pack / "pack_icon.png").string()), {}, "skin");
  EXPECT_EQ(skin.headers, response.headers);
}

TEST_F(LocalFileTest, AnswersValidatorsWith304AndRangesWith206Or416) {
  std::string etag = "W/\"1000-1700000000\"";
  std::string date = "Tue, 14 Nov 2023 22:13:20 GMT";
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    int status;
    std::optional<std::string> content_range;
    std::size_t body_size;
  } cases[] = {
      {{{"If-None-Match", etag}}, 304, std::nullopt, 0},
      {{{"If-None-Match", "\"other\", " + etag}}, 200, std::nullopt, 1000},  // no tag lists
      {{{"If-None-Match", "W/\"x\""}, {"If-Modified-Since", date}}, 304, std::nullopt, 0},
      {{{"Range", "bytes=0-99"}}, 206, "bytes 0-99/1000", 100},
      {{{"Range", "bytes=0-"}}, 206, "bytes 0-999/1000", 1000},
      {{{"Range", "bytes=2000-"}}, 416, "bytes */1000", 0},
      {{{"Range", "bytes=\x01-5"}}, 200, std::nullopt, 1000},  // an unusable header is ignored
  };
  for (const auto& c : cases) {
    auto response = get_path(pack / "pack_icon.png", c.headers);
    EXPECT_EQ(response.status, c.status) << c.headers[0].second;
    EXPECT_EQ(response.header("Content-Range"), c.content_range) << c.headers[0].second;
    EXPECT_EQ(response.read_body().size(), c.body_size);
    if (c.status == 304) {
      EXPECT_EQ(response.headers, (std::vector<std::pair<std::string, std::string>>{{"Access-Control-Allow-Origin", "*"}}));
    }
    if (c.status == 206) {
      EXPECT_EQ(response.header("Content-Length"), std::to_string(c.body_size));
    }
  }
  auto empty = get_path(pack / "empty.json", {{"Range", "bytes=0-"}});
  EXPECT_EQ(empty.status, 416);
  EXPECT_EQ(empty.header("Content-Range"), "bytes */0");
}

TEST_F(LocalFileTest, EveryFailureIsAPlainNotFound) {
  std::vector<LocalFileResponse> failures = {
      get(""),
      get("other=1"),
      get_path(game / "resource_packs"),
      get_path(pack / ".." / ".." / ".." / "outside" / "secret.txt"),
      get_path(pack),  // a folder cannot be read as a file
      get_path(pack / "nope.png"),
  };
  for (const auto& response : failures) {
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body, "Not Found");
    EXPECT_EQ(response.headers, (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "text/plain"}}));
  }
}

TEST_F(LocalFileTest, DecodesThePathAsFormDataAndTakesTheFirstOne) {
  write_file(pack / "a b+c.txt", "plus");
  // "+" is a blank; a plus in a name must come percent-encoded.
  EXPECT_EQ(get("path=" + encode_path(pack.string()) + "/a+b%2Bc.txt").read_body(), "plus");
  EXPECT_EQ(get("path=" + encode_path(pack.string()) + "/a+b+c.txt").status, 404);
  auto first = get("path=" + encode_path((pack / "texts" / "en_US.lang").string()) + "&path=/etc/passwd");
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.read_body(), "pack.name=Pack");
}

// Bytes that differ at every offset, so that a slice from the wrong place shows.
std::string patterned(std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return out;
}

TEST_F(LocalFileTest, RangesOfALargeFileAreReadFromDiskAsTheyAreSent) {
  const std::string bytes = patterned(3 * kLocalFileBlock + 123);
  const fs::path file = pack / "sounds" / "long.ogg";
  write_file(file, bytes);
  const std::uint64_t block = kLocalFileBlock;
  struct Case {
    std::string range;
    std::uint64_t first, length;
  } cases[] = {
      {"", 0, bytes.size()},
      {"bytes=0-0", 0, 1},
      {fmt::format("bytes={}-{}", block - 5, block + 10), block - 5, 16},  // across a block's end
      {fmt::format("bytes={}-", 2 * block + 1), 2 * block + 1, bytes.size() - 2 * block - 1},
      {"bytes=-7", bytes.size() - 7, 7},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (!c.range.empty()) headers.emplace_back("Range", c.range);
    auto response = get_path(file, headers);
    EXPECT_EQ(response.status, c.range.empty() ? 200 : 206) << c.range;
    // Nothing of the file is held by the answer itself.
    EXPECT_TRUE(response.body.empty()) << c.range;
    ASSERT_TRUE(response.file) << c.range;
    EXPECT_EQ(response.header("Content-Length"), std::to_string(c.length)) << c.range;
    EXPECT_EQ(response.read_body(), bytes.substr(c.first, c.length)) << c.range;
  }
}

TEST_F(LocalFileTest, IconsAndSkinsPastTheirLimitAreNotServed) {
  // Sparse files: their size is what counts, not what they hold.
  auto sized = [&](const std::string& name, std::uint64_t size) {
    const fs::path file = pack / name;
    write_file(file, "");
    fs::resize_file(file, size);
    return "path=" + encode_path(file.string());
  };
  struct Case {
    std::string query;
    std::string kind;
    int status;
  } cases[] = {
      {sized("at_limit.png", kLocalIconLimit), "icon", 200},
      {sized("past_limit.png", kLocalIconLimit + 1), "icon", 404},
      {sized("skin_at_limit.png", kLocalSkinLimit), "skin", 200},
      {sized("skin_past_limit.png", kLocalSkinLimit + 1), "skin", 404},
      {sized("texture.png", kLocalIconLimit + 1), "file", 200},  // a texture or a sound may be large
  };
  for (const auto& c : cases) {
    auto response = get(c.query, {}, c.kind);
    EXPECT_EQ(response.status, c.status) << c.kind << " " << c.query;
    if (c.status == 404) {
      EXPECT_EQ(response.body, "Not Found");
    }
  }
  // An image too large to convert goes out as it is, read as it is sent.
  auto tga = get(sized("huge.tga", kLocalConvertedImageLimit + 1), {}, "file");
  EXPECT_EQ(tga.status, 200);
  EXPECT_EQ(tga.header("Content-Type"), "image/x-tga");
  EXPECT_TRUE(tga.file);
}

TEST_F(LocalFileTest, ChoosesTheTypeByExtension) {
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {{"a.JPG", "image/jpeg"}, {"a.webp", "image/webp"}, {"a.ogg", "audio/ogg"},
               {"a.html", "text/plain; charset=utf-8"}, {"a.js", "text/plain; charset=utf-8"},
               {"a.md", "application/octet-stream"}, {"noext", "application/octet-stream"},
               {"broken.tga", "image/x-tga"}, {"bank.fsb", "application/octet-stream"}};
  for (const auto& c : cases) {
    write_file(pack / c.name, "data");
    EXPECT_EQ(get_path(pack / c.name).header("Content-Type"), c.type) << c.name;
  }
}

// 2×2 uncompressed 24-bit TGA, stored bottom-up: red, green / blue, white.
std::string tiny_tga(bool rle) {
  std::string header(18, '\0');
  header[2] = rle ? 10 : 2;
  header[12] = 2;
  header[14] = 2;
  header[16] = 24;
  std::string bottom_up = std::string("\xFF\x00\x00", 3) + std::string("\xFF\xFF\xFF", 3) +  // blue, white
                          std::string("\x00\x00\xFF", 3) + std::string("\x00\xFF\x00", 3);   // red, green
  if (!rle) return header + bottom_up;
  // One raw packet of two pixels, then a run of two (pixels of the same colour would repeat).
  return header + std::string("\x01", 1) + bottom_up.substr(0, 6) + std::string("\x01", 1) + bottom_up.substr(6);
}

std::vector<std::uint8_t> decode_png(const std::string& png, std::uint32_t& width) {
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, png.data(), png.size());
  spng_ihdr ihdr {};
  spng_get_ihdr(ctx, &ihdr);
  width = ihdr.width;
  std::size_t size = 0;
  spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
  std::vector<std::uint8_t> pixels(size);
  // As a browser shows it: a palette's transparency applies.
  spng_decode_image(ctx, pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  spng_ctx_free(ctx);
  return pixels;
}

TEST_F(LocalFileTest, ServesTgaAsPngWithTheValidatorsOfTheFile) {
  for (bool rle : {false, true}) {
    fs::path file = pack / "textures" / (rle ? "rle.TGA" : "plain.tga");
    write_file(file, tiny_tga(rle));
    set_mtime(file, 1700000000);
    auto response = get_path(file);
    ASSERT_EQ(response.status, 200);
    EXPECT_EQ(response.header("Content-Type"), "image/png");
    EXPECT_EQ(response.header("ETag"), fmt::format("W/\"{}-1700000000\"", tiny_tga(rle).size()));
    std::uint32_t width = 0;
    auto pixels = decode_png(response.read_body(), width);
    EXPECT_EQ(width, 2u);
    std::vector<std::uint8_t> want = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(pixels, want) << (rle ? "run-length" : "plain");
  }
}

// A run-length TGA of one colour: each 4-byte packet stands for 128 pixels, so a small file
// declares a large picture.
std::string solid_rle_tga(std::uint32_t width, std::uint32_t height) {
  std::string out(18, '\0');
  out[2] = 10;
  out[12] = static_cast<char>(width & 0xFF), out[13] = static_cast<char>(width >> 8);
  out[14] = static_cast<char>(height & 0xFF), out[15] = static_cast<char>(height >> 8);
  out[16] = 24;
  const std::uint64_t packets = (std::uint64_t(width) * height + 127) / 128;
  for (std::uint64_t i = 0; i < packets; ++i) out += std::string("\xFF\x10\x20\x30", 4);
  return out;
}

TEST_F(LocalFileTest, TgaPicturesLargerThanTheirKindNeedsGoOutUnconverted) {
  struct Case {
    const char* kind;
    std::uint32_t width, height;
    const char* type;
  } cases[] = {
      {"icon", 2049, 2048, "image/x-tga"},  // more than an icon needs
      {"icon", 64, 64, "image/png"},
      {"file", 4097, 4096, "image/x-tga"},
      {"file", 2049, 2048, "image/png"},
  };
  for (const auto& c : cases) {
    const fs::path file = pack / fmt::format("{}-{}x{}.tga", c.kind, c.width, c.height);
    const std::string bytes = solid_rle_tga(c.width, c.height);
    write_file(file, bytes);
    auto response = get("path=" + encode_path(file.string()), {}, c.kind);
    ASSERT_EQ(response.status, 200) << file;
    EXPECT_EQ(response.header("Content-Type"), c.type) << file;
    if (std::string_view(c.type) == "image/x-tga") {
      EXPECT_EQ(response.read_body(), bytes) << file;
    }
  }
}

TEST(Tga, HostileInputGivesAnErrorNotACrash) {
  std::string good = tiny_tga(true);
  std::vector<std::string> inputs = {"", std::string(17, '\0'), good.substr(0, good.size() - 1)};
  std::string huge = tiny_tga(false);
  huge[12] = huge[13] = huge[14] = huge[15] = '\xFF';  // 65535 × 65535
  inputs.push_back(huge);
  std::string mapped(18, '\0');
  mapped[1] = 1, mapped[2] = 1, mapped[5] = 1, mapped[7] = 24, mapped[12] = 1, mapped[14] = 1, mapped[16] = 8;
  inputs.push_back(mapped + "\x10\x20\x30" + "\x05");  // an index past the one-entry map
  for (int i = 0; i < 400; ++i) {
    std::string mutated = good;
    mutated[static_cast<std::size_t>(i * 7) % mutated.size()] = static_cast<char>(i * 31);
    inputs.push_back(mutated.substr(0, static_cast<std::size_t>(i) % mutated.size() + 1));
  }
  int failures = 0;
  for (const auto& input : inputs) {
    auto image = decode_tga(std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
    if (!image) ++failures;
    else EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(image->width) * image->height * 4);
  }
  EXPECT_GE(failures, 5);
}

// A TGA file from its parts: image type, pixel depth, descriptor, colour map and pixel bytes.
struct TgaParts {
  int type = 2;
  int depth = 24;
  std::uint16_t width = 3, height = 2;
  int descriptor = 0;
  std::uint16_t map_first = 0;
  std::uint16_t map_length = 0;
  int map_depth = 0;
  std::string map;
  std::string pixels;
};

std::string tga_of(const TgaParts& p) {
  std::string out(18, '\0');
  out[1] = p.map_length ? 1 : 0;
  out[2] = static_cast<char>(p.type);
  out[3] = static_cast<char>(p.map_first & 0xFF), out[4] = static_cast<char>(p.map_first >> 8);
  out[5] = static_cast<char>(p.map_length & 0xFF), out[6] = static_cast<char>(p.map_length >> 8);
  out[7] = static_cast<char>(p.map_depth);
  out[12] = static_cast<char>(p.width & 0xFF), out[13] = static_cast<char>(p.width >> 8);
  out[14] = static_cast<char>(p.height & 0xFF), out[15] = static_cast<char>(p.height >> 8);
  out[16] = static_cast<char>(p.depth);
  out[17] = static_cast<char>(p.descriptor);
  return out + p.map + p.pixels;
}

std::string bytes_of(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// The PNG's colour type (3 for a palette) from its header.
int png_colour_type(const std::string& png) { return png.size() > 25 ? static_cast<unsigned char>(png[25]) : -1; }

TEST(Tga, ConvertsToAPngOfTheSamePixels) {
  // A map of four colours after two unused indexes, one of them half transparent.
  const std::string map32 = bytes_of({0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 128, 10, 20, 30, 255});
  struct Case {
    const char* name;
    TgaParts parts;
    int png_type;
  } cases[] = {
      {"truecolour", {.pixels = std::string(18, '\x40') }, 6},
      {"32-bit run-length, right to left, top down",
       {.type = 10, .depth = 32, .descriptor = 0x38, .pixels = bytes_of({0x82, 1, 2, 3, 4, 0x02, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2})},
       6},
      {"16-bit with an alpha bit", {.depth = 16, .descriptor = 1, .pixels = bytes_of({0, 0x80, 0xFF, 0x7F, 0x1F, 0, 0, 0xFC, 0xE0, 0x03, 0x12, 0x34})}, 6},
      {"grey with alpha", {.type = 3, .depth = 16, .pixels = bytes_of({1, 255, 2, 0, 3, 128, 4, 255, 5, 9, 6, 255})}, 6},
      {"colour-mapped", {.type = 1, .depth = 8, .map_first = 2, .map_length = 4, .map_depth = 32, .map = map32,
                         .pixels = bytes_of({2, 3, 4, 5, 4, 2})}, 3},
      {"colour-mapped, run-length, top down",
       {.type = 9, .depth = 8, .descriptor = 0x28, .map_first = 2, .map_length = 4, .map_depth = 32, .map = map32,
        .pixels = bytes_of({0x81, 5, 0x03, 2, 3, 4, 3})}, 3},
      {"colour-mapped with 24-bit colours",
       {.type = 1, .depth = 8, .map_length = 2, .map_depth = 24, .map = bytes_of({1, 2, 3, 4, 5, 6}),
        .pixels = bytes_of({0, 1, 1, 0, 0, 1})}, 3},
      {"16-bit colour indexes", {.type = 1, .depth = 16, .map_first = 300, .map_length = 2, .map_depth = 24,
                                 .map = bytes_of({1, 2, 3, 4, 5, 6}), .pixels = bytes_of({44, 1, 45, 1, 44, 1, 45, 1, 45, 1, 44, 1})}, 6},
  };
  for (const auto& c : cases) {
    const std::string file = tga_of(c.parts);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    auto decoded = decode_tga(bytes);
    ASSERT_TRUE(decoded) << c.name << ": " << decoded.error();
    auto png = tga_to_png(bytes);
    ASSERT_TRUE(png) << c.name << ": " << png.error();
    std::uint32_t width = 0;
    EXPECT_EQ(decode_png(*png, width), decoded->pixels) << c.name;
    EXPECT_EQ(width, c.parts.width) << c.name;
    EXPECT_EQ(png_colour_type(*png), c.png_type) << c.name;
  }

  // An index outside the map fails as decoding does, in both forms.
  for (int index : {1, 6}) {
    TgaParts outside{.type = 1, .depth = 8, .map_first = 2, .map_length = 4, .map_depth = 32, .map = map32,
                     .pixels = bytes_of({2, 3, 4, 5, index, 2})};
    const std::string file = tga_of(outside);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    auto png = tga_to_png(bytes);
    ASSERT_FALSE(png) << index;
    EXPECT_EQ(png.error(), "a TGA colour index lies outside the map");
    EXPECT_EQ(decode_tga(bytes).error(), png.error());
  }
}

// A colour-mapped 64x64 texture whose pixels follow `seed`.
std::string mapped_texture(int seed) {
  TgaParts parts{.type = 1, .depth = 8, .width = 64, .height = 64, .map_length = 256, .map_depth = 24};
  for (int i = 0; i < 256; ++i) parts.map += bytes_of({i, (i * seed) & 0xFF, 255 - i});
  for (int i = 0; i < 64 * 64; ++i) parts.pixels.push_back(static_cast<char>((i * seed + i / 64) & 0xFF));
  return tga_of(parts);
}

// What the conversion of a file of these bytes takes from the budget.
std::uint64_t conversion_memory(const std::string& file, std::uint64_t pixels) {
  return file.size() + tga_conversion_memory(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), 18), pixels);
}

TEST_F(LocalFileTest, PicturesAskedTogetherAreConvertedWithinTheBudget) {
  std::vector<fs::path> files;
  for (int i = 0; i < 6; ++i) {
    files.push_back(pack / "textures" / fmt::format("t{}.tga", i));
    write_file(files.back(), mapped_texture(i + 1));
  }
  const std::uint64_t each = conversion_memory(mapped_texture(1), kIconMaxPixels);
  // Room for two at once.
  auto budget = std::make_shared<MemoryBudget>(2 * each + each / 2);
  LocalFileConversions shared(budget);
  conversions = &shared;
  // Every conversion that has its memory waits here until the test lets them go on.
  testing::Gate gate;
  budget->on_taken([&](std::uint64_t) { gate.pass(); });

  std::vector<LocalFileResponse> answers(files.size());
  std::vector<std::thread> requests;
  for (std::size_t i = 0; i < files.size(); ++i) requests.emplace_back([&, i] { answers[i] = get_path(files[i]); });
  // Two convert; the other four wait their turn rather than fail or convert beside them.
  ASSERT_TRUE(testing::eventually([&] { return gate.entered() == 2 && budget->waiting() == 4; }));
  EXPECT_EQ(budget->used(), 2 * each);
  gate.let_through();
  for (auto& request : requests) request.join();
  EXPECT_EQ(budget->peak_holders(), 2u);
  EXPECT_LE(budget->peak(), budget->limit());
  EXPECT_EQ(gate.entered(), 6);
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(answers[i].header("Content-Type"), "image/png") << i;
    std::uint32_t width = 0;
    const std::string tga = mapped_texture(static_cast<int>(i) + 1);
    EXPECT_EQ(decode_png(answers[i].read_body(), width),
              decode_tga(std::span(reinterpret_cast<const std::uint8_t*>(tga.data()), tga.size()))->pixels)
        << i;
  }

  // A picture that needs more than the whole budget is still converted, alone.
  LocalFileConversions small(std::make_shared<MemoryBudget>(each / 4));
  conversions = &small;
  auto alone = get_path(files[0]);
  EXPECT_EQ(alone.header("Content-Type"), "image/png");
  EXPECT_EQ(small.budget()->peak(), each / 4);
}

TEST_F(LocalFileTest, ConvertedPicturesAreKeptForTheSameVersionOfTheFile) {
  LocalFileConversions kept;
  conversions = &kept;
  int conversions_made = 0;
  kept.budget()->on_taken([&](std::uint64_t) { ++conversions_made; });
  const fs::path file = pack / "pack_icon.tga";
  write_file(file, mapped_texture(3));
  set_mtime(file, 1700000000);

  const std::string first = get_path(file).read_body();
  auto again = get_path(file);
  EXPECT_EQ(again.read_body(), first);
  EXPECT_EQ(again.header("Content-Type"), "image/png");
  EXPECT_EQ(conversions_made, 1) << "the second request comes from what was kept";
  // The file's kind has its own pixel limit, so its own conversion.
  EXPECT_EQ(get("path=" + encode_path(file.string()), {}, "file").read_body(), first);
  EXPECT_EQ(conversions_made, 2);
  EXPECT_EQ(kept.kept_pictures(), 2u);

  // A changed file is converted again, also when only its time changed.
  write_file(file, mapped_texture(5));
  set_mtime(file, 1700000050);
  const std::string changed = get_path(file).read_body();
  EXPECT_NE(changed, first);
  set_mtime(file, 1700000100);
  EXPECT_EQ(get_path(file).read_body(), changed);
  EXPECT_EQ(conversions_made, 4);

  // A file that does not convert goes out as it is, without another try next time.
  const fs::path broken = pack / "broken.tga";
  write_file(broken, "not a picture at all");
  for (int i = 0; i < 2; ++i) {
    auto response = get_path(broken);
    EXPECT_EQ(response.header("Content-Type"), "image/x-tga");
    EXPECT_EQ(response.read_body(), "not a picture at all");
  }
  EXPECT_EQ(conversions_made, 5);
}

TEST_F(LocalFileTest, TheServeHostGivesTheSameAnswers) {
  auto app = App::create(AppOptions{AppEnvConfig{}});
  ASSERT_TRUE(app);
  (*app)->services().local_file_roots = std::make_shared<FixedRootsProvider>(std::vector{game}, std::vector{skins});
  host::ServeHost serve(**app, host::ServeOptions{});
  ASSERT_TRUE(serve.bind());
  std::thread runner([&] { serve.run(); });
  httplib::Client client("127.0.0.1", serve.port());
  httplib::Headers auth = {{"X-Tessaline-Token", serve.token()}};
  std::string icon = "/local-file/icon?path=" + encode_path((pack / "pack_icon.png").string());

  auto full = client.Get(icon, auth);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->status, 200);
  EXPECT_EQ(full->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(full->get_header_value("ETag"), "W/\"1000-1700000000\"");
  EXPECT_EQ(full->get_header_value("Last-Modified"), "Tue, 14 Nov 2023 22:13:20 GMT");
  EXPECT_EQ(full->get_header_value("Content-Security-Policy"),
            "default-src 'none'; img-src data:; style-src 'unsafe-inline'; sandbox");
  EXPECT_EQ(full->body.size(), 1000u);

  auto with = [&](std::string name, std::string value) {
    httplib::Headers headers = auth;
    headers.emplace(std::move(name), std::move(value));
    return headers;
  };
  auto cached = client.Get(icon, with("If-None-Match", "W/\"1000-1700000000\""));
  EXPECT_EQ(cached->status, 304);
  auto part = client.Get(icon, with("Range", "bytes=0-99"));
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 0-99/1000");
  EXPECT_EQ(part->body.size(), 100u);
  auto whole = client.Get(icon, with("Range", "bytes=0-"));
  EXPECT_EQ(whole->status, 206);
  EXPECT_EQ(whole->body.size(), 1000u);
  auto empty = client.Get("/local-file/file?path=" + encode_path((pack / "empty.json").string()), with("Range", "bytes=0-"));
  EXPECT_EQ(empty->status, 416);
  EXPECT_EQ(empty->get_header_value("Content-Range"), "bytes */0");
  for (const fs::path& refused : {game / "resource_packs", pack / ".." / ".." / ".." / "outside" / "secret.txt"}) {
    auto missing = client.Get("/local-file/file?path=" + encode_path(refused.string()), auth);
    EXPECT_EQ(missing->status, 404) << refused;
    EXPECT_EQ(missing->body, "Not Found");
  }
  // The page and its files share an origin: no answer lets another origin read them.
  for (const auto* answer : {&full, &cached, &part, &whole, &empty})
    EXPECT_FALSE((*answer)->has_header("Access-Control-Allow-Origin")) << (*answer)->status;

  // A large file's range comes from the right place through the host too.
  const std::string bytes = patterned(2 * kLocalFileBlock + 77);
  write_file(pack / "long.ogg", bytes);
  const std::string long_file = "/local-file/file?path=" + encode_path((pack / "long.ogg").string());
  auto middle = client.Get(long_file, with("Range", fmt::format("bytes={}-{}", kLocalFileBlock - 3, 2 * kLocalFileBlock + 5)));
  ASSERT_TRUE(middle);
  EXPECT_EQ(middle->status, 206);
  EXPECT_EQ(middle->body, bytes.substr(kLocalFileBlock - 3, kLocalFileBlock + 9));
  auto all = client.Get(long_file, auth);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->body, bytes);
  serve.stop();
  runner.join();
}

TEST_F(LocalFileTest, TheServeHostServesFilesOnlyToItsOwnPage) {
  auto app = App::create(AppOptions{AppEnvConfig{}});
  ASSERT_TRUE(app);
  (*app)->services().local_file_roots = std::make_shared<FixedRootsProvider>(std::vector{game}, std::vector{skins});
  host::ServeHost serve(**app, host::ServeOptions{});
  ASSERT_TRUE(serve.bind());
  std::thread runner([&] { serve.run(); });
  httplib::Client client("127.0.0.1", serve.port());
  auto start = client.Get("/?token=" + serve.token());
  ASSERT_TRUE(start);
  const std::string cookie = start->get_header_value("Set-Cookie");
  const std::string view = cookie.substr(0, cookie.find(';'));
  const std::string icon = "/local-file/icon?path=" + encode_path((pack / "pack_icon.png").string());

  struct Case {
    const char* site;  // Sec-Fetch-Site, when sent
    const char* origin;  // Origin, when sent
    int status;
  } cases[] = {
      {nullptr, nullptr, 200},
      {"same-origin", nullptr, 200},
      {"none", nullptr, 200},
      {"same-site", nullptr, 403},  // a page on another port of this host
      {"cross-site", nullptr, 403},
      {"same-site", "http://127.0.0.1:1", 403},
  };
  for (const auto& c : cases) {
    httplib::Headers headers = {{"Cookie", view}};
    if (c.site) headers.emplace("Sec-Fetch-Site", c.site);
    if (c.origin) headers.emplace("Origin", c.origin);
    auto res = client.Get(icon, headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << (c.site ? c.site : "(none)");
    EXPECT_EQ(res->body.size(), c.status == 200 ? 1000u : 9u) << (c.site ? c.site : "(none)");
    EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin"));
  }
  serve.stop();
  runner.join();
}

}  // namespace
}  // namespace tessaline
