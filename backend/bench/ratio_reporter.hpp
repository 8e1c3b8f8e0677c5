#pragma once

// A console reporter that also keeps each benchmark's real time per iteration, so a program can
// print how in-process code compares with other in-process code; and the comparison of the
// program, through the commands a user runs, with the standard tools it is measured against.

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <utility>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"

namespace tessaline {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.run_name.function_name] = run.GetAdjustedRealTime();
  }

  // The time of `ours` (their sum, when several) over the time of `theirs`; nothing unless every
  // one of them ran and took time, so a filtered-out or skipped benchmark prints no ratio.
  std::optional<double> ratio(std::initializer_list<std::string_view> ours, std::string_view theirs) const {
    const auto time_of = [&](std::string_view name) -> std::optional<double> {
      const auto found = times.find(name);
      if (found == times.end() || !(found->second > 0)) return std::nullopt;
      return found->second;
    };
    const auto divisor = time_of(theirs);
    if (!divisor) return std::nullopt;
    double sum = 0;
    for (const auto name : ours) {
      const auto time = time_of(name);
      if (!time) return std::nullopt;
      sum += *time;
    }
    return sum / *divisor;
  }
  std::optional<double> ratio(std::string_view ours, std::string_view theirs) const { return ratio({ours}, theirs); }

  // "<label> time ratio: 1.23" (`decimals` after the point).
  void print_ratio(std::string_view label, std::initializer_list<std::string_view> ours, std::string_view theirs,
                   int decimals = 2) const {
    if (const auto value = ratio(ours, theirs))
      std::printf("%.*s time ratio: %.*f\n", static_cast<int>(label.size()), label.data(), decimals, *value);
  }
  void print_ratio(std::string_view label, std::string_view ours, std::string_view theirs, int decimals = 2) const {
    print_ratio(label, {ours}, theirs, decimals);
  }

  // "<ours> / <theirs>: 1.23 (limit 1.50)", for the benchmarks whose ratio has an upper limit.
  void print_ratio_with_limit(std::string_view ours, std::string_view theirs, double limit) const {
    if (const auto value = ratio(ours, theirs))
      std::printf("%.*s / %.*s: %.2f (limit %.2f)\n", static_cast<int>(ours.size()), ours.data(),
                  static_cast<int>(theirs.size()), theirs.data(), *value, limit);
  }

  std::map<std::string, double, std::less<>> times;
};

}  // namespace tessaline

namespace tessaline::bench {

// Both sides of a comparison measured the same way, so that a user can reproduce the figures:
// each round runs every side once, in the order added (A B A B …), after warm-up rounds that are
// not counted; each side reports its median wall time with the spread (fastest to slowest) and
// the median CPU time its process spent beside it, so a side that keeps only one core busy shows
// it. It prints the cores it ran on (this process's affinity, which every program and tool it
// starts inherits) and the machine's load, at the start and again at the end.
class Comparison {
 public:
  // One run of a side: its cost, exit_status 0 when it worked.
  using Measure = std::function<CommandCost()>;

  Comparison(std::string title, int rounds, int warmups = 1)
      : title_(std::move(title)), rounds_(rounds), warmups_(warmups) {}

  void add(std::string name, Measure measure) { sides_.push_back({std::move(name), std::move(measure), {}, {}}); }
  // A command line run through the shell, its output dropped.
  void add_shell(std::string name, const std::string& command) {
    add(std::move(name), [command] { return run_shell_measured(command); });
  }
  // A ratio of median wall times to print, ours over theirs; a goal above 0 is its upper limit.
  void ratio(std::string ours, std::string theirs, double goal = 0) {
    ratios_.push_back({std::move(ours), std::move(theirs), goal});
  }

  // Runs the rounds; on a failure, false with the side named in failure().
  bool run() {
    cores_before_ = pinned_cores();
    load_before_ = load_average();
    for (int round = 0; round < warmups_ + rounds_; ++round)
      for (auto& side : sides_) {
        const CommandCost cost = side.measure();
        if (cost.exit_status != 0) {
          failure_ = side.name + " failed (exit status " + std::to_string(cost.exit_status) + ")";
          return false;
        }
        if (round < warmups_) continue;
        side.wall_ms.push_back(cost.wall_ms);
        side.cpu_ms.push_back(cost.cpu_ms);
      }
    return true;
  }
  const std::string& failure() const { return failure_; }

