#include "platform/processes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "platform/os_error.hpp"

extern char** environ;

namespace tessaline::platform {
namespace fs = std::filesystem;
namespace {

std::string read_small_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > 64 * 1024) break;
  }
  return text;
}

bool all_digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string file_name_of(std::string_view path) {
  // Programs run through a Windows compatibility layer show Windows paths.
  auto slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

bool ProcProcessChecker::is_running(const std::string& image_name) {
  if (image_name.empty()) return false;
  std::string comm_name = image_name.substr(0, 15);
  std::error_code ec;
  for (fs::directory_iterator it(proc_root_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string pid = it->path().filename().string();
    if (!all_digits(pid)) continue;
    std::string comm = read_small_file(it->path() / "comm");
    while (!comm.empty() && comm.back() == '\n') comm.pop_back();
    std::string cmdline = read_small_file(it->path() / "cmdline");
    std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
    if (file_name_of(argv0) == image_name) return true;
    std::error_code link_ec;
    fs::path exe = fs::read_symlink(it->path() / "exe", link_ec);
    if (!link_ec && exe.filename() == image_name) return true;
    // comm is cut to 15 bytes: a match there counts only with nothing longer to compare.
    if (comm == image_name || (image_name.size() > 15 && comm == comm_name && argv0.empty() && link_ec))
      return true;
  }
  return false;
}

bool FakeProcessChecker::is_running(const std::string& image_name) {
  std::lock_guard lock(mutex_);
  ++checks_;
  return std::find(running_.begin(), running_.end(), image_name) != running_.end();
}

void FakeProcessChecker::set_running(std::vector<std::string> names) {
  std::lock_guard lock(mutex_);
  running_ = std::move(names);
}

std::size_t FakeProcessChecker::checks() const {
  std::lock_guard lock(mutex_);
  return checks_;
}

SpawnedChild::SpawnedChild(SpawnedChild&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      out_fd_(std::exchange(other.out_fd_, -1)),
      err_fd_(std::exchange(other.err_fd_, -1)) {}

SpawnedChild& SpawnedChild::operator=(SpawnedChild&& other) noexcept {
  if (this != &other) {
    close_fd(out_fd_);
    close_fd(err_fd_);
    pid_ = std::exchange(other.pid_, -1);
    out_fd_ = std::exchange(other.out_fd_, -1);
    err_fd_ = std::exchange(other.err_fd_, -1);
  }
  return *this;
}

SpawnedChild::~SpawnedChild() {
  close_fd(out_fd_);
  close_fd(err_fd_);
  // A child never waited for is reaped in the background so it leaves no zombie.
  if (pid_ > 0) {
    pid_t pid = pid_;
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
}

ChildOutcome SpawnedChild::wait() {
  if (pid_ <= 0) return fail("no child process");
  ChildOutput output;
  std::string* sinks[2] = {&output.stdout_bytes, &output.stderr_bytes};
  int* fds[2] = {&out_fd_, &err_fd_};
  char buffer[16 * 1024];
  while (out_fd_ >= 0 || err_fd_ >= 0) {
    pollfd polled[2];
    int count = 0;
    int which[2];
    for (int i = 0; i < 2; ++i) {
      if (*fds[i] < 0) continue;
      polled[count] = {*fds[i], POLLIN, 0};
      which[count++] = i;
    }
    if (::poll(polled, count, -1) < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    for (int k = 0; k < count; ++k) {
      if (!polled[k].revents) continue;
      int i = which[k];
      ssize_t n = ::read(*fds[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        close_fd(*fds[i]);
      }
    }
  }
  int status = 0;
  pid_t pid = std::exchange(pid_, -1);
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail(os_error_text(errno));
  }
  if (WIFEXITED(status)) output.exit_status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) output.exit_status = 128 + WTERMSIG(status);
  return output;
}

namespace {

Result<pid_t> spawn_with(const std::vector<std::string>& argv, const SpawnOptions& options, int out_fd,
                         int err_fd) {
  if (argv.empty() || argv[0].empty()) return fail("no program to run");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  if (options.working_dir) posix_spawn_file_actions_addchdir_np(&actions, options.working_dir->c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A group of its own, and none of this process's blocked or ignored signals.
  sigset_t empty;
  sigemptyset(&empty);
  sigset_t defaults;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; e && *e; ++e) env.push_back(*e);
  for (const auto& extra : options.extra_env) env.push_back(const_cast<char*>(extra.c_str()));
  env.push_back(nullptr);

  pid_t pid = -1;
  int error = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (error != 0) return fail(fmt::format("{}: {}", argv[0], os_error_text(error)));
  return pid;
}

}  // namespace

Result<SpawnedChild> spawn_child(const std::vector<std::string>& argv, const SpawnOptions& options) {
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return fail(os_error_text(errno));
  if (::pipe2(err, O_CLOEXEC) != 0) {
    int saved = errno;
    ::close(out[0]);
    ::close(out[1]);
    return fail(os_error_text(saved));
  }
  auto pid = spawn_with(argv, options, out[1], err[1]);
  ::close(out[1]);
  ::close(err[1]);
  if (!pid) {
    ::close(out[0]);
    ::close(err[0]);
    return fail(pid.error());
  }
  return SpawnedChild(*pid, out[0], err[0]);
}

void wait_for_child_output(SpawnedChild child, std::promise<ChildOutcome> sender) {
  ChildOutcome outcome = child.wait();
  try {
    sender.set_value(std::move(outcome));
  } catch (const std::future_error&) {
  }
}

ChildOutcome run_command(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                         const SpawnOptions& options) {
  auto child = spawn_child(argv, options);
  if (!child) return fail(child.error());
  pid_t group = child->pid();
  std::promise<ChildOutcome> sender;
  auto receiver = sender.get_future();
  std::thread(wait_for_child_output, std::move(*child), std::move(sender)).detach();
  if (receiver.wait_for(limit) == std::future_status::ready) return receiver.get();
  ::killpg(group, SIGKILL);
  return fail(fmt::format("{} did not finish within {} ms", argv[0], limit.count()));
}

Status launch_detached(const std::vector<std::string>& argv) {
  int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd < 0) return fail(os_error_text(errno));
  auto pid = spawn_with(argv, {}, null_fd, null_fd);
  ::close(null_fd);
  if (!pid) return fail(pid.error());
  pid_t child = *pid;
  std::thread([child] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return ok();
}

}  // namespace tessaline::platform
