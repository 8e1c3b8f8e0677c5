// A pull of 20,000 profile rows from the web API fake (listing, merge into an empty profile store,
// storing addon-profiles.json) next to `curl` fetching the same reply piped into
// `jq 'sort_by(.created_at)'`. The fake runs in its own process (`fake_services`); every round
// starts from a new data folder, made outside the timing. The time ratio is printed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "bench_support.hpp"
#include "profiles/profile_store.hpp"
#include "ratio_reporter.hpp"
#include "support/http_client.hpp"
#include "sync/pull.hpp"
#include "sync/sync_service.hpp"
#include "sync/worker_backend.hpp"

namespace tessaline {
namespace {

constexpr int kRows = 20000;
constexpr const char* kUser = "bench-user";

std::string time_text(int day, int second) {
  char text[40];
  std::snprintf(text, sizeof text, "2024-%02d-%02dT%02d:%02d:%02d.%03dZ", 1 + day / 28 % 12, 1 + day % 28,
                second / 3600 % 24, second / 60 % 60, second % 60, second % 1000);
  return text;
}

struct Token final : AccessTokenSource {
  std::optional<std::string> valid_access_token() override { return kUser; }
};

struct SignedIn final : sync::CloudSyncAuth {
  CloudAuthState auth_state() override {
    CloudAuthState state{.configured = true, .authenticated = true, .profile = CloudAccountProfile{}, .error = {}};
    state.profile->id = kUser;
    return state;
  }
};

struct AllOn final : sync::CloudSyncSettings {
  bool sync_enabled() override { return true; }
  bool profiles_enabled() override { return true; }
  bool packs_enabled() override { return true; }
  sync::CloudSyncTrigger sync_trigger() override { return 1; }
};

struct Fixture {
  bench::FakeServicesProcess fakes{{"web-api"}};
  std::string url = fakes.urls["web-api"];
  std::size_t bytes = 0;
  bool ready = false;

  Fixture() {
    // Rows with three packs each, created over a year; every tenth is a tombstone.
    Json rows = Json::array();
    for (int i = 0; i < kRows; ++i) {
      Json packs = Json::array();
      for (int p = 0; p < 3; ++p)
        packs.push_back({{"uuid", "pack-" + std::to_string((i + p) % 500)},
                         {"name", "Pack " + std::to_string(p)},
                         {"type", p % 2 ? "behavior" : "resource"},
                         {"version", {1, p, 0}}});
      rows.push_back({{"created_at", time_text(i % 300, i)},
                      {"deleted_at", i % 10 == 0 ? Json(time_text(120, i)) : Json(nullptr)},
                      {"description", "synced"},
                      {"icon_seed", i},
                      {"packs", std::move(packs)},
                      {"profile_id", "profile-" + std::to_string(i)},
                      {"profile_name", "Remote " + std::to_string(i)},
                      {"updated_at", time_text(100, i)},
                      {"user_id", kUser}});
    }
    bytes = json::to_compact(rows).size();
    // The listing is scripted whole; the revision comes from the fake's own model.
    http::Client http;
    auto scripted = http.send(http::post(url + "/__fake/reply")
                                  .json({{"method", "GET"}, {"path", "/sync/profiles"}, {"status", 200}, {"body", rows}}));
    ready = scripted && scripted->ok();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void Pull(benchmark::State& state) {
  auto& f = fixture();
  if (!f.ready) {
    state.SkipWithError("the web API fake did not start");
    return;
  }
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto dir = bench::work_folder() / ("round-" + std::to_string(round++));
    std::filesystem::create_directories(dir);
    auto service = std::make_shared<sync::CloudSyncService>(sync::CloudSyncService::Ports{
        .events = nullptr,
        .backend = std::make_shared<sync::WorkerSyncBackend>(sync::worker_api_client(f.url, std::make_shared<Token>())),
        .state = sync::CloudSyncFileStore::load(dir),
        .settings = std::make_shared<AllOn>(),
        .profiles = std::make_shared<sync::ProfileStoreSyncPort>(ProfileStore::load_profiles(dir)),
        .auth = std::make_shared<SignedIn>(),
        .clock = std::make_shared<sync::SystemSyncClock>(system_clock()),
        .packs = nullptr,
    });
    state.ResumeTiming();
    auto outcome = sync::pull_cloud_profiles(*service, "manual");
    if (!outcome.success || outcome.pulled != kRows) state.SkipWithError(("pull failed: " + outcome.message).c_str());
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}
BENCHMARK(Pull)->Unit(benchmark::kMillisecond)->UseRealTime();

void CurlJqSort(benchmark::State& state) {
  auto& f = fixture();
  const std::string command = "bash -o pipefail -c \"curl -s -f -H 'Authorization: Bearer " + std::string(kUser) +
                              "' '" + f.url + "/sync/profiles' | jq 'sort_by(.created_at)' > /dev/null\"";
  for (auto _ : state)
    if (!bench::tool_round(state, command, "curl or jq failed")) break;
}
BENCHMARK(CurlJqSort)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::RatioReporter reporter;
  std::cout << "pull: " << tessaline::kRows << " rows, " << tessaline::fixture().bytes << " bytes of JSON\n";
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const auto ratio = reporter.ratio("Pull", "CurlJqSort"))
    std::cout << "pull / curl | jq sort_by(.created_at): " << *ratio << " (goal at most 2)\n";
  benchmark::Shutdown();
  return 0;
}
