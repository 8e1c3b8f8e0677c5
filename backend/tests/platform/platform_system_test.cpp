// Folder change notification and child processes against the real kernel facilities.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <thread>

#include "platform/folder_notifier.hpp"
#include "platform/processes.hpp"
#include "platform/single_instance.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::platform {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Collected {
 public:
  void add(NotifierMessage message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
    changed_.notify_all();
  }
  // Waits until a change of the kind for the path has arrived.
  bool wait_for(ChangeKind kind, const fs::path& path, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return has(kind, path); });
  }
  bool has(ChangeKind kind, const fs::path& path) const {
    for (const auto& message : messages_) {
      auto* change = std::get_if<FolderChange>(&message);
      if (!change || change->kind != kind) continue;
      for (const auto& p : change->paths)
        if (p == path) return true;
    }
    return false;
  }
  std::vector<NotifierMessage> snapshot() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<NotifierMessage> messages_;
};

TEST(FolderNotifier, ReportsCreateDeleteRenameAndWritesBelowTheWatchedFolder) {
  TempDir temp;
  fs::path root = temp.path() / "resource_packs";
  fs::create_directories(root / "Existing" / "texts");
  auto collected = std::make_shared<Collected>();
  InotifyNotifierFactory factory;
  auto notifier = factory.create([collected](NotifierMessage m) { collected->add(std::move(m)); });
  ASSERT_TRUE(notifier);
  ASSERT_TRUE((*notifier)->watch_recursive(root));

  // In a folder that existed at the start, and in one created while watching.
  std::ofstream(root / "Existing" / "texts" / "en_US.lang") << "a";
  EXPECT_TRUE(collected->wait_for(ChangeKind::Created, root / "Existing" / "texts" / "en_US.lang"));
  fs::create_directories(root / "New" / "sub");
  EXPECT_TRUE(collected->wait_for(ChangeKind::Created, root / "New"));
  std::this_thread::sleep_for(50ms);
  std::ofstream(root / "New" / "sub" / "manifest.json") << "{}";
  EXPECT_TRUE(collected->wait_for(ChangeKind::Created, root / "New" / "sub" / "manifest.json"));

  // A write in place is "modified, not further told"; a mode change is not reported.
  std::ofstream(root / "New" / "sub" / "manifest.json", std::ios::app) << " ";
  EXPECT_TRUE(collected->wait_for(ChangeKind::ModifiedUnknown, root / "New" / "sub" / "manifest.json"));
  fs::permissions(root / "New" / "sub" / "manifest.json", fs::perms::owner_read);

  // A rename is reported for both names, and the moved folder is still watched under its new name.
  fs::rename(root / "New", root / "Renamed");
  EXPECT_TRUE(collected->wait_for(ChangeKind::ModifiedName, root / "New"));
  EXPECT_TRUE(collected->wait_for(ChangeKind::ModifiedName, root / "Renamed"));
  std::ofstream(root / "Renamed" / "sub" / "pack_icon.png") << "png";
  EXPECT_TRUE(collected->wait_for(ChangeKind::Created, root / "Renamed" / "sub" / "pack_icon.png"));

  fs::remove_all(root / "Existing");
  EXPECT_TRUE(collected->wait_for(ChangeKind::Removed, root / "Existing"));

  for (const auto& message : collected->snapshot()) {
    auto* change = std::get_if<FolderChange>(&message);
    ASSERT_NE(change, nullptr);
    EXPECT_NE(change->kind, ChangeKind::ModifiedMtime) << "attribute changes are dropped";
    for (const auto& p : change->paths) EXPECT_TRUE(p.string().starts_with(root.string())) << p;
  }
}

TEST(FolderNotifier, DroppingTheNotifierEndsTheMessages) {
  TempDir temp;
  auto collected = std::make_shared<Collected>();
  InotifyNotifierFactory factory;
  auto notifier = factory.create([collected](NotifierMessage m) { collected->add(std::move(m)); });
  ASSERT_TRUE(notifier);
  ASSERT_TRUE((*notifier)->watch_recursive(temp.path()));
  EXPECT_FALSE((*notifier)->watch_recursive(temp.path() / "missing"));
  notifier->reset();
  std::ofstream(temp.path() / "after.txt") << "x";
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(collected->snapshot().empty());
}

// A program whose file name is the game's, made from a link to sleep.
struct FakeGame {
  explicit FakeGame(const fs::path& dir) {
    fs::path program = dir / kDefaultGameProcessName;
    fs::create_symlink("/bin/sleep", program);
    auto spawned = spawn_child({program.string(), "30"});
    EXPECT_TRUE(spawned) << spawned.error();
    if (spawned) child = std::move(*spawned);
  }
  ~FakeGame() { stop(); }
  void stop() {
    if (child.pid() > 0) {
      ::killpg(child.pid(), SIGKILL);
      (void)child.wait();
    }
  }
  SpawnedChild child;
};

TEST(ProcessCheck, AProcessWithTheConfiguredNameIsReportedRunning) {
  TempDir temp;
  ProcProcessChecker checker;
  EXPECT_FALSE(checker.is_running(kDefaultGameProcessName));
  FakeGame game(temp.path());
  // The child exists at once but carries the program's name only once its exec has run.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!checker.is_running(kDefaultGameProcessName) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(checker.is_running(kDefaultGameProcessName));
  EXPECT_FALSE(checker.is_running("Minecraft.Windows"));
  EXPECT_FALSE(checker.is_running(""));
  game.stop();
  EXPECT_FALSE(checker.is_running(kDefaultGameProcessName));
}

