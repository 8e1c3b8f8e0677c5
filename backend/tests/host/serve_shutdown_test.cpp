// The real program in serve mode ended by a termination signal: the work under way finishes,
// the files it writes are whole, a downloaded update is installed on the way out, and the
// program exits with 0.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fakes/release_host_fake.hpp"
#include "support/eventually.hpp"
#include "support/files.hpp"
#include "support/game_root_fixture.hpp"
#include "support/install_sources.hpp"
#include "support/json.hpp"
#include "support/served_program.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::describe_wait_status;
using testing::eventually;
using testing::ProgramStart;
using testing::ReleaseHostFake;
using testing::ServedProgram;

// Runs the built program as a child process with its home, game folder and service addresses
// inside a temporary folder. A test starts it, puts it to work, sends a signal through end_with()
// and then looks at the wait status and the files left on disk.
class ServeShutdownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = dir.path() / "home";
    const fs::path appdata = home / "appdata";
    game = appdata / "Minecraft Bedrock" / "Users" / "Shared" / "games" / "com.mojang";
    fs::create_directories(game / "resource_packs");
    Json endpoints = Json::object();
    // The fake release host's addresses go into a file that TESSALINE_ENDPOINTS names to the
    // program, so its update requests stay on this machine.
    for (const auto& [name, address] : releases.endpoints()) endpoints[name] = address;
    testing::write_file(home / "endpoints.json", json::to_compact(endpoints));
    env = testing::home_environment(home, appdata);
    for (std::string entry : std::vector<std::string>{
        // Nothing reaches a hosted service.
        "MAIN_VITE_SUPABASE_URL=http://127.0.0.1:9",
        "TESSALINE_ENDPOINTS=" + (home / "endpoints.json").string(),
    })
      env.push_back(std::move(entry));
  }

  // A failed start is recorded here and returned as null, so callers have to check the pointer
  // before use. The program path can be replaced for a test that runs an installed copy.
  std::unique_ptr<ServedProgram> start(const fs::path& program = TESSALINE_BINARY) {
    auto served = std::make_unique<ServedProgram>(ProgramStart{.home = home, .env = env, .program = program});
    EXPECT_TRUE(served->started()) << served->errors();
    if (!served->started()) return nullptr;
    return served;
  }

  fs::path data_dir() const { return home / "appdata" / "com.tessaline.app"; }

  void expect_exit_zero(ServedProgram& program, const std::optional<int>& status) {
    // An empty status means the program outlived the time given to end_with(). The assertion
    // leaves only this helper; the calling test continues.
    ASSERT_TRUE(status) << "the program did not end after the signal\n" << program.errors();
    // The exit code has a meaning only after a normal exit, so WIFEXITED is asked first. Death by
    // a signal fails here too.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << describe_wait_status(*status) << "\n" << program.errors();
  }

  TempDir dir;
  ReleaseHostFake releases;
  fs::path home;
  fs::path game;
  std::vector<std::string> env;
};

// A headless start loads no window toolkit and keeps few threads while nothing is asked of it.
TEST_F(ServeShutdownTest, AServingProgramMapsNoWindowToolkitAndHoldsFewThreads) {
  auto program = start();
  ASSERT_TRUE(program);
  const fs::path proc = fs::path("/proc") / std::to_string(program->pid());
  std::vector<std::string> toolkit;
  // A line of this file ends in the path of the mapped library, so the text after the last space
  // names it in the failure message.
  std::ifstream maps(proc / "maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("libgtk") != std::string::npos || line.find("libwebkit") != std::string::npos ||
        line.find("libjavascriptcore") != std::string::npos)
      toolkit.push_back(line.substr(line.rfind(' ') + 1));
  EXPECT_TRUE(toolkit.empty()) << "mapped: " << toolkit.front();
  std::size_t threads = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(proc / "task")) ++threads;
  EXPECT_LT(threads, 20u);
  expect_exit_zero(*program, program->end_with(SIGTERM));
}

