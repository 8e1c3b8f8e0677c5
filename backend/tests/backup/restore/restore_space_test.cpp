// Restores into a temporary folder too small for all their items at once: items run side by
// side only as far as the room allows, an item larger than the temporary folder is staged beside
// its target, and an item that ran out of room among others is tried again alone.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "backup/restore/restore.hpp"
#include "backup/restore/restore_space.hpp"
#include "restore_rig.hpp"
#include "support/files.hpp"
#include "support/processors.hpp"
#include "support/zip_fixture.hpp"

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;
using testing::RestoreRig;
using tessaline::testing::libzip_zip;
using tessaline::testing::read_file;
using tessaline::testing::write_file;

std::string incompressible(std::size_t size, unsigned seed) {
  std::mt19937_64 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::uint64_t bytes_under(const fs::path& folder) {
  std::uint64_t total = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (it->is_regular_file(ignored) && !it->is_symlink(ignored)) total += it->file_size(ignored);
  }
  return total;
}

// A temporary folder and a game folder of the sizes given, as the restore sees them through its
// free-space probe (two file systems), with the most the temporary folder held whenever the test
// looked: at each probe and at the end of each download.
class SimulatedSpace {
 public:
  SimulatedSpace(fs::path temp, std::uint64_t temp_size, fs::path game, std::uint64_t game_size)
      : temp_(std::move(temp)), game_(std::move(game)), temp_size_(temp_size), game_size_(game_size) {}

  FolderSpaceProbe probe() {
    return [this](const fs::path& folder) -> std::optional<FolderSpace> {
      const bool in_temp = folder.native().starts_with(temp_.native());
      const fs::path& root = in_temp ? temp_ : game_;
      const std::uint64_t size = in_temp ? temp_size_ : game_size_;
      const std::uint64_t used = bytes_under(root);
      look();
      if (in_temp) {
        std::lock_guard lock(mutex_);
        ++temp_probes_;
        changed_.notify_all();
      }
      return FolderSpace{in_temp ? 1u : 2u, used < size ? size - used : 0};
    };
  }
  void look() {
    const std::uint64_t used = bytes_under(temp_);
    std::lock_guard lock(mutex_);
    peak_ = std::max(peak_, used);
  }
  std::uint64_t peak() {
    std::lock_guard lock(mutex_);
    return peak_;
  }

  // Holds the first world download until a second world is under way, or (`or_weighed`) until
  // the restore has weighed whether a second one may start: the worlds overlap wherever the
  // restore lets them.
  void first_waits_for_second(bool or_weighed) {
    std::unique_lock lock(mutex_);
    ++downloads_;
    changed_.notify_all();
    if (downloads_ == 1 && usable_processors() > 1)
      changed_.wait(lock, [&] { return downloads_ > 1 || (or_weighed && temp_probes_ > 1); });
  }
  void download_ended(bool world) {
    look();
    std::lock_guard lock(mutex_);
    if (world) most_running_ = std::max(most_running_, running_--);
  }
  void download_started() {
    std::lock_guard lock(mutex_);
    ++running_;
  }
  int most_running() {
    std::lock_guard lock(mutex_);
    return most_running_;
  }

 private:
  fs::path temp_;
  fs::path game_;
  std::uint64_t temp_size_;
  std::uint64_t game_size_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t peak_ = 0;
  int temp_probes_ = 0;
  int downloads_ = 0;
  int running_ = 0;
  int most_running_ = 0;
};

// The store, telling the simulated folders of each download.
class WatchedDownloads final : public CloudStorageProvider {
 public:
  WatchedDownloads(std::shared_ptr<tessaline::testing::MemoryProvider> inner, SimulatedSpace& space,
                   bool room_for_one = true)
      : inner_(std::move(inner)), space_(space), room_for_one_(room_for_one) {}
  ByosProvider kind() const override { return inner_->kind(); }
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view type) override {
    return inner_->upload(key, std::move(source), type);
  }
  ProviderResult<std::optional<std::string>> download(std::string_view key) override { return inner_->download(key); }
  ProviderResult<bool> download_to(std::string_view key, DownloadSink& sink) override {
    const bool world = key.starts_with("minecraftWorlds/");
    if (world) {
      space_.download_started();
      space_.first_waits_for_second(room_for_one_);
    }
    auto got = inner_->download_to(key, sink);
    space_.download_ended(world);
    return got;
  }
  ProviderStatus delete_object(std::string_view key) override { return inner_->delete_object(key); }
  ProviderStatus delete_all_backups() override { return inner_->delete_all_backups(); }
  ProviderResult<std::uint64_t> storage_usage() override { return inner_->storage_usage(); }

 private:
  std::shared_ptr<tessaline::testing::MemoryProvider> inner_;
  SimulatedSpace& space_;
  bool room_for_one_;
};

