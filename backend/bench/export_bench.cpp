// Exporting a generated world of about 200 MB in 5,000 files (a level.dat, region-like files of
// 100 KB and a db folder of small ones, with bytes that Deflate shrinks only a little, like the
// game's packed chunk data) next to `zip -r -q` of the same folder at its default level. The
// export reads each file whole when its entry is written, one file at a time, so the process's
// peak memory grows by about the largest file, not by the world. The time ratio is printed at
// the end, the memory growth as a counter.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_support.hpp"
#include "export/export_archive.hpp"
#include "ratio_reporter.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

std::string file_bytes(std::mt19937& random, std::size_t size) {
  std::string bytes(size, '\0');
  std::uniform_int_distribution<int> symbol(0, 127);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(symbol(random));
  return bytes;
}

struct Fixture {
  fs::path base;
  fs::path world;
  std::uint64_t bytes = 0;
  std::size_t files = 0;
};

const Fixture& fixture() {
  static const Fixture made = [] {
    Fixture f;
    f.base = bench::work_folder();
    f.world = f.base / "game/minecraftWorlds/Bench World";
    std::mt19937 random(11);
    auto add = [&](const fs::path& relative, const std::string& bytes) {
      fs::create_directories((f.world / relative).parent_path());
      std::ofstream(f.world / relative, std::ios::binary) << bytes;
      f.bytes += bytes.size();
      ++f.files;
    };
    add("level.dat", file_bytes(random, 2500));
    add("levelname.txt", "Bench World");
    for (int i = 0; i < 1900; ++i) add("region/r." + std::to_string(i) + ".mca", file_bytes(random, 100 * 1024));
    for (int i = 0; i < 3098; ++i) add("db/" + std::to_string(100000 + i) + ".ldb", file_bytes(random, 4 * 1024));
    return f;
  }();
  return made;
}

void BM_ExportWorld(benchmark::State& state) {
  const Fixture& f = fixture();
  const fs::path output = f.base / "export.mcworld";
  const long before = bench::peak_rss_kib();
  for (auto _ : state) {
    auto result = exports::export_world_archive(f.world, output, {f.base / "game"});
    if (!result.success) state.SkipWithError(result.message.c_str());
    state.PauseTiming();
    fs::remove(output);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
  state.counters["peak_rss_growth_MiB"] = static_cast<double>(bench::peak_rss_kib() - before) / 1024.0;
  state.counters["content_MiB"] = static_cast<double>(f.bytes) / (1024.0 * 1024.0);
  state.counters["files"] = static_cast<double>(f.files);
}

void BM_ZipWorld(benchmark::State& state) {
  const Fixture& f = fixture();
  const fs::path output = f.base / "zip.mcworld";
  bench::tool_rounds(state, "cd '" + f.world.string() + "' && zip -r -q '" + output.string() + "' .", "zip failed", output);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

// Real time throughout: zip works in a child process, whose CPU time this process does not see.
BENCHMARK(BM_ExportWorld)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ZipWorld)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("export / zip", "BM_ExportWorld", "BM_ZipWorld");
  benchmark::Shutdown();
  return 0;
}
