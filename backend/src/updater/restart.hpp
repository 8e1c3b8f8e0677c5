#pragma once

// Starting the program again after an update: the new program takes this process's place once
// the hosts and the single-instance guard have closed, with the arguments this one started with.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/result.hpp"

namespace tessaline::updater {

class RestartPort {
 public:
  virtual ~RestartPort() = default;
  // Asks for `program` to be started with `arguments` when the application has closed.
  virtual void restart(const std::filesystem::path& program, const std::vector<std::string>& arguments) = 0;
};

// Replaces the process (exec) at the end of the program's run.
class ExecRestart final : public RestartPort {
 public:
  void restart(const std::filesystem::path& program, const std::vector<std::string>& arguments) override;
  bool requested() const;
  // Execs the requested program; returns only when that fails (or nothing was requested).
  Status exec_if_requested();

 private:
  mutable std::mutex mutex_;
  std::optional<std::pair<std::filesystem::path, std::vector<std::string>>> wanted_;
};

}  // namespace tessaline::updater
