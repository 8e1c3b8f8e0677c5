// The temporary files of skin writes that an earlier run left behind.

#include "skins/skin_leftovers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "skins/skin_places.hpp"
#include "skins/skin_test_env.hpp"
#include "support/files.hpp"

namespace tessaline::skins {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::set<std::string> name_set_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(SkinLeftovers, AnEarlierRunsTemporaryFilesGoFromEverySkinFolder) {
  testing::SkinTestFolders folders;
  const fs::path session = skin_sessions_dir() / "custom_abc";
  const std::vector<fs::path> written = {folders.app_pack(), folders.app_pack() / "texts", custom_skins_dir(),
                                         skin_drafts_dir(), session};
  const auto started = fs::file_time_type::clock::now();
  for (const fs::path& folder : written) {
    for (const char* name : {".skins.json.0123abcd.tmp", ".autosave.png.89abcdef.tmp"}) {
      testing::write_file(folder / name, "cut short");
      fs::last_write_time(folder / name, started - 1min);
    }
    // A write of this run, and what only looks like a temporary file.
    testing::write_file(folder / ".skins.json.fedcba98.tmp", "being written");
    fs::last_write_time(folder / ".skins.json.fedcba98.tmp", started + 1s);
    for (const char* name : {".notes.tmp", ".skins.json.0123ABCD.tmp", ".skins.json.0123abc.tmp", "a.png.0123abcd.tmp",
                             "..0123abcd.tmp"}) {
      testing::write_file(folder / name, "not ours");
      fs::last_write_time(folder / name, started - 1min);
    }
    fs::create_directories(folder / ".old.png.00000000.tmp");
    // A link by a temporary's name, made just now: it goes, what it points to stays.
    fs::create_symlink(folders.root() / "outside.png", folder / ".planted.png.0badcafe.tmp");
  }
  testing::write_file(folders.root() / "outside.png", "not a skin's");
  // Below a session folder but not in it: not looked at.
  testing::write_file(session / "deeper" / ".x.png.00000000.tmp", "elsewhere");
  fs::last_write_time(session / "deeper" / ".x.png.00000000.tmp", started - 1min);

  const auto swept = skin_write_folders(folders.game());
  for (const fs::path& folder : written) EXPECT_NE(std::find(swept.begin(), swept.end(), folder), swept.end()) << folder;
  remove_stale_skin_temporaries(swept, started);

  for (const fs::path& folder : written) {
    std::set<std::string> expected = {".skins.json.fedcba98.tmp", ".notes.tmp", ".skins.json.0123ABCD.tmp",
                                      ".skins.json.0123abc.tmp", "a.png.0123abcd.tmp", "..0123abcd.tmp",
                                      ".old.png.00000000.tmp"};
    if (folder == folders.app_pack()) expected.insert("texts");
    if (folder == session) expected.insert("deeper");
    EXPECT_EQ(name_set_in(folder), expected) << folder;
  }
  EXPECT_TRUE(fs::exists(session / "deeper" / ".x.png.00000000.tmp"));
  EXPECT_EQ(testing::read_file(folders.root() / "outside.png"), "not a skin's");
  remove_stale_skin_temporaries({folders.root() / "missing"}, started);
}

}  // namespace
}  // namespace tessaline::skins
