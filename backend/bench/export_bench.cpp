// Exporting generated worlds of about 50, 200 and 800 MB (a level.dat, region-like files of
// 100 KB and a db folder of small ones, with bytes that Deflate shrinks only a little, like the
// game's packed chunk data) next to one `zip -6 -qr` process over the same folder. Each size runs
// the two sides alternately, at least 3 rounds each, and reports both medians and their ratio;
// the world of each size lives in a temporary folder only while its benchmark runs. The export
// streams every file through one compressor with fixed buffers, so the process's peak memory
// grows by those buffers, not by the world or its largest file. The export is measured in process
// and through the running program's `worlds_export` command.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "serve_program.hpp"
#include "export/export_archive.hpp"
#include "worlds/nbt.hpp"
#include "worlds/world.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr int kRounds = 3;

std::string file_bytes(std::mt19937_64& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t at = 0; at < size; at += 8) {
    std::uint64_t value = random() & 0x7F7F7F7F7F7F7F7FULL;  // 7-bit symbols
    std::memcpy(bytes.data() + at, &value, std::min<std::size_t>(8, size - at));
  }
  return bytes;
}

struct World {
  fs::path base;
  fs::path folder;
  std::uint64_t bytes = 0;
  std::size_t files = 0;
};

// The game folder a program started on `base / "home"` finds.
fs::path game_of(const fs::path& base) { return bench::game_folder_in(base / "home" / "appdata"); }

// About `megabytes` MB in the proportions of the 200 MB world: 1,900 region files, 3,098 small db
// files and 20 db tables of 1-2 MiB, as LevelDB writes them.
World make_world(int megabytes) {
  World w;
  w.base = bench::work_folder() / ("size-" + std::to_string(megabytes));
  w.folder = game_of(w.base) / "minecraftWorlds/Bench World";
  std::mt19937_64 random(11);
  auto add = [&](const fs::path& relative, const std::string& bytes) {
    bench::write_bytes(w.folder / relative, bytes);
    w.bytes += bytes.size();
    ++w.files;
  };
  // A level.dat the game can read, so that the program lists the world.
  const Json level = {{"name", ""},
                      {"type", "compound"},
                      {"value",
                       {{"LevelName", nbt_typed("string", "Bench World")},
                        {"Generator", nbt_typed("int", 1)},
                        {"GameType", nbt_typed("int", 0)},
                        {"Difficulty", nbt_typed("int", 2)},
                        {"RandomSeed", nbt_typed("long", long_to_json(12345))},
                        {"LastPlayed", nbt_typed("long", long_to_json(1700000000))},
                        {"StorageVersion", nbt_typed("int", 10)}}}};
  add("level.dat", encode_level_dat(10, *nbt_serialize(level)));
  add("levelname.txt", "Bench World");
  const int regions = 1900 * megabytes / 200;
  const int small = 3098 * megabytes / 200;
  for (int i = 0; i < regions; ++i) add("region/r." + std::to_string(i) + ".mca", file_bytes(random, 100 * 1024));
  for (int i = 0; i < small; ++i) add("db/" + std::to_string(100000 + i) + ".ldb", file_bytes(random, 4 * 1024));
  const int tables = std::max(1, 20 * megabytes / 200);
  for (int i = 0; i < tables; ++i)
    add("db/" + std::to_string(900000 + i) + ".ldb", file_bytes(random, (1024 + 256 * (i % 5)) * 1024));
  return w;
}

void BM_ExportAgainstZip(benchmark::State& state) {
  const int megabytes = static_cast<int>(state.range(0));
  const World world = make_world(megabytes);
  const fs::path ours_output = world.base / "export.mcworld";
  const fs::path zip_output = world.base / "zip.mcworld";
  const std::string zip_command =
      "cd '" + world.folder.string() + "' && zip -6 -qr '" + zip_output.string() + "' .";
  const long before = bench::peak_rss_kib();
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      bool exported = true;
      ours.push_back(bench::timed_ms([&] {
        exported = exports::export_world_archive(world.folder, ours_output, {game_of(world.base)}).success;
      }));
      bool zipped = true;
      theirs.push_back(bench::timed_ms([&] { zipped = bench::run_shell(zip_command); }));
      if (!exported || !zipped) {
        state.SkipWithError(exported ? "zip failed" : "the export failed");
        break;
      }
      if (round + 1 == kRounds) {
        state.counters["archive_MiB"] = static_cast<double>(fs::file_size(ours_output)) / (1024.0 * 1024.0);
        state.counters["zip_archive_MiB"] = static_cast<double>(fs::file_size(zip_output)) / (1024.0 * 1024.0);
      }
      fs::remove(ours_output);
      fs::remove(zip_output);
    }
  }
  std::error_code ec;
  fs::remove_all(world.base, ec);
  if (ours.size() < kRounds || theirs.size() < kRounds) return;
  const double ours_ms = bench::median(ours), zip_ms = bench::median(theirs);
  state.counters["export_median_ms"] = ours_ms;
  state.counters["zip6_median_ms"] = zip_ms;
  state.counters["ratio"] = ours_ms / zip_ms;
  state.counters["content_MiB"] = static_cast<double>(world.bytes) / (1024.0 * 1024.0);
  state.counters["files"] = static_cast<double>(world.files);
  state.counters["peak_rss_growth_MiB"] = static_cast<double>(bench::peak_rss_kib() - before) / 1024.0;
  std::printf("cores %s: in-process export / zip -6 -qr at %d MB: %.0f ms / %.0f ms (medians of %d alternated rounds), "
              "ratio %.2f\n",
              bench::pinned_cores().c_str(), megabytes, ours_ms, zip_ms, kRounds, ours_ms / zip_ms);
  std::fflush(stdout);
}

