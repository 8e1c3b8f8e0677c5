// The library listing of generated game folders of 1,100 and 5,500 items through the running
// program's commands, next to `find … -exec cat` of the same manifest.json files (and, for
// information, jq and Python parsing them); and, in process for profiling, the listing of 1,100
// items cold (nothing cached, every size unknown), warm (every size known) and from the cache.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "library_game.hpp"
#include "serve_program.hpp"
#include "library/addon_grouping.hpp"
#include "library/folder_size_cache.hpp"
#include "library/library_cache.hpp"
#include "library/library_scan.hpp"
#include "library/world_listing.hpp"
#include "packs/images.hpp"
#include "ratio_reporter.hpp"
#include "worlds/nbt.hpp"
#include "worlds/world.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

using bench::Game;
using bench::make_game;

// The 1,100-item folder the in-process benchmarks share.
const Game& game() {
  static const Game made = make_game(1000, 100);
  return made;
}

// One listing as the interface makes it: the grouped add-ons, then the worlds named from them.
std::size_t list_library(FolderSizeCache* sizes) {
  LibraryCache cache;
  const LibraryScanServices services{sizes, false, &cache};
  auto items = scan_addon_folders(game().root.string(), std::nullopt, std::nullopt, services);
  auto worlds = scan_worlds({game().root.string()}, items, services);
  auto grouped = group_addons(std::move(items));
  return grouped.addons.size() + grouped.addon_pairs.size() + worlds.size();
}

