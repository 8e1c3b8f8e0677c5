// Redacting the description of a pack manifest as an install-problem report does, for texts of
// 1 KiB to 512 KiB (the largest manifest a report reads): plain prose with a path and an address
// in it, and the shapes that made the old patterns backtrack ("a." repeated, long runs of "-"
// between dots, "x" runs before ":" and "@"). Every shape should take time in proportion to its
// length: compare the bytes per second across sizes. The last benchmark builds the report body
// for a manifest whose description fills the 512 KiB.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "feedback/install_report_service.hpp"
#include "packs/redact.hpp"

namespace tessaline {
namespace {

std::string repeated(std::string_view unit, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out.append(unit);
  out.resize(bytes);
  return out;
}

std::string shape(int which, std::size_t bytes) {
  switch (which) {
    case 0:
      return repeated("Adds mobs, biomes and caves to the nether; ask ann@example.org or see /home/ann/packs. ",
                      bytes);
    case 1: return repeated("a.", bytes);
    case 2: return repeated("------------------------.", bytes);
    default: return repeated("xxxxxxxxxxxxxxxxxxxxxxxx:x@", bytes);
  }
}

const char* const kShapeNames[] = {"prose", "a-dot", "dash-runs", "colon-at"};

void BM_RedactDescription(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::string text = shape(which, static_cast<std::size_t>(state.range(1)) * 1024);
  state.SetLabel(kShapeNames[which]);
  for (auto _ : state) benchmark::DoNotOptimize(redact_personal_data(text, 600));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RedactDescription)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 4, 16, 512}})
    ->ArgNames({"shape", "KiB"})
    ->Unit(benchmark::kMillisecond);

void BM_InstallReportBody(benchmark::State& state) {
  InstallReportInput input;
  input.app_version = "1.0.0";
  input.platform = "Linux x86_64";
  input.issues.push_back({"error", "extension-content-mismatch", "The file is a world, not a pack."});
  const std::vector<ReportManifest> manifests = {
      {"pack/manifest.json",
       Json{{"format_version", 2},
            {"header", {{"name", "Pack"}, {"description", shape(1, 512 * 1024)}, {"version", {1, 0, 0}}}}}}};
  for (auto _ : state)
    benchmark::DoNotOptimize(build_install_report_body(input, manifests, ReportSourceFacts{}, "client", "en"));
}
BENCHMARK(BM_InstallReportBody)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline

BENCHMARK_MAIN();
