// A headless start: `tessaline --serve` on an empty home folder, timed from the program's start to
// the line that gives its address (5 rounds, median), then what it holds while idle a second
// later: its threads and any window toolkit library (GTK, WebKit) mapped into it.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"

extern char** environ;

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr int kRounds = 5;

struct Start {
  double ms = -1;
  std::size_t threads = 0;
  std::size_t toolkit_maps = 0;
};

Start start_once(const fs::path& home) {
  fs::remove_all(home);
  fs::create_directories(home / "appdata");
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> env = {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
                                  "XDG_CONFIG_HOME=" + (home / "config").string(),
                                  "XDG_RUNTIME_DIR=" + home.string(), "TMPDIR=" + home.string(),
                                  "APPDATA=" + (home / "appdata").string(), "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = TESSALINE_BINARY, serve = "--serve", port = "--port", zero = "0";
  char* argv[] = {program.data(), serve.data(), port.data(), zero.data(), nullptr};
  pid_t pid = -1;
  const auto begin = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  Start start;
  if (spawned != 0) {
    close(out[0]);
    return start;
  }
  std::string text;
  char chunk[512];
  for (ssize_t n; text.find("tessaline: serving ") == std::string::npos && (n = read(out[0], chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(n));
  if (text.find("tessaline: serving ") != std::string::npos)
    start.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const fs::path proc = fs::path("/proc") / std::to_string(pid);
  std::error_code ec;
  for (fs::directory_iterator it(proc / "task", ec), end; !ec && it != end; it.increment(ec)) ++start.threads;
  std::ifstream maps(proc / "maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("libgtk") != std::string::npos || line.find("libwebkit") != std::string::npos) ++start.toolkit_maps;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);
  return start;
}

void BM_HeadlessStart(benchmark::State& state) {
  const fs::path home = bench::work_folder() / "start-home";
  std::vector<double> times;
  Start last;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      last = start_once(home);
      if (last.ms < 0) {
        state.SkipWithError("the program did not print its address");
        return;
      }
      times.push_back(last.ms);
    }
  }
  const double median_ms = bench::median(times);
  state.counters["start_median_ms"] = median_ms;
  state.counters["idle_threads"] = static_cast<double>(last.threads);
  state.counters["toolkit_maps"] = static_cast<double>(last.toolkit_maps);
  std::printf("headless start to serving: %.1f ms (median of %d), %zu threads at idle, %zu GTK/WebKit mappings\n",
              median_ms, kRounds, last.threads, last.toolkit_maps);
  fs::remove_all(home);
}

BENCHMARK(BM_HeadlessStart)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace tessaline

BENCHMARK_MAIN();
