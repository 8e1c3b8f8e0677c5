// A whole backup run over a generated library of about 300 MB (30 worlds of 100 files, 200
// packs) into an in-memory provider. The first run (every item packaged, hashed, uploaded, the
// manifests and indexes written, retention) runs next to `zip -q -r -6 -X` of each item folder
// plus `sha256sum` of the archives; the unchanged second run next to a stat-only
// `find -printf` walk of the same tree. One run each; ratios and peak memory at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "backup/run/run.hpp"
#include "backup/state_store.hpp"
#include "backup_library.hpp"
#include "bench_support.hpp"
#include "ratio_reporter.hpp"
#include "settings/settings.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

using namespace bench::backup_library;
using bench::work_folder;

struct Service {
  std::shared_ptr<backup::ByosService> service;
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  backup::BackupRunPorts ports;
  Service() {
    auto settings = std::make_shared<ByosSettingsPort>();
    ByosCloudSettings enabled;
    enabled.enabled = true;
    settings->store_byos_settings(enabled);
    auto state = backup::load_byos_state(std::nullopt);
    (void)backup::update_byos_state(*state, [](backup::BackupStoreState& s) {
      s.active_provider = ByosProvider::google_drive;
    });
    service = backup::ByosService::create({.state = state, .settings = settings});
    service->set_minecraft_root_path(game_root().string());
    ports.provider = [store = store]() -> Result<std::shared_ptr<backup::CloudStorageProvider>> { return store; };
    ports.list_candidates = [](const std::string&) { return library(); };
    ports.signed_in = [] { return true; };
    ports.archive.temp_dir = work_folder();
  }
  ByosBackupNowResult run() { return backup::start_backup_run(*service, ports, "manual", false); }
};

// The repository of the first run, kept for the unchanged run.
std::unique_ptr<Service>& committed() {
  static std::unique_ptr<Service> service;
  return service;
}

void BM_FirstBackup(benchmark::State& state) {
  for (auto _ : state) {
    auto service = std::make_unique<Service>();
    auto result = service->run();
    if (!result.success || result.uploaded != library().size()) state.SkipWithError(result.message.c_str());
    state.PauseTiming();
    committed() = std::move(service);
    state.ResumeTiming();
  }
  state.counters["peak_rss_mib"] = static_cast<double>(bench::peak_rss_kib()) / 1024.0;
}

void BM_ZipAndSha256sum(benchmark::State& state) {
  const fs::path archives = work_folder() / "zips";
  std::string script = "mkdir -p '" + archives.string() + "' && n=0 && for d in";
  for (const auto& item : library()) script += " '" + item.root_path + "'";
  script += "; do n=$((n+1)); (cd \"$d\" && zip -q -r -6 -X '" + archives.string() +
            "'/$n.zip .) || exit 1; done && sha256sum '" + archives.string() + "'/*.zip > /dev/null";
  bench::tool_rounds(state, script, "zip or sha256sum failed", archives);
}

void BM_UnchangedBackup(benchmark::State& state) {
  if (!committed()) {
    state.SkipWithError("the first backup did not run");
    for (auto _ : state) {
    }
    return;
  }
  const int writes = committed()->store->writes();
  for (auto _ : state) {
    auto result = committed()->run();
    if (!result.success || result.snapshot_id) state.SkipWithError(result.message.c_str());
  }
  if (committed()->store->writes() != writes) state.SkipWithError("the unchanged run wrote");
}

// One world of 20 MiB that does not compress, backed up, then changed in one file and backed
// up again: the second run's bytes sent, which the world's archive should account for once.
void BM_ChangedWorldBackup(benchmark::State& state) {
  const fs::path world = work_folder() / "changed-world" / "minecraftWorlds" / "big";
  std::mt19937_64 random(84);
  auto noise = [&](std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
      const std::uint64_t value = random();
      std::memcpy(bytes.data() + i, &value, 8);
    }
    return bytes;
  };
  for (int i = 0; i < 20; ++i) bench::write_bytes(world / "db" / (std::to_string(i) + ".ldb"), noise(1 << 20));
  backup::BackupScanItem item;
  item.name = "big";
  item.container_folder = "minecraftWorlds";
  item.folder_name = "big";
  item.root_path = world.string();
  item.uuid = "big-uuid";
  item.item_type = BackupItemType::world;
  Service service;
  service.ports.list_candidates = [item](const std::string&) { return std::vector<backup::BackupScanItem>{item}; };
  if (auto first = service.run(); !first.success) state.SkipWithError(first.message.c_str());
  std::uint64_t sent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::write_bytes(world / "db" / "0.ldb", noise(1 << 20));
    const std::uint64_t before = service.store->bytes_uploaded();
    state.ResumeTiming();
    auto result = service.run();
    if (!result.success || result.uploaded != 1) state.SkipWithError(result.message.c_str());
    sent = service.store->bytes_uploaded() - before;
  }
  state.counters["world_mib"] = 20.0;
  state.counters["uploaded_mib"] = static_cast<double>(sent) / (1 << 20);
  std::error_code ignored;
  fs::remove_all(work_folder() / "changed-world", ignored);
}

void BM_FindPrintf(benchmark::State& state) {
  for (auto _ : state)
    bench::tool_round(state, "find '" + game_root().string() + "' -printf '%T@ %s\\n' > /dev/null", "find failed");
}

BENCHMARK(BM_FirstBackup)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZipAndSha256sum)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnchangedBackup)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindPrintf)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChangedWorldBackup)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  using namespace tessaline;
  benchmark::Initialize(&argc, argv);
  // Made before any timing; making it also warms the page cache for both sides.
  library();
  const long before = bench::peak_rss_kib();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio_with_limit("BM_FirstBackup", "BM_ZipAndSha256sum", 1.3);
  reporter.print_ratio_with_limit("BM_UnchangedBackup", "BM_FindPrintf", 2.0);
  std::printf("peak memory: %.1f MiB before the runs, %.1f MiB after\n", before / 1024.0,
              bench::peak_rss_kib() / 1024.0);
  benchmark::Shutdown();
  return 0;
}
