#include "support/served_program.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program's own child processes (the window's web process, a command it runs in a group of its
// own) can still be writing into its home after it has ended; the home is only safe to remove once
// they are done too.
TEST(ServedProgram, AnEndIncludesTheProcessesTheProgramStarted) {
  const struct {
    const char* what;
    std::string script;
  } cases[] = {
      {"a child in the program's group", "(sleep 1; echo done > late) & exit 0"},
      // As the program does for every command it runs.
      {"a child in a group of its own",
       R"(perl -e 'setpgrp(0, 0); sleep 1; open(my $f, ">", "late") or die; print $f "done\n"' & exit 0)"},
  };
  for (const auto& c : cases) {
    TempDir temp;
    testing::ServedProgram program(testing::ProgramStart{
        .home = temp.path(),
        .serve = false,
        .args = {"-c", c.script},
        .program = "/bin/sh",
    });
    const auto status = program.wait_for_end(10s);
    ASSERT_TRUE(status) << c.what;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << c.what << ": " << testing::describe_wait_status(*status);
    EXPECT_TRUE(fs::exists(temp.path() / "late")) << c.what << ": the program's child was still running";
  }
}

}  // namespace
}  // namespace tessaline
