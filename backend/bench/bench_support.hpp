#pragma once

// What the benchmark programs share besides the ratio reporter: running the standard tool a
// benchmark is measured against, this process's peak memory, a work folder removed at exit, and
// the hosted-service fakes in a process of their own.

#include <benchmark/benchmark.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/processes.hpp"

namespace tessaline::bench {

// A shell command line; true when it exits with status 0.
inline bool run_shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// One round of a tool through the shell. A failure skips the benchmark with `failure` and
// gives false, for the rounds that stop at once.
inline bool tool_round(benchmark::State& state, const std::string& command, const std::string& failure) {
  if (run_shell(command)) return true;
  state.SkipWithError(failure.c_str());
  return false;
}

// The same without a shell: `argv` run with a time limit, its output captured and dropped.
inline bool tool_round(benchmark::State& state, const std::vector<std::string>& argv,
                       std::chrono::milliseconds limit, const std::string& failure) {
  const auto out = platform::run_command(argv, limit);
  if (out && out->exit_status == 0) return true;
  state.SkipWithError(failure.c_str());
  return false;
}

// Rounds of a tool that writes `output`, which is removed after each round outside the timing.
inline void tool_rounds(benchmark::State& state, const std::string& command, const std::string& failure,
                        const std::filesystem::path& output) {
  for (auto _ : state) {
    tool_round(state, command, failure);
    state.PauseTiming();
    std::filesystem::remove_all(output);
    state.ResumeTiming();
  }
}

// This process's peak resident memory so far, in KiB.
inline long peak_rss_kib() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The folder a benchmark program writes its inputs to, under the temporary directory and named
// after the program. It is made on first use, so a run whose filter leaves out every benchmark
// needing it makes nothing, and it is removed with all it holds when the program ends.
class WorkFolder {
 public:
  WorkFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("tessaline-") + program_invocation_short_name + "-XXXXXX"))
            .string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~WorkFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A static object built on first call: whatever static fixture is made in it is built after it,
// so destroyed before it.
inline const std::filesystem::path& work_folder() {
  static const WorkFolder folder;
  return folder.path();
}

#ifndef TESSALINE_FAKE_SERVICES
#define TESSALINE_FAKE_SERVICES "fake_services"
#endif

// `fake_services` serving the named fakes in a child process (the environment variable
// TESSALINE_FAKE_SERVICES may name another build of it), with the base URL of each fake as it
// printed them; given a file, it writes there the endpoints file that points a started program
// at them. Closing its standard input ends it, so this process's memory and time are the
// clients' alone.
class FakeServicesProcess {
 public:
  explicit FakeServicesProcess(const std::vector<std::string>& names, const std::filesystem::path& endpoints_file = {}) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], STDIN_FILENO);
      dup2(from_child[1], STDOUT_FILENO);
      close(to_child[1]);
      close(from_child[0]);
      const char* program = std::getenv("TESSALINE_FAKE_SERVICES");
      if (!program || !*program) program = TESSALINE_FAKE_SERVICES;
      std::vector<char*> argv{const_cast<char*>(program)};
      const std::string endpoints_flag = "--endpoints", endpoints_path = endpoints_file.string();
      if (!endpoints_path.empty()) {
        argv.push_back(const_cast<char*>(endpoints_flag.c_str()));
        argv.push_back(const_cast<char*>(endpoints_path.c_str()));
      }
      for (const auto& name : names) argv.push_back(const_cast<char*>(name.c_str()));
      argv.push_back(nullptr);
      execv(program, argv.data());
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    input_ = fdopen(to_child[1], "w");
    FILE* output = fdopen(from_child[0], "r");
    char line[512];
    while (std::fgets(line, sizeof line, output)) {
      std::string text(line);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      if (text == "ready") break;
      const auto space = text.find(' ');
      if (space != std::string::npos) urls[text.substr(0, space)] = text.substr(space + 1);
    }
  }
  ~FakeServicesProcess() { stop(); }
  FakeServicesProcess(const FakeServicesProcess&) = delete;
  FakeServicesProcess& operator=(const FakeServicesProcess&) = delete;

  // Ends the fakes and waits for the process.
  void stop() {
    if (input_) std::fclose(input_);
    input_ = nullptr;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::map<std::string, std::string> urls;  // fake name → base URL
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  FILE* input_ = nullptr;
};

