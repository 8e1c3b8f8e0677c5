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

// A user's game folder of `packs` packs (three in five resource packs, every fifth of them named
// by a language key; three in ten behaviour packs depending on a resource pack each; one in ten
// skin packs) and `worlds` worlds applying two packs each. A pack holds what users' packs hold: its
// manifest, a PNG icon, texts/en_US.lang and languages.json, and a few JSON definitions; a world
// its level.dat, name, icon, pack lists and a LevelDB folder. Made once per size.
struct Game {
  fs::path base;  // the home of the program started on it is base / "home"
  fs::path root;
  int items = 0;
};

std::string pack_icon_png() {
  RgbaImage image{128, 128, std::vector<std::uint8_t>(128 * 128 * 4)};
  std::mt19937 random(5);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : (i / 512) * 2 + random() % 16);
  return encode_png(image).value_or(std::string());
}

Game make_game(int packs, int worlds) {
  Game g;
  g.base = bench::work_folder() / ("items-" + std::to_string(packs + worlds));
  g.root = bench::game_folder_in(g.base / "home" / "appdata");
  g.items = packs + worlds;
  const std::string icon = pack_icon_png();
  std::mt19937_64 random(3);
  std::string table(256 * 1024, '\0');
  for (int i = 0; i < packs; ++i) {
    const int slot = i % 10;
    const char* folder = slot < 6 ? "resource_packs" : slot < 9 ? "behavior_packs" : "skin_packs";
    const fs::path pack = g.root / folder / ("pack" + std::to_string(i));
    const bool keyed = slot < 6 && i % 5 == 0;
    const std::string module = slot < 6 ? "resources" : slot < 9 ? "data" : "skin_pack";
    Json manifest = {{"format_version", 2},
                     {"header",
                      {{"name", keyed ? "pack.name" : "Pack " + std::to_string(i)},
                       {"description", keyed ? "pack.description" : "A generated pack"},
                       {"uuid", uuid_of(i)},
                       {"version", {1, 0, i % 10}},
                       {"min_engine_version", {1, 20, 0}}}},
                     {"modules", Json::array({{{"type", module}, {"uuid", uuid_of(i + 1000000)}, {"version", {1, 0, 0}}}})}};
    if (slot >= 6 && slot < 9) manifest["dependencies"] = Json::array({{{"uuid", uuid_of(i - slot)}, {"version", {1, 0, 0}}}});
    write(pack / "manifest.json", manifest.dump(2));
    write(pack / "pack_icon.png", icon);
    write(pack / "texts/en_US.lang",
          (keyed ? "pack.name=Localised " + std::to_string(i) + "\npack.description=Text\n" : std::string()) +
              "item.generated.name=Generated Item\ntile.generated.name=Generated Block\n");
    write(pack / "texts/languages.json", R"(["en_US"])");
    for (int file = 0; file < 3; ++file) {
      Json definition = {{"format_version", "1.20.0"},
                         {"resource_pack_name", "pack" + std::to_string(i)},
                         {"texture_data", Json::object()}};
      for (int entry = 0; entry < 20; ++entry)
        definition["texture_data"]["entry_" + std::to_string(entry)] = {
            {"textures", "textures/blocks/block_" + std::to_string(file * 20 + entry)}};
      write(pack / (slot < 6 ? "textures" : "entities") / ("definitions_" + std::to_string(file) + ".json"),
            definition.dump(2));
    }
  }
  for (int w = 0; w < worlds; ++w) {
    const fs::path world = g.root / "minecraftWorlds" / ("world" + std::to_string(w));
    write(world / "level.dat", level_dat(w));
    write(world / "levelname.txt", "World " + std::to_string(w));
    write(world / "world_icon.jpeg", icon);
    write(world / "world_resource_packs.json", Json::array({{{"pack_id", uuid_of(w * 10)}, {"version", {1, 0, 0}}}}).dump());
    write(world / "world_behavior_packs.json", Json::array({{{"pack_id", uuid_of(w * 10 + 6)}, {"version", {1, 0, 0}}}}).dump());
    write(world / "db/CURRENT", "MANIFEST-000002\n");
    write(world / "db/MANIFEST-000002", std::string(200, 'm'));
    bench::fill_game_bytes(table, random, w);
    write(world / "db/000005.ldb", table);
    write(world / "db/000006.log", table.substr(0, 16 * 1024));
  }
  return g;
}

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
