// Backup records: parse and write of a generated 20 MB v2/index.json next to `jq .` doing the
// same on the same file, and the save of a backup state holding 10,000 backed-up items (every
// change of the state rewrites the whole file).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "backup/repository/repository.hpp"
#include "backup/state_store.hpp"
#include "bench_support.hpp"
#include "ratio_reporter.hpp"

namespace tessaline::backup {
namespace {
namespace fs = std::filesystem;

using bench::work_folder;

std::string hex_id(std::size_t n) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%08zx-0000-4000-8000-%012zx", n, n * 7919);
  return buffer;
}

// 1,000 snapshots and 6,000 items with 10 versions each: about 20 MB indented.
V2BackupIndex generated_index() {
  V2BackupIndex index;
  for (std::size_t s = 0; s < 1000; ++s)
    index.snapshots.push_back({hex_id(s), "2025-01-31T09:05:07.123Z", ByosBackupType::incremental,
                               static_cast<std::uint32_t>(s * 3), 40, 7, s * 123456789});
  for (std::size_t i = 0; i < 6000; ++i) {
    V2ItemHistoryRecord history{"world:" + hex_id(i), BackupItemType::world, "World number " + std::to_string(i),
                                hex_id(i + 1'000'000), {}};
    for (std::size_t v = 0; v < 10; ++v)
      history.versions.push_back({history.item_key, hex_id(v), "2025-01-31T09:05:07.123Z", ByosBackupType::incremental,
                                  120, 3, 987654321});
    index.item_histories.push_back(std::move(history));
  }
  return index;
}

const std::string& index_text() {
  static const std::string text = [] {
    std::string bytes = serialize_v2_backup_index(generated_index());
    std::ofstream(work_folder() / "index.json", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }();
  return text;
}

void ParseV2Index(benchmark::State& state) {
  const std::string& text = index_text();
  for (auto _ : state) {
    auto index = parse_v2_backup_index(text);
    if (!index) state.SkipWithError(index.error().c_str());
    benchmark::DoNotOptimize(index);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseV2Index)->Unit(benchmark::kMillisecond)->UseRealTime();

void WriteV2Index(benchmark::State& state) {
  const V2BackupIndex index = *parse_v2_backup_index(index_text());
  for (auto _ : state) benchmark::DoNotOptimize(serialize_v2_backup_index(index));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * index_text().size()));
}
BENCHMARK(WriteV2Index)->Unit(benchmark::kMillisecond)->UseRealTime();

void JqParseAndWrite(benchmark::State& state) {
  const fs::path file = work_folder() / "index.json";
  (void)index_text();
  for (auto _ : state) {
    bench::tool_round(state, {"jq", ".", file.string()}, std::chrono::seconds(120), "jq failed");
  }
}
BENCHMARK(JqParseAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// One change of a state with 10,000 backed-up items: copy, change, write, flush, rename.
void SaveState10kItems(benchmark::State& state) {
  const fs::path file = work_folder() / "state" / std::string(kStateFileName);
  auto store = load_byos_state(file, std::make_shared<platform::MemorySecretStore>());
  auto filled = update_byos_state(*store, [](BackupStoreState& s) {
    for (int i = 0; i < 10000; ++i)
      s.backed_up_items["resource:" + hex_id(static_cast<std::size_t>(i)) + "@resource_packs/pack " +
                        std::to_string(i)] = {"2025-01-31T09:05:07.123Z", 1738314307123.0 + i};
    s.tokens_by_provider[ByosProvider::google_drive] = {"access", "refresh", 1, "t", std::nullopt, std::nullopt};
  });
  if (!filled) state.SkipWithError(filled.error().c_str());
  std::uint32_t percent = 0;
  for (auto _ : state) {
    auto saved = update_byos_state(*store, [&](BackupStoreState& s) {
      s.current_progress = ByosProgressStatus{"backup", "uploading", ++percent % 100, percent, 100};
    });
    if (!saved) state.SkipWithError(saved.error().c_str());
  }
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(SaveState10kItems)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline::backup

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("v2/index.json: %.1f MB\n", static_cast<double>(tessaline::backup::index_text().size()) / 1e6);
  tessaline::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("(parse + write) / jq .", {"ParseV2Index", "WriteV2Index"}, "JqParseAndWrite");
  benchmark::Shutdown();
  return 0;
}
