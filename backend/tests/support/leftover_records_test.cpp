#include "support/leftover_records.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) out.push_back(it->path());
  return out;
}

TEST(LeftoverRecords, ARecordIsWrittenBeforeItsFileAndGoesWhenDropped) {
  TempDir dir;
  const LeftoverRecords records(dir.path() / "data" / "records");
  const fs::path file = dir.path() / "out" / ".Castle.mcworld.AbC123";
  {
    auto record = records.record(file);
    ASSERT_TRUE(record) << record.error();
    EXPECT_FALSE(fs::exists(file));
    const auto written = entries(records.folder());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(testing::read_file(written[0]), file.string());
  }
  EXPECT_TRUE(entries(records.folder()).empty());

  // A records folder that cannot be made is an error, not a crash.
  testing::write_file(dir.path() / "blocked", "a file");
  EXPECT_FALSE(LeftoverRecords(dir.path() / "blocked" / "records").record(file));
}

TEST(LeftoverRecords, OnlyHiddenRegularFilesOfAnEarlierRunAreRemoved) {
  TempDir dir;
  const LeftoverRecords records(dir.path() / "records");
  const fs::path out = dir.path() / "out";
  struct Case {
    const char* what;
    fs::path file;
    bool earlier;        // recorded by an earlier run
    bool file_gone;       // after the start
    bool record_removed;  // and its record
  };
  const Case cases[] = {
      {"a half-written archive", out / ".Castle.mcworld.AbC123", true, true, true},
      {"an archive still being written", out / ".Tower.mcworld.XyZ789", false, false, false},
      {"a link", out / ".link.mcpack.AAAAAA", true, false, true},
      {"a folder", out / ".folder.mcpack.BBBBBB", true, false, true},
      {"a name that is not hidden", out / "Keep.mcworld", true, false, true},
      {"a file already gone", out / ".gone.mcpack.CCCCCC", true, true, true},
  };
  testing::write_file(out / ".Castle.mcworld.AbC123", "part");
  testing::write_file(out / ".Tower.mcworld.XyZ789", "part");
  testing::write_file(out / "target", "the link's target");
  fs::create_symlink(out / "target", out / ".link.mcpack.AAAAAA");
  fs::create_directories(out / ".folder.mcpack.BBBBBB");
  testing::write_file(out / "Keep.mcworld", "the user's archive");

  const auto started = fs::file_time_type::clock::now();
  std::vector<LeftoverRecords::Record> held;
  std::vector<fs::path> record_files;
  for (const Case& c : cases) {
    auto record = records.record(c.file);
    ASSERT_TRUE(record) << record.error();
    held.push_back(std::move(*record));
    // The one record file not seen before is this one's.
    std::optional<fs::path> added;
    for (const fs::path& path : entries(records.folder()))
      if (std::find(record_files.begin(), record_files.end(), path) == record_files.end()) added = path;
    ASSERT_TRUE(added);
    record_files.push_back(*added);
    fs::last_write_time(*added, c.earlier ? started - 1min : started + 1min);
  }

  records.remove_leftovers(started);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    std::error_code error;
    const bool file_there = fs::exists(fs::symlink_status(c.file, error));
    EXPECT_EQ(!file_there, c.file_gone) << c.what;
    EXPECT_EQ(!fs::exists(record_files[i]), c.record_removed) << c.what;
  }
  EXPECT_EQ(testing::read_file(out / "target"), "the link's target");
  LeftoverRecords(dir.path() / "missing").remove_leftovers(started);
}

}  // namespace
}  // namespace tessaline
