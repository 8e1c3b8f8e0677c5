// Writing and reading a full skin editor session (100 history and 100 redo frames of 64x64, the
// most it keeps; the editor autosaves one every 0.5 to 3 s), next to Python's json module
// loading and dumping the same session file.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "bench_support.hpp"
#include "ratio_reporter.hpp"
#include "skins/skin_places.hpp"
#include "skins/skin_sessions.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

const SaveSkinEditorSessionInput& input() {
  static const SaveSkinEditorSessionInput made = [] {
    ::setenv("APPDATA", bench::work_folder().c_str(), 1);
    std::mt19937 rng(5);
    SaveSkinEditorSessionInput in;
    in.skin_id = "draft:Bench Skin.png";
    in.skin_name = "Bench Skin";
    in.skin_path = "/tmp/Bench Skin.png";
    in.model_type = "classic";
    in.autosave_data = std::vector<std::uint8_t>(4000, 7);
    for (auto* list : {&in.history, &in.redo_stack})
      for (int f = 0; f < 100; ++f) {
        SkinEditorHistoryFrame frame{64, 64, std::vector<std::uint8_t>(64 * 64 * 4)};
        for (auto& b : frame.data) b = static_cast<std::uint8_t>(rng());
        list->push_back(std::move(frame));
      }
    if (!skins::write_skin_editor_session(in)) std::abort();
    return in;
  }();
  return made;
}

fs::path session_file() { return skins::skin_session_dir(input().skin_id) / "session.json"; }

void WriteSession(benchmark::State& state) {
  for (auto _ : state)
    if (!skins::write_skin_editor_session(input())) state.SkipWithError("write failed");
  state.counters["MB"] = double(fs::file_size(session_file())) / 1e6;
}
BENCHMARK(WriteSession)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadSession(benchmark::State& state) {
  for (auto _ : state) {
    auto session = skins::read_skin_editor_session(input().skin_id);
    if (!session || session->history.size() != 100 || session->redo_stack.size() != 100)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(session);
  }
}
BENCHMARK(ReadSession)->Unit(benchmark::kMillisecond)->UseRealTime();

void python(benchmark::State& state, const std::string& script) {
  for (auto _ : state)
    bench::tool_round(state, {"python3", "-c", script, session_file().string()}, std::chrono::seconds(120), "python failed");
}

void PythonJsonLoad(benchmark::State& state) { python(state, "import json,sys; json.load(open(sys.argv[1]))"); }
BENCHMARK(PythonJsonLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void PythonJsonLoadAndDump(benchmark::State& state) {
  python(state,
         "import json,sys; v=json.load(open(sys.argv[1])); "
         "json.dump(v, open(sys.argv[1]+'.py', 'w'), indent=2, sort_keys=True, ensure_ascii=False)");
}
BENCHMARK(PythonJsonLoadAndDump)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::input();
  tessaline::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("ReadSession / PythonJsonLoad", "ReadSession", "PythonJsonLoad", 3);
  reporter.print_ratio("(ReadSession + WriteSession) / PythonJsonLoadAndDump", {"ReadSession", "WriteSession"},
                       "PythonJsonLoadAndDump", 3);
  benchmark::Shutdown();
  return 0;
}
