// Collecting the manifests of an install-problem report from an archive of 20,000 small entries
// none of which is a manifest, next to `unzip -l` listing the same archive: both read the central
// directory once, so the scan should stay close to the listing. The time ratio is printed at
// the end.

#include <benchmark/benchmark.h>

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "feedback/install_report_service.hpp"
#include "ratio_reporter.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr int kEntries = 20'000;

struct Fixture {
  fs::path base;
  fs::path archive;
};

const Fixture& fixture() {
  static const Fixture made = [] {
    Fixture f;
    f.base = bench::work_folder();
    f.archive = f.base / "many.mcaddon";
    int error = 0;
    zip_t* zip = zip_open(f.archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) std::abort();
    static const std::string content = "{\"format_version\": 2}";
    for (int i = 0; i < kEntries; ++i) {
      const std::string name = "pack_" + std::to_string(i / 100) + "/textures/block_" + std::to_string(i) + ".json";
      zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
      if (source == nullptr || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) std::abort();
    }
    if (zip_close(zip) != 0) std::abort();
    return f;
  }();
  return made;
}

void BM_CollectManifests(benchmark::State& state) {
  const auto& f = fixture();
  for (auto _ : state) {
    auto found = collect_report_manifests(f.archive);
    if (!found.empty()) state.SkipWithError("found a manifest");
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntries);
}

void BM_UnzipList(benchmark::State& state) {
  const auto& f = fixture();
  const std::string command = "unzip -l '" + f.archive.string() + "' > /dev/null";
  for (auto _ : state)
    bench::tool_round(state, command, "unzip failed");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntries);
}

// Real time throughout: unzip works in a child process, whose CPU time this process does not see.
BENCHMARK(BM_CollectManifests)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnzipList)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("manifest collection / unzip -l", "BM_CollectManifests", "BM_UnzipList");
  benchmark::Shutdown();
  return 0;
}
