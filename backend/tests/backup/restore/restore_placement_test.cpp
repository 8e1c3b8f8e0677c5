#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "backup/restore/placement.hpp"
#include "platform/recycle_bin.hpp"
#include "support/files.hpp"
#include "support/killed_process.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/world_fixture.hpp"
#include "support/zip_fixture.hpp"
#include "worlds/world.hpp"

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;
using tessaline::testing::libzip_zip;
using tessaline::testing::read_file;
using tessaline::testing::write_file;

// 2026-12-13 12:00 UTC.
constexpr std::int64_t kDay = 1'797'163'200'000;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// An archive written by libzip with one entry changed by `edit` (index, archive) before closing.
std::string edited_zip(const std::vector<std::pair<std::string, std::string>>& files,
                       const std::function<void(zip_t*, zip_uint64_t)>& edit) {
  TempDir dir;
  const fs::path file = dir.path() / "a.zip";
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, data] : files) {
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    zip_int64_t index = zip_file_add(archive, name.c_str(), source, 0);
    edit(archive, static_cast<zip_uint64_t>(index));
  }
  zip_close(archive);
  return read_file(file);
}

// A stored archive whose only entry claims a compression method no reader knows.
std::string unknown_method_zip() {
  std::string bytes = tessaline::testing::raw_zip({{"a.txt", "hello", std::nullopt, false}});
  for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = std::string::npos) bytes[at + 8] = 97;
  auto central = bytes.find("PK\x01\x02");
  bytes[central + 10] = 97;
  return bytes;
}

// A pid that no process has any more: a child's, once it has ended.
pid_t dead_pid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

// Each restore stages in a folder it makes itself, owner-only, whatever the temporary folder
// already holds under the old shared name.
TEST(RestorePlacement, EachRestoreStagesInAPrivateFolderOfItsOwn) {
  TempDir dir;
  const fs::path tmp = dir.path() / "tmp";
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directories(tmp);
  fs::create_directories(elsewhere);
  ::chmod(elsewhere.c_str(), 0777);
  fs::create_directory_symlink(elsewhere, tmp / "tessaline-restore");
  ScopedEnv env({{"TMPDIR", tmp.string()}});

  auto first = make_restore_temp_folder();
  auto second = make_restore_temp_folder();
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(second) << second.error();
  EXPECT_NE(*first, *second);
  for (const fs::path& folder : {*first, *second}) {
    EXPECT_EQ(folder.parent_path(), tmp);
    EXPECT_TRUE(folder.filename().string().starts_with("tessaline-restore-" + std::to_string(::getpid()) + "-"));
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
  }

  const fs::path a = restore_temp_dir_name(*first, "resource_packs/My:Pack?");
  const fs::path b = restore_temp_dir_name(*first, "resource_packs/My:Pack?");
  EXPECT_EQ(a.parent_path(), *first);
  const std::string prefix = "resource_packs_My_Pack_-";
  ASSERT_TRUE(a.filename().string().starts_with(prefix)) << a;
  ASSERT_TRUE(b.filename().string().starts_with(prefix)) << b;
  EXPECT_EQ(std::stoul(b.filename().string().substr(prefix.size())),
            std::stoul(a.filename().string().substr(prefix.size())) + 1);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(names_in(elsewhere).empty());
}

// The sweep removes the private folders of dead processes and what they left in the old shared
// folder; never a live process's folder, never another's, never through a link.
TEST(RestorePlacement, TheSweepRemovesOnlyWhatDeadRestoresOfThisUserLeft) {
  TempDir dir;
  const fs::path tmp = dir.path() / "tmp";
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directories(tmp);
  ScopedEnv env({{"TMPDIR", tmp.string()}});
  const std::string dead = std::to_string(dead_pid());
  const std::string live = std::to_string(::getpid());

  write_file(tmp / ("tessaline-restore-" + dead + "-a1b2c3") / "world-0" / "level.dat", "left");
  write_file(tmp / ("tessaline-restore-" + live + "-d4e5f6") / "world-1" / "level.dat", "in use");
  write_file(elsewhere / "keep" / ("world:w-" + dead + "-3") / "level.dat", "someone's");
  write_file(elsewhere / "file.txt", "someone's");
  fs::create_directory_symlink(elsewhere, tmp / ("tessaline-restore-" + dead + "-g7h8i9"));
  fs::create_directory_symlink(elsewhere / "keep", tmp / "tessaline-restore");
  write_file(tmp / "unrelated" / "x", "x");
  std::vector<std::string> kept = {"tessaline-restore", "tessaline-restore-" + dead + "-g7h8i9",
                                   "tessaline-restore-" + live + "-d4e5f6", "unrelated"};
  // Another user's folder of the same form (only root can make one to test with).
  if (::geteuid() == 0) {
    const fs::path theirs = tmp / ("tessaline-restore-" + dead + "-j0k1l2");
    fs::create_directories(theirs);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    kept.push_back(theirs.filename().string());
  }
  std::sort(kept.begin(), kept.end());

  sweep_restore_leftovers({});
  EXPECT_EQ(names_in(tmp), kept);
  EXPECT_EQ(read_file(elsewhere / "file.txt"), "someone's");
  EXPECT_EQ(read_file(elsewhere / "keep" / ("world:w-" + dead + "-3") / "level.dat"), "someone's");

  // The old shared folder, a real one of this user: what dead processes left goes, then the folder.
  fs::remove(tmp / "tessaline-restore");
  write_file(tmp / "tessaline-restore" / ("world:w-" + dead + "-3") / "level.dat", "left");
  sweep_restore_leftovers({});
  EXPECT_FALSE(fs::exists(tmp / "tessaline-restore"));
}