TEST(ChildProcess, CapturesOutputAndExitStatusWithoutAShell) {
  auto outcome = run_command({"sh", "-c", "printf out; printf err >&2; exit 3"}, 10s);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome->stdout_bytes, "out");
  EXPECT_EQ(outcome->stderr_bytes, "err");
  EXPECT_EQ(outcome->exit_status, 3);

  // Arguments reach the program as they are: no shell splits or expands them.
  auto literal = run_command({"printf", "%s|", "a b", "$HOME", "*"}, 10s);
  ASSERT_TRUE(literal);
  EXPECT_EQ(literal->stdout_bytes, "a b|$HOME|*|");

  auto missing = run_command({"/nonexistent/program"}, 10s);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("(os error 2)"), std::string::npos) << missing.error();
}

// A killed grandchild belongs to whoever adopted it; until that process reaps it, it stays a zombie
// that kill(pid, 0) still finds.
bool killed_but_unreaped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEST(ChildProcess, TheTimeLimitEndsTheWholeProcessGroup) {
  TempDir temp;
  fs::path pid_file = temp.path() / "grandchild.pid";
  auto outcome = run_command({"sh", "-c", "sleep 30 & echo $! > " + pid_file.string() + "; wait"}, 500ms);
  ASSERT_FALSE(outcome);
  EXPECT_NE(outcome.error().find("did not finish within 500 ms"), std::string::npos);
  pid_t grandchild = 0;
  std::ifstream(pid_file) >> grandchild;
  ASSERT_GT(grandchild, 0);
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = ::kill(grandchild, 0) != 0 || killed_but_unreaped(grandchild);
    if (!gone) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(gone) << "the grandchild outlived the time limit";
}

TEST(ChildProcess, AnOutcomeNobodyWaitsForIsDropped) {
  auto child = spawn_child({"sh", "-c", "echo done"});
  ASSERT_TRUE(child);
  std::promise<ChildOutcome> sender;
  { auto receiver = sender.get_future(); }  // the caller gave up before the child ended
  wait_for_child_output(std::move(*child), std::move(sender));

  auto second = spawn_child({"sh", "-c", "echo done"});
  ASSERT_TRUE(second);
  std::promise<ChildOutcome> live;
  auto receiver = live.get_future();
  std::thread(wait_for_child_output, std::move(*second), std::move(live)).join();
  auto outcome = receiver.get();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->stdout_bytes, "done\n");
}


// ---- one instance per user

using Starts = std::vector<SecondStart>;

std::unique_ptr<SingleInstance> become_instance(const fs::path& dir, const SecondStart& mine = {}) {
  auto outcome = SingleInstance::acquire(dir, "com.example.test", mine);
  if (!outcome || !std::holds_alternative<std::unique_ptr<SingleInstance>>(*outcome)) return nullptr;
  return std::move(std::get<std::unique_ptr<SingleInstance>>(*outcome));
}

bool forwarded(const fs::path& dir, const SecondStart& mine) {
  auto outcome = SingleInstance::acquire(dir, "com.example.test", mine);
  return outcome && std::holds_alternative<SingleInstance::Forwarded>(*outcome);
}

TEST(SingleInstance, ALaterStartIsHandedToTheRunningOne) {
  TempDir dir;
  auto first = become_instance(dir.path());
  ASSERT_TRUE(first);
  std::promise<SecondStart> received;
  first->on_second_start([&](const SecondStart& start) { received.set_value(start); });
  EXPECT_TRUE(forwarded(dir.path(), {{"tessaline://auth/callback?code=c"}, "/home/x"}));
  const SecondStart start = received.get_future().get();
  EXPECT_EQ(start.args, (std::vector<std::string>{"tessaline://auth/callback?code=c"}));
  EXPECT_EQ(start.working_dir, "/home/x");
}

// A start that comes while the running instance is leaving (installing an update on its way
// out) is not handed to it: it waits until that instance is gone, then becomes the instance.
TEST(SingleInstance, AStartWhileTheInstanceIsLeavingWaitsAndThenStarts) {
  TempDir dir;
  auto leaving = become_instance(dir.path());
  ASSERT_TRUE(leaving);
  Starts handed;
  leaving->on_second_start([&](const SecondStart& start) { handed.push_back(start); });
  std::promise<void> turned_away;
  leaving->leave([&] { turned_away.set_value(); });

  std::atomic<bool> gone{false};
  auto next = std::async(std::launch::async, [&] {
    auto instance = become_instance(dir.path(), {{"--serve"}, "/w"});
    // Not before the leaving instance has let go of the guard.
    EXPECT_TRUE(gone.load());
    return instance;
  });
  turned_away.get_future().wait();
  gone = true;
  leaving.reset();
  auto instance = next.get();
  ASSERT_TRUE(instance) << "the waiting start became the instance";
  EXPECT_TRUE(handed.empty()) << "the leaving instance took no start";

  // And it takes the starts after it.
  std::promise<SecondStart> received;
  instance->on_second_start([&](const SecondStart& start) { received.set_value(start); });
  EXPECT_TRUE(forwarded(dir.path(), {{"tessaline://x"}, "/y"}));
  EXPECT_EQ(received.get_future().get().args, (std::vector<std::string>{"tessaline://x"}));
}

}  // namespace
}  // namespace tessaline::platform
