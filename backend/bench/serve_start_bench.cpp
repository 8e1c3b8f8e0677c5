// A headless start: `tessaline --serve` on an empty home folder, timed from the program's start to
// the line that gives its address (5 rounds, median), then what it holds while idle a second
// later: its threads and any window toolkit library (GTK, WebKit) mapped into it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "serve_program.hpp"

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
  bench::ServeProgram program({.home = home});
  Start start;
  if (!program.started()) return start;
  start.ms = program.start_ms();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const fs::path proc = fs::path("/proc") / std::to_string(program.pid());
  std::error_code ec;
  for (fs::directory_iterator it(proc / "task", ec), end; !ec && it != end; it.increment(ec)) ++start.threads;
  std::ifstream maps(proc / "maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("libgtk") != std::string::npos || line.find("libwebkit") != std::string::npos) ++start.toolkit_maps;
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
