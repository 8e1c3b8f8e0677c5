// Exporting a world and a pack through the running program's `worlds_export` and `addons_export`,
// as the Library page asks for them (the item as the library lists it, the destination from the
// save dialog, here the serve host's scripted answers), alternated with one `zip -6 -qr` process
// over the same folder, both on the cores this program was started on. Each side reports its
// median wall time with the spread and the CPU time it spent, so an export that keeps a single
// core busy shows it.
//
// The world and the pack are shaped as users' content (game_content.hpp): a LevelDB folder of
// 1-2 MiB tables, and textures, models and sounds.
//
// Run it pinned, for example `taskset -c 9-12 export_bench`.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <optional>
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

fs::path game_of(const fs::path& home) { return bench::game_folder_in(home / "appdata"); }

// The item the library lists at `path`: what the page would send back with the export.
std::optional<Json> listed_item(const bench::ServeProgram& program, const std::string& command, const fs::path& path,
                                std::string& error) {
  auto items = program.call(command, Json::object(), &error);
  if (items && items->is_array())
    for (const Json& item : *items)
      if (item.is_object() && item.value("path", std::string()) == path.string()) return item;
  if (error.empty()) error = "not listed: " + (items ? json::to_compact(*items) : std::string());
  return std::nullopt;
}

// One export command against `zip -6 -qr` of the same folder; `kind` is "world" or "addon".
void compare_export(benchmark::State& state, const std::string& title, const fs::path& home, const bench::GeneratedContent& content,
                    const std::string& kind) {
  const fs::path outputs = home / "exports";
  fs::create_directories(outputs);
  const fs::path zip_output = outputs / "zip.zip";
  const std::string zip_command =
      "cd '" + content.folder.string() + "' && rm -f '" + zip_output.string() + "' && zip -6 -qr '" +
      zip_output.string() + "' .";
  // One save-dialog answer per export, warm-up included.
  Json answers = Json::array();
  for (int round = 0; round < kRounds + kWarmups; ++round)
    answers.push_back(Json::array({(outputs / ("export-" + std::to_string(round) + ".zip")).string()}));
  const fs::path script = home / "dialogs.json";
  bench::write_bytes(script, json::to_compact(answers));

  bench::ServeProgram program({.home = home, .args = {"--dialog-script", script.string()}});
  if (!program.started()) return state.SkipWithError("the program did not start");
  std::string error;
  const bool world = kind == "world";
  const auto item = listed_item(program, world ? "worlds_scan" : "addons_scan", content.folder, error);
  if (!item) return state.SkipWithError(error.c_str());

  int exported = 0;
  bench::Comparison comparison(title, kRounds, kWarmups);
  comparison.add(world ? "worlds_export" : "addons_export", [&] {
    const fs::path output = outputs / ("export-" + std::to_string(exported++) + ".zip");
    const auto cost = program.measure([&] {
      auto reply = program.call(world ? "worlds_export" : "addons_export", {{kind, *item}}, &error);
      if (!reply || !reply->is_object() || !reply->value("success", false)) {
        std::fprintf(stderr, "the export failed: %s\n", reply ? json::to_compact(*reply).c_str() : error.c_str());
        return false;
      }
      return true;
    });
    std::error_code ignored;
    if (exported == kRounds + kWarmups)
      state.counters["archive_MiB"] = static_cast<double>(fs::file_size(output, ignored)) / (1024.0 * 1024.0);
    fs::remove(output, ignored);
    return cost;
  });
  comparison.add_shell("zip -6 -qr", zip_command);
  comparison.ratio(world ? "worlds_export" : "addons_export", "zip -6 -qr", 0.5);
  comparison.run_in(state);
  std::error_code ignored;
  state.counters["zip_archive_MiB"] = static_cast<double>(fs::file_size(zip_output, ignored)) / (1024.0 * 1024.0);
  state.counters["content_MiB"] = static_cast<double>(content.bytes) / (1024.0 * 1024.0);
  state.counters["files"] = static_cast<double>(content.files);
  state.counters["program_peak_rss_MiB"] = static_cast<double>(program.stop().peak_rss_kib) / 1024.0;
}

void BM_WorldExport(benchmark::State& state) {
  const int megabytes = static_cast<int>(state.range(0));
  const fs::path home = bench::work_folder() / ("world-" + std::to_string(megabytes));
  const auto world = bench::make_world(game_of(home) / "minecraftWorlds" / "Bench World", megabytes);
  compare_export(state, "worlds_export of a " + std::to_string(megabytes) + " MB world", home, world, "world");
  std::error_code ignored;
  fs::remove_all(home, ignored);
}

void BM_PackExport(benchmark::State& state) {
  const fs::path home = bench::work_folder() / "pack";
  const auto pack = bench::make_pack(game_of(home) / "resource_packs" / "Bench Pack");
  compare_export(state, "addons_export of a " + std::to_string(pack.bytes / 1000 / 1000) + " MB pack", home, pack,
                 "addon");
  std::error_code ignored;
  fs::remove_all(home, ignored);
}

// Real time: both sides work in other processes.
BENCHMARK(BM_WorldExport)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PackExport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace tessaline

BENCHMARK_MAIN();