TEST(RestorePlacement, NamesOfStagedFilesAndRestoredCopies) {
  EXPECT_EQ(staging_file_name("a.png"), "a.png.tmp_restore");
  EXPECT_EQ(staging_file_name("a.json"), "a.json.tmp_restore");
  EXPECT_EQ(staging_file_name("LICENSE"), "LICENSE.tmp_restore");
  EXPECT_EQ(restored_copy_name("  Old Name\n", kDay), "Old Name (Restored 2026-12-13)");
  // One millisecond before midnight UTC is still the earlier day.
  EXPECT_EQ(restored_copy_name("W", 1'797'206'399'999), "W (Restored 2026-12-13)");
  EXPECT_EQ(restored_copy_name("W", 1'797'206'400'000), "W (Restored 2026-12-14)");
}

TEST(RestorePlacement, ExtractsFoldersAndFilesByteExact) {
  TempDir dir;
  const std::string binary("\0\x01\xff data", 8);
  ASSERT_TRUE(extract_zip_to_folder(libzip_zip({{"db/", ""}, {"db/000001.ldb", binary}, {"level.dat", "L"}}),
                                    dir.path() / "w"));
  EXPECT_EQ(read_file(dir.path() / "w/db/000001.ldb"), binary);
  EXPECT_EQ(read_file(dir.path() / "w/level.dat"), "L");
}

TEST(RestorePlacement, ExtractionRefusesUnsafeEntriesAndWritesNothingOutside) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"climbs out", libzip_zip({{"ok.txt", "1"}, {"../x.txt", "evil"}})},
      {"climbs out later", libzip_zip({{"a/../../y", "evil"}})},
      {"absolute", libzip_zip({{"/abs.txt", "evil"}})},
      {"link", edited_zip({{"link", "/etc/passwd"}},
                          [](zip_t* archive, zip_uint64_t index) {
                            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX,
                                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
                          })},
      {"encrypted", edited_zip({{"secret.txt", "hidden"}},
                               [](zip_t* archive, zip_uint64_t index) {
                                 zip_file_set_encryption(archive, index, ZIP_EM_TRAD_PKWARE, "pw");
                               })},
      {"unknown method", unknown_method_zip()},
  };
  for (const auto& [label, bytes] : cases) {
    TempDir dir;
    const fs::path folder = dir.path() / "stage" / "inner";
    auto extracted = extract_zip_to_folder(bytes, folder);
    ASSERT_FALSE(extracted) << label;
    EXPECT_TRUE(extracted.error().starts_with("Failed to extract archive: ")) << label << ": " << extracted.error();
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"stage"}) << label;
    EXPECT_EQ(names_in(dir.path() / "stage"), std::vector<std::string>{"inner"}) << label;
    EXPECT_FALSE(fs::exists(folder / "link")) << label;
  }
  TempDir dir;
  auto garbage = extract_zip_to_folder("not a zip at all", dir.path() / "x");
  ASSERT_FALSE(garbage);
  EXPECT_TRUE(garbage.error().starts_with("Failed to read zip archive: ")) << garbage.error();
}

TEST(RestorePlacement, FileTimesKeepWholeSecondsAndDropNegativeFractions) {
  TempDir dir;
  const fs::path file = dir.path() / "f";
  struct Case {
    double mtime_ms;
    long long seconds;
    long nanos;
  };
  for (const Case& c : {Case{5123.5, 5, 123'500'000}, Case{-1500, -1, 0}, Case{std::nan(""), 0, 0}}) {
    write_file(file, "x");
    set_restored_file_times(file, c.mtime_ms);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, c.seconds) << c.mtime_ms;
    EXPECT_EQ(info.st_mtim.tv_nsec, c.nanos) << c.mtime_ms;
    EXPECT_EQ(info.st_atim.tv_sec, c.seconds) << c.mtime_ms;
  }
}

