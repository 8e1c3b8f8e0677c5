// Digest and inflation of a downloaded 50,000-project snapshot, alternated with `sha256sum` plus
// `gzip -dc` of the same file on the same cores; the whole-catalogue verification beside it; and
// the memory and CPU time of the largest catalogues the limits accept (LargestAcceptedCatalogue:
// generated projects filling the decompressed limit, the project limit reached with the text at
// its limit too, and the project limit of the smallest projects), each updated, loaded and
// updated again by a delta and by a snapshot in a process of its own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "bench_support.hpp"
#include "catalog_fixture.hpp"
#include "marketplace/catalog_integrity.hpp"
#include "marketplace/catalog_state.hpp"
#include "marketplace/catalog_update.hpp"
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

// ------------------------------------------------------------------ the largest catalogue accepted

// The host's files in a folder: the update reads them as the fetcher would, within its limits.
class FolderCatalogSource final : public marketplace::CatalogSource {
 public:
  explicit FolderCatalogSource(std::filesystem::path folder) : folder_(std::move(folder)) {}
  marketplace::CatalogFetch fetch(std::string_view path, std::size_t max_bytes) const override {
    const auto file = folder_ / std::string(path);
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return std::optional<std::string>();
    if (size > max_bytes) return fail(std::string(path) + " is larger than allowed");
    return std::optional<std::string>(read_all(file));
  }

 private:
  std::filesystem::path folder_;
};

// A host folder serving one snapshot of the projects at `version`, with its manifest, and the
// deltas given beside it.
void publish_catalog(const std::filesystem::path& host, std::uint64_t version,
                     const std::vector<marketplace::CatalogProject>& projects,
                     const std::vector<std::pair<marketplace::CatalogDeltaRef, std::string>>& deltas = {}) {
  marketplace::CatalogSnapshotFile snapshot{.schema_version = 1, .version = version, .projects = projects};
  const std::string gzip = bench::gzip_text(json::to_compact(json::encode(snapshot)));
  const std::string path = "v1/snapshots/" + std::to_string(version) + ".json.gz";
  std::filesystem::create_directories(host / "v1" / "snapshots");
  std::filesystem::create_directories(host / "v1" / "deltas");
  std::ofstream(host / path, std::ios::binary) << gzip;
  marketplace::CatalogManifest manifest{.schema_version = 1, .version = version, .count = projects.size(),
                                        .checksum = marketplace::catalog_checksum(projects)};
  manifest.snapshot = {path, marketplace::catalog_sha256_hex(gzip)};
  for (const auto& [ref, bytes] : deltas) {
    std::ofstream(host / ref.path, std::ios::binary) << bytes;
    manifest.deltas.push_back(ref);
  }
  std::ofstream(host / "v1" / "manifest.json", std::ios::binary) << json::to_compact(json::encode(manifest));
}

// Version 8 of a catalogue, a hundredth of its projects changed: in `host` published as a delta
// from 7 beside its snapshot, in `snapshot_only` as the snapshot alone.
void publish_version_8(const std::filesystem::path& host, const std::filesystem::path& snapshot_only,
                       std::vector<marketplace::CatalogProject> projects) {
  marketplace::CatalogDeltaFile delta{.schema_version = 1, .from = 7, .to = 8};
  for (std::size_t i = 0; i < projects.size(); i += 100) {
    projects[i].downloads_count += 1;
    projects[i].name += " 2";
    delta.upserts.push_back(projects[i]);
  }
  const std::string gzip = bench::gzip_text(json::to_compact(json::encode(delta)));
  marketplace::CatalogDeltaRef ref{.from = 7, .to = 8, .path = "v1/deltas/7-8.json.gz",
                                   .sha256 = marketplace::catalog_sha256_hex(gzip)};
  publish_catalog(host, 8, projects, {{ref, gzip}});
  publish_catalog(snapshot_only, 8, projects);
}

// The peak resident memory of this process, in KiB. Kept per address space, so unlike the
// rusage of a spawned child it does not start from the parent's.
long own_peak_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  return 0;
}

int catalog_work(std::string_view mode, const std::filesystem::path& folder);

// What runs in the measured process: "update" takes the snapshot of version 7 and saves it,
// "load" reads the saved copy as the first page of a start does, "delta" loads it and follows
// the delta to version 8, "replace" loads it and takes the snapshot of version 8 while it is
// held, "idle" only starts. Its peak resident memory goes to <folder>/peak.
// Exit status 0 when a catalogue of the expected version is in memory (or, idle, always).
int catalog_child(std::string_view mode, const std::filesystem::path& folder) {
  const int status = catalog_work(mode, folder);
  std::ofstream(folder / "peak") << own_peak_kib();
  return status;
}

int catalog_work(std::string_view mode, const std::filesystem::path& folder) {
  if (mode == "idle") return 0;
  auto catalog = std::make_shared<marketplace::MarketplaceCatalog>(marketplace::MarketplaceCatalog::Options{
      .saved_path = folder / "data" / "marketplace-catalog.json",
      .source = std::make_shared<FolderCatalogSource>(
          folder / (mode == "delta" ? "host8" : mode == "replace" ? "host8-snapshot" : "host7"))});
  auto version = [&] {
    auto index = catalog->read_index();
    return index ? index->version : 0;
  };
  if (mode == "update") {
    marketplace::update_catalog(catalog);
    return version() == 7 ? 0 : 1;
  }
  if (!catalog->current_catalog()) return 1;
  if (mode == "load") return version() == 7 ? 0 : 1;
  marketplace::update_catalog(catalog);
  return version() == 8 ? 0 : 1;
}

