// A 256 MiB file uploaded through each provider client's resumable session road (Google Drive,
// OneDrive, Dropbox) to its loopback fake, next to `curl -T` of the same file to the same fake in
// one request. The fakes run in their own process (`fake_services`), so this process's peak
// memory is the client's alone: it should stay under three chunks. Time ratios are printed at
// the end, the memory growth as a counter.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <stdio.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "backup/providers/dropbox.hpp"
#include "backup/providers/google_drive.hpp"
#include "backup/providers/onedrive.hpp"
#include "bench_support.hpp"
#include "ratio_reporter.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr std::uint64_t kFileSize = 256ull << 20;
constexpr const char* kToken = "test-access-token";

bench::FakeServicesProcess& fakes() {
  static bench::FakeServicesProcess running({"google-drive", "onedrive", "dropbox"});
  return running;
}

// Written in pieces, so generating it does not raise this process's peak memory.
const fs::path& upload_file() {
  static const fs::path made = [] {
    const fs::path file = bench::work_folder() / "world.mcworld";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::mt19937_64 random(5);
    std::string piece(1 << 20, '\0');
    for (std::uint64_t written = 0; written < kFileSize; written += piece.size()) {
      for (std::size_t i = 0; i < piece.size(); i += 8) {
        const std::uint64_t value = random();
        std::memcpy(piece.data() + i, &value, 8);
      }
      std::fwrite(piece.data(), 1, piece.size(), out);
    }
    std::fclose(out);
    return file;
  }();
  return made;
}

backup::ProviderConfig config_for(const std::string& url) {
  backup::ProviderConfig config;
  config.http = backup::make_provider_http_client();
  config.hosts = backup::ProviderHosts::all_at(url);
  config.sleeper = std::make_shared<RealSleeper>();
  config.clock = system_clock();
  return config;
}

std::shared_ptr<backup::CloudStorageProvider> client_for(ByosProvider kind) {
  const char* fake = kind == ByosProvider::google_drive ? "google-drive"
                     : kind == ByosProvider::onedrive   ? "onedrive"
                                                        : "dropbox";
  backup::ProviderTokenSet tokens;
  tokens.access_token = kToken;
  return backup::make_provider(kind, std::move(tokens), config_for(fakes().urls[fake]));
}

std::size_t chunk_of(ByosProvider kind) {
  const backup::ProviderConfig defaults;
  return kind == ByosProvider::google_drive ? defaults.google_drive.chunk_size
         : kind == ByosProvider::onedrive   ? defaults.onedrive.chunk_size
                                            : defaults.dropbox.chunk_size;
}

void client_upload(benchmark::State& state, ByosProvider kind) {
  const fs::path& file = upload_file();
  auto client = client_for(kind);
  if (fakes().urls.size() != 3) {
    state.SkipWithError("fake_services did not start");
    return;
  }
  const long before = bench::peak_rss_kib();
  for (auto _ : state) {
    auto uploaded = client->upload("bench/world.mcworld", backup::UploadSource::file(file), "application/zip");
    if (!uploaded) state.SkipWithError(uploaded.error().message.c_str());
    state.PauseTiming();
    (void)client->delete_object("bench/world.mcworld");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
  const double growth_mib = static_cast<double>(bench::peak_rss_kib() - before) / 1024.0;
  state.counters["peak_rss_growth_MiB"] = growth_mib;
  state.counters["three_chunks_MiB"] = 3.0 * static_cast<double>(chunk_of(kind)) / (1 << 20);
}

// Runs curl with the arguments; true on success with a 2xx status.
bool run_curl(const std::string& arguments) {
  const std::string command = "curl -s -o /dev/null -w '%{http_code}' " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char status[8] = {0};
  std::fgets(status, sizeof status, pipe);
  return pclose(pipe) == 0 && status[0] == '2';
}

void curl_upload(benchmark::State& state, ByosProvider kind) {
  const fs::path& file = upload_file();
  if (fakes().urls.size() != 3) {
    state.SkipWithError("fake_services did not start");
    return;
  }
  const std::string range = "-H 'Content-Range: bytes 0-" + std::to_string(kFileSize - 1) + "/" + std::to_string(kFileSize) + "'";
  http::Client http;
  for (auto _ : state) {
    state.PauseTiming();
    // The session address is made outside the timing; the transfer itself is timed.
    std::string target;
    if (kind == ByosProvider::google_drive) {
      auto opened = http.send(http::post(fakes().urls["google-drive"] + "/upload/drive/v3/files?uploadType=resumable")
                                  .bearer(kToken)
                                  .json({{"name", "curl.bin"}, {"parents", Json::array({"root"})}}));
      if (!opened || !opened->header("location")) state.SkipWithError("no Drive session");
      target = "-T '" + file.string() + "' " + range + " '" + std::string(opened->header("location").value_or("")) + "'";
    } else if (kind == ByosProvider::onedrive) {
      auto opened = http.send(http::post(fakes().urls["onedrive"] + "/v1.0/me/drive/root:/curl.bin:/createUploadSession")
                                  .bearer(kToken)
                                  .json({{"item", {{"@microsoft.graph.conflictBehavior", "replace"}}}}));
      std::string url = opened ? opened->json().value_or(Json::object()).value("uploadUrl", std::string()) : "";
      if (url.empty()) state.SkipWithError("no Graph session");
      target = "-T '" + file.string() + "' " + range + " '" + url + "'";
    } else {
      target = "-T '" + file.string() + "' -X POST -H 'Authorization: Bearer " + kToken +
               "' -H 'Content-Type: application/octet-stream' -H 'Dropbox-API-Arg: "
               "{\"autorename\":false,\"mode\":\"overwrite\",\"mute\":true,\"path\":\"/curl.bin\"}' '" +
               fakes().urls["dropbox"] + "/2/files/upload'";
    }
    state.ResumeTiming();
    if (!run_curl(target)) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_GoogleDriveSession(benchmark::State& state) { client_upload(state, ByosProvider::google_drive); }
void BM_CurlToGoogleDriveFake(benchmark::State& state) { curl_upload(state, ByosProvider::google_drive); }
void BM_OneDriveSession(benchmark::State& state) { client_upload(state, ByosProvider::onedrive); }
void BM_CurlToOneDriveFake(benchmark::State& state) { curl_upload(state, ByosProvider::onedrive); }
void BM_DropboxSession(benchmark::State& state) { client_upload(state, ByosProvider::dropbox); }
void BM_CurlToDropboxFake(benchmark::State& state) { curl_upload(state, ByosProvider::dropbox); }

BENCHMARK(BM_GoogleDriveSession)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlToGoogleDriveFake)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneDriveSession)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlToOneDriveFake)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DropboxSession)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlToDropboxFake)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  using namespace tessaline;
  signal(SIGPIPE, SIG_IGN);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio_with_limit("BM_DropboxSession", "BM_CurlToDropboxFake", 1.30);
  reporter.print_ratio_with_limit("BM_GoogleDriveSession", "BM_CurlToGoogleDriveFake", 1.30);
  reporter.print_ratio_with_limit("BM_OneDriveSession", "BM_CurlToOneDriveFake", 1.30);
  fakes().stop();
  benchmark::Shutdown();
  return 0;
}
