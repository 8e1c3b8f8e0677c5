// The Google Drive bulk deletion's item-by-item road over a 5,000-entry tree (50 folders of 99
// files below the root folder) on the loopback Drive fake, next to `xargs -P 8 -n 1 curl -s -X
// DELETE` of the same 5,000 addresses on the same fake. The fake runs in its own process
// (`fake_services`); the tree is made again before each run, outside the timing. The time ratio is
// printed at the end.

#include <benchmark/benchmark.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backup/providers/google_drive.hpp"
#include "bench_support.hpp"
#include "ratio_reporter.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr const char* kToken = "test-access-token";
constexpr const char* kFolderMime = "application/vnd.google-apps.folder";
constexpr int kFolders = 50;
constexpr int kFilesPerFolder = 99;

bench::FakeServicesProcess& fakes() {
  static bench::FakeServicesProcess running({"google-drive"});
  return running;
}

const std::string& drive_url() { return fakes().urls["google-drive"]; }

std::optional<std::string> create(const http::Client& http, const std::string& name, const std::string& parent,
                                  bool folder) {
  Json metadata = {{"name", name}, {"parents", Json::array({parent})}};
  if (folder) metadata["mimeType"] = kFolderMime;
  auto reply = http.send(http::post(drive_url() + "/drive/v3/files").bearer(kToken).json(metadata));
  if (!reply || !reply->ok()) return std::nullopt;
  auto body = reply->json();
  if (!body || !body->contains("id")) return std::nullopt;
  return (*body)["id"].get<std::string>();
}

struct Tree {
  std::string root;
  std::vector<std::string> deepest_first;  // the files, then the folders
};

// The root folder with its 5,000 entries.
std::optional<Tree> make_tree() {
  http::Client http;
  Tree tree;
  auto root = create(http, "TessalineBackups", "root", true);
  if (!root) return std::nullopt;
  tree.root = *root;
  std::vector<std::string> folders;
  for (int f = 0; f < kFolders; ++f) {
    auto folder = create(http, "folder" + std::to_string(f), tree.root, true);
    if (!folder) return std::nullopt;
    folders.push_back(*folder);
    for (int i = 0; i < kFilesPerFolder; ++i) {
      auto file = create(http, "file" + std::to_string(i), *folder, false);
      if (!file) return std::nullopt;
      tree.deepest_first.push_back(*file);
    }
  }
  tree.deepest_first.insert(tree.deepest_first.end(), folders.begin(), folders.end());
  return tree;
}

void BM_DriveBulkDelete(benchmark::State& state) {
  if (drive_url().empty()) {
    state.SkipWithError("fake_services did not start");
    return;
  }
  http::Client http;
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = make_tree();
    if (!tree) {
      state.SkipWithError("the tree could not be made");
      break;
    }
    // Drive refuses the one-request road once, as it does for children the app did not create.
    const Json fault = {{"method", "DELETE"},
                        {"path", "/drive/v3/files/" + tree->root},
                        {"status", 403},
                        {"body", {{"error", {{"code", 403}, {"errors", Json::array({{{"reason", "appNotAuthorizedToChild"}}})}}}}}};
    (void)http.send(http::post(drive_url() + "/__fake/fault").json(fault));
    backup::ProviderConfig config;
    config.http = backup::make_provider_http_client();
    config.hosts = backup::ProviderHosts::all_at(drive_url());
    config.sleeper = std::make_shared<RealSleeper>();
    config.clock = system_clock();
    backup::ProviderTokenSet tokens;
    tokens.access_token = kToken;
    tokens.google_root_folder_id = tree->root;
    backup::GoogleDriveBackend drive(tokens, config);
    state.ResumeTiming();
    auto deleted = drive.delete_all_backups();
    if (!deleted) state.SkipWithError(deleted.error().message.c_str());
  }
  state.counters["entries"] = kFolders * (kFilesPerFolder + 1);
}

void BM_XargsCurlDelete(benchmark::State& state) {
  if (drive_url().empty()) {
    state.SkipWithError("fake_services did not start");
    return;
  }
  const fs::path addresses = bench::work_folder() / "addresses.txt";
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = make_tree();
    if (!tree) {
      state.SkipWithError("the tree could not be made");
      break;
    }
    FILE* out = std::fopen(addresses.c_str(), "w");
    for (const auto& id : tree->deepest_first) std::fprintf(out, "%s/drive/v3/files/%s\n", drive_url().c_str(), id.c_str());
    std::fclose(out);
    state.ResumeTiming();
    const std::string command = "xargs -P 8 -n 1 curl -s -o /dev/null -X DELETE -H 'Authorization: Bearer " +
                                std::string(kToken) + "' < '" + addresses.string() + "'";
    bench::tool_round(state, command, "xargs or curl failed");
  }
  state.counters["entries"] = kFolders * (kFilesPerFolder + 1);
}

BENCHMARK(BM_DriveBulkDelete)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XargsCurlDelete)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  using namespace tessaline;
  signal(SIGPIPE, SIG_IGN);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio_with_limit("BM_DriveBulkDelete", "BM_XargsCurlDelete", 1.50);
  fakes().stop();
  benchmark::Shutdown();
  return 0;
}
