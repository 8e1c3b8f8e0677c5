#pragma once

// The real program as a child process on a home folder of its own: `tessaline --serve` (or the
// desktop window, under a display), its output in files there, its commands through the serve
// host's command route, and how it ended.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/json.hpp"

namespace tessaline::testing {

struct ProgramStart {
  std::filesystem::path home;    // working folder; serve.out and serve.err are written there
  std::vector<std::string> env;  // NAME=value entries over the test's own environment
  bool serve = true;             // false: the desktop window
  std::vector<std::string> args;  // after --serve ("--dialog-script", FILE, ...)
  std::filesystem::path program = TESSALINE_BINARY;
};

class ServedProgram {
 public:
  // Starts the program; a serve host is waited for until it prints its address.
  ServedProgram(const std::filesystem::path& home, const std::vector<std::string>& env);
  explicit ServedProgram(const ProgramStart& start);
  ~ServedProgram();
  ServedProgram(const ServedProgram&) = delete;
  ServedProgram& operator=(const ServedProgram&) = delete;

  pid_t pid() const { return pid_; }
  // The serve host printed its address (a desktop start: the process runs).
  bool started() const;
  std::string errors() const;
  bool alive() const;

  // Sends the signal and waits up to `limit` for the end: the wait status, or none when the
  // child had to be killed.
  std::optional<int> end_with(int signal, std::chrono::seconds limit = std::chrono::seconds(15));
  // Waits up to `limit` for the child to end by itself: the wait status, or none. An ended
  // child's own child processes are waited for too (and killed if they linger).
  std::optional<int> wait_for_end(std::chrono::seconds limit);
  // Ends the child with the signal and reaps it (a child that ignores SIGTERM is killed).
  void stop(int signal);

  // A command through the host's command route; the reply's JSON, or none when the request
  // failed.
  std::optional<Json> call(const std::string& name, const Json& args = Json::object(),
                           std::chrono::seconds limit = std::chrono::seconds(60)) const;

 private:
  void wait_for_helpers() const;

  pid_t pid_ = -1;
  bool started_ = false;
  int port_ = 0;
  std::string token_;
  std::filesystem::path errors_;
  std::optional<int> status_;
};

// The environment that keeps a started program inside `home`: its home, data, configuration,
// runtime and temporary folders, and the game's application-data folders.
std::vector<std::string> home_environment(const std::filesystem::path& home, const std::filesystem::path& appdata);

// "exited with 0", "killed by signal 15": how a wait status reads in a failure message.
std::string describe_wait_status(int status);

}  // namespace tessaline::testing