// The same export through the running program's `worlds_export`, as the Library page asks for it:
// the world as `worlds_scan` lists it, the destination from the save dialog (the serve host's
// scripted answers), alternating with `zip -6 -qr` on the same cores.
void BM_ExportThroughCommand(benchmark::State& state) {
  // The pin it was started with; told again at the end, in case something outside changed it.
  const std::string cores = bench::pinned_cores();
  const int megabytes = static_cast<int>(state.range(0));
  const World world = make_world(megabytes);
  const fs::path zip_output = world.base / "zip.mcworld";
  const std::string zip_command =
      "cd '" + world.folder.string() + "' && zip -6 -qr '" + zip_output.string() + "' .";
  Json answers = Json::array();
  for (int round = 0; round < kRounds; ++round)
    answers.push_back(Json::array({(world.base / ("export-" + std::to_string(round) + ".mcworld")).string()}));
  const fs::path script = world.base / "dialogs.json";
  bench::write_bytes(script, json::to_compact(answers));
  std::vector<double> ours, theirs;
  double program_cpu_ms = 0;
  long program_peak_kib = 0;
  {
    bench::ServeProgram program({.home = world.base / "home", .args = {"--dialog-script", script.string()}});
    if (!program.started()) return state.SkipWithError("the program did not start");
    std::string error;
    auto worlds = program.call("worlds_scan", Json::object(), &error);
    Json listed;
    if (worlds && worlds->is_array())
      for (const Json& item : *worlds)
        if (item.is_object() && item.value("path", std::string()) == world.folder.string()) listed = item;
    if (listed.is_null())
      return state.SkipWithError(("the world is not listed: " + (worlds ? json::to_compact(*worlds) : error)).c_str());
    const double cpu_before = program.usage().cpu_ms();
    for (auto _ : state) {
      for (int round = 0; round < kRounds; ++round) {
        std::optional<Json> reply;
        ours.push_back(bench::timed_ms([&] { reply = program.call("worlds_export", {{"world", listed}}, &error); }));
        bool zipped = true;
        theirs.push_back(bench::timed_ms([&] { zipped = bench::run_shell(zip_command); }));
        if (!reply || !reply->is_object() || !reply->value("success", false))
          return state.SkipWithError(("the export failed: " + (reply ? json::to_compact(*reply) : error)).c_str());
        if (!zipped) return state.SkipWithError("zip failed");
        fs::remove(zip_output);
      }
    }
    program_cpu_ms = program.usage().cpu_ms() - cpu_before;
    program_peak_kib = program.stop().peak_rss_kib;
  }
  std::error_code ec;
  fs::remove_all(world.base, ec);
  const double ours_ms = bench::median(ours), zip_ms = bench::median(theirs);
  state.counters["export_median_ms"] = ours_ms;
  state.counters["zip6_median_ms"] = zip_ms;
  state.counters["ratio"] = ours_ms / zip_ms;
  std::printf("cores %s: worlds_export through the command / zip -6 -qr at %d MB: %.0f ms / %.0f ms (medians of %d "
              "alternated rounds), ratio %.2f; program CPU %.0f ms per export, peak memory %.1f MiB\n",
              (cores + (bench::pinned_cores() == cores ? "" : ", then " + bench::pinned_cores())).c_str(), megabytes, ours_ms, zip_ms, kRounds, ours_ms / zip_ms,
              program_cpu_ms / kRounds, program_peak_kib / 1024.0);
  std::fflush(stdout);
}

// Real time: zip works in a child process, whose CPU time this process does not see.
BENCHMARK(BM_ExportAgainstZip)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportThroughCommand)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace tessaline

BENCHMARK_MAIN();