// Writes a generated file, making its folders.
inline void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::FILE* out = std::fopen(file.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

// Content for generated game files: even-numbered files text-like (compressible), odd ones random,
// as in real worlds and packs.
inline void fill_game_bytes(std::string& bytes, std::mt19937_64& random, int i) {
  static const std::string words = "minecraft:stone chunk biome entity block_entity tick level texture ";
  if (i % 2 == 0) {
    for (std::size_t at = 0; at < bytes.size(); ++at)
      bytes[at] = at % 89 == 0 ? static_cast<char>('0' + random() % 10) : words[(at + i) % words.size()];
  } else {
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
      const std::uint64_t value = random();
      std::memcpy(bytes.data() + at, &value, 8);
    }
  }
}

// The cores this process may run on, as taskset lists them ("0-3,6"). The programs and tools it
// starts inherit them, so both sides of a comparison run on the same cores.
inline std::string pinned_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return "?";
  std::string text;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &set)) continue;
    int last = cpu;
    while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set)) ++last;
    if (!text.empty()) text += ',';
    text += last == cpu ? std::to_string(cpu) : std::to_string(cpu) + "-" + std::to_string(last);
    cpu = last;
  }
  return text;
}

// The middle value of a run of measurements.
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// "median (least-most)" of a run of measurements, written by `format` (three doubles).
inline std::string spread(std::vector<double> values, const char* format) {
  std::sort(values.begin(), values.end());
  char text[96];
  std::snprintf(text, sizeof text, format, median(values), values.front(), values.back());
  return text;
}

// A positive whole number from the environment (a benchmark's size), else `fallback`.
inline int from_environment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

// How long one call of `work` takes, in milliseconds.
template <typename Work>
double timed_ms(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// What one run of a command cost, as the system accounts for it.
struct CommandCost {
  double wall_ms = 0;
  double cpu_ms = 0;  // user and system time of the command and every process it waited for
  long peak_rss_kib = 0;
  int exit_status = -1;  // -1 when it did not start or was ended by a signal
};

inline double timeval_ms(const timeval& time) {
  return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_usec) / 1000.0;
}

extern "C" char** environ;

// Runs `argv` (looked up in PATH) with its output dropped, killed after `limit` (when the system
// gives process descriptors); what it cost.
// The rusage of wait4 counts the processes the command itself waited for, so a pipeline run
// through `sh -c` reports the CPU time of all its stages.
inline CommandCost run_measured(const std::vector<std::string>& argv,
                                std::chrono::milliseconds limit = std::chrono::minutes(10)) {
  CommandCost cost;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> words;
  for (const auto& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  pid_t pid = -1;
  const auto begin = std::chrono::steady_clock::now();
  const int spawned = posix_spawnp(&pid, words.front(), &actions, nullptr, words.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return cost;
  // Waited for without polling, which would take time on the cores the command is measured on.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd ended{pidfd, POLLIN, 0};
    const int waited = ::poll(&ended, 1, static_cast<int>(limit.count()));
    ::close(pidfd);
    if (waited == 0) ::kill(pid, SIGKILL);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) status = -1;
  cost.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  cost.cpu_ms = timeval_ms(usage.ru_utime) + timeval_ms(usage.ru_stime);
  cost.peak_rss_kib = usage.ru_maxrss;
  if (status != -1 && WIFEXITED(status)) cost.exit_status = WEXITSTATUS(status);
  return cost;
}

// A shell command line run as above.
inline CommandCost run_shell_measured(const std::string& command,
                                      std::chrono::milliseconds limit = std::chrono::minutes(10)) {
  return run_measured({"sh", "-c", command}, limit);
}

// The CPU time another process has spent so far, all its threads (ended ones too), in
// milliseconds with nanosecond resolution; /proc's tick counts when the clock is refused.
inline double process_cpu_ms(pid_t pid) {
  clockid_t clock;
  timespec now{};
  if (::clock_getcpuclockid(pid, &clock) == 0 && ::clock_gettime(clock, &now) == 0)
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  // After the command name, which may hold spaces: utime and stime are the 12th and 13th fields.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i)
    if (i == 12 || i == 13) ticks += std::stod(field);
  return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The machine's load averages over 1, 5 and 15 minutes, as uptime prints them.
inline std::string load_average() {
  std::ifstream in("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  if (!(in >> one >> five >> fifteen)) return "?";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f", one, five, fifteen);
  return text;
}

// How many cores `pinned_cores` lists.
inline int pinned_core_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return CPU_COUNT(&set);
}

}  // namespace tessaline::bench
