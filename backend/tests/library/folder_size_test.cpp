// The folder-size walk, and the persisted cache with its worker.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include <tbb/parallel_for.h>

#include "config/event_sink.hpp"
#include "library/folder_size_cache.hpp"
#include "support/file_store.hpp"
#include "support/files.hpp"
#include "support/sleeper.hpp"
#include "support/task_pool.hpp"
#include "support/temp_dir.hpp"
#include "support/time.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using testing::read_file;

void write_bytes(const fs::path& file, std::size_t count) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << std::string(count, 'x');
}

// dirs^levels folders below root, each holding files of 1, 2 and 3 bytes. Returns the byte total.
std::uint64_t make_tree(const fs::path& root, int levels, int dirs) {
  std::uint64_t total = 0;
  for (std::size_t size : {1, 2, 3}) {
    write_bytes(root / ("f" + std::to_string(size)), size);
    total += size;
  }
  if (levels == 0) return total;
  for (int i = 0; i < dirs; ++i) total += make_tree(root / ("d" + std::to_string(i)), levels - 1, dirs);
  return total;
}

TEST(FolderSizeWalk, CountsFileBytesAndNothingElse) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "empty");
  write_bytes(tmp.path() / "pack" / "a.json", 10);
  write_bytes(tmp.path() / "pack" / "sub" / "b.png", 5);
  fs::create_directories(tmp.path() / "pack" / "sub" / "nothing");
  struct Case {
    fs::path path;
    std::uint64_t size;
  };
  const Case cases[] = {
      {tmp.path() / "empty", 0},
      {tmp.path() / "missing", 0},
      {tmp.path() / "pack" / "a.json", 0},  // a file cannot be listed
      {tmp.path() / "pack", 15},
  };
  for (const auto& c : cases) EXPECT_EQ(compute_folder_size(c.path), c.size) << c.path;
}

TEST(FolderSizeWalk, LinksCountNothingWhateverTheyPointTo) {
  TempDir tmp;
  const fs::path big = tmp.path() / "big";
  fs::create_directories(big);
  // A sparse gigabyte: large in length, cheap on disk.
  std::ofstream(big / "world.db").close();
  fs::resize_file(big / "world.db", 1ull << 30);
  const fs::path pack = tmp.path() / "pack";
  write_bytes(pack / "manifest.json", 1000);
  fs::create_directory_symlink(big, pack / "linked_folder");
  fs::create_symlink(big / "world.db", pack / "linked_file");
  fs::create_symlink(tmp.path() / "gone", pack / "dangling");
  fs::create_directory_symlink(pack, pack / "loop");
  EXPECT_EQ(compute_folder_size(pack), 1000u);
}

TEST(FolderSizeWalk, NestedAndConcurrentWalksFinishWithTheFullSum) {
  TempDir tmp;
  const std::uint64_t expected = make_tree(tmp.path() / "tree", 3, 6);
  // Walks started from many threads and from inside the pool's own work at once.
  std::vector<std::future<std::uint64_t>> outside;
  for (int i = 0; i < 6; ++i)
    outside.push_back(std::async(std::launch::async, [&] { return compute_folder_size(tmp.path() / "tree"); }));
  std::vector<std::uint64_t> inside(16, 0);
  tbb::parallel_for(0, 16, [&](int i) { inside[i] = compute_folder_size(tmp.path() / "tree"); });
  for (auto& walk : outside) EXPECT_EQ(walk.get(), expected);
  for (auto size : inside) EXPECT_EQ(size, expected);
}

TEST(FolderSizeWalk, PathSizesKeepTheirOrder) {
  TempDir tmp;
  write_bytes(tmp.path() / "world" / "level.dat", 40);
  write_bytes(tmp.path() / "world" / "db" / "000001.ldb", 60);
  write_bytes(tmp.path() / "skin.png", 7);
  fs::create_directory_symlink(tmp.path() / "world", tmp.path() / "world_link");
  const std::vector<std::string> paths = {
      (tmp.path() / "world").string(), (tmp.path() / "skin.png").string(), (tmp.path() / "missing").string(),
      (tmp.path() / "world_link").string(),  // the named path itself is followed
  };
  EXPECT_EQ(compute_path_sizes(paths), (std::vector<std::uint64_t>{100, 7, 0, 100}));
}

// ------------------------------------------------------------------ the cache