TEST_F(ServeShutdownTest, ASignalDuringAnInstallBatchLetsItFinishAndExitsWithZero) {
  // A pack large enough that the batch is still running when the signal comes.
  std::mt19937 random(86);
  std::vector<std::pair<std::string, std::string>> files = {
      {"manifest.json", testing::numbered_manifest("Quarry", "resources", 1)}};
  // Random bytes hardly compress, so the pack stays at about 23 MiB (1500 files of 16 KiB) and
  // takes time to install. The fixed seed gives the same content in each run.
  for (int i = 0; i < 1500; ++i) {
    std::string bytes(16 * 1024, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    files.emplace_back("textures/block_" + std::to_string(i) + ".bin", std::move(bytes));
  }
  const std::string source = testing::write_zip(home / "sources", "Quarry.mcpack", files);
  auto program = start();
  ASSERT_TRUE(program);

  std::optional<Json> reply;
  // The call blocks until the batch ends, so it needs a thread of its own. The reply is read only
  // after the join.
  std::thread installing([&] { reply = program->call("addons_install", {{"filePaths", {source}}}, 120s); });
  const fs::path packs = game / "resource_packs";
  // The first entry in the packs folder shows that the batch has begun. Looking each millisecond
  // leaves most of the work still to do when the signal goes out.
  const bool under_way = eventually([&] { return !fs::is_empty(packs); }, 30s, 1ms);
  // The signal and the join come before the assertions: a failed one returns from the test, and
  // leaving with a joinable thread would end the test program.
  const auto status = program->end_with(SIGTERM, 60s);
  installing.join();
  ASSERT_TRUE(under_way) << program->errors();
  expect_exit_zero(*program, status);

  ASSERT_TRUE(reply) << "the running batch was cut off\n" << program->errors();
  EXPECT_EQ(reply->at("success"), true) << reply->dump();
  // One pack folder, nothing staged beside it, every file whole.
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(packs)) entries.push_back(entry.path());
  ASSERT_EQ(entries.size(), 1u) << "entries in resource_packs";
  // Comparing each file with the bytes put into the archive finds a file that was cut short or
  // never written.
  for (const auto& [name, bytes] : files)
    ASSERT_EQ(testing::read_file(entries.front() / name), bytes) << name;
}

TEST_F(ServeShutdownTest, ASignalAmongSettingsWritesKeepsEveryAnsweredOneAndExitsWithZero) {
  auto program = start();
  ASSERT_TRUE(program);
  std::atomic<int> answered{0};
  std::atomic<int> attempted{0};
  std::thread writing([&] {
    for (int limit = 1;; ++limit) {
      // Set before the call, while answered is set after it, so at the stop the two are equal or
      // one apart. With 20 answered and 21 attempted, the file may hold either, because 21 may
      // have been saved without its answer getting out.
      attempted = limit;
      auto saved = program->call("settings_set", {{"key", "installHistoryLimit"}, {"value", limit}}, 30s);
      // The loop has no other end: it runs until the stopping program no longer answers with true.
      if (!saved || *saved != Json(true)) return;
      answered = limit;
    }
  });
  // Waits for 20 answered writes, so the signal falls into a steady run of them.
  const bool writes = eventually([&] { return answered >= 20; }, 30s, 1ms);
  const auto status = program->end_with(SIGTERM, 30s);
  writing.join();
  ASSERT_TRUE(writes) << program->errors();
  expect_exit_zero(*program, status);

  // The file is whole and holds the last answered value (or the one whose answer the stop cut off).
  auto saved = json::parse_text(testing::read_file(data_dir() / "config.json"));
  ASSERT_TRUE(saved) << saved.error();
  const Json limit = saved->at("installHistoryLimit");
  EXPECT_TRUE(limit == Json(answered.load()) || limit == Json(attempted.load()))
      << limit << " answered " << answered << " attempted " << attempted;
  // A temporary file left behind would point to a write that did not reach its end.
  EXPECT_FALSE(fs::exists(data_dir() / "config.json.tmp"));
}