struct CatalogShape {
  const char* name;
  std::function<std::vector<marketplace::CatalogProject>()> projects;
};

// Each catalogue the limits accept at their edge, in a process of its own per round: the peak
// resident memory it adds to a process that only starts, and its CPU time, for the update from
// its snapshot, the load of the saved copy, and the updates from the loaded copy by a delta of a
// hundredth of it and by a whole new snapshot; medians of three rounds with their range.
void LargestAcceptedCatalogue(benchmark::State& state, const CatalogShape& shape) {
  const auto folder = bench::work_folder() / shape.name;
  std::size_t count = 0;
  {
    auto projects = shape.projects();
    count = projects.size();
    publish_catalog(folder / "host7", 7, projects);
    publish_version_8(folder / "host8", folder / "host8-snapshot", std::move(projects));
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  auto round = [&](const char* mode) {
    auto cost = bench::run_measured({self, "--catalog-child", mode, folder.string()});
    cost.peak_rss_kib = 0;
    std::ifstream(folder / "peak") >> cost.peak_rss_kib;
    return cost;
  };
  const char* const modes[] = {"update", "load", "delta", "replace"};
  std::map<std::string, std::vector<double>> peaks, cpus;
  double unpacked = 0;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      std::filesystem::remove_all(folder / "data");
      const auto base = round("idle");
      for (const char* mode : modes) {
        // Every mode after the first starts from the saved copy of version 7 the first made.
        const auto saved = folder / "data" / "marketplace-catalog.json";
        if (std::string_view(mode) == "update") std::filesystem::create_directories(folder / "data");
        else std::filesystem::copy_file(folder / "saved-7.json", saved, std::filesystem::copy_options::overwrite_existing);
        const auto cost = round(mode);
        if (cost.exit_status != 0) {
          state.SkipWithError((std::string("the catalogue was not taken: ") + mode).c_str());
          return;
        }
        peaks[mode].push_back(static_cast<double>(cost.peak_rss_kib - base.peak_rss_kib) / 1024.0);
        cpus[mode].push_back(cost.cpu_ms);
        if (std::string_view(mode) == "update") {
          unpacked = static_cast<double>(std::filesystem::file_size(saved)) / 1048576.0;
          std::filesystem::copy_file(saved, folder / "saved-7.json", std::filesystem::copy_options::overwrite_existing);
        }
      }
    }
  }
  auto range = [](const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
  };
  state.counters["projects"] = static_cast<double>(count);
  state.counters["saved_MiB"] = unpacked;
  for (const char* mode : modes) {
    state.counters[std::string(mode) + "_peak_MiB"] = bench::median(peaks[mode]);
    state.counters[std::string(mode) + "_peak_range"] = range(peaks[mode]);
    state.counters[std::string(mode) + "_cpu_ms"] = bench::median(cpus[mode]);
    state.counters[std::string(mode) + "_cpu_range"] = range(cpus[mode]);
  }
}

void VerifyCatalog(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state)
    if (!marketplace::verify_catalog(f.projects, f.manifest)) state.SkipWithError("verification failed");
}
BENCHMARK(VerifyCatalog)->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t snapshot_bytes(const std::vector<marketplace::CatalogProject>& projects) {
  marketplace::CatalogSnapshotFile probe{.schema_version = 1, .version = 7, .projects = projects};
  return json::to_compact(json::encode(probe)).size();
}

// Projects as the generator makes them, as many as the decompressed limit holds.
std::vector<marketplace::CatalogProject> filling_projects() {
  const double per_project = static_cast<double>(snapshot_bytes(bench::generate_catalog(10'000))) / 10'000.0;
  const auto count = static_cast<std::size_t>(0.99 * marketplace::kDecompressedByteLimit / per_project);
  return bench::generate_catalog(std::min(count, marketplace::kCatalogProjectLimit));
}

// As many projects as the project limit allows, their descriptions cut so that they fill the
// decompressed limit: both limits reached at once.
std::vector<marketplace::CatalogProject> both_limits_projects() {
  auto projects = bench::generate_catalog(marketplace::kCatalogProjectLimit);
  const double over = static_cast<double>(snapshot_bytes(projects)) - 0.99 * marketplace::kDecompressedByteLimit;
  if (over > 0) {
    std::size_t descriptions = 0;
    for (const auto& project : projects) descriptions += project.description.size();
    const double keep = std::max(0.0, 1.0 - over / static_cast<double>(descriptions));
    for (auto& project : projects) project.description.resize(static_cast<std::size_t>(project.description.size() * keep));
  }
  return projects;
}

// The least a project can be, an id and a one-letter name, as many as the project limit allows.
std::vector<marketplace::CatalogProject> smallest_projects() {
  std::vector<marketplace::CatalogProject> out(marketplace::kCatalogProjectLimit);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].id = std::to_string(i);
    out[i].name = "x";
  }
  return out;
}

const CatalogShape kFilling{"filling", filling_projects};
const CatalogShape kBothLimits{"both_limits", both_limits_projects};
const CatalogShape kSmallest{"smallest", smallest_projects};
BENCHMARK_CAPTURE(LargestAcceptedCatalogue, filling, kFilling)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LargestAcceptedCatalogue, both_limits, kBothLimits)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LargestAcceptedCatalogue, smallest, kSmallest)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--catalog-child") return tessaline::catalog_child(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  auto& f = tessaline::fixture();
  std::cout << "snapshot: " << f.projects.size() << " projects, " << f.json_bytes << " bytes of JSON, "
            << std::filesystem::file_size(f.file) << " bytes gzip\n";
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
