// The services container sits above the subsystems: no module below it includes a file of
// app/, so a subsystem can be built and tested without the whole application.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace tessaline {
namespace {

namespace fs = std::filesystem;

const fs::path kSources = fs::path(TESSALINE_FIXTURES_DIR) / ".." / ".." / "src";

// The folders above the services container, which may include it.
bool above_app(const fs::path& relative) {
  const std::string top = relative.begin()->string();
  return top == "app" || top == "commands" || top == "host" || top == "main.cpp";
}

std::vector<std::string> app_includes_below(const fs::path& root) {
  static const std::regex include_app(R"re(^\s*#\s*include\s+"app/[^"]+")re");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".hpp") continue;
    const fs::path relative = fs::relative(entry.path(), root);
    if (above_app(relative)) continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line))
      if (std::regex_search(line, include_app)) found.push_back(relative.generic_string() + ": " + line);
  }
  return found;
}

TEST(IncludeLayers, NoModuleBelowTheServicesContainerIncludesIt) {
  ASSERT_TRUE(fs::is_directory(kSources / "app")) << kSources;
  EXPECT_EQ(app_includes_below(kSources), std::vector<std::string>{});
}

TEST(IncludeLayers, TheCheckSeesAnIncludeOfTheContainer) {
  const fs::path root = fs::temp_directory_path() / ("include-layers-" + std::to_string(::getpid()));
  fs::create_directories(root / "shell");
  fs::create_directories(root / "app");
  std::ofstream(root / "shell" / "x.cpp") << "#include <vector>\n  #include \"app/app.hpp\"\n";
  std::ofstream(root / "app" / "y.cpp") << "#include \"app/app.hpp\"\n";
  EXPECT_EQ(app_includes_below(root), std::vector<std::string>{"shell/x.cpp:   #include \"app/app.hpp\""});
  fs::remove_all(root);
}

}  // namespace
}  // namespace tessaline
