// Installing a .mcworld through the running program's `addons_install`, as the Install page asks
// for it, alternated with `cp -r` of the archive's unpacked tree and `unzip -q` of the archive,
// all writing onto the same disk and on the cores this program was started on. Each side reports
// its median wall time with the spread and the CPU time it spent, so an install that keeps a
// single core busy shows it.
//
// The world is shaped as users' worlds (game_content.hpp): a LevelDB folder of 1-2 MiB tables,
// archived by `zip -6` as exports are.
//
// Run it pinned, for example `taskset -c 9-12 install_bench`.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_support.hpp"
#include "game_content.hpp"
#include "ratio_reporter.hpp"
#include "serve_program.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr int kRounds = 5;
constexpr int kWarmups = 1;

struct Fixture {
  fs::path home;
  fs::path tree;     // the world's folder, as the archive unpacks
  fs::path archive;  // Bench World.mcworld
  std::uint64_t bytes = 0;
  std::size_t files = 0;
};

Fixture make_fixture(int megabytes) {
  Fixture f;
  f.home = bench::work_folder() / ("install-" + std::to_string(megabytes));
  f.tree = f.home / "source" / "Bench World";
  f.archive = f.home / "source" / "Bench World.mcworld";
  const auto world = bench::make_world(f.tree, megabytes);
  f.bytes = world.bytes;
  f.files = world.files;
  if (!bench::run_shell("cd '" + f.tree.string() + "' && zip -6 -qr '" + f.archive.string() + "' ."))
    std::fprintf(stderr, "zip failed\n");
  return f;
}

void BM_InstallWorld(benchmark::State& state) {
  const int megabytes = static_cast<int>(state.range(0));
  const Fixture f = make_fixture(megabytes);
  bench::ServeProgram program({.home = f.home});
  if (!program.started()) return state.SkipWithError("the program did not start");
  const fs::path worlds = bench::game_folder_in(f.home / "appdata") / "minecraftWorlds";
  const fs::path copied = f.home / "copied";
  const fs::path unzipped = f.home / "unzipped";
  auto clear = [](const fs::path& folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  };

  bench::Comparison comparison("install of a " + std::to_string(megabytes) + " MB .mcworld", kRounds, kWarmups);
  comparison.add("addons_install", [&] {
    std::string error;
    const auto cost = program.measure([&] {
      auto reply = program.call("addons_install", {{"filePaths", Json::array({f.archive.string()})}}, &error);
      const bool installed = reply && reply->is_object() && reply->value("success", false);
      if (!installed) std::fprintf(stderr, "the install failed: %s\n", reply ? json::to_compact(*reply).c_str() : error.c_str());
      return installed;
    });
    clear(worlds);
    return cost;
  });
  comparison.add("cp -r", [&] {
    const auto cost = bench::run_shell_measured("cp -r '" + f.tree.string() + "' '" + copied.string() + "'");
    clear(copied);
    return cost;
  });
  comparison.add("unzip -q", [&] {
    const auto cost = bench::run_shell_measured("unzip -q '" + f.archive.string() + "' -d '" + unzipped.string() + "'");
    clear(unzipped);
    return cost;
  });
  comparison.ratio("addons_install", "cp -r", 2.0);
  comparison.ratio("addons_install", "unzip -q", 0.25);
  comparison.run_in(state);
  std::error_code ignored;
  state.counters["archive_MiB"] = static_cast<double>(fs::file_size(f.archive, ignored)) / (1024.0 * 1024.0);
  state.counters["content_MiB"] = static_cast<double>(f.bytes) / (1024.0 * 1024.0);
  state.counters["files"] = static_cast<double>(f.files);
  state.counters["program_peak_rss_MiB"] = static_cast<double>(program.stop().peak_rss_kib) / 1024.0;
  clear(f.home);
}

// Real time: every side works in another process.
BENCHMARK(BM_InstallWorld)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace tessaline

BENCHMARK_MAIN();
