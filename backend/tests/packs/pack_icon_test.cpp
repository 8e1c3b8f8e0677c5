/*
 * Checks that a base64 PNG is stored as a pack's icon, first through the addons_write_pack_icon
 * command, then by calling write_pack_icon directly to make single file steps fail. The command
 * fixture runs an App on a temp game folder, fills the addon and world caches and records event
 * names. A test can thus compare the reply, the files on disk, the events and the cached lists
 * after a write.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "app/app.hpp"
#include "library/library_cache.hpp"
#include "packs/images.hpp"
#include "packs/pack_icon.hpp"
#include "support/app_fixture.hpp"
#include "support/encoding.hpp"
#include "support/files.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;
using Names = std::vector<std::string>;
using namespace std::string_literals;

// Fills the picture with one byte value, as only its size matters here. Widening the width first
// makes the byte count a size_t product instead of a 32-bit one that could wrap.
std::string png_of(std::uint32_t width, std::uint32_t height) {
  RgbaImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0x7f)};
  auto png = encode_png(image);
  EXPECT_TRUE(png) << png.error();
  return png ? *png : std::string();
}

// The whole literal, NUL bytes included: a JPEG start and end marker around a JFIF header.
const std::string kJpegStart = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9"s;

// Sorted because directory iteration has no fixed order. It lists every entry, so a leftover
// temporary file would show up in the comparisons.
Names folder_names(const fs::path& folder) {
  Names names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class PackIconCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = testing::create_test_app(dir_.path());
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);
    auto set = call("settings_set", {{"key", "minecraftPath"}, {"value", game().string()}});
    ASSERT_TRUE(set) << set.error();
    write_file(pack() / "manifest.json", "{}");
    // Subscribed after settings_set, so events raised during that call are not recorded.
    id_ = app_->events().subscribe([this](std::string_view name, const Json&) {
      std::lock_guard lock(mutex_);
      events_.emplace_back(name);
    });
    // Empty entries still count as present, which lets a test tell a kept list from a dropped one.
    app_->services().library_cache->store_addons("k", {});
    app_->services().library_cache->store_worlds("k", {});
  }
  // The handler uses mutex_ and events_, which are destroyed before app_, so it has to be removed
  // while they still exist.
  void TearDown() override { app_->events().unsubscribe(id_); }

  fs::path game() const { return dir_.path() / "game"; }
  fs::path pack() const { return game() / "resource_packs" / "Pack"; }
  Result<Json> call(const std::string& name, Json args) { return app_->commands().call(name, std::move(args)); }
  Result<Json> write(const fs::path& path, const std::string& base64) {
    return call("addons_write_pack_icon", {{"packPath", path.string()}, {"base64Png", base64}});
  }
  // Takes the recorded names and leaves the list empty, so each call reports only what came since
  // the last one.
  Names events() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

  // The order matters: env_ is built from dir_, and app_, declared later, is destroyed before
  // both.
  TempDir dir_;
  ScopedEnv env_{{"APPDATA", (dir_.path() / "appdata").string()},
                 {"LOCALAPPDATA", (dir_.path() / "localappdata").string()}};
  std::unique_ptr<App> app_;
  std::uint64_t id_ = 0;
  std::mutex mutex_;
  Names events_;
};

TEST_F(PackIconCommand, StoresTheIconOnceAndMakesOnlyTheAddonListsStale) {
  const std::string png = png_of(1, 1);
  // White space around the base64 text is accepted; a line break inside it is refused in the next
  // test.
  auto reply = write(pack(), " \r\n" + encoding::base64_encode(png) + "\n\t ");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_TRUE(reply->is_null());
  EXPECT_EQ(read_file(pack() / "pack_icon.png"), png);
  EXPECT_EQ(folder_names(pack()), (Names{"manifest.json", "pack_icon.png"}));
  EXPECT_EQ(events(), Names{"addons-updated"});
  // An icon changes only addon data, so the world list must stay cached.
  EXPECT_FALSE(app_->services().library_cache->addons("k"));
  EXPECT_TRUE(app_->services().library_cache->worlds("k"));

  // A second icon never replaces the first.
  auto again = write(pack(), encoding::base64_encode(png_of(16, 16)));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "Pack already has an icon");
  EXPECT_EQ(read_file(pack() / "pack_icon.png"), png);
  EXPECT_EQ(events(), Names{});
}

TEST_F(PackIconCommand, RefusesBadPicturesAndFoldersWithoutTouchingTheLibrary) {
  write_file(game() / "resource_packs" / "file.mcpack", "zip");
  // Has a manifest like a real pack, so only its place outside the game folder can cause the
  // refusal.
  write_file(dir_.path() / "elsewhere" / "manifest.json", "{}");
  const std::string square = encoding::base64_encode(png_of(8, 8));
  const std::string body = encoding::base64_encode(png_of(4, 4));
  // The cut header keeps 20 bytes: 8 of signature, 4 of chunk length, 4 of chunk type and 4 of
  // width, so the height is missing. The decode errors give the byte value and its offset: the
  // line break (10) follows 8 good characters, and the colon (58) follows "data".
  struct Case {
    std::string name;
    fs::path path;
    std::string base64;
    std::string error;
  } cases[] = {
      {"wide picture", pack(), encoding::base64_encode(png_of(64, 32)), "Generated icon must be a square PNG"},
      {"jpeg", pack(), encoding::base64_encode(kJpegStart), "Generated icon is not a valid PNG"},
      {"cut header", pack(), encoding::base64_encode(png_of(2, 2).substr(0, 20)), "Generated icon is not a valid PNG"},
      {"line break inside", pack(), body.substr(0, 8) + "\n" + body.substr(8), "Failed to decode base64: Invalid symbol 10, offset 8."},
      {"data url", pack(), "data:image/png;base64," + body, "Failed to decode base64: Invalid symbol 58, offset 4."},
      {"a file", game() / "resource_packs" / "file.mcpack", square, "Pack directory does not exist"},
      {"nothing", game() / "resource_packs" / "Missing", square, "Pack directory does not exist"},
      {"outside the game folders", dir_.path() / "elsewhere", square, "Pack directory does not exist"},
  };
  for (const auto& c : cases) {
    auto reply = write(c.path, c.base64);
    ASSERT_FALSE(reply) << c.name;
    EXPECT_EQ(reply.error(), c.error) << c.name;
  }
  // Checked once after the loop, since any row that wrote a file, sent an event or dropped the
  // cache would still show here.
  EXPECT_EQ(folder_names(pack()), Names{"manifest.json"});
  EXPECT_FALSE(fs::exists(dir_.path() / "elsewhere" / "pack_icon.png"));
  EXPECT_EQ(events(), Names{});
  EXPECT_TRUE(app_->services().library_cache->addons("k"));
}

TEST_F(PackIconCommand, OnlyTheExactIconNameStopsTheWrite) {
  write_file(pack() / "pack_icon.jpg", "jpeg");
  ASSERT_TRUE(write(pack(), encoding::base64_encode(png_of(2, 2))));
  EXPECT_EQ(folder_names(pack()), (Names{"manifest.json", "pack_icon.jpg", "pack_icon.png"}));

  // A folder, or a link to nothing, under the icon's name counts as an icon.
  fs::path other = game() / "behavior_packs" / "Other";
  fs::create_directories(other / "pack_icon.png");
  fs::create_directories(game() / "behavior_packs" / "Linked");
  // fs::exists follows links and reports false for this one, so the writer has to look at the
  // entry itself.
  fs::create_symlink("missing.png", game() / "behavior_packs" / "Linked" / "pack_icon.png");
  for (const auto& folder : {other, game() / "behavior_packs" / "Linked"}) {
    auto reply = write(folder, encoding::base64_encode(png_of(2, 2)));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "Pack already has an icon");
  }
}

// The injected reader stands in for the read-back after saving. All rows share one folder, so an
// icon left by the first would block the second and the final write.
TEST(PackIconWrite, AFailedReadBackRemovesTheIconSoThatARetrySucceeds) {
  TempDir dir;
  const std::string png = png_of(3, 3);
  struct Case {
    std::string name;
    IconReader reader;
    std::string error;
  } cases[] = {
      {"unreadable", [](const fs::path&) -> Result<std::string> { return fail("Input/output error (os error 5)"); },
       "Failed to verify saved pack icon: Input/output error (os error 5)"},
      {"different bytes",
       [](const fs::path& path) -> Result<std::string> {
         // Reads the real file and adds a byte, so the read succeeds and only the comparison can
         // fail.
         auto bytes = read_icon_file(path);
         if (!bytes) return bytes;
         return *bytes + "x";
       },
       "Saved pack icon could not be verified"},
  };
  for (const auto& c : cases) {
    auto failed = write_pack_icon(dir.path(), png, c.reader);
    ASSERT_FALSE(failed) << c.name;
    EXPECT_EQ(failed.error(), c.error) << c.name;
    EXPECT_TRUE(fs::is_empty(dir.path())) << c.name;
  }
  ASSERT_TRUE(write_pack_icon(dir.path(), png));
  EXPECT_EQ(read_file(dir.path() / "pack_icon.png"), png);
}

TEST(PackIconWrite, AFailedWriteLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string png = png_of(32, 32);
  // A file-size limit below the picture's size makes the write fail part-way.
  auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write returns error 27 instead.
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit limited = previous;
  // Lowers only the soft limit, as an unprivileged process can raise that again up to the hard
  // one. A PNG signature and header chunk already exceed 16 bytes.
  limited.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  auto failed = write_pack_icon(dir.path(), png);
  // Restored before the assertions, because a failing ASSERT returns at once and would leave the
  // limit on for later tests.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previous_handler);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Failed to write pack icon: File too large (os error 27)");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace tessaline