struct Placement : ::testing::Test {
  TempDir dir;
  fs::path root = dir.path() / "game";
  fs::path trash_root = dir.path() / "trash";
  platform::FreedesktopTrash trash{trash_root};

  std::vector<std::string> trashed() const { return names_in(trash_root / "files"); }
  void expect_no_area_left() const { EXPECT_FALSE(fs::exists(root / ".tessaline-restore")); }
};

TEST_F(Placement, FolderReplacesTheLocalCopyWhichGoesToTheTrash) {
  const fs::path target = root / "minecraftWorlds" / "w1";
  write_file(target / "old.txt", "old");
  const fs::path staged = dir.path() / "staged";
  write_file(staged / "new.txt", "new");
  ASSERT_TRUE(replace_from_staging(staged, target, root, trash));
  EXPECT_EQ(read_file(target / "new.txt"), "new");
  EXPECT_FALSE(fs::exists(target / "old.txt"));
  EXPECT_EQ(trashed(), std::vector<std::string>{"w1"});
  EXPECT_EQ(read_file(trash_root / "files/w1/old.txt"), "old");
  EXPECT_FALSE(fs::exists(staged));
  expect_no_area_left();
}

TEST_F(Placement, RefusedTrashLeavesTheLocalCopyUntouched) {
  const fs::path target = root / "resource_packs" / "p";
  write_file(target / "a.txt", "old");
  const fs::path staged = dir.path() / "staged";
  write_file(staged / "a.txt", "new");
  platform::RecordingRecycleBin refusing;
  refusing.fail_with("trash is full");
  auto placed = replace_from_staging(staged, target, root, refusing);
  ASSERT_FALSE(placed);
  EXPECT_EQ(placed.error(), "Could not move the current copy to the Recycle Bin: trash is full");
  EXPECT_EQ(read_file(target / "a.txt"), "old");
  expect_no_area_left();
}

TEST_F(Placement, SingleFilesOfOneFolderDifferingInExtensionBothLand) {
  const fs::path folder = root / "resource_packs" / "p" / "textures";
  write_file(folder / "a.png", "old png");
  std::thread png([&] { EXPECT_TRUE(place_restored_file("new png", folder / "a.png", 5123.5, root, trash)); });
  std::thread json([&] { EXPECT_TRUE(place_restored_file("new json", folder / "a.json", 5123.5, root, trash)); });
  png.join();
  json.join();
  EXPECT_EQ(read_file(folder / "a.png"), "new png");
  EXPECT_EQ(read_file(folder / "a.json"), "new json");
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"a.json", "a.png"}));
  struct stat info {};
  ASSERT_EQ(::stat((folder / "a.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 5);
  expect_no_area_left();
}

// The restore area comes and goes as tasks finish; a task starting meanwhile still gets a place.
TEST_F(Placement, ManyFilesPlacedAtOnceAllLand) {
  std::vector<std::thread> tasks;
  std::atomic<int> failures{0};
  for (int t = 0; t < 8; ++t)
    tasks.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const std::string name = std::to_string(t) + "-" + std::to_string(i);
        if (!place_restored_file(name, root / "resource_packs" / "p" / name, 0, root, trash)) ++failures;
      }
    });
  for (auto& task : tasks) task.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(names_in(root / "resource_packs" / "p").size(), 320u);
  expect_no_area_left();
}

TEST_F(Placement, AFileCannotTakeThePlaceOfAFolder) {
  const fs::path target = root / "resource_packs" / "p" / "a.png";
  write_file(target / "inside.txt", "kept");
  EXPECT_FALSE(place_restored_file("bytes", target, 0, root, trash));
  EXPECT_EQ(read_file(target / "inside.txt"), "kept");
  EXPECT_TRUE(trashed().empty());
  expect_no_area_left();
}

