// The backup item scan over a generated library of 20 worlds of 400 files and 200 packs. The
// first scan (every item packaged and hashed) runs next to `zip -q -r -6 -X` plus `sha256sum` of
// every item; the unchanged rescan (one walk per item, nothing read) next to
// `find <root> -type f -printf '%T@\n'` of the same root. One run each; the time ratios are
// printed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "backup/run/item_scan.hpp"
#include "bench_support.hpp"
#include "ratio_reporter.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr int kWorlds = 20;
constexpr int kWorldFiles = 400;
constexpr std::size_t kWorldFileSize = 8 * 1024;
constexpr int kPacks = 200;
constexpr int kPackFiles = 12;
constexpr std::size_t kPackFileSize = 2 * 1024;

using bench::fill_game_bytes;
using bench::work_folder;
using bench::write_bytes;

fs::path game_root() { return work_folder() / "com.mojang"; }

const std::vector<backup::SelectedBackupItem>& library() {
  static const std::vector<backup::SelectedBackupItem> items = [] {
    std::vector<backup::SelectedBackupItem> out;
    std::mt19937_64 random(7);
    std::string bytes;
    for (int w = 0; w < kWorlds; ++w) {
      const fs::path world = game_root() / "minecraftWorlds" / ("world" + std::to_string(w));
      bytes.assign(kWorldFileSize, '\0');
      for (int i = 0; i < kWorldFiles; ++i) {
        fill_game_bytes(bytes, random, i);
        const fs::path folder = i < 300 ? world / "db" : i < 380 ? world / "db" / "lost" : world;
        write_bytes(folder / (std::to_string(i) + ".ldb"), bytes);
      }
      out.push_back({"world:" + std::to_string(w), "World", "minecraftWorlds", world.filename().string(),
                     world.string(), std::to_string(w), BackupItemType::world});
    }
    for (int p = 0; p < kPacks; ++p) {
      const fs::path pack = game_root() / "resource_packs" / ("pack" + std::to_string(p));
      bytes.assign(kPackFileSize, '\0');
      for (int i = 0; i < kPackFiles; ++i) {
        fill_game_bytes(bytes, random, i);
        write_bytes(pack / (i < 4 ? fs::path("manifest" + std::to_string(i) + ".json")
                                  : fs::path("textures") / ("t" + std::to_string(i) + ".png")),
                    bytes);
      }
      out.push_back({"resource:" + std::to_string(p), "Pack", "resource_packs", pack.filename().string(),
                     pack.string(), std::to_string(p), BackupItemType::resource});
    }
    return out;
  }();
  return items;
}

backup::ItemScanOptions scan_options() {
  backup::ItemScanOptions options;
  options.archive.temp_dir = work_folder();
  return options;
}

// The previous snapshot of an unchanged rescan: the entries of a first scan.
const backup::SnapshotManifest& previous_manifest() {
  static const backup::SnapshotManifest manifest = [] {
    backup::SnapshotManifest out;
    out.storage_format = "transparent";
    out.entries = backup::scan_backup_items(library(), nullptr, scan_options()).entries;
    return out;
  }();
  return manifest;
}

void BM_FirstScan(benchmark::State& state) {
  std::size_t pending = 0;
  for (auto _ : state) {
    auto outcome = backup::scan_backup_items(library(), nullptr, scan_options());
    pending = outcome.pending_uploads.size();
    if (!outcome.read_failures.empty()) state.SkipWithError("read failures");
    benchmark::DoNotOptimize(outcome);
  }
  state.counters["packaged"] = static_cast<double>(pending);
}

void BM_ZipAndSha256sum(benchmark::State& state) {
  std::string script = "for d in";
  for (const auto& item : library()) script += " '" + item.root_path + "'";
  script += "; do (cd \"$d\" && zip -q -r -6 -X - . | sha256sum) || exit 1; done > /dev/null";
  for (auto _ : state) bench::tool_round(state, script, "zip or sha256sum failed");
}

void BM_UnchangedRescan(benchmark::State& state) {
  const auto& previous = previous_manifest();
  std::size_t pending = 0;
  for (auto _ : state) {
    auto outcome = backup::scan_backup_items(library(), &previous, scan_options());
    pending = outcome.pending_uploads.size();
    benchmark::DoNotOptimize(outcome);
  }
  if (pending != 0) state.SkipWithError("the rescan found changes");
}

void BM_FindPrintf(benchmark::State& state) {
  for (auto _ : state)
    bench::tool_round(state, "find '" + game_root().string() + "' -type f -printf '%T@\\n' > /dev/null", "find failed");
}

BENCHMARK(BM_FirstScan)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZipAndSha256sum)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnchangedRescan)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindPrintf)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  using namespace tessaline;
  benchmark::Initialize(&argc, argv);
  // The library and the previous snapshot are made before any timing; making them also warms
  // the page cache for both sides.
  library();
  previous_manifest();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio_with_limit("BM_FirstScan", "BM_ZipAndSha256sum", 1.3);
  reporter.print_ratio_with_limit("BM_UnchangedRescan", "BM_FindPrintf", 1.5);
  benchmark::Shutdown();
  return 0;
}
