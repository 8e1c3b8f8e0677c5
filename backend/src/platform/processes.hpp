#pragma once

// Other processes: whether a program with a given name is running, and running a program
// (never through a shell) with its output captured and a time limit.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/result.hpp"

namespace tessaline::platform {

inline constexpr const char* kDefaultGameProcessName = "Minecraft.Windows.exe";

class ProcessChecker {
 public:
  virtual ~ProcessChecker() = default;
  // Whether a process with the image name runs; a failure to look counts as not running.
  virtual bool is_running(const std::string& image_name) = 0;
};

// Scans /proc: a process matches when the file name of its program (argv[0] or the executable)
// equals the image name, or its comm does (the kernel keeps only 15 bytes of it).
class ProcProcessChecker final : public ProcessChecker {
 public:
  explicit ProcProcessChecker(std::filesystem::path proc_root = "/proc") : proc_root_(std::move(proc_root)) {}
  bool is_running(const std::string& image_name) override;

 private:
  std::filesystem::path proc_root_;
};

class FakeProcessChecker final : public ProcessChecker {
 public:
  bool is_running(const std::string& image_name) override;
  void set_running(std::vector<std::string> names);
  std::size_t checks() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> running_;
  std::size_t checks_ = 0;
};

struct ChildOutput {
  int exit_status = -1;  // the exit code, or 128 + signal number when killed by a signal
  std::string stdout_bytes;
  std::string stderr_bytes;
};

// What waiting for a child gives: its output, or the error of the wait.
using ChildOutcome = Result<ChildOutput>;

// A started child whose standard output and error are pipes to this process. It runs in a
// process group of its own (its id is the group id), so the group can be ended as a whole.
class SpawnedChild {
 public:
  SpawnedChild() = default;
  SpawnedChild(pid_t pid, int out_fd, int err_fd) : pid_(pid), out_fd_(out_fd), err_fd_(err_fd) {}
  SpawnedChild(SpawnedChild&& other) noexcept;
  SpawnedChild& operator=(SpawnedChild&& other) noexcept;
  SpawnedChild(const SpawnedChild&) = delete;
  SpawnedChild& operator=(const SpawnedChild&) = delete;
  ~SpawnedChild();

  pid_t pid() const { return pid_; }
  // Reads both pipes to their ends and reaps the child.
  ChildOutcome wait();

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
};

struct SpawnOptions {
  std::optional<std::filesystem::path> working_dir;
  // Extra environment entries ("NAME=value") on top of this process's environment.
  std::vector<std::string> extra_env;
};

// argv[0] is looked up in PATH when it has no slash. Standard input is /dev/null.
Result<SpawnedChild> spawn_child(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// The body of a waiting thread: waits for the child, then sends its outcome; a receiver that
// is gone (the caller stopped waiting) just drops it.
void wait_for_child_output(SpawnedChild child, std::promise<ChildOutcome> sender);

// Runs a program without a shell: its own process group, output captured, and when the
// limit passes the whole group is killed and the run fails with a time-out text.
ChildOutcome run_command(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                         const SpawnOptions& options = {});

// Starts a program and leaves it running on its own (output discarded, reaped in the background).
Status launch_detached(const std::vector<std::string>& argv);

}  // namespace tessaline::platform
