#include "support/served_program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

#include "support/eventually.hpp"

extern char** environ;

namespace tessaline::testing {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The processes of the session that still run; one that has ended and waits for a parent that
// never reaps it does not count.
std::vector<pid_t> session_members(pid_t session) {
  std::vector<pid_t> members;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_all(entry.path() / "stat");
    // "pid (name) state ppid pgrp session ...": the name may hold spaces and parentheses.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0, group = 0, sid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld %ld", &state, &parent, &group, &sid) != 4) continue;
    if (sid == session && state != 'Z' && state != 'X') members.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return members;
}

}  // namespace

ServedProgram::ServedProgram(const fs::path& home, const std::vector<std::string>& env)
    : ServedProgram(ProgramStart{.home = home, .env = env}) {}

ServedProgram::ServedProgram(const ProgramStart& start) {
  const fs::path out = start.home / "serve.out";
  const fs::path err = start.home / "serve.err";
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& own : start.env) replaced = replaced || own.starts_with(name + "=");
    if (!replaced) entries.push_back(entry);
  }
  entries.insert(entries.end(), start.env.begin(), start.env.end());
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string binary = start.program.string();
  std::string flag = "--serve";
  std::vector<char*> argv = {binary.data()};
  if (start.serve) argv.push_back(flag.data());
  std::vector<std::string> args = start.args;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const std::string cwd = start.home.string();
  pid_ = ::fork();
  if (pid_ == 0) {
    // The child starts as a program started from a shell would: no signal held back.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // A session of its own holds every process it starts, also those it puts in groups of their
    // own (each command it runs), so that its end can wait for them.
    ::setsid();
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out_fd);
  ::close(err_fd);
  errors_ = err;
  if (!start.serve) {
    started_ = pid_ > 0;
    return;
  }
  // The start line names the address and the page token.
  std::smatch match;
  const std::regex line(R"(tessaline: serving http://127\.0\.0\.1:(\d+)/\?token=([^\s&]+))");
  std::string seen;
  started_ = eventually([&] {
    seen = read_all(out);
    return std::regex_search(seen, match, line) || !alive();
  }, 30s, 20ms) && alive();
  if (started_ && std::regex_search(seen, match, line)) {
    port_ = std::stoi(match[1]);
    token_ = match[2];
  }
}

ServedProgram::~ServedProgram() { stop(SIGTERM); }

bool ServedProgram::started() const { return started_ && (port_ > 0 || pid_ > 0); }

std::string ServedProgram::errors() const { return read_all(errors_); }

bool ServedProgram::alive() const {
  if (pid_ <= 0 || status_) return false;
  return ::kill(pid_, 0) == 0 && [&] {
    // A child that has ended but is not reaped yet is no longer running.
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }();
}

std::optional<int> ServedProgram::wait_for_end(std::chrono::seconds limit) {
  if (status_) return status_;
  if (pid_ <= 0) return std::nullopt;
  int status = 0;
  if (!eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit, 20ms)) return std::nullopt;
  status_ = status;
  wait_for_helpers();
  return status_;
}

// The processes the program started (the window's web and network processes, a command it ran in
// a group of its own when an abrupt end left it behind) outlive it for a moment and still write
// into its home, even re-creating a home removed after the program's end; so the program has
// ended once none of them runs. Whatever still runs after a while is killed.
void ServedProgram::wait_for_helpers() const {
  if (pid_ <= 0) return;
  if (eventually([&] { return session_members(pid_).empty(); }, 10s, 20ms)) return;
  for (pid_t member : session_members(pid_)) ::kill(member, SIGKILL);
  (void)eventually([&] { return session_members(pid_).empty(); }, 5s, 20ms);
}

std::optional<int> ServedProgram::end_with(int signal, std::chrono::seconds limit) {
  if (pid_ > 0 && !status_) ::kill(pid_, signal);
  auto ended = wait_for_end(limit);
  if (!ended && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    wait_for_helpers();
    pid_ = -1;
  }
  return ended;
}

void ServedProgram::stop(int signal) {
  if (pid_ <= 0) return;
  (void)end_with(signal);
  pid_ = -1;
}

std::optional<Json> ServedProgram::call(const std::string& name, const Json& args, std::chrono::seconds limit) const {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(limit);
  auto response = client.Post("/ipc/" + name, {{"X-Tessaline-Token", token_}}, json::to_compact(args),
                              "application/json");
  if (!response || response->status != 200) return std::nullopt;
  auto parsed = json::parse_text(response->body);
  if (!parsed) return std::nullopt;
  return *parsed;
}

std::vector<std::string> home_environment(const std::filesystem::path& home, const std::filesystem::path& appdata) {
  return {
      "HOME=" + home.string(),
      "XDG_DATA_HOME=" + (home / "data").string(),
      "XDG_CONFIG_HOME=" + (home / "config").string(),
      "XDG_RUNTIME_DIR=" + home.string(),
      "TMPDIR=" + home.string(),
      "APPDATA=" + appdata.string(),
      "LOCALAPPDATA=" + (home / "localappdata").string(),
  };
}

std::string describe_wait_status(int status) {
  if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "ended with wait status " + std::to_string(status);
}

}  // namespace tessaline::testing
