#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_dir.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // No test reads or writes the user's own data folders: every known folder starts out in a
  // folder of this run (tests that need others set them themselves).
  tessaline::TempDir folders;
  for (const char* name : {"APPDATA", "LOCALAPPDATA", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
    const auto folder = folders.path() / name;
    ::setenv(name, folder.c_str(), 1);
  }
  return RUN_ALL_TESTS();
}