TEST_F(ServeShutdownTest, ASignalInstallsADownloadedUpdateBeforeTheExit) {
  // An install folder of a release: the program in bin/ and the marker beside it.
  const fs::path root = home / "opt" / "tessaline";
  fs::create_directories(root / "bin");
  // The update replaces the program file, so the test runs a copy and leaves the built one alone.
  fs::copy_file(TESSALINE_BINARY, root / "bin" / "tessaline");
  testing::write_file(root / ".tessaline-install", "release\n");
  // Published before the program starts, so that the release is already there when it looks for
  // updates.
  releases.publish({.version = "2.3.0", .notes = "Fixes", .package = testing::zip_package(testing::script_package_files("2.3.0"))});

  auto program = start(root / "bin" / "tessaline");
  ASSERT_TRUE(program);
  std::optional<Json> updater;
  // The signal may only follow once the status is "downloaded"; before that there would be nothing
  // to install at the exit. The last reply is kept for the failure message.
  const bool downloaded = eventually([&] {
    updater = program->call("updater_status");
    return updater && updater->value("status", "") == "downloaded";
  }, 60s, 50ms);
  ASSERT_TRUE(downloaded) << (updater ? updater->dump() : "no status") << "\n" << program->errors();

  expect_exit_zero(*program, program->end_with(SIGTERM, 60s));
  EXPECT_EQ(testing::read_file(root / "share" / "tessaline" / "notes.txt"), "Tessaline 2.3.0\n") << program->errors();
  // The file is searched as text and not run: the published package holds a script that carries
  // its version.
  EXPECT_NE(testing::read_file(root / "bin" / "tessaline").find("tessaline 2.3.0"), std::string::npos);
  EXPECT_FALSE(fs::exists(root / "launched-with.txt")) << "an update at exit starts nothing";
  // The install folder must be the only entry in its parent, with no backup or unpacked copy
  // beside it.
  for (const auto& entry : fs::directory_iterator(root.parent_path()))
    EXPECT_EQ(entry.path(), root) << "left beside the install folder";
}

TEST_F(ServeShutdownTest, ASecondSignalWhileClosingEndsAtOnce) {
  // A batch keeps the first close busy; the second signal does not wait for it.
  std::vector<std::pair<std::string, std::string>> files = {
      {"manifest.json", testing::numbered_manifest("Slate", "resources", 2)}};
  std::mt19937 random(2);
  // Twice the files of the earlier batch, about 47 MiB, so the first close is still waiting when
  // the second signal arrives.
  for (int i = 0; i < 3000; ++i) {
    std::string bytes(16 * 1024, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    files.emplace_back("textures/" + std::to_string(i) + ".bin", std::move(bytes));
  }
  const std::string source = testing::write_zip(home / "sources", "Slate.mcpack", files);
  auto program = start();
  ASSERT_TRUE(program);
  // The reply is dropped because the program is expected to die before the batch ends.
  std::thread installing([&] { (void)program->call("addons_install", {{"filePaths", {source}}}, 120s); });
  ASSERT_TRUE(eventually([&] { return !fs::is_empty(game / "resource_packs"); }, 30s, 1ms));
  ::kill(program->pid(), SIGTERM);
  // The logged line shows that the first signal has been taken up. Without this wait, SIGINT could
  // arrive before the close began and count as the first signal.
  ASSERT_TRUE(eventually([&] { return program->errors().find("SIGTERM received") != std::string::npos; }, 10s, 1ms));
  const auto status = program->end_with(SIGINT, 10s);
  installing.join();
  ASSERT_TRUE(status) << program->errors();
  // The program has to die of the signal itself, not exit with a code. Using SIGINT after SIGTERM
  // tells which of the two ended it.
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << describe_wait_status(*status);
}

}  // namespace
}  // namespace tessaline