constexpr std::size_t kWorldBytes = 192 << 10;
// What one such world takes while staged: its archive and its unpacked file, a block each more.
constexpr std::uint64_t kWorldStaging = 2 * (kWorldBytes + 4096) + 1024;

// Worlds, each one archive of one file that does not compress, whose backup recorded its size.
void add_worlds(RestoreRig& rig, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string key = "world:w" + std::to_string(i);
    rig.add_item(key, BackupItemType::world, "minecraftWorlds", "w" + std::to_string(i), "World " + std::to_string(i));
    BackupFileEntry& entry = rig.add_file(key, "w" + std::to_string(i) + ".mcworld",
                                          libzip_zip({{"db/000001.ldb", incompressible(kWorldBytes, static_cast<unsigned>(i))}}));
    entry.total_bytes = kWorldBytes;
    entry.file_count = 1;
  }
}

void expect_worlds_restored(RestoreRig& rig, int count) {
  for (int i = 0; i < count; ++i)
    EXPECT_TRUE(read_file(rig.game / ("minecraftWorlds/w" + std::to_string(i)) / "db/000001.ldb") ==
                incompressible(kWorldBytes, static_cast<unsigned>(i)))
        << i;
}

// A temporary folder that holds any one world twice over but not all of them: the worlds take
// turns and all are restored, where several at once overfilled it; with room they still run
// side by side.
TEST(RestoreSpace, WorldsTakeTheTemporaryFolderOnlyAsFarAsItHasRoom) {
  constexpr int kWorlds = 6;
  struct Case {
    const char* name;
    std::uint64_t temp_size;
    int most_at_once;
  } cases[] = {
      {"room for one world", kWorldStaging + kWorldStaging / 2, 1},
      {"room for all", 100 * kWorldStaging, std::min<int>(kWorlds, std::min<int>(usable_processors(), 4))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SimulatedSpace> space;
    std::shared_ptr<WatchedDownloads> watched;
    RestoreRig rig;
    space = std::make_unique<SimulatedSpace>(rig.tmp_dir, c.temp_size, rig.game, 1ull << 40);
    watched = std::make_shared<WatchedDownloads>(rig.memory, *space, c.most_at_once == 1);
    rig.ports.provider = [&](bool) -> Result<std::shared_ptr<CloudStorageProvider>> { return watched; };
    rig.ports.free_space = space->probe();
    add_worlds(rig, kWorlds);
    rig.publish();

    auto result = restore_snapshot(*rig.fixture.service, rig.ports, {});
    EXPECT_TRUE(result.success) << result.message << (result.failures ? result.failures->front().reason : "");
    EXPECT_EQ(result.restored, static_cast<std::uint32_t>(kWorlds));
    expect_worlds_restored(rig, kWorlds);
    EXPECT_LE(space->peak(), c.temp_size);
    if (c.most_at_once == 1) {
      EXPECT_EQ(space->most_running(), 1);
    } else if (usable_processors() > 1) {
      EXPECT_GE(space->most_running(), 2);
    }
    EXPECT_TRUE(rig.nothing_staged_left());
  }
}

// A temporary folder smaller than an item: the item is staged on the game folder's own file
// system, beside its target, and put in place from there.
TEST(RestoreSpace, ItemsLargerThanTheTemporaryFolderAreStagedBesideTheirTargets) {
  RestoreRig rig;
  constexpr std::uint64_t kTempSize = 64 << 10;
  SimulatedSpace space(rig.tmp_dir, kTempSize, rig.game, 1ull << 40);
  auto watched = std::make_shared<WatchedDownloads>(rig.memory, space);
  rig.ports.provider = [&](bool) -> Result<std::shared_ptr<CloudStorageProvider>> { return watched; };
  rig.ports.free_space = space.probe();
  add_worlds(rig, 2);
  rig.add_item("resource:p", BackupItemType::resource, "resource_packs", "p", "P");
  const std::string texture = incompressible(kWorldBytes, 99);
  rig.add_file("resource:p", "p.mcpack", libzip_zip({{"manifest.json", "{}"}, {"textures/t.png", texture}}));
  rig.publish();
  write_file(rig.game / "minecraftWorlds/w0/db/000001.ldb", "old");
  write_file(rig.game / "resource_packs/p/manifest.json", "old");

  auto result = restore_snapshot(*rig.fixture.service, rig.ports,
                                 {.conflict_resolutions = std::map<std::string, std::string>{
                                      {"world:w0", "use_cloud"}, {"world:w1", "restore_as_copy"}, {"resource:p", "use_cloud"}}});
  EXPECT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.restored, 3u);
  EXPECT_TRUE(read_file(rig.game / "minecraftWorlds/w0/db/000001.ldb") == incompressible(kWorldBytes, 0));
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(rig.game / "minecraftWorlds"))
    if (entry.path().filename() != "w0") copies.push_back(entry.path());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(read_file(copies[0] / "db/000001.ldb") == incompressible(kWorldBytes, 1));
  EXPECT_EQ(read_file(copies[0] / "levelname.txt"), "World 1 (Restored 2026-12-13)");
  EXPECT_TRUE(read_file(rig.game / "resource_packs/p/textures/t.png") == texture);
  EXPECT_LE(space.peak(), kTempSize);
  EXPECT_TRUE(rig.nothing_staged_left());
}