struct CacheFixture {
  TempDir tmp;
  std::shared_ptr<RecordingEventSink> events = std::make_shared<RecordingEventSink>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  TaskPool pool{4, 0};
  std::mutex mutex;
  std::vector<std::string> measured;

  std::shared_ptr<FolderSizeCache> load() {
    FolderSizeCache::Options options;
    options.events = events;
    options.pool = &pool;
    options.sleeper = std::make_shared<FakeSleeper>(clock);
    options.clock = clock;
    options.measure = [this](const std::string& path) {
      std::lock_guard lock(mutex);
      measured.push_back(path);
      return compute_folder_size(path);
    };
    return FolderSizeCache::load(tmp.path() / "data", std::move(options));
  }
  // Each "sizes-updated" payload as path → size pairs.
  std::vector<std::vector<std::pair<std::string, std::uint64_t>>> passes() const {
    std::vector<std::vector<std::pair<std::string, std::uint64_t>>> out;
    for (const auto& [name, payload] : events->events()) {
      EXPECT_EQ(name, "sizes-updated");
      auto& pass = out.emplace_back();
      for (const auto& item : payload) pass.emplace_back(item.at("path").get<std::string>(), item.at("size").get<std::uint64_t>());
    }
    return out;
  }
};

TEST(FolderSizeCache, UnknownFoldersAreMeasuredInPassesOfTen) {
  CacheFixture f;
  auto cache = f.load();
  std::map<std::string, std::uint64_t> expected;
  for (int i = 0; i < 25; ++i) {
    fs::path pack = f.tmp.path() / "game" / ("pack" + std::to_string(i));
    write_bytes(pack / "manifest.json", 100 + i);
    expected[pack.string()] = 100 + i;
  }
  // Queue everything before the worker starts, so the first pass cannot begin with a partial queue.
  std::size_t queued = 0;
  for (const auto& [path, size] : expected) cache->queue(path, 1, ++queued == expected.size());
  f.pool.shutdown();  // the worker has ended

  auto passes = f.passes();
  ASSERT_EQ(passes.size(), 3u);
  EXPECT_EQ(passes[0].size(), 10u);
  EXPECT_EQ(passes[1].size(), 10u);
  EXPECT_EQ(passes[2].size(), 5u);
  std::map<std::string, std::uint64_t> reported;
  for (const auto& pass : passes) reported.insert(pass.begin(), pass.end());
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(f.measured.size(), 25u);
  EXPECT_FALSE(cache->worker_running());
  // A pause after each pass.
  EXPECT_EQ(f.clock->steady_now() - FakeClock().steady_now(), std::chrono::milliseconds(150));

  // Known across a restart.
  auto reloaded = FolderSizeCache::load(f.tmp.path() / "data", {});
  for (const auto& [path, size] : expected) EXPECT_EQ(reloaded->cached_size(path, 1), size) << path;
  EXPECT_EQ(reloaded->cached_size(expected.begin()->first, 2), std::nullopt);
}

TEST(FolderSizeCache, FileIsWrittenInItsIndentedForm) {
  CacheFixture f;
  auto cache = f.load();
  cache->save();
  EXPECT_EQ(read_file(cache->file()), "{\n  \"entries\": {}\n}");
  EXPECT_EQ(cache->file(), f.tmp.path() / "data" / "folder-size-cache.json");

  EXPECT_TRUE(cache->store("C:\\G\\resource_packs\\P", 1024, 7));
  EXPECT_FALSE(cache->store("C:\\G\\resource_packs\\P", 1024, 7));
  cache->save();
  EXPECT_EQ(read_file(cache->file()),
            "{\n"
            "  \"entries\": {\n"
            "    \"C:\\\\G\\\\resource_packs\\\\P\": {\n"
            "      \"size\": 1024,\n"
            "      \"mtimeMs\": 7\n"
            "    }\n"
            "  }\n"
            "}");
  EXPECT_FALSE(fs::exists(cache->file().string() + ".tmp"));

  // The watcher's drop of a changed folder is saved at once.
  EXPECT_TRUE(cache->forget("C:\\G\\resource_packs\\P"));
  EXPECT_FALSE(cache->forget("C:\\G\\resource_packs\\P"));
  EXPECT_EQ(read_file(cache->file()), "{\n  \"entries\": {}\n}");
}