TEST_F(Placement, WorldCopyIsNamedInLevelnameAndLevelDat) {
  const fs::path staged = dir.path() / "staged";
  tessaline::testing::write_world(staged, tessaline::testing::fixture_level_root(), "  Old Name\n");
  SnapshotItemMetadata world;
  world.name = "Item Name";
  auto placed = place_world_copy(staged, world, root, kDay, root);
  ASSERT_TRUE(placed) << placed.error();
  EXPECT_EQ(placed->parent_path(), root / "minecraftWorlds");
  EXPECT_EQ(placed->filename().string().size(), 36u);
  EXPECT_EQ(read_file(*placed / "levelname.txt"), "Old Name (Restored 2026-12-13)");
  auto level = read_level_dat(*placed);
  ASSERT_TRUE(level);
  EXPECT_EQ(read_level_name(level->root), "Old Name (Restored 2026-12-13)");

  // Without levelname.txt the item's name is used.
  const fs::path bare = dir.path() / "bare";
  write_file(bare / "db" / "x", "1");
  auto second = place_world_copy(bare, world, root, kDay, root);
  ASSERT_TRUE(second);
  EXPECT_EQ(read_file(*second / "levelname.txt"), "Item Name (Restored 2026-12-13)");
  expect_no_area_left();
}

// A levelname.txt longer than any world name is not read: the copy takes the item's name, or its
// folder's name when the item's name is no world name either.
TEST_F(Placement, AWorldCopyIsNeverNamedWithMoreThanAWorldNameCanBe) {
  const std::string long_text(64 << 10, 'n');
  struct Case {
    const char* name;
    std::string item_name;
    std::string copy_name;
  } cases[] = {
      {"the item's name", "Item Name", "Item Name (Restored 2026-12-13)"},
      {"the folder's name", long_text, "w-folder (Restored 2026-12-13)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path staged = dir.path() / "staged";
    tessaline::testing::write_world(staged, tessaline::testing::fixture_level_root(), "x");
    // 256 MiB of text, held on disk without its bytes.
    ASSERT_EQ(::truncate((staged / "levelname.txt").c_str(), off_t{256} << 20), 0);
    SnapshotItemMetadata world;
    world.name = c.item_name;
    world.folder_name = "w-folder";
    auto placed = place_world_copy(staged, world, root, kDay, root);
    ASSERT_TRUE(placed) << placed.error();
    EXPECT_EQ(read_file(*placed / "levelname.txt"), c.copy_name);
    auto level = read_level_dat(*placed);
    ASSERT_TRUE(level);
    EXPECT_EQ(read_level_name(level->root), c.copy_name);
  }
  expect_no_area_left();
}

bool other_file_system(const fs::path& a, const fs::path& b) {
  struct stat x {}, y {};
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev != y.st_dev;
}

TEST_F(Placement, FolderOnAnotherFileSystemIsCopiedThenRemoved) {
  if (!fs::is_directory("/dev/shm") || !other_file_system("/dev/shm", dir.path()))
    GTEST_SKIP() << "no second file system";
  const fs::path staged = fs::path("/dev/shm") / ("tessaline-move-" + std::to_string(::getpid()));
  fs::remove_all(staged);
  write_file(staged / "db" / "a.ldb", "data");
  fs::create_directories(dir.path() / "elsewhere");
  ::symlink((staged / "db" / "a.ldb").c_str(), (staged / "link").c_str());
  ASSERT_TRUE(move_folder(staged, root / "w"));
  EXPECT_EQ(read_file(root / "w" / "db" / "a.ldb"), "data");
  EXPECT_FALSE(fs::is_symlink(root / "w" / "link"));
  EXPECT_EQ(read_file(root / "w" / "link"), "data");
  EXPECT_FALSE(fs::exists(staged));
}

// ------------------------------------------------------------------ processes killed mid-way

using tessaline::testing::DyingTrash;
using tessaline::testing::killed_in_child;

TEST_F(Placement, KilledRightAfterTheTrashMoveFinishesAtTheNextStart) {
  const fs::path target = root / "minecraftWorlds" / "w1";
  write_file(target / "level.dat", "old");
  ASSERT_TRUE(killed_in_child([&] {
    const fs::path staged = restore_temp_dir_name(make_restore_temp_folder().value(), "world:w1");
    write_file(staged / "level.dat", "new");
    DyingTrash dying(trash_root);
    (void)replace_from_staging(staged, target, root, dying);
  }));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::exists(root / ".tessaline-restore"));
  sweep_restore_leftovers({root});
  EXPECT_EQ(read_file(target / "level.dat"), "new");
  EXPECT_EQ(read_file(trash_root / "files/w1/level.dat"), "old");
  expect_no_area_left();
}

