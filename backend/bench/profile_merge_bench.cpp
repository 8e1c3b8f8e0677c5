// The profile merge on a large account next to jq grouping the same rows by profile id.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "bench_support.hpp"
#include "ratio_reporter.hpp"
#include "sync/profile_merge.hpp"
#include "sync/synced_rows.hpp"

namespace tessaline {
namespace {

constexpr int kProfiles = 20000;

std::string time_text(int day, int second) {
  char text[40];
  std::snprintf(text, sizeof text, "2024-%02d-%02dT%02d:%02d:%02d.%03dZ", 1 + day / 28 % 12, 1 + day % 28,
                second / 3600 % 24, second / 60 % 60, second % 60, second % 1000);
  return text;
}

Json packs_json(int i) {
  Json packs = Json::array();
  for (int p = 0; p < 3; ++p)
    packs.push_back({{"uuid", "pack-" + std::to_string((i + p) % 500)},
                     {"name", "Pack " + std::to_string(p)},
                     {"type", p % 2 ? "behavior" : "resource"},
                     {"version", {1, p, 0}}});
  return packs;
}

struct Fixture {
  std::vector<sync::SyncProfile> local;
  std::string rows_text;
  std::filesystem::path rows_file;

  Fixture() {
    // Local profiles 0..19999; rows for 10000..29999, so half are shared; every tenth row is a
    // tombstone; shared rows are newer, older or at the same time in turn.
    for (int i = 0; i < kProfiles; ++i) {
      sync::SyncProfile profile{.id = "profile-" + std::to_string(i),
                                .name = "Local " + std::to_string(i),
                                .description = "",
                                .packs = sync::profile_pack_refs_from_json(packs_json(i)),
                                .created_at = time_text(i % 300, i),
                                .updated_at = time_text(100, i),
                                .icon_seed = static_cast<std::uint32_t>(i)};
      local.push_back(std::move(profile));
    }
    Json rows = Json::array();
    for (int i = kProfiles / 2; i < kProfiles / 2 + kProfiles; ++i) {
      Json row = {{"user_id", "user-1"},
                  {"profile_id", "profile-" + std::to_string(i)},
                  {"profile_name", "Remote " + std::to_string(i)},
                  {"description", "synced"},
                  {"packs", packs_json(i)},
                  {"created_at", time_text(i % 300, i)},
                  {"updated_at", time_text(99 + i % 3, i)},
                  {"deleted_at", i % 10 == 0 ? Json(time_text(120, i)) : Json(nullptr)},
                  {"icon_seed", i}};
      rows.push_back(std::move(row));
    }
    rows_text = json::to_compact(rows);
    rows_file = bench::work_folder() / "rows.json";
    std::ofstream(rows_file, std::ios::binary) << rows_text;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void ReadAndMerge(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    auto rows = sync::read_synced_profile_rows(*json::parse_text(f.rows_text));
    auto result = sync::merge_remote_profiles(f.local, rows);
    if (result.profiles.empty()) state.SkipWithError("empty merge");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(ReadAndMerge)->Unit(benchmark::kMillisecond)->UseRealTime();

void MergeOnly(benchmark::State& state) {
  auto& f = fixture();
  const auto rows = sync::read_synced_profile_rows(*json::parse_text(f.rows_text));
  for (auto _ : state) benchmark::DoNotOptimize(sync::merge_remote_profiles(f.local, rows));
}
BENCHMARK(MergeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void JqGroupBy(benchmark::State& state) {
  auto& f = fixture();
  const std::string command = "jq -c 'group_by(.profile_id)' '" + f.rows_file.string() + "' > /dev/null";
  for (auto _ : state)
    bench::tool_round(state, command, "jq failed");
}
BENCHMARK(JqGroupBy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::RatioReporter reporter;
  auto& f = tessaline::fixture();
  std::cout << "merge: " << f.local.size() << " local profiles, " << tessaline::kProfiles << " rows, "
            << f.rows_text.size() << " bytes of JSON\n";
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const auto ratio = reporter.ratio("ReadAndMerge", "JqGroupBy"))
    std::cout << "read + merge / jq group_by(.profile_id): " << *ratio << " (goal at most 1)\n";
  benchmark::Shutdown();
  return 0;
}
