// The library listing of a generated game folder with 1,000 packs and 100 worlds, cold (nothing
// cached, every size unknown), warm (every size known) and from the library cache, next to shell
// pipelines that only find and read (`cat`) or parse the same manifest.json files; and the same
// listing through the running program's commands next to `find … -exec cat`.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "serve_program.hpp"
#include "library/addon_grouping.hpp"
#include "library/folder_size_cache.hpp"
#include "library/library_cache.hpp"
#include "library/library_scan.hpp"
#include "library/world_listing.hpp"
#include "ratio_reporter.hpp"
#include "worlds/nbt.hpp"
#include "worlds/world.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

void write(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string uuid_of(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", n, n * 7);
  return text;
}

std::string level_dat(int n) {
  auto entry = [](const char* type, Json value) { return nbt_typed(type, std::move(value)); };
  const Json root = {{"name", ""},
                     {"type", "compound"},
                     {"value",
                      {{"LevelName", entry("string", "World " + std::to_string(n))},
                       {"Generator", entry("int", 1)},
                       {"GameType", entry("int", n % 3)},
                       {"Difficulty", entry("int", 2)},
                       {"RandomSeed", entry("long", long_to_json(123456789LL * n))},
                       {"LastPlayed", entry("long", long_to_json(1700000000))},
                       {"StorageVersion", entry("int", 10)},
                       {"Time", entry("long", long_to_json(24000LL * n))}}}};
  return encode_level_dat(10, *nbt_serialize(root));
}

// 600 resource packs (every fifth named by a language key), 300 behaviour packs depending on a
// resource pack each, 100 skin packs, and 100 worlds applying two packs; made once per run.
struct Game {
  fs::path base;
  fs::path root;
};

const Game& game() {
  static const Game made = [] {
    // Where a program started with the home below finds its game folder.
    Game g{bench::work_folder(), bench::game_folder_in(bench::work_folder() / "home" / "appdata")};
    const std::string icon(2048, 'i');
    for (int i = 0; i < 1000; ++i) {
      const char* folder = i < 600 ? "resource_packs" : i < 900 ? "behavior_packs" : "skin_packs";
      const fs::path pack = g.root / folder / ("pack" + std::to_string(i));
      const bool keyed = i < 600 && i % 5 == 0;
      Json manifest = {{"format_version", 2},
                       {"header",
                        {{"name", keyed ? "pack.name" : "Pack " + std::to_string(i)},
                         {"description", keyed ? "pack.description" : "A generated pack"},
                         {"uuid", uuid_of(i)},
                         {"version", {1, 0, i % 10}},
                         {"min_engine_version", {1, 20, 0}}}},
                       {"modules", Json::array({{{"type", "resources"}, {"uuid", uuid_of(i + 100000)}, {"version", {1, 0, 0}}}})}};
      if (i >= 600 && i < 900) manifest["dependencies"] = Json::array({{{"uuid", uuid_of(i - 600)}, {"version", {1, 0, 0}}}});
      write(pack / "manifest.json", manifest.dump(2));
      write(pack / "pack_icon.png", icon);
      if (keyed) write(pack / "texts/en_US.lang", "pack.name=Localised " + std::to_string(i) + "\npack.description=Text\n");
    }
    for (int w = 0; w < 100; ++w) {
      const fs::path world = g.root / "minecraftWorlds" / ("world" + std::to_string(w));
      write(world / "level.dat", level_dat(w));
      write(world / "levelname.txt", "World " + std::to_string(w));
      write(world / "world_icon.jpeg", icon);
      write(world / "world_resource_packs.json", Json::array({{{"pack_id", uuid_of(w)}, {"version", {1, 0, 0}}}}).dump());
      write(world / "world_behavior_packs.json", Json::array({{{"pack_id", uuid_of(600 + w)}, {"version", {1, 0, 0}}}}).dump());
    }
    return g;
  }();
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
// first listing and a repeat, and alternates with `find … -exec cat` of the manifests on the
// same cores.
void ThroughCommandAgainstFindCat(benchmark::State& state) {
  // The pin it was started with; told again at the end, in case something outside changed it.
  const std::string cores = bench::pinned_cores();
  constexpr int kRounds = 5;
  const fs::path home = game().base / "home";
  const std::string find_cat = "find '" + game().root.string() + "' -name manifest.json -exec cat {} + > /dev/null";
  std::vector<double> first, repeat, theirs;
  std::size_t listed = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      bench::ServeProgram program({.home = home});
      if (!program.started()) return state.SkipWithError("the program did not start");
      auto list = [&]() -> bool {
        std::string error;
        auto addons = program.call("addons_scan_grouped", Json::object(), &error);
        auto worlds = program.call("worlds_scan", Json::object(), &error);
        if (!addons || !worlds || !worlds->is_array()) return false;
        listed = worlds->size();
        return true;
      };
      bool ok = true;
      first.push_back(bench::timed_ms([&] { ok = list(); }));
      repeat.push_back(bench::timed_ms([&] { ok = ok && list(); }));
      program.stop();
      if (!ok) return state.SkipWithError("a listing command failed");
      bool walked = true;
      theirs.push_back(bench::timed_ms([&] { walked = bench::run_shell(find_cat); }));
      if (!walked) return state.SkipWithError("find failed");
    }
  }
  const double first_ms = bench::median(first), repeat_ms = bench::median(repeat), theirs_ms = bench::median(theirs);
  state.counters["first_listing_ms"] = first_ms;
  state.counters["repeat_listing_ms"] = repeat_ms;
  state.counters["find_cat_ms"] = theirs_ms;
  std::printf("cores %s: listing through the commands (%zu worlds) / find -exec cat of the manifests: first %.1f ms, "
              "repeat %.1f ms / %.1f ms (medians of %d alternated rounds), ratios %.2f and %.2f\n",
              (cores + (bench::pinned_cores() == cores ? "" : ", then " + bench::pinned_cores())).c_str(), listed, first_ms, repeat_ms, theirs_ms, kRounds, first_ms / theirs_ms,
              repeat_ms / theirs_ms);
  std::fflush(stdout);
}
BENCHMARK(ThroughCommandAgainstFindCat)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void shell(benchmark::State& state, const std::string& pipeline) {
  for (auto _ : state) bench::tool_round(state, {"sh", "-c", pipeline}, std::chrono::seconds(120), "failed: " + pipeline);
}

void FindAndCat(benchmark::State& state) {
  shell(state, "find '" + game().root.string() + "' -name manifest.json -exec cat {} + > /dev/null");
}
BENCHMARK(FindAndCat)->Unit(benchmark::kMillisecond)->UseRealTime();

void FindAndJq(benchmark::State& state) {
  shell(state, "find '" + game().root.string() + "' -name manifest.json -print0 | xargs -0 jq -c . > /dev/null");
}
BENCHMARK(FindAndJq)->Unit(benchmark::kMillisecond)->UseRealTime();

void FindAndPython(benchmark::State& state) {
  shell(state, "find '" + game().root.string() +
                   "' -name manifest.json -print0 | xargs -0 python3 -c "
                   "'import json,sys; [json.load(open(p)) for p in sys.argv[1:]]'");
}
BENCHMARK(FindAndPython)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::game();  // made before timing starts
  tessaline::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const std::string ours : {"ColdListing", "WarmListing", "CachedListing"})
    for (const std::string theirs : {"FindAndCat", "FindAndJq", "FindAndPython"})
      reporter.print_ratio(ours + " / " + theirs, ours, theirs, 3);
  benchmark::Shutdown();
  return 0;
}
