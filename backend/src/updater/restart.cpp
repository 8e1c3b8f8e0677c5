#include "updater/restart.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "platform/os_error.hpp"

namespace tessaline::updater {

void ExecRestart::restart(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::lock_guard lock(mutex_);
  wanted_.emplace(program, arguments);
}

bool ExecRestart::requested() const {
  std::lock_guard lock(mutex_);
  return wanted_.has_value();
}

Status ExecRestart::exec_if_requested() {
  std::optional<std::pair<std::filesystem::path, std::vector<std::string>>> wanted;
  {
    std::lock_guard lock(mutex_);
    wanted = wanted_;
  }
  if (!wanted) return ok();
  std::vector<std::string> argv = {wanted->first.string()};
  argv.insert(argv.end(), wanted->second.begin(), wanted->second.end());
  std::vector<char*> pointers;
  for (auto& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  // The new program starts with no signal held back (this one waits for its signals itself).
  sigset_t none;
  sigemptyset(&none);
  ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
  ::execv(argv[0].c_str(), pointers.data());
  return fail(fmt::format("cannot start {}: {}", argv[0], platform::os_error_text(errno)));
}

}  // namespace tessaline::updater