// Runs `body` in a child process that sees a tmpfs of `bytes` at `folder`, mounted in user and
// mount namespaces of its own; the child's exit code, or none where the system offers no such
// namespaces to this user.
std::optional<int> with_small_folder_in_child(const fs::path& folder, std::size_t bytes, const std::function<int()>& body) {
  constexpr int kNoNamespaces = 125;
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    auto write_text = [](const char* file, const std::string& text) {
      std::ofstream out(file);
      out << text;
      out.close();
      return static_cast<bool>(out);
    };
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !write_text("/proc/self/setgroups", "deny") ||
        !write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
        ::mount("tessaline-test", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) != 0)
      ::_exit(kNoNamespaces);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == kNoNamespaces)
    return std::nullopt;
  return WEXITSTATUS(status);
}

// A real temporary folder that holds one world and a half: the worlds are restored one after
// another, and where the restore was told of more room than there is, those that ran out of it
// among others are restored again alone.
TEST(RestoreSpace, ARealSmallTemporaryFolderRestoresEveryWorld) {
  constexpr int kWorlds = 6;
  struct Case {
    const char* name;
    bool overstated;
  } cases[] = {
      {"the free space the file system tells", false},
      {"a free space told far larger than it is", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreRig rig;
    add_worlds(rig, kWorlds);
    rig.publish();
    if (c.overstated)
      rig.ports.free_space = [](const fs::path& folder) -> std::optional<FolderSpace> {
        auto real = folder_space(folder);
        if (real) real->free = 1ull << 40;
        return real;
      };
    const fs::path outcome = rig.temp.path() / "outcome.txt";
    auto code = with_small_folder_in_child(rig.tmp_dir, kWorldStaging * 3 / 2, [&] {
      auto result = restore_snapshot(*rig.fixture.service, rig.ports, {});
      std::ofstream(outcome) << result.message << "\n"
                             << (result.failures ? result.failures->front().reason : std::string("no failure"));
      return result.success ? 0 : 1;
    });
    if (!code) GTEST_SKIP() << "no user and mount namespaces for a small file system here";
    EXPECT_EQ(*code, 0) << read_file(outcome);
    EXPECT_EQ(read_file(outcome), "Restore completed (6 files restored).\nno failure");
    expect_worlds_restored(rig, kWorlds);
    EXPECT_FALSE(fs::exists(rig.game / ".tessaline-restore"));
  }
}

}  // namespace
}  // namespace tessaline::backup
