// Digest and inflation of a downloaded 50,000-project snapshot, against `sha256sum` plus
// `gzip -dc` of the same file in the same run; the whole-catalogue verification beside it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "bench_support.hpp"
#include "catalog_fixture.hpp"
#include "marketplace/catalog_integrity.hpp"
#include "ratio_reporter.hpp"

namespace tessaline {
namespace {

struct Fixture {
  std::filesystem::path file;
  std::vector<marketplace::CatalogProject> projects;
  marketplace::CatalogManifest manifest;
  std::size_t json_bytes = 0;

  Fixture() {
    projects = bench::generate_catalog(50'000);
    marketplace::CatalogSnapshotFile snapshot{.schema_version = 1, .version = 7, .projects = projects};
    const std::string text = json::to_compact(json::encode(snapshot));
    json_bytes = text.size();
    const std::string gzip = bench::gzip_text(text);
    file = bench::work_folder() / "snapshot.json.gz";
    std::ofstream(file, std::ios::binary) << gzip;
    manifest = {.schema_version = 1, .version = 7, .count = projects.size(),
                .checksum = marketplace::catalog_checksum(projects)};
    manifest.snapshot = {"v1/snapshots/7.json.gz", marketplace::catalog_sha256_hex(gzip)};
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void DigestAndInflate(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    const std::string bytes = read_all(f.file);
    if (!marketplace::catalog_digest_matches(marketplace::catalog_sha256_hex(bytes), f.manifest.snapshot.sha256))
      state.SkipWithError("digest differs");
    auto inflated = marketplace::decompress_catalog_file(bytes);
    if (!inflated || inflated->size() != f.json_bytes) state.SkipWithError("inflation failed");
    benchmark::DoNotOptimize(inflated);
  }
}
BENCHMARK(DigestAndInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

void Sha256sumAndGzip(benchmark::State& state) {
  auto& f = fixture();
  const std::string command =
      "sha256sum '" + f.file.string() + "' > /dev/null && gzip -dc '" + f.file.string() + "' > /dev/null";
  for (auto _ : state)
    bench::tool_round(state, command, "sha256sum or gzip failed");
}
BENCHMARK(Sha256sumAndGzip)->Unit(benchmark::kMillisecond)->UseRealTime();

void VerifyCatalog(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state)
    if (!marketplace::verify_catalog(f.projects, f.manifest)) state.SkipWithError("verification failed");
}
BENCHMARK(VerifyCatalog)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::RatioReporter reporter;
  auto& f = tessaline::fixture();
  std::cout << "snapshot: " << f.projects.size() << " projects, " << f.json_bytes << " bytes of JSON, "
            << std::filesystem::file_size(f.file) << " bytes gzip\n";
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const auto ratio = reporter.ratio("DigestAndInflate", "Sha256sumAndGzip"))
    std::cout << "digest + inflate / (sha256sum + gzip -dc): " << *ratio << " (goal at most 1.2)\n";
  benchmark::Shutdown();
  return 0;
}
