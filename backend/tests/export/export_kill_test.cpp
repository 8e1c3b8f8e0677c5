// The serve host killed while it writes a world archive, then started again on the same data
// folder: the half-written archive beside the destination is removed at the start, and so are
// the temporary files of skin writes cut short.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/eventually.hpp"
#include "support/files.hpp"
#include "support/game_root_fixture.hpp"
#include "support/json.hpp"
#include "support/served_program.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::eventually;
using testing::ServedProgram;


// The hidden files in a folder: the temporary files writers leave when cut short.
std::vector<std::string> hidden_files(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().starts_with(".")) names.push_back(it->path().filename().string());
  return names;
}

TEST(ExportKill, WhatAKilledExportAndCutShortSkinWritesLeftIsRemovedAtTheNextStart) {
  TempDir dir;
  const fs::path home = dir.path() / "home";
  const fs::path appdata = home / "appdata";
  const fs::path game = appdata / "Minecraft Bedrock" / "Users" / "Shared" / "games" / "com.mojang";
  const fs::path world = testing::GameRootFixture(game).world("Big", "Big");
  for (int i = 0; i < 4; ++i) testing::write_file(world / "db" / (std::to_string(i) + ".ldb"), testing::incompressible_bytes(8 << 20, i));
  const fs::path out = home / "exports";
  fs::create_directories(out);
  const fs::path script = home / "dialogs.json";
  testing::write_file(script, json::to_compact(Json::array({Json::array({(out / "Big.mcworld").string()})})));
  const testing::ProgramStart start{.home = home,
                                    .env = testing::home_environment(home, appdata),
                                    .args = {"--dialog-script", script.string()}};

  {
    ServedProgram first(start);
    ASSERT_TRUE(first.started()) << first.errors();
    auto worlds = first.call("worlds_scan");
    ASSERT_TRUE(worlds && worlds->is_array() && worlds->size() == 1) << (worlds ? worlds->dump() : first.errors());
    const Json big = worlds->at(0);
    std::thread exporting([&] { (void)first.call("worlds_export", {{"world", big}}, 120s); });
    const bool writing = eventually([&] { return !hidden_files(out).empty(); }, 30s, 1ms);
    first.stop(SIGKILL);
    exporting.join();
    ASSERT_TRUE(writing) << first.errors();
  }
  // The kill left the half-written archive and nothing else.
  const std::vector<std::string> left = hidden_files(out);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].starts_with(".Big.mcworld.")) << left[0];
  EXPECT_FALSE(fs::exists(out / "Big.mcworld"));

  // Skin writes cut short by an earlier run, and a file of the user's that only looks alike.
  const fs::path pack = game / "skin_packs" / "Tessaline Skins";
  const fs::path drafts = home / "tessaline" / "skin-editor-drafts";
  const std::vector<fs::path> stale = {pack / ".skins.json.0123abcd.tmp", pack / "texts" / ".en_US.lang.89abcdef.tmp",
                                       drafts / ".Draft.png.deadbeef.tmp"};
  for (const fs::path& file : stale) testing::write_file(file, "cut short");
  testing::write_file(pack / ".notes.tmp", "the user's");
  const auto earlier = fs::file_time_type::clock::now() - 1min;
  for (const fs::path& file : stale) fs::last_write_time(file, earlier);

  ServedProgram second(start);
  ASSERT_TRUE(second.started()) << second.errors();
  EXPECT_TRUE(eventually([&] { return hidden_files(out).empty(); }, 30s, 20ms)) << hidden_files(out)[0];
  EXPECT_TRUE(eventually([&] {
    for (const fs::path& file : stale)
      if (fs::exists(file)) return false;
    return true;
  }, 30s, 20ms));
  EXPECT_TRUE(fs::exists(pack / ".notes.tmp"));
  EXPECT_TRUE(fs::is_empty(appdata / "com.tessaline.app" / "unfinished-files"));
}

}  // namespace
}  // namespace tessaline