TEST_F(Placement, KilledMidCopyLeavesTheLocalWorldAndNothingAfterTheSweep) {
  const fs::path shm = "/dev/shm";
  if (!fs::is_directory(shm) || !other_file_system(shm, dir.path())) GTEST_SKIP() << "no second file system";
  const fs::path temp = shm / ("tessaline-tmp-" + std::to_string(::getpid()));
  fs::remove_all(temp);
  fs::create_directories(temp);
  ScopedEnv tmpdir({{"TMPDIR", temp.string()}});
  const fs::path target = root / "minecraftWorlds" / "w1";
  write_file(target / "level.dat", "old");
  const std::string big(1 << 20, 'x');
  ASSERT_TRUE(killed_in_child([&] {
    const fs::path staged = restore_temp_dir_name(make_restore_temp_folder().value(), "world:w1");
    write_file(staged / "a.txt", "small");
    write_file(staged / "b.bin", big);
    // Writing past this size ends the process, in the middle of the copy to the game folder.
    struct rlimit limit {64 << 10, 64 << 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    (void)replace_from_staging(staged, target, root, trash);
  }));
  EXPECT_FALSE(names_in(root / ".tessaline-restore").empty());
  ASSERT_EQ(names_in(temp).size(), 1u);
  EXPECT_TRUE(names_in(temp)[0].starts_with("tessaline-restore-"));
  sweep_restore_leftovers({root});
  EXPECT_EQ(names_in(target), std::vector<std::string>{"level.dat"});
  EXPECT_EQ(read_file(target / "level.dat"), "old");
  EXPECT_TRUE(names_in(temp).empty());
  expect_no_area_left();
  fs::remove_all(temp);
}

TEST_F(Placement, KilledWhileWritingAStagedFileLeavesTheOldFileAndNoStagingFile) {
  const fs::path target = root / "resource_packs" / "p" / "big.bin";
  write_file(target, "old");
  ASSERT_TRUE(killed_in_child([&] {
    struct rlimit limit {64 << 10, 64 << 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    (void)place_restored_file(std::string(1 << 20, 'y'), target, 0, root, trash);
  }));
  sweep_restore_leftovers({root});
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"big.bin"});
  expect_no_area_left();
}

// A staged item whose marker names a place outside the game folder, or one reached through a
// link, is removed, not moved there; a marker naming a free place inside puts its item back.
TEST_F(Placement, TheSweepPutsItemsBackOnlyInsideTheGameFolder) {
  const fs::path outside = dir.path() / "outside";
  fs::create_directories(outside);
  struct Case {
    const char* name;
    std::string target;
    std::function<void()> arrange = [] {};
    bool put_back = false;
  };
  const std::vector<Case> cases = {
      {"a free place inside", (root / "minecraftWorlds" / "w1").string(), [] {}, true},
      {"an absolute path outside", (outside / "planted.txt").string()},
      {"a path climbing out", (root / "minecraftWorlds" / ".." / ".." / "outside" / "planted.txt").string()},
      {"a relative path", "minecraftWorlds/w2"},
      {"inside, through a linked folder", (root / "linked" / "planted.txt").string(),
       [&] { fs::create_directory_symlink(outside, root / "linked"); }},
      {"the restore area itself", (root / ".tessaline-restore" / "x").string()},
      {"the game folder itself", root.string()},
  };
  const pid_t dead = dead_pid();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    fs::create_directories(root / "minecraftWorlds");
    c.arrange();
    const fs::path leftover = root / ".tessaline-restore" / (std::to_string(dead) + "-0");
    write_file(leftover / "item", "planted");
    write_file(leftover / "target", c.target);
    ::testing::internal::CaptureStderr();
    sweep_restore_leftovers({root});
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(names_in(outside).empty());
    EXPECT_FALSE(fs::exists(leftover));
    expect_no_area_left();
    if (c.put_back) {
      EXPECT_EQ(read_file(c.target), "planted");
      EXPECT_EQ(log, "");
    } else {
      EXPECT_NE(log.find("removed the restore leftover"), std::string::npos) << log;
    }
  }
}

// A link in the restore area's place is removed, never followed: what it points to stays.
TEST_F(Placement, TheSweepNeverFollowsALinkInTheAreasPlace) {
  const fs::path outside = dir.path() / "outside";
  const fs::path planted = outside / (std::to_string(dead_pid()) + "-0");
  write_file(planted / "item", "kept");
  write_file(planted / "target", (root / "minecraftWorlds" / "w1").string());
  fs::create_directories(root);
  fs::create_directory_symlink(outside, root / ".tessaline-restore");
  ::testing::internal::CaptureStderr();
  sweep_restore_leftovers({root});
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("was a link"), std::string::npos);
  EXPECT_EQ(read_file(planted / "item"), "kept");
  EXPECT_FALSE(fs::exists(root / "minecraftWorlds" / "w1"));
  EXPECT_FALSE(fs::exists(root / ".tessaline-restore"));
}

}  // namespace
}  // namespace tessaline::backup
