#pragma once

// Work cut short by the death of its process: a child that runs it, and a trash that kills the
// process right after its move.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "platform/recycle_bin.hpp"

namespace tessaline::testing {

// Runs `body` in a child process and waits for it; true when a signal ended it.
inline bool killed_in_child(const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFSIGNALED(status);
}

// Moves to the trash, then the process dies.
class DyingTrash final : public platform::RecycleBin {
 public:
  explicit DyingTrash(std::filesystem::path root) : inner_(std::move(root)) {}
  Status recycle(const std::filesystem::path& path) override {
    auto moved = inner_.recycle(path);
    ::kill(::getpid(), SIGKILL);
    return moved;
  }

 private:
  platform::FreedesktopTrash inner_;
};

}  // namespace tessaline::testing