  double median_wall_ms(std::string_view name) const { return median(find(name).wall_ms); }
  double median_cpu_ms(std::string_view name) const { return median(find(name).cpu_ms); }
  double ratio_of(std::string_view ours, std::string_view theirs) const {
    return median_wall_ms(ours) / median_wall_ms(theirs);
  }

  // Prints the figures; given the benchmark's state, also sets them as its counters.
  void report(benchmark::State* state = nullptr) const {
    if (sides_.empty() || sides_.front().wall_ms.empty()) {
      std::printf("%s: no figures (%s)\n", title_.c_str(), failure_.empty() ? "not run" : failure_.c_str());
      return;
    }
    const std::string cores_after = pinned_cores();
    std::printf("%s: cores %s (%d)%s, load %s (at the end %s); medians of %d alternated rounds after %d warm-up\n",
                title_.c_str(), cores_before_.c_str(), pinned_core_count(),
                cores_after == cores_before_ ? "" : (", then " + cores_after).c_str(), load_before_.c_str(),
                load_average().c_str(), rounds_, warmups_);
    std::size_t width = 0;
    for (const auto& side : sides_) width = std::max(width, side.name.size());
    for (const auto& side : sides_) {
      const auto [low, high] = std::minmax_element(side.wall_ms.begin(), side.wall_ms.end());
      const double wall = median(side.wall_ms), cpu = median(side.cpu_ms);
      std::printf("  %-*s  wall %9.1f ms (%.1f to %.1f)  cpu %9.1f ms (%.2f cores busy)\n", static_cast<int>(width),
                  side.name.c_str(), wall, *low, *high, cpu, wall > 0 ? cpu / wall : 0.0);
      if (state) {
        state->counters[counter_name(side.name) + "_wall_ms"] = wall;
        state->counters[counter_name(side.name) + "_cpu_ms"] = cpu;
      }
    }
    for (const auto& ratio : ratios_) {
      const Side& ours = find(ratio.ours);
      const Side& theirs = find(ratio.theirs);
      std::vector<double> by_round;
      for (std::size_t i = 0; i < ours.wall_ms.size() && i < theirs.wall_ms.size(); ++i)
        by_round.push_back(ours.wall_ms[i] / theirs.wall_ms[i]);
      const auto [low, high] = std::minmax_element(by_round.begin(), by_round.end());
      const double value = ratio_of(ratio.ours, ratio.theirs);
      std::printf("  %s / %s: %.2f (round by round %.2f to %.2f)", ratio.ours.c_str(), ratio.theirs.c_str(), value, *low,
                  *high);
      if (ratio.goal > 0) std::printf(", goal at most %.2f: %s", ratio.goal, value <= ratio.goal ? "held" : "NOT held");
      std::printf("\n");
      if (state) state->counters[counter_name(ratio.ours) + "_over_" + counter_name(ratio.theirs)] = value;
    }
    std::fflush(stdout);
  }

  // Runs and reports inside a benchmark of one iteration; a failing side skips it.
  void run_in(benchmark::State& state) {
    for (auto _ : state)
      if (!run()) return state.SkipWithError(failure_.c_str());
    report(&state);
  }

 private:
  struct Side {
    std::string name;
    Measure measure;
    std::vector<double> wall_ms, cpu_ms;
  };
  struct Ratio {
    std::string ours, theirs;
    double goal;
  };

  const Side& find(std::string_view name) const {
    for (const auto& side : sides_)
      if (side.name == name) return side;
    std::fprintf(stderr, "no side named %.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
  static std::string counter_name(const std::string& name) {
    std::string out;
    for (const char c : name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
  }

  std::string title_;
  int rounds_;
  int warmups_;
  std::vector<Side> sides_;
  std::vector<Ratio> ratios_;
  std::string failure_;
  std::string cores_before_, load_before_;
};

}  // namespace tessaline::bench
