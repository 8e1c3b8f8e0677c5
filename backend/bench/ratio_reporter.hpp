#pragma once

// A console reporter that also keeps each benchmark's real time per iteration, so a program can
// print how our code compares with the standard tool it is measured against.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tessaline {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace tessaline
