// Item archive packaging of a generated 300 MB world folder (3,000 files, half of them
// compressible) next to `zip -q -r -6 -X` of the same folder to standard output, and the content
// hash of a 1 GiB file next to `sha256sum`. One run each; the time ratios are printed at the end
// and this process's peak memory growth is a counter of the packaging.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "backup/repository/content.hpp"
#include "backup/repository/item_archive.hpp"
#include "bench_support.hpp"
#include "ratio_reporter.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr int kFiles = 3000;
constexpr std::size_t kFileSize = 100 * 1000;  // 3,000 × 100 kB = 300 MB
constexpr std::uint64_t kHashFileSize = 1ull << 30;

using bench::work_folder;

// A world-like tree: db/ with most files, a few folders beside it; even files are text-like
// (compressible), odd ones random.
const fs::path& world_folder() {
  static const fs::path world = [] {
    const fs::path root = work_folder() / "world";
    std::mt19937_64 random(11);
    std::string bytes(kFileSize, '\0');
    const std::string words = "minecraft:stone chunk biome entity block_entity tick level ";
    for (int i = 0; i < kFiles; ++i) {
      const fs::path folder = i % 10 == 0 ? root / "resource_packs" / std::to_string(i % 7)
                              : i % 3 == 0 ? root / "db" / "sub"
                                           : root / "db";
      fs::create_directories(folder);
      if (i % 2 == 0) {
        for (std::size_t at = 0; at < bytes.size(); ++at)
          bytes[at] = at % 97 == 0 ? static_cast<char>('0' + random() % 10) : words[(at + i) % words.size()];
      } else {
        for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
          const std::uint64_t value = random();
          std::memcpy(bytes.data() + at, &value, 8);
        }
      }
      std::FILE* out = std::fopen((folder / (std::to_string(i) + ".ldb")).c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
    return root;
  }();
  return world;
}

const fs::path& hash_file() {
  static const fs::path file = [] {
    const fs::path path = work_folder() / "big.bin";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::mt19937_64 random(3);
    std::string piece(1 << 20, '\0');
    for (std::uint64_t written = 0; written < kHashFileSize; written += piece.size()) {
      for (std::size_t i = 0; i < piece.size(); i += 8) {
        const std::uint64_t value = random();
        std::memcpy(piece.data() + i, &value, 8);
      }
      std::fwrite(piece.data(), 1, piece.size(), out);
    }
    std::fclose(out);
    return path;
  }();
  return file;
}

void BM_PackageItemArchive(benchmark::State& state) {
  const fs::path& world = world_folder();
  backup::ItemArchiveOptions options;
  options.temp_dir = work_folder();
  const long before = bench::peak_rss_kib();
  std::uint64_t size = 0;
  for (auto _ : state) {
    auto archive = backup::package_item_archive(world, options);
    if (!archive) {
      state.SkipWithError(archive.error().c_str());
      break;
    }
    size = archive->size();
    benchmark::DoNotOptimize(archive->sha256());
  }
  state.counters["archive_MB"] = static_cast<double>(size) / 1e6;
  state.counters["peak_rss_growth_MiB"] = static_cast<double>(bench::peak_rss_kib() - before) / 1024.0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles * static_cast<std::int64_t>(kFileSize));
}

void BM_ZipToStandardOutput(benchmark::State& state) {
  const fs::path& world = world_folder();
  for (auto _ : state) bench::tool_round(state, "cd '" + world.string() + "' && zip -q -r -6 -X - . > /dev/null", "zip failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles * static_cast<std::int64_t>(kFileSize));
}

void BM_Sha256File(benchmark::State& state) {
  const fs::path& file = hash_file();
  for (auto _ : state) {
    auto hash = backup::sha256_file_hex(file);
    if (!hash) state.SkipWithError(hash.error().c_str());
    benchmark::DoNotOptimize(hash);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kHashFileSize));
}

void BM_Sha256sum(benchmark::State& state) {
  const fs::path& file = hash_file();
  for (auto _ : state)
    bench::tool_round(state, "sha256sum '" + file.string() + "' > /dev/null", "sha256sum failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kHashFileSize));
}

BENCHMARK(BM_PackageItemArchive)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZipToStandardOutput)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sha256File)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sha256sum)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  using namespace tessaline;
  benchmark::Initialize(&argc, argv);
  // The inputs are made before any timing, so the first measurement does not pay for them.
  world_folder();
  hash_file();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio_with_limit("BM_PackageItemArchive", "BM_ZipToStandardOutput", 1.2);
  reporter.print_ratio_with_limit("BM_Sha256File", "BM_Sha256sum", 1.1);
  benchmark::Shutdown();
  return 0;
}