void ColdListing(benchmark::State& state) {
  const fs::path data = game().base / "cold-data";
  for (auto _ : state) {
    state.PauseTiming();
    auto sizes = FolderSizeCache::load(data, {});  // empty: every size is queued
    state.ResumeTiming();
    benchmark::DoNotOptimize(list_library(sizes.get()));
  }
}
BENCHMARK(ColdListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void WarmListing(benchmark::State& state) {
  auto sizes = FolderSizeCache::load(game().base / "warm-data", {});
  // Every folder measured at its current time, as after the size worker's passes.
  for (const auto& item : scan_addon_folders(game().root.string(), std::nullopt, std::nullopt))
    sizes->store(item.path, compute_folder_size(item.path), library_item_millis(item.last_modified));
  for (auto _ : state) benchmark::DoNotOptimize(list_library(sizes.get()));
}
BENCHMARK(WarmListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void CachedListing(benchmark::State& state) {
  LibraryCache cache;
  const std::string key = game().root.string();
  cache.store_grouped(key, group_addons(scan_addon_folders(key, std::nullopt, std::nullopt)));
  for (auto _ : state) benchmark::DoNotOptimize(json::to_compact(json::encode(*cache.grouped(key))));
}
BENCHMARK(CachedListing)->Unit(benchmark::kMillisecond)->UseRealTime();

// The listing through the running program, as the Library page asks for it on opening:
// `addons_scan_grouped`, then `worlds_scan`. Each round starts the program afresh (nothing in
// memory; the folder sizes it measured before are on disk, as after any earlier run), times the
// first listing and a repeat, then `find … -exec cat` of the manifests and, for information, the
// same manifests parsed by jq and by Python, all on the same cores.
void ThroughCommands(benchmark::State& state, const Game& g) {
  const fs::path home = g.base / "home";
  std::unique_ptr<bench::ServeProgram> program;
  // The replies are read after the timing: the page's own reading of them is no part of the
  // program's answer, and neither side of the comparison is charged for it.
  std::optional<std::string> addons, worlds;
  const auto list = [&] {
    addons = program->call_text("addons_scan_grouped", Json::object());
    worlds = program->call_text("worlds_scan", Json::object());
    return addons && worlds;
  };
  std::vector<double> reading_ms;
  const auto listed = [&] {
    const auto begin = std::chrono::steady_clock::now();
    const bool ok = [&] {
      auto grouped = addons ? json::parse_text(*addons) : fail("no reply");
      auto world_list = worlds ? json::parse_text(*worlds) : fail("no reply");
      return grouped && grouped->is_object() && !grouped->value("addons", Json::array()).empty() && world_list &&
             world_list->is_array() && world_list->size() == static_cast<std::size_t>(g.items / 11);
    }();
    reading_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    return ok;
  };
  const std::string root = "'" + g.root.string() + "'";
  bench::Comparison comparison("library listing of " + std::to_string(g.items) + " items", 7);
  comparison.add("first listing", [&] {
    program = std::make_unique<bench::ServeProgram>(bench::ProgramStart{.home = home});
    if (!program->started()) return bench::CommandCost{};
    auto cost = program->measure(list);
    if (!listed()) cost.exit_status = 1;
    return cost;
  });
  comparison.add("repeat listing", [&] {
    auto cost = program->measure(list);
    if (!listed()) cost.exit_status = 1;
    program->stop();
    program.reset();
    return cost;
  });
  comparison.add_shell("find -exec cat", "find " + root + " -name manifest.json -exec cat {} + > /dev/null");
  comparison.add_shell("find | xargs jq", "find " + root + " -name manifest.json -print0 | xargs -0 jq -c . > /dev/null");
  comparison.add_shell("find | xargs python3",
                       "find " + root + " -name manifest.json -print0 | xargs -0 python3 -c "
                       "'import json,sys; [json.load(open(p)) for p in sys.argv[1:]]'");
  comparison.ratio("first listing", "find -exec cat", 0.7);
  comparison.ratio("repeat listing", "find -exec cat", 0.2);
  comparison.run_in(state);
  if (!reading_ms.empty())
    std::printf("  reading both replies afterwards, in this process: %.1f ms (median)\n", bench::median(reading_ms));
}

// What a listing of 10,000 items leaves resident through the running program: the program is
// started on folders whose sizes an earlier run measured, lists once, and its resident memory
// is read when the listing is done, beside the memory it held before it.
void ResidentAfterListing(benchmark::State& state) {
  static const Game large = make_game(9100, 900);
  const fs::path home = large.base / "home";
  {
    // Sizes measured once, as on any start after the first.
    bench::ServeProgram program(bench::ProgramStart{.home = home});
    auto events = program.listen();
    (void)program.call_text("addons_scan_grouped", Json::object());
    (void)program.call_text("worlds_scan", Json::object());
    std::size_t sized = 0;
    while (sized < static_cast<std::size_t>(large.items)) {
      auto payload = events->wait_for("sizes-updated", nullptr, std::chrono::seconds(120));
      if (!payload) break;
      sized += payload->size();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  std::vector<double> before, after;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      bench::ServeProgram program(bench::ProgramStart{.home = home});
      if (!program.started()) {
        state.SkipWithError("the program did not start");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      before.push_back(bench::resident_kib(program.pid()) / 1024.0);
      if (!program.call_text("addons_scan_grouped", Json::object()) || !program.call_text("worlds_scan", Json::object())) {
        state.SkipWithError("the listing failed");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      after.push_back(bench::resident_kib(program.pid()) / 1024.0);
    }
  }
  state.counters["resident_before_MiB"] = bench::median(before);
  state.counters["resident_after_MiB"] = bench::median(after);
  std::printf("a listing of %d items: resident %.1f MiB before, %.1f MiB after (medians of 3, cores %s)\n", large.items,
              bench::median(before), bench::median(after), bench::pinned_cores().c_str());
}
BENCHMARK(ResidentAfterListing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void ThroughCommands1100(benchmark::State& state) { ThroughCommands(state, game()); }
BENCHMARK(ThroughCommands1100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void ThroughCommands5500(benchmark::State& state) {
  static const Game large = make_game(5000, 500);
  ThroughCommands(state, large);
}
BENCHMARK(ThroughCommands5500)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::game();  // made before timing starts
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
