// Installing a generated .mcworld of about 200 MB (a level.dat, 2,000 region-like files and a db
// folder of 1,200 small ones, all Deflate) next to `unzip -q` of the same archive and `cp -r` of
// its unpacked tree onto the same disk. The install streams each entry from the archive, so the
// process's peak memory grows by far less than the archive's size. Both time ratios are printed
// at the end, the memory growth as a counter.

#include <benchmark/benchmark.h>

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench_support.hpp"
#include "installer/install_batch.hpp"
#include "ratio_reporter.hpp"
#include "worlds/nbt.hpp"
#include "worlds/world.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

std::string level_dat() {
  auto entry = [](const char* type, Json value) { return nbt_typed(type, std::move(value)); };
  const Json root = {{"name", ""},
                     {"type", "compound"},
                     {"value",
                      {{"LevelName", entry("string", "Bench World")},
                       {"Generator", entry("int", 1)},
                       {"GameType", entry("int", 0)},
                       {"Difficulty", entry("int", 2)},
                       {"RandomSeed", entry("long", long_to_json(123456789LL))},
                       {"LastPlayed", entry("long", long_to_json(1700000000))},
                       {"StorageVersion", entry("int", 10)}}}};
  return encode_level_dat(10, *nbt_serialize(root));
}

// Bytes that Deflate shrinks only a little, like the game's already packed chunk data.
std::string file_bytes(std::mt19937& random, std::size_t size) {
  std::string bytes(size, '\0');
  std::uniform_int_distribution<int> symbol(0, 127);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(symbol(random));
  return bytes;
}

struct Fixture {
  fs::path base;
  fs::path archive;
  fs::path tree;  // the archive unpacked
  std::uint64_t bytes = 0;
};

// Written once per run, entry by entry, so generating it does not hold the archive in memory.
const Fixture& fixture() {
  static const Fixture made = [] {
    Fixture f;
    f.base = bench::work_folder();
    f.archive = f.base / "Bench World.mcworld";
    int error = 0;
    zip_t* zip = zip_open(f.archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    std::mt19937 random(7);
    auto add = [&](const std::string& name, std::string bytes) {
      f.bytes += bytes.size();
      // libzip copies nothing until the archive is closed, so each entry is written to a file
      // of its own first and added from there.
      const fs::path part = f.base / "parts" / std::to_string(f.bytes);
      fs::create_directories(part.parent_path());
      std::FILE* out = std::fopen(part.c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
      zip_source_t* source = zip_source_file(zip, part.c_str(), 0, -1);
      const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
      zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    };
    add("level.dat", level_dat());
    add("levelname.txt", "Bench World");
    for (int i = 0; i < 2000; ++i) add("region/r." + std::to_string(i) + ".mca", file_bytes(random, 104 * 1024));
    for (int i = 0; i < 1200; ++i) add("db/" + std::to_string(100000 + i) + ".ldb", file_bytes(random, 8 * 1024));
    zip_close(zip);
    fs::remove_all(f.base / "parts");
    f.tree = f.base / "tree";
    const std::string unpack = "unzip -q -o '" + f.archive.string() + "' -d '" + f.tree.string() + "'";
    if (!bench::run_shell(unpack)) std::fprintf(stderr, "unzip failed\n");
    return f;
  }();
  return made;
}

void BM_InstallWorld(benchmark::State& state) {
  const Fixture& f = fixture();
  const fs::path game = f.base / "game";
  const long before = bench::peak_rss_kib();
  for (auto _ : state) {
    auto result = installer::install_batch({f.archive.string()}, installer::InstallDestinations::single(game), false,
                                           std::nullopt);
    if (!result.success) state.SkipWithError(result.message.c_str());
    state.PauseTiming();
    fs::remove_all(game / "minecraftWorlds");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
  state.counters["peak_rss_growth_MiB"] = static_cast<double>(bench::peak_rss_kib() - before) / 1024.0;
  state.counters["content_MiB"] = static_cast<double>(f.bytes) / (1024.0 * 1024.0);
}

void BM_UnzipWorld(benchmark::State& state) {
  const Fixture& f = fixture();
  const fs::path out = f.base / "unzipped";
  bench::tool_rounds(state, "unzip -q -o '" + f.archive.string() + "' -d '" + out.string() + "'", "unzip failed", out);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

void BM_CopyWorldTree(benchmark::State& state) {
  const Fixture& f = fixture();
  const fs::path out = f.base / "copied";
  bench::tool_rounds(state, "cp -r '" + f.tree.string() + "' '" + out.string() + "'", "cp failed", out);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

// Real time throughout: the tools work in child processes, whose CPU time this process does not see.
BENCHMARK(BM_InstallWorld)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_UnzipWorld)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CopyWorldTree)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("install / unzip -q", "BM_InstallWorld", "BM_UnzipWorld");
  reporter.print_ratio("install / cp -r", "BM_InstallWorld", "BM_CopyWorldTree");
  benchmark::Shutdown();
  return 0;
}
