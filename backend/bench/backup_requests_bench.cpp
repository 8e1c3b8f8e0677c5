// Requests a first backup sends to Google Drive for each item, through the running program's
// `byos_backup_now` (signed in on the hosted back end's fake, Google Drive connected through the
// connection service's page, the Drive fake of fake_services on loopback): first backups of
// 1,000 and 5,000 small packs, each in a fresh program and fake, three rounds each. For each size:
// the requests per item as the Drive fake counted them, by kind (listings and name searches,
// uploads, copies, folders made, other), the wall time and the program's CPU time; then the
// ratio of requests per item between the two sizes, and what a one-file change sends after the
// first backup. Medians with their range.
//
//   taskset -c 4,5 build-release/backup_requests_bench
// TESSALINE_BENCH_PACKS="2000,10000" sets the two sizes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "drive_backups.hpp"
#include "serve_program.hpp"
#include "support/http_client.hpp"
#include "support/json.hpp"

namespace tessaline {
namespace {
using bench::spread;

using bench::work_folder;

constexpr int kRounds = 3;

std::vector<int> sizes() {
  std::vector<int> out;
  if (const char* text = std::getenv("TESSALINE_BENCH_PACKS")) {
    std::stringstream list(text);
    for (std::string part; std::getline(list, part, ',');)
      if (const int value = std::atoi(part.c_str()); value > 0) out.push_back(value);
  }
  if (out.size() != 2) out = {1000, 5000};
  return out;
}

// The Drive fake's request counts by kind.
std::map<std::string, double> counts_at(const std::string& drive) {
  std::map<std::string, double> out;
  http::Client http;
  auto reply = http.send(http::get(drive + "/__fake/request-counts"));
  if (!reply || reply->status != 200) return out;
  auto counts = json::parse_text(reply->body);
  if (!counts || !counts->is_object()) return out;
  for (const auto& [kind, count] : counts->items())
    if (count.is_number()) out[kind] = count.get<double>();
  return out;
}

std::map<std::string, double> difference(std::map<std::string, double> after, const std::map<std::string, double>& before) {
  for (const auto& [kind, count] : before) after[kind] -= count;
  return after;
}

struct Run {
  double ms = 0;
  double cpu_ms = 0;
  std::map<std::string, double> requests;         // the first backup's, by kind
  std::map<std::string, double> change_requests;  // a one-file change's after it
  std::string error;
};

Run first_backup(int packs, int round) {
  Run out;
  const std::string name = "requests-" + std::to_string(packs) + "-" + std::to_string(round);
  bench::DriveBackups backups(work_folder() / name, packs, name);
  if (!backups.error().empty()) {
    out.error = backups.error();
    return out;
  }
  bench::ServeProgram& program = backups.program();
  const std::string drive = backups.drive_url();
  std::string error;
  auto backup = [&](int expected) -> bool {
    auto reply = program.call("byos_backup_now", Json::object(), &error);
    if (reply && reply->is_object() && reply->value("success", false) && reply->value("uploaded", 0) == expected)
      return true;
    out.error = "the backup failed: " + (reply ? json::to_compact(*reply) : error);
    return false;
  };
  const auto before = counts_at(drive);
  const double cpu_before = program.usage().cpu_ms();
  bool done = false;
  out.ms = bench::timed_ms([&] { done = backup(packs); });
  out.cpu_ms = program.usage().cpu_ms() - cpu_before;
  if (!done) return out;
  const auto after = counts_at(drive);
  out.requests = difference(after, before);
  if (out.requests["total"] <= 0) {
    out.error = "the Drive fake counted no requests";
    return out;
  }

  std::mt19937_64 random(packs + round + 7919);
  std::string bytes(4096, '\0');
  bench::fill_game_bytes(bytes, random, 1);
  bench::write_bytes(backups.game() / "resource_packs" / "pack0" / "1.json", bytes);
  if (!backup(1)) return out;
  out.change_requests = difference(counts_at(drive), after);
  return out;
}

double median_of(const std::vector<Run>& runs, const std::function<double(const Run&)>& value) {
  std::vector<double> values;
  for (const auto& run : runs) values.push_back(value(run));
  return bench::median(values);
}

// What a kind of request costs per item, as its median (range) over the rounds.
std::string per_item(const std::vector<Run>& runs, int packs, const std::vector<std::string>& kinds) {
  std::vector<double> values;
  for (const auto& run : runs) {
    double sum = 0;
    for (const auto& kind : kinds)
      if (auto found = run.requests.find(kind); found != run.requests.end()) sum += found->second;
    values.push_back(sum / packs);
  }
  return spread(values, "%.3f (%.3f-%.3f)");
}

// The requests of a kind that the one-file change sent, as its median (range) over the rounds.
std::string change(const std::vector<Run>& runs, const std::string& kind) {
  std::vector<double> values;
  for (const auto& run : runs) {
    auto found = run.change_requests.find(kind);
    values.push_back(found == run.change_requests.end() ? 0 : found->second);
  }
  return spread(values, "%.0f (%.0f-%.0f)");
}

void BM_FirstBackupRequestsPerItem(benchmark::State& state) {
  const std::string cores = bench::pinned_cores();
  const std::vector<int> counts = sizes();
  std::map<int, std::vector<Run>> runs;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round)
      for (const int packs : counts) {
        Run run = first_backup(packs, round);
        if (!run.error.empty()) return state.SkipWithError(run.error.c_str());
        runs[packs].push_back(std::move(run));
      }
  }
  std::printf("cores %s: first backups of small packs through byos_backup_now to the Drive fake; median (range) of %d "
              "rounds\n",
              cores.c_str(), kRounds);
  const std::vector<std::string> known = {"list", "upload", "uploadChunk", "copy", "createFolder"};
  std::vector<std::string> others;
  for (const auto& run : runs[counts[0]])
    for (const auto& [kind, count] : run.requests)
      if (kind != "total" && std::find(known.begin(), known.end(), kind) == known.end() &&
          std::find(others.begin(), others.end(), kind) == others.end())
        others.push_back(kind);
  for (const int packs : counts) {
    const auto& of = runs[packs];
    std::vector<double> ms, cpu;
    for (const auto& run : of) {
      ms.push_back(run.ms);
      cpu.push_back(run.cpu_ms);
    }
    std::printf("  %5d items: %s requests per item (listings and searches %s, uploads %s, copies %s, folders made "
                "%s, other %s)\n",
                packs, per_item(of, packs, {"total"}).c_str(), per_item(of, packs, {"list"}).c_str(),
                per_item(of, packs, {"upload", "uploadChunk"}).c_str(), per_item(of, packs, {"copy"}).c_str(),
                per_item(of, packs, {"createFolder"}).c_str(), per_item(of, packs, others).c_str());
    std::printf("               wall %s ms, CPU %s ms; a one-file change then sends %s requests (%s listings and "
                "searches)\n",
                spread(ms, "%.0f (%.0f-%.0f)").c_str(), spread(cpu, "%.0f (%.0f-%.0f)").c_str(),
                change(of, "total").c_str(), change(of, "list").c_str());
    const std::string at = "_" + std::to_string(packs);
    state.counters["requests_per_item" + at] =
        median_of(of, [packs](const Run& run) { return run.requests.at("total") / packs; });
  }
  const double small = state.counters["requests_per_item_" + std::to_string(counts[0])];
  const double large = state.counters["requests_per_item_" + std::to_string(counts[1])];
  state.counters["ratio"] = large / small;
  std::printf("  requests per item at %d against %d items: %.3fx (limit: at most 3.5 per item, not growing)\n", counts[1],
              counts[0], large / small);
  std::fflush(stdout);
}

BENCHMARK(BM_FirstBackupRequestsPerItem)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline

BENCHMARK_MAIN();
