#pragma once

// A console reporter that also keeps each benchmark's real time per iteration, so a program can
// print how our code compares with the standard tool it is measured against.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
