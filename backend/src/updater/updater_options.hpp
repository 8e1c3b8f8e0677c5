#pragma once

// What the set-up step can be told about the updater; the build's values when left out.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaline {
class StoreFileSystem;
}

namespace tessaline::updater {

class RestartPort;
class InstallSteps;

struct UpdaterOptions {
  // Whether updates are looked for: the build option TESSALINE_UPDATER, or an endpoints file that
  // names "release-manifest", when absent.
  std::optional<bool> enabled;
  // The install folder; the one above the running program's bin/ when absent.
  std::optional<std::filesystem::path> install_root;
  // A program that installs a package in place of the folder swap; the build option
  // TESSALINE_UPDATER_INSTALLER when absent (empty: the swap).
  std::optional<std::string> installer_command;
  // The arguments the program started with, for the restart after an update.
  std::vector<std::string> arguments;
  // Where the restart goes; none: the application only closes.
  std::shared_ptr<RestartPort> restart;
  // The install's file operations; the real ones when absent.
  std::shared_ptr<InstallSteps> install_steps;
  // How downloaded packages are written; the state files' when absent.
  std::shared_ptr<StoreFileSystem> files;
};

}  // namespace tessaline::updater
