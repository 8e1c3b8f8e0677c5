// Game status: the three probes, one check at a time, bounded probes, the launch with its
// follow-up checks and the background poll.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "config/event_sink.hpp"
#include "game/minecraft_status.hpp"
#include "support/sleeper.hpp"
#include "support/task_pool.hpp"
#include "support/time.hpp"

namespace tessaline {
namespace {
using namespace std::chrono_literals;

// Probes answered by functions; every call is counted.
class ScriptedProbes final : public GameProbes {
 public:
  // All three answer no by default, so a test sets just the probes it is about.
  std::function<bool()> running = [] { return false; };
  std::function<bool()> registered = [] { return false; };
  std::function<bool()> folder = [] { return false; };
  // Atomic because checks may run on pool or async threads while the test thread reads the counts.
  std::atomic<int> running_calls{0}, registered_calls{0}, folder_calls{0};

  bool game_running() override {
    ++running_calls;
    return running();
  }
  bool package_registered() override {
    ++registered_calls;
    return registered();
  }
  bool package_folder_exists() override {
    ++folder_calls;
    return folder();
  }
};

// A sleeper that moves a fake clock and stops by itself after a number of waits.
class CountedSleeper final : public Sleeper {
 public:
  CountedSleeper(std::shared_ptr<FakeClock> clock, int waits) : clock_(std::move(clock)), left_(waits) {}
  bool sleep_for(std::chrono::nanoseconds duration) override {
    // With a count of 6, six waits succeed and move the clock; the seventh returns false and
    // leaves the clock where it is.
    if (left_-- <= 0) return false;
    clock_->advance(duration);
    return true;
  }
  void stop() override { left_ = 0; }

 private:
  std::shared_ptr<FakeClock> clock_;
  std::atomic<int> left_;
};

struct Fixture {
  std::shared_ptr<ScriptedProbes> probes = std::make_shared<ScriptedProbes>();
  std::shared_ptr<RecordingEventSink> events = std::make_shared<RecordingEventSink>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

