// Restoring the backup benchmark's generated library (about 300 MB: 30 worlds, 200 packs) from an
// in-memory provider into an empty game folder, next to `unzip -q` of the same item archives plus
// `sha256sum -c` of every extracted file; then a preview of the restored library (everything in
// sync) next to a stat-only `find -printf` walk of it. One run each; ratios and peak memory at
// the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "backup/repository/content.hpp"
#include "backup/restore/restore.hpp"
#include "backup/restore/restore_preview.hpp"
#include "backup/run/run.hpp"
#include "backup/state_store.hpp"
#include "backup_library.hpp"
#include "bench_support.hpp"
#include "platform/recycle_bin.hpp"
#include "ratio_reporter.hpp"
#include "settings/settings.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using namespace bench::backup_library;
using bench::work_folder;

fs::path restored_root() { return work_folder() / "restored" / "com.mojang"; }
fs::path tool_folder() { return work_folder() / "tool"; }

std::shared_ptr<backup::ByosService> make_service(const fs::path& game) {
  auto settings = std::make_shared<ByosSettingsPort>();
  ByosCloudSettings enabled;
  enabled.enabled = true;
  settings->store_byos_settings(enabled);
  auto state = backup::load_byos_state(std::nullopt);
  (void)backup::update_byos_state(*state, [](backup::BackupStoreState& s) { s.active_provider = ByosProvider::google_drive; });
  auto service = backup::ByosService::create({.state = state, .settings = settings});
  service->set_minecraft_root_path(game.string());
  return service;
}

// The library backed up once, before any timing.
std::shared_ptr<MemoryStore>& store() {
  static std::shared_ptr<MemoryStore> backed_up = [] {
    auto memory = std::make_shared<MemoryStore>();
    auto service = make_service(game_root());
    backup::BackupRunPorts ports;
    ports.provider = [memory]() -> Result<std::shared_ptr<backup::CloudStorageProvider>> { return memory; };
    ports.list_candidates = [](const std::string&) { return library(); };
    ports.signed_in = [] { return true; };
    ports.archive.temp_dir = work_folder();
    auto result = backup::start_backup_run(*service, ports, "manual", false);
    if (!result.success) std::fprintf(stderr, "backup failed: %s\n", result.message.c_str());
    return memory;
  }();
  return backed_up;
}

backup::RestorePorts ports_for() {
  backup::RestorePorts ports;
  ports.provider = [](bool) -> Result<std::shared_ptr<backup::CloudStorageProvider>> { return store(); };
  ports.overrides = [] { return backup::ItemOverrides{}; };
  ports.trash = std::make_shared<platform::FreedesktopTrash>(work_folder() / "trash");
  return ports;
}

// The item archives as files, and a checksum list of what they hold, for the tools.
void prepare_tool_inputs() {
  const fs::path archives = tool_folder() / "archives";
  fs::create_directories(archives);
  int n = 0;
  for (const auto& [key, bytes] : store()->objects()) {
    if (!key.ends_with(".mcworld") && !key.ends_with(".mcpack")) continue;
    std::ofstream(archives / (std::to_string(++n) + ".zip"), std::ios::binary) << bytes;
  }
  // The same files' hashes, as `sha256sum -c` reads them, named as the extraction lays them out.
  std::ofstream sums(tool_folder() / "sums.txt");
  int item = 0;
  for (const auto& [key, bytes] : store()->objects()) {
    if (!key.ends_with(".mcworld") && !key.ends_with(".mcpack")) continue;
    ++item;
    const backup::BackupScanItem* source = nullptr;
    for (const auto& candidate : library())
      if (key.find("/" + candidate.folder_name + ".") != std::string::npos) source = &candidate;
    if (!source) continue;
    for (const auto& entry : fs::recursive_directory_iterator(source->root_path)) {
      if (!entry.is_regular_file()) continue;
      auto hash = backup::sha256_file_hex(entry.path());
      sums << (hash ? *hash : std::string(64, '0')) << "  out/" << item << "/"
           << fs::relative(entry.path(), source->root_path).string() << "\n";
    }
  }
}

void BM_Restore(benchmark::State& state) {
  auto ports = ports_for();
  std::uint32_t files = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(restored_root());
    fs::create_directories(restored_root());
    auto service = make_service(restored_root());
    state.ResumeTiming();
    auto result = backup::restore_snapshot(*service, ports, {});
    if (!result.success) state.SkipWithError(result.message.c_str());
    files = result.restored;
  }
  state.counters["restored_files"] = files;
  state.counters["peak_rss_mib"] = static_cast<double>(bench::peak_rss_kib()) / 1024.0;
}

void BM_UnzipAndSha256sumCheck(benchmark::State& state) {
  const std::string folder = tool_folder().string();
  const std::string script = "cd '" + folder + "' && rm -rf out && for z in $(ls archives | sort -n); do "
                             "mkdir -p out/${z%.zip} && unzip -q -d out/${z%.zip} archives/$z || exit 1; done && "
                             "sha256sum -c --quiet sums.txt";
  for (auto _ : state)
    if (!bench::tool_round(state, script, "unzip or sha256sum failed")) break;
}

void BM_PreviewRestored(benchmark::State& state) {
  auto ports = ports_for();
  auto service = make_service(restored_root());
  for (auto _ : state) {
    auto preview = backup::preview_restore(*service, ports, std::nullopt, std::nullopt, backup::PreviewReads::direct);
    if (!preview.success || preview.pending_restore_count != 0 || preview.in_sync_count != preview.total_files)
      state.SkipWithError(("the restored library is not in sync: " + preview.message).c_str());
  }
}

void BM_FindPrintfRestored(benchmark::State& state) {
  for (auto _ : state)
    bench::tool_round(state, "find '" + restored_root().string() + "' -printf '%T@ %s\\n' > /dev/null", "find failed");
}

BENCHMARK(BM_Restore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnzipAndSha256sumCheck)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewRestored)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindPrintfRestored)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  using namespace tessaline;
  benchmark::Initialize(&argc, argv);
  // Made before any timing: the library, its backup, and the tools' inputs.
  library();
  store();
  prepare_tool_inputs();
  const long before = bench::peak_rss_kib();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio_with_limit("BM_Restore", "BM_UnzipAndSha256sumCheck", 1.5);
  reporter.print_ratio_with_limit("BM_PreviewRestored", "BM_FindPrintfRestored", 2.0);
  std::printf("peak memory: %.1f MiB before the runs, %.1f MiB after\n", before / 1024.0,
              bench::peak_rss_kib() / 1024.0);
  benchmark::Shutdown();
  return 0;
}
