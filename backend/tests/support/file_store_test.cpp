#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/failing_store_fs.hpp"
#include "support/file_store.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using testing::FailingFileSystem;
using testing::read_file;
using testing::write_file;
using testing::mode_of;

Result<std::vector<int>> decode_list(std::string_view text) { return json::read_text<std::vector<int>>(text); }

TEST(JsonFileStore, SavesOwnerOnlyFilesInAnOwnerOnlyFolder) {
  TempDir dir;
  const fs::path file = dir.path() / "data" / "state.json";
  JsonFileStore store(file);
  {
    JsonFileStore::LoadState state;
    EXPECT_EQ(store.load_or<std::vector<int>>({9}, decode_list, &state), std::vector<int>{9});
    EXPECT_EQ(state, JsonFileStore::LoadState::missing);
  }
  ASSERT_TRUE(store.save(Json{{"b", 1}, {"a", {1.0, 2}}}));
  EXPECT_EQ(read_file(file), "{\n  \"b\": 1,\n  \"a\": [\n    1.0,\n    2\n  ]\n}");
  EXPECT_EQ(mode_of(dir.path() / "data"), 0700u);
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_FALSE(fs::exists(store.temporary_file()));
  EXPECT_EQ(store.temporary_file().filename(), "state.json.tmp");

  // A file or folder left readable by others is tightened by the next save.
  ::chmod(file.c_str(), 0644);
  ::chmod((dir.path() / "data").c_str(), 0755);
  JsonFileStore sorted(file, {.layout = json::Layout::compact, .order = json::KeyOrder::sorted});
  ASSERT_TRUE(sorted.save(Json{{"b", 1}, {"a", 2}}));
  EXPECT_EQ(read_file(file), R"({"a":2,"b":1})");
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(mode_of(dir.path() / "data"), 0700u);
}

TEST(JsonFileStore, UnusableFileIsCopiedAsideBeforeItIsOverwritten) {
  TempDir dir;
  const fs::path file = dir.path() / "profiles.json";
  write_file(file, "[1, 2,");
  JsonFileStore store(file, {.log_tag = "[Test]"});
  JsonFileStore::LoadState state;
  EXPECT_EQ(store.load_or<std::vector<int>>({}, decode_list, &state), std::vector<int>{});
  EXPECT_EQ(state, JsonFileStore::LoadState::unusable);
  EXPECT_EQ(read_file(file), "[1, 2,");  // loading never rewrites

  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(store.save(Json::array({3})));
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_file(store.corrupt_file()), "[1, 2,");
  EXPECT_EQ(store.corrupt_file().filename(), "profiles.json.corrupt");
  EXPECT_EQ(mode_of(store.corrupt_file()), 0600u);
  EXPECT_EQ(read_file(file), "[\n  3\n]");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_TRUE(log.starts_with("[Test] ")) << log;

  // Only once: later saves leave the copy alone.
  fs::remove(store.corrupt_file());
  ASSERT_TRUE(store.save(Json::array({4})));
  EXPECT_FALSE(fs::exists(store.corrupt_file()));

  // A file that read but lost an item is kept the same way when the caller says so.
  write_file(file, "[1,2,3]");
  JsonFileStore partial(file);
  EXPECT_EQ(partial.load_or<std::vector<int>>({}, decode_list), (std::vector<int>{1, 2, 3}));
  partial.mark_incomplete("an item was dropped");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(partial.save(Json::array({1, 2})));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_file(partial.corrupt_file()), "[1,2,3]");

  // Caches start over without a copy.
  write_file(file, "nonsense");
  fs::remove(partial.corrupt_file());
  JsonFileStore cache(file, {.keep_corrupt_copy = false});
  EXPECT_EQ(cache.load_record_or<std::vector<int>>({7}), std::vector<int>{7});
  ASSERT_TRUE(cache.save(Json::array()));
  EXPECT_FALSE(fs::exists(cache.corrupt_file()));
}

TEST(JsonFileStore, FailedRenameKeepsTheOldFile) {
  TempDir dir;
  const fs::path file = dir.path() / "config.json";
  auto failing = std::make_shared<FailingFileSystem>();
  JsonFileStore store(file, {.log_tag = "[settings]"}, failing);
  ASSERT_TRUE(store.save(Json{{"theme", "dark"}}));
  const std::string before = read_file(file);

  failing->fail_rename = true;
  ::testing::internal::CaptureStderr();
  auto saved = store.save(Json{{"theme", "light"}});
  std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().find("No space left"), std::string::npos);
  EXPECT_EQ(read_file(file), before);
  EXPECT_NE(log.find("[settings] failed to save"), std::string::npos) << log;
  // The temporary sibling stays behind, owner-only, and the next save overwrites it.
  EXPECT_EQ(mode_of(store.temporary_file()), 0600u);
  failing->fail_rename = false;
  ASSERT_TRUE(store.save(Json{{"theme", "light"}}));
  EXPECT_EQ(read_file(file), "{\n  \"theme\": \"light\"\n}");
}

