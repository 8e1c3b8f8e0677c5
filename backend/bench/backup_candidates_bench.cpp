// byos_list_backup_candidates with sizes over a generated library of 50,000 files, next to
// `du -sb` of the same item folders in the same run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/command_table.hpp"
#include "bench_support.hpp"
#include "library_game.hpp"
#include "ratio_reporter.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr int kPacks = 200;           // resource and behaviour packs, half each
constexpr int kWorlds = 50;
constexpr int kFilesPerItem = 200;    // 250 items × 200 files = 50,000 files

std::string manifest(int n, bool behaviour) {
  char uuid[40];
  std::snprintf(uuid, sizeof uuid, "%08x-0000-4000-8000-%012x", n + 1, n + 1);
  char module[40];
  std::snprintf(module, sizeof module, "%08x-0000-4000-8000-%012x", n + 100'001, n + 100'001);
  return std::string(R"({"format_version":2,"header":{"name":"Pack )") + std::to_string(n) + R"(","uuid":")" + uuid +
         R"(","version":[1,0,0],"min_engine_version":[1,20,0]},"modules":[{"type":")" +
         (behaviour ? "data" : "resources") + R"(","uuid":")" + module + R"(","version":[1,0,0]}]})";
}

struct Library {
  fs::path game;
  std::vector<std::string> item_folders;
};

// The game folder: packs and worlds of 200 files each (in 4 sub-folders), 1 to 8 KiB per file.
const Library& library() {
  static const Library made = [] {
    Library out;
    out.game = bench::work_folder() / "game";
    std::mt19937_64 random(57);
    std::string bytes;
    int file = 0;
    auto fill = [&](const fs::path& folder) {
      for (int i = 0; i < kFilesPerItem - 1; ++i, ++file) {
        bytes.resize(1 + (file * 7919) % 8192);
        bench::fill_game_bytes(bytes, random, file);
        bench::write_bytes(folder / ("part" + std::to_string(i % 4)) / ("f" + std::to_string(i) + ".bin"), bytes);
      }
      out.item_folders.push_back(folder.string());
    };
    for (int n = 0; n < kPacks; ++n) {
      const bool behaviour = n % 2 == 1;
      const fs::path folder = out.game / (behaviour ? "behavior_packs" : "resource_packs") / ("pack" + std::to_string(n));
      bench::write_bytes(folder / "manifest.json", manifest(n, behaviour));
      fill(folder);
    }
    for (int n = 0; n < kWorlds; ++n) {
      const fs::path folder = out.game / "minecraftWorlds" / ("world" + std::to_string(n));
      bench::write_bytes(folder / "level.dat", bench::level_dat(n));
      fill(folder);
    }
    return out;
  }();
  return made;
}

App& app() {
  static std::unique_ptr<App> made = [] {
    ::setenv("APPDATA", (bench::work_folder() / "appdata").c_str(), 1);
    AppOptions options{AppEnvConfig{}};
    options.data_dir = bench::work_folder() / "appdata" / "com.tessaline.app";
    auto created = App::create(std::move(options));
    if (!created) std::abort();
    if (!(*created)->commands().call("settings_set", Json{{"key", "minecraftPath"}, {"value", library().game.string()}}))
      std::abort();
    return std::move(*created);
  }();
  return *made;
}

void CandidatesWithSizes(benchmark::State& state) {
  for (auto _ : state) {
    auto rows = app().commands().call("byos_list_backup_candidates", Json{{"includeSizes", true}});
    if (!rows || rows->size() != static_cast<std::size_t>(kPacks + kWorlds)) {
      const std::string why = rows ? "the listing has " + std::to_string(rows->size()) + " rows" : rows.error();
      state.SkipWithError(why.c_str());
      return;
    }
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(CandidatesWithSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void DuOfTheItemFolders(benchmark::State& state) {
  std::vector<std::string> argv = {"du", "-sb"};
  argv.insert(argv.end(), library().item_folders.begin(), library().item_folders.end());
  for (auto _ : state) bench::tool_round(state, argv, std::chrono::seconds(60), "du failed");
}
BENCHMARK(DuOfTheItemFolders)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::library();  // made before timing starts
  tessaline::app();
  tessaline::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio_with_limit("CandidatesWithSizes", "DuOfTheItemFolders", 1.2);
  tessaline::app().shutdown();
  benchmark::Shutdown();
  return 0;
}
