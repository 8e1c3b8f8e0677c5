#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "support/temp_dir.hpp"

namespace {

// The tests defined in one source file of the program: a folder's suites share one program, and
// each suite runs only its own file's tests. The exact names make the filter, so a pattern can
// neither take in another file's tests nor leave some out.
std::string filter_of_file(std::string_view stem) {
  std::string filter;
  const auto& unit = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const auto& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const auto& test = *suite.GetTestInfo(t);
      if (std::filesystem::path(test.file()).stem() != stem) continue;
      if (!filter.empty()) filter += ':';
      filter += std::string(suite.name()) + '.' + test.name();
    }
  }
  return filter;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    constexpr std::string_view kOption = "--tests-of=";
    std::string_view arg = argv[i];
    if (!arg.starts_with(kOption)) {
      std::cerr << "unknown option " << arg << " (--tests-of=<test file name without .cpp>)\n";
      return 2;
    }
    const auto stem = arg.substr(kOption.size());
    const std::string filter = filter_of_file(stem);
    if (filter.empty()) {
      // A suite that runs nothing would pass unnoticed.
      std::cerr << "no tests are defined in " << stem << ".cpp\n";
      return 1;
    }
    GTEST_FLAG_SET(filter, filter);
  }
  // No test reads or writes the user's own data folders: every known folder starts out in a
  // folder of this run (tests that need others set them themselves).
  tessaline::TempDir folders;
  for (const char* name : {"APPDATA", "LOCALAPPDATA", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
    const auto folder = folders.path() / name;
    ::setenv(name, folder.c_str(), 1);
  }
  return RUN_ALL_TESTS();
}
