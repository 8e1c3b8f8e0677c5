// Memory of the running program over many backups: 5,000 small packs backed up once through its
// `byos_backup_now` (Google Drive through the connection service, the Drive fake on loopback,
// the default retention of 10 snapshots), then one file of one pack changed and backed up again,
// twelve times, so that every run after the first commits a snapshot and retention decodes what
// the repository lists. For each run: wall time, the program's CPU time, its peak resident
// memory during the run and its resident memory once it answered; then how far the resident
// memory after the twelfth change lies above the memory after the first backup (limit 48 MiB).
// Three rounds, each in a fresh program and fake; medians with their range.
//
//   taskset -c 6,7 build-release/retention_memory_bench
// TESSALINE_BENCH_PACKS sets another number of packs, TESSALINE_BENCH_CHANGES of changes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "drive_backups.hpp"
#include "serve_program.hpp"
#include "support/json.hpp"

namespace tessaline {
namespace {
using bench::spread;
using bench::from_environment;
namespace fs = std::filesystem;

using bench::work_folder;

constexpr int kRounds = 3;

struct RunCost {
  double ms = 0;
  double cpu_ms = 0;
  long peak_kib = 0;   // during the run
  long after_kib = 0;  // once it answered and sent its status
};

struct Round {
  std::vector<RunCost> runs;  // the first backup, then each change
  std::string error;
};

Round backups_in_one_program(int round, int packs, int changes) {
  Round out;
  bench::DriveBackups backups(work_folder() / ("retention-" + std::to_string(round)), packs,
                              "retention-" + std::to_string(round));
  if (!backups.error().empty()) {
    out.error = backups.error();
    return out;
  }
  bench::ServeProgram& program = backups.program();
  const fs::path game = backups.game();
  std::string error;

  std::mt19937_64 random(round + 11);
  std::string bytes(4096, '\0');
  for (int run = 0; run <= changes; ++run) {
    const int expected = run == 0 ? packs : 1;
    if (run > 0) {
      bench::fill_game_bytes(bytes, random, run);
      bench::write_bytes(game / "resource_packs" / ("pack" + std::to_string(run % packs)) / "1.json", bytes);
    }
    RunCost cost;
    program.reset_peak_rss();
    const double cpu_before = program.usage().cpu_ms();
    std::optional<Json> reply;
    cost.ms = bench::timed_ms([&] { reply = program.call("byos_backup_now", Json::object(), &error); });
    cost.cpu_ms = program.usage().cpu_ms() - cpu_before;
    cost.peak_kib = program.usage().peak_rss_kib;
    if (!reply || !reply->is_object() || !reply->value("success", false) || reply->value("uploaded", 0) != expected) {
      out.error = "backup " + std::to_string(run) + " failed: " + (reply ? json::to_compact(*reply) : error);
      return out;
    }
    // What it still holds once its work is done, the status it sends included.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    cost.after_kib = bench::resident_kib(program.pid());
    out.runs.push_back(cost);
  }
  return out;
}

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

void BM_MemoryOverManyBackups(benchmark::State& state) {
  const std::string cores = bench::pinned_cores();
  const int packs = from_environment("TESSALINE_BENCH_PACKS", 5000);
  const int changes = from_environment("TESSALINE_BENCH_CHANGES", 12);
  std::vector<Round> rounds;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      Round done = backups_in_one_program(round, packs, changes);
      if (!done.error.empty()) return state.SkipWithError(done.error.c_str());
      rounds.push_back(std::move(done));
    }
  }
  std::printf("cores %s: %d packs backed up through byos_backup_now, then %d one-file changes; median (range) of %d "
              "rounds\n",
              cores.c_str(), packs, changes, kRounds);
  std::printf("  run   wall ms                CPU ms                 peak MiB            after MiB\n");
  for (int run = 0; run <= changes; ++run) {
    std::vector<double> ms, cpu, peak, after;
    for (const auto& round : rounds) {
      ms.push_back(round.runs[run].ms);
      cpu.push_back(round.runs[run].cpu_ms);
      peak.push_back(mib(round.runs[run].peak_kib));
      after.push_back(mib(round.runs[run].after_kib));
    }
    std::printf("  %3d   %-22s %-22s %-19s %s\n", run, spread(ms, "%.0f (%.0f-%.0f)").c_str(),
                spread(cpu, "%.0f (%.0f-%.0f)").c_str(), spread(peak, "%.1f (%.1f-%.1f)").c_str(),
                spread(after, "%.1f (%.1f-%.1f)").c_str());
  }
  std::vector<double> growth;
  for (const auto& round : rounds) growth.push_back(mib(round.runs.back().after_kib - round.runs.front().after_kib));
  const std::string grown = spread(growth, "%+.1f (%+.1f to %+.1f)");
  std::printf("  resident memory after the last change against after the first backup: %s MiB (limit +48)\n",
              grown.c_str());
  std::sort(growth.begin(), growth.end());
  state.counters["after_growth_MiB"] = bench::median(growth);
  std::fflush(stdout);
}

BENCHMARK(BM_MemoryOverManyBackups)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline

BENCHMARK_MAIN();