TEST(FolderSizeCache, UnusableFilesGiveAnEmptyCacheAndAreReplacedByTheNextSave) {
  for (std::string text : {"[]", "{}", "not json", R"({"entries": {"/p": {"size": -1, "mtimeMs": 1}}})",
                           R"({"entries": {}} trailing)"}) {
    CacheFixture f;
    fs::create_directories(f.tmp.path() / "data");
    std::ofstream(f.tmp.path() / "data" / "folder-size-cache.json") << text;
    auto cache = f.load();
    EXPECT_TRUE(cache->entries().empty()) << text;
    cache->store("/p", 3, 4);
    cache->save();
    auto reloaded = f.load();
    EXPECT_EQ(reloaded->cached_size("/p", 4), 3u) << text;
  }
}

TEST(FolderSizeCache, QueueKeepsTheNewestTimeAndWaitsForAWorker) {
  CacheFixture f;
  auto cache = f.load();
  const std::string a = (f.tmp.path() / "a").string();
  const std::string b = (f.tmp.path() / "b").string();
  write_bytes(fs::path(a) / "f", 3);
  write_bytes(fs::path(b) / "f", 4);
  cache->queue(a, 5, false);
  cache->queue(a, 5, false);
  cache->queue(a, 9, false);
  cache->queue(a, 6, false);  // older than the queued time: ignored
  EXPECT_FALSE(cache->worker_running());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(f.events->events().empty());

  cache->queue(b, 1);  // starts the worker, which takes both
  f.pool.shutdown();
  auto passes = f.passes();
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(passes[0], (std::vector<std::pair<std::string, std::uint64_t>>{{a, 3}, {b, 4}}));
  EXPECT_EQ(cache->cached_size(a, 9), 3u);
  EXPECT_EQ(cache->cached_size(a, 5), std::nullopt);
}

TEST(FolderSizeCache, KnownSizesAreReportedWithoutMeasuringOrSaving) {
  CacheFixture f;
  const std::string pack = (f.tmp.path() / "pack").string();
  write_bytes(fs::path(pack) / "f", 10);
  {
    auto cache = f.load();
    cache->store(pack, 999, 5);
    cache->save();
  }
  auto cache = f.load();
  fs::remove(cache->file());  // a save would bring it back
  std::vector<std::vector<FolderSizeUpdate>> heard;
  bool heard_before_event = false;
  cache->set_sizes_listener([&](const std::vector<FolderSizeUpdate>& updates) {
    heard.push_back(updates);
    heard_before_event = f.events->events().empty();
  });
  cache->queue(pack, 5);
  f.pool.shutdown();
  EXPECT_TRUE(f.measured.empty());
  EXPECT_FALSE(fs::exists(cache->file())) << "nothing changed, nothing saved";
  EXPECT_EQ(f.passes(), (std::vector<std::vector<std::pair<std::string, std::uint64_t>>>{{{pack, 999}}}));
  EXPECT_EQ(heard, (std::vector<std::vector<FolderSizeUpdate>>{{{pack, 999}}}));
  EXPECT_TRUE(heard_before_event);
}

TEST(FolderSizeCache, ANewTimeIsMeasuredAndSavedEvenWithTheSameSize) {
  CacheFixture f;
  const std::string pack = (f.tmp.path() / "pack").string();
  write_bytes(fs::path(pack) / "f", 10);
  auto cache = f.load();
  cache->store(pack, 10, 5);
  cache->queue(pack, 6);
  f.pool.shutdown();
  EXPECT_EQ(f.measured, (std::vector<std::string>{pack}));
  auto reloaded = f.load();
  EXPECT_EQ(reloaded->cached_size(pack, 6), 10u);
}

TEST(FolderSizeCache, AFolderQueuedDuringTheLastPassIsMeasuredByTheSameWorker) {
  CacheFixture f;
  FolderSizeCache::Options options;
  options.events = f.events;
  options.pool = &f.pool;
  options.sleeper = std::make_shared<FakeSleeper>(f.clock);
  std::shared_ptr<FolderSizeCache> cache;
  std::vector<std::string> measured;
  options.measure = [&](const std::string& path) -> std::uint64_t {
    measured.push_back(path);
    // Another caller queues while the only queued folder is being measured; the worker runs, so
    // that call starts none.
    if (path == "/first") std::async(std::launch::async, [&] { cache->queue("/second", 1); }).wait();
    return path.size();
  };
  cache = FolderSizeCache::load(f.tmp.path() / "data", std::move(options));
  cache->queue("/first", 1);
  f.pool.shutdown();
  EXPECT_EQ(measured, (std::vector<std::string>{"/first", "/second"}));
  EXPECT_EQ(f.passes(), (std::vector<std::vector<std::pair<std::string, std::uint64_t>>>{{{"/first", 6}}, {{"/second", 7}}}));
  EXPECT_FALSE(cache->worker_running());
}

