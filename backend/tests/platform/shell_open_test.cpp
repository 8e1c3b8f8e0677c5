// Programs the desktop starts for the application (the browser, the file manager) run with a
// desktop of the test's own: a handler entry for a made-up address scheme and for folders, whose
// program writes its signal state to a file.
#include "platform/shell_open.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/eventually.hpp"
#include "support/files.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ShellOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path data = dir_.path() / "data";
    const fs::path config = dir_.path() / "config";
    const fs::path probe = dir_.path() / "probe";
    // The started program replaces its shell, so the state read is the one it was started with.
    testing::write_file(probe, "#!/bin/sh\nexec grep '^Sig' /proc/self/status > '" + report().string() + "'\n");
    fs::permissions(probe, fs::perms::owner_all);
    testing::write_file(data / "applications" / "signal-probe.desktop",
                        "[Desktop Entry]\nType=Application\nName=Signal probe\nExec=" + probe.string() +
                            " %u\nMimeType=x-scheme-handler/tessaline-probe;inode/directory;\n");
    testing::write_file(config / "mimeapps.list",
                        "[Default Applications]\nx-scheme-handler/tessaline-probe=signal-probe.desktop\n"
                        "inode/directory=signal-probe.desktop\n");
    env_.set("XDG_DATA_HOME", data.string());
    env_.set("XDG_DATA_DIRS", data.string());
    env_.set("XDG_CONFIG_HOME", config.string());
    env_.set("XDG_CONFIG_DIRS", config.string());
  }

  fs::path report() const { return dir_.path() / "signals.txt"; }

  // The started program's mask of blocked signals, once it has written it.
  std::optional<std::uint64_t> started_program_blocked() const {
    std::optional<std::uint64_t> blocked;
    testing::eventually([&] {
      std::ifstream in(report());
      std::string line;
      while (std::getline(in, line))
        if (line.starts_with("SigBlk:")) blocked = std::stoull(line.substr(7), nullptr, 16);
      return blocked.has_value();
    }, 10s, 20ms);
    return blocked;
  }

  TempDir dir_;
  ScopedEnv env_;
};

std::uint64_t bit(int signal) { return std::uint64_t{1} << (signal - 1); }

// As the application's threads do: the termination signals are held back for one waiting thread.
template <class F>
Status with_termination_signals_blocked(F&& open) {
  Status result = ok();
  std::thread caller([&] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    result = open();
  });
  caller.join();
  return result;
}

TEST_F(ShellOpen, AStartedProgramAnswersInterruptHangUpAndTerminate) {
  platform::GioShellOpener opener;
  const struct {
    const char* what;
    std::function<Status()> open;
  } cases[] = {
      {"an address", [&] { return opener.open_url("tessaline-probe://signin?state=1"); }},
      {"a folder", [&] { return opener.open_path(dir_.path().string()); }},
  };
  for (const auto& c : cases) {
    fs::remove(report());
    auto opened = with_termination_signals_blocked(c.open);
    ASSERT_TRUE(opened) << c.what << ": " << opened.error();
    auto blocked = started_program_blocked();
    ASSERT_TRUE(blocked.has_value()) << c.what << ": the program did not start";
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
      EXPECT_EQ(*blocked & bit(signal), 0u) << c.what << ": " << strsignal(signal) << " is blocked";
  }
}

TEST_F(ShellOpen, AnAddressNothingHandlesIsAnError) {
  platform::GioShellOpener opener;
  auto opened = opener.open_url("tessaline-nothing-opens-this://x");
  EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace tessaline