TEST(JsonFileStore, ATemporarySiblingLeftByAnInterruptedSaveIsRemovedWhenTheFileIsLoaded) {
  TempDir dir;
  for (const std::string& leftover : {std::string(), std::string("{\"theme\": \"li")}) {
    const fs::path file = dir.path() / "config.json";
    write_file(file, R"({"theme": "dark"})");
    write_file(fs::path(file.string() + ".tmp"), leftover);  // empty: the disk was full
    JsonFileStore store(file);
    auto raw = store.read();
    EXPECT_EQ(raw.bytes, R"({"theme": "dark"})");
    EXPECT_FALSE(fs::exists(store.temporary_file())) << "leftover of " << leftover.size() << " bytes";
  }
  // Also when the file itself never landed, and never a folder of that name.
  const fs::path fresh = dir.path() / "addon-profiles.json";
  write_file(fs::path(fresh.string() + ".tmp"), "");
  fs::create_directories(dir.path() / "other.json.tmp");
  JsonFileStore store(fresh);
  EXPECT_EQ(store.read().state, JsonFileStore::LoadState::missing);
  EXPECT_FALSE(fs::exists(store.temporary_file()));
  JsonFileStore other(dir.path() / "other.json");
  other.read();
  EXPECT_TRUE(fs::is_directory(dir.path() / "other.json.tmp"));
}

TEST(JsonFileStore, PipesAndDevicesAreNotWaitedOn) {
  TempDir dir;
  const fs::path pipe = dir.path() / "state.json";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  JsonFileStore store(pipe);
  EXPECT_EQ(store.read().state, JsonFileStore::LoadState::unreadable);
  const fs::path zero = dir.path() / "zero.json";
  fs::create_symlink("/dev/zero", zero);
  EXPECT_EQ(JsonFileStore(zero).read().state, JsonFileStore::LoadState::unreadable);

  // The bounded reader: regular files within the limit only.
  write_file(dir.path() / "small", "12345");
  EXPECT_EQ(read_regular_file(dir.path() / "small", 5).bytes, "12345");
  EXPECT_EQ(read_regular_file(dir.path() / "small", 4).error, EFBIG);
  EXPECT_EQ(read_regular_file(pipe, 100).error, EINVAL);
  EXPECT_EQ(read_regular_file(zero, 100).error, EINVAL);
  EXPECT_EQ(read_regular_file(dir.path(), 100).error, EISDIR);
  EXPECT_EQ(read_regular_file(dir.path() / "missing", 100).error, ENOENT);
  // Files whose metadata gives no size are read to their end, within the limit.
  const auto status = read_regular_file("/proc/self/status", 1 << 20);
  EXPECT_EQ(status.error, 0);
  EXPECT_NE(status.bytes.find("\nVmRSS:"), std::string::npos) << status.bytes;
  EXPECT_EQ(read_regular_file("/proc/self/status", 8).error, EFBIG);
  std::string large(300000, 'x');
  large[299999] = 'y';
  write_file(dir.path() / "large", large);
  EXPECT_EQ(read_regular_file(dir.path() / "large", 300000).bytes, large);
}

TEST(JsonFileStore, FileUnreadableByAnIoErrorIsNeverOverwritten) {
  TempDir dir;
  const fs::path file = dir.path() / "cloud-auth.json";
  write_file(file, "precious");
  auto failing = std::make_shared<FailingFileSystem>();
  failing->fail_read = true;
  JsonFileStore store(file, {}, failing);
  ::testing::internal::CaptureStderr();
  JsonFileStore::LoadState state;
  EXPECT_EQ(store.load_record_or<std::vector<int>>({5}, &state), std::vector<int>{5});
  EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
  EXPECT_EQ(state, JsonFileStore::LoadState::unreadable);
  EXPECT_FALSE(store.save(Json::array()));
  EXPECT_FALSE(store.save_latest([] { return Json::array(); }));
  EXPECT_EQ(read_file(file), "precious");
  EXPECT_FALSE(fs::exists(store.corrupt_file()));
}

TEST(JsonFileStore, ConcurrentReaderNeverSeesAHalfWrittenFile) {
  TempDir dir;
  const fs::path file = dir.path() / "big.json";
  JsonFileStore store(file);
  const Json first = Json::array();
  Json a = Json::array(), b = Json::array();
  for (int i = 0; i < 20000; ++i) {
    a.push_back("aaaaaaaa");
    b.push_back(i);
  }
  const std::string a_text = json::to_indented(a), b_text = json::to_indented(b);
  ASSERT_TRUE(store.save(a));

  std::atomic<bool> done = false;
  std::atomic<int> reads = 0, torn = 0;
  std::thread reader([&] {
    while (!done) {
      std::string seen = read_file(file);
      if (seen != a_text && seen != b_text) ++torn;
      ++reads;
    }
  });
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(store.save(i % 2 ? a : b));
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(reads.load(), 0);
}

TEST(JsonFileStore, ConcurrentSavesLeaveTheFinalState) {
  TempDir dir;
  const fs::path file = dir.path() / "addon-profiles.json";
  JsonFileStore store(file, {.layout = json::Layout::compact});
  std::mutex data_mutex;
  std::vector<int> data;
  auto snapshot = [&] {
    std::lock_guard lock(data_mutex);
    return json::encode(data);
  };
  std::atomic<int> failures = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 200; ++i)
    threads.emplace_back([&, i] {
      {
        std::lock_guard lock(data_mutex);
        data.push_back(i);
      }
      if (!store.save_latest(snapshot)) ++failures;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(read_file(file), json::to_compact(json::encode(data)));
  EXPECT_EQ(data.size(), 200u);
}

}  // namespace
}  // namespace tessaline
