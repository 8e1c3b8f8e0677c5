// The folder-size walk of a generated 20,000-file tree next to `du -sb` on the same tree; and,
// through the running program, the background size work after a first listing of 1,100 and
// 5,500 items with a fresh data folder: its CPU time and the bytes it writes per item, how long
// the program stays busy, and a listing asked for while that work goes on.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "bench_support.hpp"
#include "library/folder_size_cache.hpp"
#include "library_game.hpp"
#include "ratio_reporter.hpp"
#include "serve_program.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

// 20 packs × 10 folders × 100 files of 1 to 4096 bytes, made once per run.
const fs::path& tree() {
  static const fs::path root = [] {
    const fs::path base = bench::work_folder() / "walk";
    std::string bytes(4096, 'x');
    int n = 0;
    for (int pack = 0; pack < 20; ++pack)
      for (int folder = 0; folder < 10; ++folder) {
        fs::path dir = base / ("pack" + std::to_string(pack)) / ("textures" + std::to_string(folder));
        fs::create_directories(dir);
        for (int file = 0; file < 100; ++file, ++n)
          std::ofstream(dir / ("t" + std::to_string(file) + ".png"), std::ios::binary)
              .write(bytes.data(), 1 + (n * 37) % 4096);
      }
    return base;
  }();
  return root;
}

void FolderSizeWalk(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(compute_folder_size(tree()));
}
BENCHMARK(FolderSizeWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

void DuApparentSize(benchmark::State& state) {
  for (auto _ : state) bench::tool_round(state, {"du", "-sb", tree().string()}, std::chrono::seconds(60), "du failed");
}
BENCHMARK(DuApparentSize)->Unit(benchmark::kMillisecond)->UseRealTime();

// ------------------------------------------------------------------ after a first listing

struct SizeWork {
  double cpu_ms = 0;         // the program's CPU time from the end of the listing to the last save
  double busy_ms = 0;        // from the end of the listing to the last "sizes-updated"
  double written_mb = 0;     // bytes written to files meanwhile
  double listing_ms = 0;     // a listing asked for halfway through the work
  double listing_idle_ms = 0;  // the same listing once the work is done
  std::size_t items = 0;
};

std::size_t saved_entries(const fs::path& file) {
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto parsed = json::parse_text(text);
  if (!parsed || !parsed->is_object() || !parsed->contains("entries")) return 0;
  return parsed->at("entries").size();
}

// One round on a fresh data folder: the first listing queues every folder; the work ends when
// every item's size reached the page and the file.
std::optional<SizeWork> size_work_round(const bench::Game& game) {
  const fs::path home = game.base / "home";
  const fs::path data = bench::data_folder_in(home / "appdata");
  fs::remove_all(data);
  bench::ServeProgram program(bench::ProgramStart{.home = home});
  if (!program.started()) return std::nullopt;
  auto events = program.listen();
  const auto list = [&] {
    return program.call_text("addons_scan_grouped", Json::object()) && program.call_text("worlds_scan", Json::object());
  };
  if (!list()) return std::nullopt;
  const auto listed = std::chrono::steady_clock::now();
  const double cpu_listed = program.cpu_ms();
  const auto io_listed = bench::process_io(program.pid());

  SizeWork work;
  std::set<std::string> sized;
  auto last_event = listed;
  bool asked = false;
  while (sized.size() < static_cast<std::size_t>(game.items)) {
    auto payload = events->wait_for("sizes-updated", nullptr, std::chrono::seconds(120));
    if (!payload) return std::nullopt;
    last_event = std::chrono::steady_clock::now();
    for (const auto& update : *payload) sized.insert(update.value("path", std::string()));
    if (!asked && sized.size() * 2 >= static_cast<std::size_t>(game.items)) {
      asked = true;
      work.listing_ms = bench::timed_ms(list);
    }
  }
  const fs::path file = data / kFolderSizeCacheFile;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (saved_entries(file) < sized.size() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  work.cpu_ms = program.cpu_ms() - cpu_listed;
  work.busy_ms = std::chrono::duration<double, std::milli>(last_event - listed).count();
  work.written_mb = static_cast<double>(bench::process_io(program.pid()).written_to_files - io_listed.written_to_files) / 1e6;
  work.listing_idle_ms = bench::timed_ms(list);
  work.items = sized.size();
  program.stop();
  return work;
}

std::map<int, SizeWork> size_work_medians;

void SizeWorkAfterFirstListing(benchmark::State& state) {
  const int packs = static_cast<int>(state.range(0));
  const bench::Game game = bench::make_game(packs, packs / 10);
  std::vector<double> cpu, busy, written, during, idle;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      auto work = size_work_round(game);
      if (!work) {
        state.SkipWithError("the program did not finish the size work");
        return;
      }
      cpu.push_back(work->cpu_ms);
      busy.push_back(work->busy_ms);
      written.push_back(work->written_mb);
      during.push_back(work->listing_ms);
      idle.push_back(work->listing_idle_ms);
    }
  }
  const SizeWork median{bench::median(cpu), bench::median(busy), bench::median(written), bench::median(during),
                        bench::median(idle), static_cast<std::size_t>(game.items)};
  size_work_medians[game.items] = median;
  state.counters["cpu_ms"] = median.cpu_ms;
  state.counters["busy_ms"] = median.busy_ms;
  state.counters["written_MB"] = median.written_mb;
  state.counters["cpu_us_per_item"] = median.cpu_ms * 1000 / median.items;
  state.counters["written_B_per_item"] = median.written_mb * 1e6 / median.items;
  state.counters["listing_during_ms"] = median.listing_ms;
  state.counters["listing_after_ms"] = median.listing_idle_ms;
  std::printf("size work after a first listing of %zu items (medians of 3, cores %s, load %s):\n"
              "  CPU %.0f ms (%.1f us an item), busy %.0f ms, written %.2f MB (%.0f B an item)\n"
              "  a listing during the work %.0f ms, after it %.0f ms\n",
              median.items, bench::pinned_cores().c_str(), bench::load_average().c_str(), median.cpu_ms,
              median.cpu_ms * 1000 / median.items, median.busy_ms, median.written_mb,
              median.written_mb * 1e6 / median.items, median.listing_ms, median.listing_idle_ms);
}
BENCHMARK(SizeWorkAfterFirstListing)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("walk / du -sb", "FolderSizeWalk", "DuApparentSize");
  const auto& medians = tessaline::size_work_medians;
  if (medians.size() == 2) {
    const auto& small = medians.begin()->second;
    const auto& large = medians.rbegin()->second;
    const auto per_item = [](double total, std::size_t items) { return total / static_cast<double>(items); };
    std::printf("size work, %zu items against %zu: CPU an item %.2fx, bytes written an item %.2fx\n", large.items,
                small.items, per_item(large.cpu_ms, large.items) / per_item(small.cpu_ms, small.items),
                per_item(large.written_mb, large.items) / per_item(small.written_mb, small.items));
  }
  benchmark::Shutdown();
  return 0;
}
