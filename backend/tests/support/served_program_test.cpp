#include "support/served_program.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>

#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program's own child processes (the window's web process, say) can still be writing into its
// home after it has ended; the home is only safe to remove once they are done too.
TEST(ServedProgram, AnEndIncludesTheProcessesTheProgramStarted) {
  TempDir temp;
  testing::ServedProgram program(testing::ProgramStart{
      .home = temp.path(),
      .serve = false,
      .args = {"-c", "(sleep 1; echo done > late) & exit 0"},
      .program = "/bin/sh",
  });
  const auto status = program.wait_for_end(10s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << testing::describe_wait_status(*status);
  EXPECT_TRUE(fs::exists(temp.path() / "late")) << "the program's child was still running";
}

}  // namespace
}  // namespace tessaline