// Counts the cache file's writes and their bytes.
class CountingFileSystem : public StoreFileSystem {
 public:
  Status write_synced(const fs::path& file, std::string_view bytes) override {
    ++writes;
    bytes_written += bytes.size();
    return StoreFileSystem::write_synced(file, bytes);
  }
  std::atomic<std::size_t> writes{0};
  std::atomic<std::size_t> bytes_written{0};
};

// A sleeper that stops after a number of pauses, as the program's does when it ends.
class StoppingSleeper final : public Sleeper {
 public:
  StoppingSleeper(std::shared_ptr<FakeClock> clock, int pauses) : inner_(std::move(clock)), left_(pauses) {}
  bool sleep_for(std::chrono::nanoseconds duration) override { return left_-- > 0 && inner_.sleep_for(duration); }
  void stop() override { inner_.stop(); }

 private:
  FakeSleeper inner_;
  std::atomic<int> left_;
};

struct ManyFolders {
  CacheFixture f;
  std::shared_ptr<CountingFileSystem> files = std::make_shared<CountingFileSystem>();
  std::map<std::string, std::uint64_t> expected;

  std::shared_ptr<FolderSizeCache> load(std::shared_ptr<Sleeper> sleeper) {
    FolderSizeCache::Options options;
    options.events = f.events;
    options.pool = &f.pool;
    options.sleeper = std::move(sleeper);
    options.clock = f.clock;
    options.fs = files;
    options.measure = [](const std::string& path) -> std::uint64_t { return path.size() * 1000; };
    return FolderSizeCache::load(f.tmp.path() / "data", std::move(options));
  }
  void queue_all(FolderSizeCache& cache, int count) {
    for (int i = 0; i < count; ++i) {
      std::string path = "/game/resource_packs/pack" + std::to_string(i);
      expected[path] = path.size() * 1000;
    }
    std::size_t queued = 0;
    for (const auto& [path, size] : expected) cache.queue(path, 1, ++queued == expected.size());
  }
  std::map<std::string, std::uint64_t> on_disk() const {
    std::map<std::string, std::uint64_t> out;
    auto reloaded = FolderSizeCache::load(f.tmp.path() / "data", {});
    for (const auto& [path, entry] : reloaded->entries()) out[path] = entry.size;
    return out;
  }
};

TEST(FolderSizeCache, AFirstMeasuringOfManyFoldersWritesTheFileAFewTimes) {
  // 500 passes with a pause of 50 ms each: 25 s of measuring.
  ManyFolders m;
  auto cache = m.load(std::make_shared<FakeSleeper>(m.f.clock));
  m.queue_all(*cache, 5000);
  m.f.pool.shutdown();

  std::map<std::string, std::uint64_t> reported;
  for (const auto& pass : m.f.passes()) reported.insert(pass.begin(), pass.end());
  EXPECT_EQ(reported, m.expected) << "every size reaches the page";
  EXPECT_EQ(m.on_disk(), m.expected) << "and the file";
  const std::size_t final_size = fs::file_size(cache->file());
  // A save a pass wrote the file 500 times, 1.3 GB in all for 5,000 folders.
  EXPECT_GE(m.files->writes, 2u) << "saved while the passes went on";
  EXPECT_LE(m.files->writes, 6u);
  EXPECT_LE(m.files->bytes_written, 3 * final_size);
}

TEST(FolderSizeCache, SizesMeasuredBeforeTheProgramEndsAreSaved) {
  ManyFolders m;
  // The program ends after 40 passes, 2 s in: too early for a save while passes go on.
  auto cache = m.load(std::make_shared<StoppingSleeper>(m.f.clock, 39));
  m.queue_all(*cache, 1000);
  m.f.pool.shutdown();
  EXPECT_FALSE(cache->worker_running());
  const auto saved = m.on_disk();
  EXPECT_EQ(saved.size(), 400u);
  for (const auto& [path, size] : saved) EXPECT_EQ(m.expected.at(path), size) << path;
  EXPECT_EQ(m.files->writes, 1u);
}

}  // namespace
}  // namespace tessaline
