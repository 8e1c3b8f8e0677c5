// Digest and inflation of a downloaded 50,000-project snapshot, alternated with `sha256sum` plus
// `gzip -dc` of the same file on the same cores; the whole-catalogue verification beside it.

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

// The digest and inflation as a catalogue update makes them, next to `sha256sum` then `gzip -dc` of
// the same file. The update runs them inside a download, with no command of its own, so ours runs
// in process, its CPU time that of this process.
void DigestAndInflateAgainstTools(benchmark::State& state) {
  auto& f = fixture();
  bench::Comparison comparison("digest and inflation of a 50,000-project snapshot", 7);
  comparison.add("digest + inflate in process", [&] {
    bench::CommandCost cost;
    bool ok = false;
    const double cpu_before = bench::process_cpu_ms(::getpid());
    cost.wall_ms = bench::timed_ms([&] {
      const std::string bytes = read_all(f.file);
      auto inflated = marketplace::decompress_catalog_file(bytes);
      ok = marketplace::catalog_digest_matches(marketplace::catalog_sha256_hex(bytes), f.manifest.snapshot.sha256) &&
           inflated && inflated->size() == f.json_bytes;
    });
    cost.cpu_ms = bench::process_cpu_ms(::getpid()) - cpu_before;
    cost.exit_status = ok ? 0 : 1;
    return cost;
  });
  comparison.add_shell("sha256sum + gzip -dc",
                       "sha256sum '" + f.file.string() + "' > /dev/null && gzip -dc '" + f.file.string() + "' > /dev/null");
  comparison.ratio("digest + inflate in process", "sha256sum + gzip -dc", 1.2);
  comparison.run_in(state);
}
BENCHMARK(DigestAndInflateAgainstTools)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
  auto& f = tessaline::fixture();
  std::cout << "snapshot: " << f.projects.size() << " projects, " << f.json_bytes << " bytes of JSON, "
            << std::filesystem::file_size(f.file) << " bytes gzip\n";
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
