// Local files through the running program: four one-byte ranges at once of a 256 MiB sound file
// inside a pack, as a page's audio elements ask for them, and the peak resident memory the
// program gains while it answers. Files are read as they are sent, so the gain stays near the
// blocks in flight rather than the file's size.

#include <benchmark/benchmark.h>

#include <httplib.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "serve_program.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr std::uint64_t kFileSize = 256ull << 20;
constexpr int kAtOnce = 4;

void BM_LocalFileRanges(benchmark::State& state) {
  const fs::path home = bench::work_folder() / "ranges-home";
  const fs::path appdata = home / "appdata";
  const fs::path pack = bench::game_folder_in(appdata) / "resource_packs" / "Big";
  fs::create_directories(pack / "sounds");
  std::ofstream(pack / "manifest.json") << R"({"format_version":2,"header":{"name":"Big"}})";
  const fs::path sound = pack / "sounds" / "long.ogg";
  {
    // Written out, not sparse, so that reading it costs what a real file does.
    std::ofstream out(sound, std::ios::binary);
    const std::string block(1 << 20, 'o');
    for (std::uint64_t done = 0; done < kFileSize; done += block.size()) out << block;
  }
  bench::ServeProgram program({.home = home, .appdata = appdata});
  if (!program.started()) {
    state.SkipWithError("the program did not print its address");
    return;
  }
  const std::string target = "/local-file/file?path=" + bench::local_file_path_value(sound.string());
  long gained_kib = 0;
  std::atomic<bool> failed{false};
  for (auto _ : state) {
    state.PauseTiming();
    program.reset_peak_rss();
    const long before = program.usage().peak_rss_kib;
    state.ResumeTiming();
    std::vector<std::thread> requests;
    for (int i = 0; i < kAtOnce; ++i) {
      requests.emplace_back([&, i] {
        httplib::Client client("127.0.0.1", program.port());
        client.set_read_timeout(std::chrono::minutes(5));
        auto res = client.Get(target, {{"X-Tessaline-Token", program.token()},
                                       {"Range", fmt::format("bytes={}-{}", i * 1000, i * 1000)}});
        if (!res || res->status != 206 || res->body.size() != 1) failed = true;
      });
    }
    for (auto& request : requests) request.join();
    state.PauseTiming();
    gained_kib = std::max(gained_kib, program.usage().peak_rss_kib - before);
    state.ResumeTiming();
  }
  if (failed) state.SkipWithError("a range was not answered with its one byte");
  state.counters["file_mib"] = static_cast<double>(kFileSize >> 20);
  state.counters["ranges_at_once"] = kAtOnce;
  state.counters["peak_gain_mib"] = static_cast<double>(gained_kib) / 1024.0;
}
BENCHMARK(BM_LocalFileRanges)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

BENCHMARK_MAIN();
