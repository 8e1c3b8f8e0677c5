// The library listing of a generated game folder with 1,000 packs and 100 worlds, cold (nothing
// cached, every size unknown), warm (every size known) and from the library cache, next to shell
// pipelines that only find and parse the same manifest.json files.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench_support.hpp"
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
    Game g{bench::work_folder(), bench::work_folder() / "com.mojang"};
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

void shell(benchmark::State& state, const std::string& pipeline) {
  for (auto _ : state) bench::tool_round(state, {"sh", "-c", pipeline}, std::chrono::seconds(120), "failed: " + pipeline);
}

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
    for (const std::string theirs : {"FindAndJq", "FindAndPython"})
      reporter.print_ratio(ours + " / " + theirs, ours, theirs, 3);
  benchmark::Shutdown();
  return 0;
}