  // By default the launcher is a command that exits with success at once, and there is no pool.
  // The pool is passed as a plain pointer, so the caller has to keep it alive while the state uses
  // it.
  std::shared_ptr<MinecraftStatusState> make(std::shared_ptr<Sleeper> sleeper = nullptr, TaskPool* pool = nullptr,
                                             std::vector<std::string> launcher = {"true"}) {
    MinecraftStatusState::Options options;
    options.probes = probes;
    options.events = events;
    options.clock = clock;
    // The fake sleeper gets the same clock as the state, so waits and measured time agree.
    options.sleeper = sleeper ? sleeper : std::make_shared<FakeSleeper>(clock);
    options.pool = pool;
    options.launcher = std::move(launcher);
    return MinecraftStatusState::create(std::move(options));
  }
  // Also checks each event's name on the way, so tests can compare payloads alone.
  std::vector<Json> status_events() const {
    std::vector<Json> payloads;
    for (const auto& [name, payload] : events->events()) {
      EXPECT_EQ(name, "minecraft:status-changed");
      payloads.push_back(payload);
    }
    return payloads;
  }
};

TEST(MinecraftStatus, StatusFollowsTheProbesInOrder) {
  struct Case {
    bool running, registered, folder;
    std::string status;
    int registered_calls, folder_calls;
  };
  // The call counts show where the questions stop: the first yes ends them, so the folder is
  // looked for after both the process and the package gave no.
  const Case cases[] = {
      {true, true, true, "running", 0, 0},  // a running game needs no further question
      {false, true, false, "installed", 1, 0},
      {false, false, true, "installed", 1, 1},
      {false, false, false, "not_installed", 1, 1},
  };
  // A new fixture per case starts the counters and the last known status afresh.
  for (const auto& c : cases) {
    Fixture f;
    f.probes->running = [&] { return c.running; };
    f.probes->registered = [&] { return c.registered; };
    f.probes->folder = [&] { return c.folder; };
    auto state = f.make();
    EXPECT_EQ(state->check(), c.status);
    EXPECT_EQ(f.probes->registered_calls, c.registered_calls) << c.status;
    EXPECT_EQ(f.probes->folder_calls, c.folder_calls) << c.status;
    EXPECT_EQ(state->last_status(), c.status);
  }
}

TEST(MinecraftStatus, EmitsOnlyWhenTheStatusChanges) {
  Fixture f;
  bool running = false;
  f.probes->folder = [] { return true; };
  f.probes->running = [&] { return running; };
  auto state = f.make();
  EXPECT_EQ(state->check(), "installed");
  EXPECT_EQ(state->check(), "installed");
  running = true;
  EXPECT_EQ(state->check(), "running");
  EXPECT_EQ(state->check(), "running");
  // Four checks give two events. The first counts as a change because no status was known before
  // it.
  EXPECT_EQ(f.status_events(), (std::vector<Json>{"installed", "running"}));
  // Every call that finds no check running asks anew.
  EXPECT_EQ(f.probes->running_calls, 4);
}

// Blocks the process probe until released; tells when a check has entered it.
struct Gate {
  // A promise can be set once and throws the second time, so probes using the gate guard it with a
  // flag that lets just the first call through.
  std::promise<void> entered;
  std::promise<void> opener;
  std::shared_future<void> release;
  // The future comes from opener, which must therefore be declared before release.
  Gate() : release(opener.get_future().share()) {}
};

TEST(MinecraftStatus, CallersDuringACheckShareItsResult) {
  Fixture f;
  // Held by shared pointer and copied into the probe, so the gate lives as long as anything that
  // may still wait on it.
  auto gate = std::make_shared<Gate>();
  std::atomic<bool> first{true};
  f.probes->running = [gate, &first] {
    if (first.exchange(false)) {
      gate->entered.set_value();
      gate->release.wait();
    }
    return true;
  };
  auto state = f.make();
  auto a = std::async(std::launch::async, [&] { return state->check(); });
  // The second caller starts after the first is known to be inside the probe; otherwise it might
  // begin a check of its own.
  gate->entered.get_future().wait();
  std::atomic<bool> b_calling{false};
  auto b = std::async(std::launch::async, [&] {
    b_calling = true;
    return state->check();
  });
  while (!b_calling) std::this_thread::yield();
  // The flag says that the second thread is running, not that it has reached check(), hence the
  // pause before the gate opens.
  std::this_thread::sleep_for(100ms);  // let the second caller reach its wait
  gate->opener.set_value();
  EXPECT_EQ(a.get(), "running");
  EXPECT_EQ(b.get(), "running");
  // One question answered both callers.
  EXPECT_EQ(f.probes->running_calls, 1);
  EXPECT_EQ(f.status_events(), (std::vector<Json>{"running"}));
}

TEST(MinecraftStatus, AHungProbeIsGivenUpAfterFourSecondsAndWaitersReturn) {
  Fixture f;
  // The check gives up on this probe while it is still waiting, so the probe needs its own share
  // of the gate.
  auto gate = std::make_shared<Gate>();
  std::atomic<bool> first{true};
  f.probes->running = [gate, &first] {
    if (first.exchange(false)) {
      gate->entered.set_value();
      gate->release.wait();  // hangs until the end of the test
    }
    return true;
  };
  // Makes the abandoned process probe visible: the check goes on to the folder and ends as
  // installed.
  f.probes->folder = [] { return true; };
  auto state = f.make();
  // Measured in real time, as nothing here moves the fixture's fake clock.
  auto started = std::chrono::steady_clock::now();
  auto a = std::async(std::launch::async, [&] { return state->check(); });
  gate->entered.get_future().wait();
  auto b = std::async(std::launch::async, [&] { return state->check(); });
  // Waits with a bound so that a check that hangs fails the test instead of blocking it.
  ASSERT_EQ(a.wait_for(30s), std::future_status::ready);
  ASSERT_EQ(b.wait_for(30s), std::future_status::ready);
  // Rules out giving up early, which would report a slow but working probe as no.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 4s);
  // The hung probe answered "no": the game counts as not running.
  EXPECT_EQ(a.get(), "installed");
  // A second question to the process probe would have answered yes and given running. Installed
  // means that this caller received the first check's result.
  EXPECT_EQ(b.get(), "installed");
  // Lets the stuck probe return so that its thread can end.
  gate->opener.set_value();
}

TEST(MinecraftStatus, AThrowingProbeCountsAsNoAndReleasesWaiters) {
  Fixture f;
  // Both early probes throw, so the answer has to come from the third one.
  f.probes->running = []() -> bool { throw std::runtime_error("process list broke"); };
  f.probes->registered = []() -> bool { throw std::runtime_error("registry broke"); };
  f.probes->folder = [] { return true; };
  auto state = f.make();
  std::vector<std::future<std::string>> callers;
  // Whether the calls overlap or not, each has to receive an answer. A check that let the
  // exception escape could leave the waiting callers stuck.
  for (int i = 0; i < 4; ++i) callers.push_back(std::async(std::launch::async, [&] { return state->check(); }));
  for (auto& caller : callers) {
    ASSERT_EQ(caller.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(caller.get(), "installed");
  }
  // A check after the failures still runs, so no check in progress was left marked behind.
  EXPECT_EQ(state->check(), "installed");
}

TEST(MinecraftStatus, FollowUpChecksRunEveryTwoSecondsForTwentySeconds) {
  Fixture f;
  // Filled by the probe on whichever thread checks, and read after the pool has shut down.
  std::vector<std::chrono::seconds> asked_at;
  const auto start = f.clock->steady_now();
  f.probes->folder = [] { return true; };
  // The game comes up five seconds after the launch.
  f.probes->running = [&] {
    auto at = std::chrono::duration_cast<std::chrono::seconds>(f.clock->steady_now() - start);
    asked_at.push_back(at);
    return at >= 5s;
  };
  // Declared before the state so that it is destroyed after it.
  TaskPool pool(2, 0);
  auto state = f.make(nullptr, &pool, {"true"});
  ASSERT_TRUE(state->launch());
  pool.shutdown();  // waits for the follow-up task
  std::vector<std::chrono::seconds> expected;
  // Both ends count: 0, 2, 4 and so on to 20 make eleven checks.
  for (int s = 0; s <= 20; s += 2) expected.push_back(std::chrono::seconds(s));
  EXPECT_EQ(asked_at, expected);
  // The game is up at 5 s but is seen at the 6 s check. The remaining checks find no change and
  // emit nothing.
  EXPECT_EQ(f.status_events(), (std::vector<Json>{"installed", "running"}));
}

TEST(MinecraftStatus, LaunchFailuresNameTheCause) {
  Fixture f;
  // This launcher starts but exits with 1, so the error names the exit code; the next one cannot
  // be started at all, so the error carries the system's reason.
  auto exits_one = f.make(nullptr, nullptr, {"false"});
  auto failed = exits_one->launch();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            "Failed to start minecraft: protocol: start command exited with status: exit code: 1");

  auto missing = f.make(nullptr, nullptr, {"/nonexistent/launcher"});
  failed = missing->launch();
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("Failed to start minecraft: protocol: ")) << failed.error();
  EXPECT_NE(failed.error().find("No such file or directory"), std::string::npos) << failed.error();
  // A launch that did not start checks nothing.
  EXPECT_EQ(f.probes->running_calls, 0);
  // The follow-up checks belong to a successful start, so neither failure may emit a status.
  EXPECT_TRUE(f.events->events().empty());
}

TEST(MinecraftStatus, ALauncherThatStaysWithTheGameCountsAsStarted) {
  Fixture f;
  TaskPool pool(2, 0);
  // Filled in by hand because make() has no parameter for the launcher wait.
  MinecraftStatusState::Options options;
  options.probes = f.probes;
  options.events = f.events;
  options.clock = f.clock;
  options.sleeper = std::make_shared<FakeSleeper>(f.clock);
  options.pool = &pool;
  // Stays for a while, as a launcher that waits for the game it opened.
  options.launcher = {"sh", "-c", "sleep 5", "sh"};
  // Far shorter than the launcher's five seconds, so the wait runs out while it is still alive and
  // the launch must count that as success.
  options.launcher_wait = 300ms;
  auto state = MinecraftStatusState::create(std::move(options));
  EXPECT_TRUE(state->launch());
  pool.shutdown();
  // The follow-up checks ran in full, the same eleven as after a launcher that exits at once.
  EXPECT_EQ(f.probes->running_calls, 11);
}

TEST(MinecraftStatus, PollChecksOnlyWhenTheAnswerChanges) {
  Fixture f;
  // The first answer is only noted; then one answer per 10 s wait.
  std::vector<bool> answers = {false, false, true, true, true, false, false};
  std::size_t next = 0;
  // Each question takes the next answer, and the last one repeats when the list runs out, so extra
  // questions do not read past the end.
  f.probes->running = [&] { return answers[std::min(next++, answers.size() - 1)]; };
  f.probes->folder = [] { return true; };
  // Six waits are allowed, after which the poll ends by itself; otherwise run_poll would not
  // return to the test.
  auto sleeper = std::make_shared<CountedSleeper>(f.clock, 6);
  auto state = f.make(sleeper);
  const auto start = f.clock->steady_now();
  // Answers 0 and 1 are no. Answer 2 is yes, so a check asks for answer 3 and emits running.
  // Answer 4 changes nothing, answer 5 is no, and the check that follows takes answer 6 and emits
  // installed. The last two waits see no change.
  state->run_poll();
  EXPECT_EQ(f.clock->steady_now() - start, 60s);
  // Two changes, each followed by a full check that asks the process probe once more.
  EXPECT_EQ(f.status_events(), (std::vector<Json>{"running", "installed"}));
}

TEST(MinecraftStatus, CapturedProcessListAndRegistryOutput) {
  struct Case {
    std::string output;
    bool lists;
  };
  // The image name matches in any case. The notice that no task matched is ordinary output too, so
  // having some output is not enough.
  const Case process_lists[] = {
      {"\"Minecraft.Windows.exe\",\"10432\",\"Console\",\"1\",\"612,344 K\"\r\n", true},
      {"\"MINECRAFT.WINDOWS.EXE\",\"10432\",\"Console\",\"1\",\"612,344 K\"\r\n", true},
      {"INFO: No tasks are running which match the specified criteria.\r\n", false},
      {"", false},
  };
  for (const auto& c : process_lists)
    EXPECT_EQ(process_list_names_game(c.output, "Minecraft.Windows.exe"), c.lists) << c.output;

  const std::string key =
      "HKEY_CURRENT_USER\\Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\"
      "Repository\\Packages\\";
  // A match needs the Packages key, the literal package name and the full publisher suffix on one
  // line, in any case. One extra letter after the suffix, or a line break inside the name, makes
  // it a no.
  const Case registry[] = {
      {key + "Microsoft.MinecraftUWP_1.21.0.3_x64__8wekyb3d8bbwe\r\n\r\nEnd of search: 1 match(es) found.\r\n", true},
      {key + "MICROSOFT.MINECRAFTUWP_1.0.0.0_X64__8WEKYB3D8BBWE\r\n", true},
      {key + "Microsoft.MinecraftUWP_test\r\n", false},
      {key + "Microsoft.MinecraftUWP_1.0.0.0_x64__8wekyb3d8bbwex\r\n", false},   // another publisher
      {key + "MicrosoftXMinecraftUWP_1.0.0.0_x64__8wekyb3d8bbwe\r\n", false},   // "." is literal
      {"Microsoft.MinecraftUWP_1.0.0.0_x64__8wekyb3d8bbwe\r\n", false},          // not a key below Packages
      {key + "Microsoft.MinecraftUWP_1.0\r\n0_x64__8wekyb3d8bbwe\r\n", false},     // split over lines
      {"End of search: 0 match(es) found.\r\n", false},
  };
  for (const auto& c : registry) EXPECT_EQ(registry_lists_game_package(c.output), c.lists) << c.output;

  // Small codes are written in decimal. The second value is negative as a signed int, -1073741510,
  // and is written as its eight hex digits instead.
  EXPECT_EQ(launcher_exit_text(1), "start command exited with status: exit code: 1");
  EXPECT_EQ(launcher_exit_text(static_cast<int>(0xC000013Au)), "start command exited with status: exit code: 0xc000013a");
}

}  // namespace
}  // namespace tessaline
