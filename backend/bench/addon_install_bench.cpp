// Installing one large pack archive (3,000 files, about 40 MB) through the scan, the plan and the
// staged, verified replacement, next to `unzip` writing the same archive into a folder.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "addon_installer/planning.hpp"
#include "addon_installer/staging.hpp"
#include "platform/processes.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using namespace installer;

struct Fixture {
  fs::path base;
  fs::path archive;
};

const Fixture& fixture() {
  static const Fixture made = [] {
    std::string pattern = (fs::temp_directory_path() / "tessaline-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path base = pattern;
    const fs::path pack = base / "src" / "Big Pack";
    fs::create_directories(pack);
    std::ofstream(pack / "manifest.json")
        << R"({"format_version": 2, "header": {"name": "Big Pack", "uuid": "0f0e0d0c-0b0a-4908-8706-050403020100",
              "version": [1, 0, 0], "min_engine_version": [1, 20, 0]},
              "modules": [{"type": "resources", "uuid": "1f0e0d0c-0b0a-4908-8706-050403020100", "version": [1, 0, 0]}]})";
    std::string bytes(26000, '\0');
    unsigned state = 12345;
    for (int n = 0; n < 3000; ++n) {
      fs::path dir = pack / "textures" / ("set" + std::to_string(n % 30));
      fs::create_directories(dir);
      // Half noise, half runs: textures compress somewhat, not entirely.
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = i % 2 ? static_cast<char>(state >> 16) : 'x';
      }
      std::ofstream(dir / ("t" + std::to_string(n) + ".png"), std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(1000 + (n * 37) % 25000));
    }
    const fs::path archive = base / "Big Pack.mcpack";
    platform::SpawnOptions in_source;
    in_source.working_dir = base / "src";
    auto zipped = platform::run_command({"zip", "-qr", archive.string(), "Big Pack"}, std::chrono::seconds(300),
                                        in_source);
    if (!zipped || zipped->exit_status != 0) std::abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fixture().base, ec);
    });
    return Fixture{base, archive};
  }();
  return made;
}

void InstallPackArchive(benchmark::State& state) {
  const fs::path packs = fixture().base / "resource_packs";
  const fs::path target = packs / "Big Pack";
  for (auto _ : state) {
    auto archive = ZipArchive::open_file(fixture().archive);
    if (!archive) state.SkipWithError("open failed");
    ScanBudget budget;
    InstallPlan plan = plan_install_source(scan_archive_limits(*archive, budget, true), fixture().archive.string(),
                                           ".mcpack", 0, budget, archive_prefix_reader(*archive));
    if (plan.roots.size() != 1) state.SkipWithError("plan failed");
    std::vector<std::string> repairs;
    if (!replace_pack_staged(target, target, std::get<PackInstallRoot>(plan.roots[0]), repairs))
      state.SkipWithError("install failed");
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
  }
}
BENCHMARK(InstallPackArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

void Unzip(benchmark::State& state) {
  const fs::path out = fixture().base / "unzipped";
  for (auto _ : state) {
    auto result = platform::run_command({"unzip", "-q", "-o", fixture().archive.string(), "-d", out.string()},
                                        std::chrono::seconds(300));
    if (!result || result->exit_status != 0) state.SkipWithError("unzip failed");
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
  }
}
BENCHMARK(Unzip)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::fixture();  // made before timing starts
  tessaline::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto install = reporter.times.find("InstallPackArchive");
  auto unzip = reporter.times.find("Unzip");
  if (install != reporter.times.end() && unzip != reporter.times.end() && unzip->second > 0)
    std::printf("install / unzip time ratio: %.2f\n", install->second / unzip->second);
  benchmark::Shutdown();
  return 0;
}
