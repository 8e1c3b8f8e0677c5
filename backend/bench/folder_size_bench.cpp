// The folder-size walk of a generated 20,000-file tree next to `du -sb` on the same tree.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench_support.hpp"
#include "library/folder_size_cache.hpp"
#include "ratio_reporter.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

// 20 packs × 10 folders × 100 files of 1 to 4096 bytes, made once per run.
const fs::path& tree() {
  static const fs::path root = [] {
    const fs::path& base = bench::work_folder();
    std::string bytes(4096, 'x');
    int n = 0;
    for (int pack = 0; pack < 20; ++pack)
      for (int folder = 0; folder < 10; ++folder) {
        fs::path dir = base / ("pack" + std::to_string(pack)) / ("textures" + std::to_string(folder));
        fs::create_directories(dir);
        for (int file = 0; file < 100; ++file, ++n)
          std::ofstream(dir / ("t" + std::to_string(file) + ".png"), std::ios::binary)
              .write(bytes.data(), 1 + (n * 37) % 4096);
      }
    return base;
  }();
  return root;
}

void FolderSizeWalk(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(compute_folder_size(tree()));
}
BENCHMARK(FolderSizeWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

void DuApparentSize(benchmark::State& state) {
  for (auto _ : state) bench::tool_round(state, {"du", "-sb", tree().string()}, std::chrono::seconds(60), "du failed");
}
BENCHMARK(DuApparentSize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::tree();  // made before timing starts
  tessaline::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("walk / du -sb", "FolderSizeWalk", "DuApparentSize");
  benchmark::Shutdown();
  return 0;
}
