// Installing a .mcworld through the running program's `addons_install`, as the Install page asks
// for it, alternated with `cp -r` of the archive's unpacked tree and `unzip -q` of the archive,
// all writing onto the same disk and on the cores this program was started on. Each side reports
// its median wall time with the spread and the CPU time it spent, so an install that keeps a
// single core busy shows it.
//
// A fourth side is the floor of any install of the archive on these cores: its entries, held in
// memory, inflated with libdeflate on one thread per core and checked against their CRC-32,
// nothing written.
//
// The world is shaped as users' worlds (game_content.hpp): a LevelDB folder of 1-2 MiB tables,
// archived by `zip -6` as exports are.
//
// Run it pinned, for example `taskset -c 9-12 install_bench`.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <sys/resource.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "game_content.hpp"
#include "ratio_reporter.hpp"
#include "serve_program.hpp"
#include "support/processors.hpp"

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

// The archive's deflated entries as stored, with what they must inflate to.
struct PackedEntry {
  std::string packed;
  std::size_t size = 0;
  std::uint32_t crc = 0;
};

std::vector<PackedEntry> packed_entries(const fs::path& archive) {
  std::vector<PackedEntry> entries;
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (!zip) return entries;
  for (zip_int64_t index = 0; index < zip_get_num_entries(zip, 0); ++index) {
    zip_stat_t stat;
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || stat.comp_method != ZIP_CM_DEFLATE)
      continue;
    PackedEntry entry{std::string(stat.comp_size, '\0'), static_cast<std::size_t>(stat.size), stat.crc};
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED);
    std::size_t filled = 0;
    while (file && filled < entry.packed.size()) {
      const zip_int64_t got = zip_fread(file, entry.packed.data() + filled, entry.packed.size() - filled);
      if (got <= 0) break;
      filled += static_cast<std::size_t>(got);
    }
    if (file) zip_fclose(file);
    entries.push_back(std::move(entry));
  }
  zip_discard(zip);
  return entries;
}

// One thread per usable core inflates the entries, taken in turn; exit status 0 when every one
// inflated to its size and CRC-32.
bench::CommandCost inflate_only(const std::vector<PackedEntry>& entries) {
  auto cpu_ms = [] {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return bench::timeval_ms(usage.ru_utime) + bench::timeval_ms(usage.ru_stime);
  };
  std::atomic<std::size_t> next = 0;
  std::atomic<bool> failed = false;
  auto work = [&] {
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    std::vector<char> out;
    for (std::size_t at; (at = next.fetch_add(1)) < entries.size();) {
      const PackedEntry& entry = entries[at];
      if (out.size() < entry.size) out.resize(entry.size);
      std::size_t produced = 0;
      if (libdeflate_deflate_decompress(inflater, entry.packed.data(), entry.packed.size(), out.data(), entry.size,
                                        &produced) != LIBDEFLATE_SUCCESS ||
          produced != entry.size || libdeflate_crc32(0, out.data(), entry.size) != entry.crc)
        failed = true;
    }
    libdeflate_free_decompressor(inflater);
  };
  const double cpu_before = cpu_ms();
  const auto begin = std::chrono::steady_clock::now();
  {
    std::vector<std::jthread> helpers;
    for (std::size_t n = 1; n < usable_processors(); ++n) helpers.emplace_back(work);
    work();
  }
  bench::CommandCost cost;
  cost.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  cost.cpu_ms = cpu_ms() - cpu_before;
  cost.exit_status = failed || entries.empty() ? 1 : 0;
  return cost;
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
  const std::vector<PackedEntry> entries = packed_entries(f.archive);
  comparison.add("inflate only", [&] { return inflate_only(entries); });
  comparison.ratio("addons_install", "cp -r", 2.0);
  comparison.ratio("addons_install", "unzip -q", 0.25);
  comparison.ratio("inflate only", "cp -r");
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
