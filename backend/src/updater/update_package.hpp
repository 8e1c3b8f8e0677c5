#pragma once

// Installing a release package on this system. The package is a ZIP of the whole install folder
// (bin/tessaline and everything beside it, modes 0644 and 0755). Its folder (the one above the
// running program's bin/) carries the marker file ".tessaline-install" from the release
// packaging; a copy without it is not updated. The package is unpacked beside the folder, on the
// same file system, flushed, asked for its version, and then exchanged with the folder in one
// step, so the folder always holds a whole program; the old tree is removed afterwards.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace tessaline::updater {

inline constexpr std::string_view kInstallMarker = ".tessaline-install";
inline constexpr std::string_view kProgramPath = "bin/tessaline";
// What an unpacked package may hold.
inline constexpr std::uint64_t kMaxPackageEntries = 100000;
inline constexpr std::uint64_t kMaxUnpackedBytes = 1024ULL * 1024 * 1024;

// The file operations of an install; tests fail single steps.
class InstallSteps {
 public:
  virtual ~InstallSteps() = default;
  // Creates one folder (0755); its parent exists.
  virtual Status make_folder(const std::filesystem::path& folder);
  // Creates a new file (0755 when executable, else 0644) holding the bytes; not flushed.
  virtual Status write_file(const std::filesystem::path& file, std::string_view bytes, bool executable);
  // Flushes a file's or a folder's contents to disk.
  virtual Status flush(const std::filesystem::path& path);
  // Swaps two folders' names in one step.
  virtual Status exchange(const std::filesystem::path& a, const std::filesystem::path& b);
  // What the program prints for --version.
  virtual Result<std::string> program_version(const std::filesystem::path& program);
  // Runs a configured installer to its end.
  virtual Status run_installer(const std::vector<std::string>& argv);
};

std::shared_ptr<InstallSteps> real_install_steps();

// One entry of a package, checked: its relative path and kind.
struct PackageEntry {
  std::string path;  // "/" separators, no empty, "." or ".." parts
  bool is_dir = false;
  bool executable = false;
  std::uint64_t index = 0;  // in the archive
  std::uint64_t size = 0;   // declared
};

// The checked entries of a package: only regular files and folders with safe relative names,
// no name twice, within the limits, with bin/tessaline among the files.
Result<std::vector<PackageEntry>> list_package(const std::shared_ptr<const std::string>& package);

// The install folder of the running program (the folder above its bin/), or the configured one,
// when it carries the marker.
Result<std::filesystem::path> find_install_root(const std::optional<std::filesystem::path>& configured);

// Unpacks the package into a new folder beside the root, flushes it and checks that its
// bin/tessaline reports `version`; gives that folder. Nothing is left behind on failure.
Result<std::filesystem::path> stage_package(const std::shared_ptr<const std::string>& package,
                                            const std::filesystem::path& root, std::string_view version,
                                            InstallSteps& steps);

// Removes the unpacked trees that an interrupted install left beside the root (the staging
// folders' names); gives how many.
std::size_t remove_interrupted_installs(const std::filesystem::path& root);

// Refuses a release that is not newer than the running version (or whose version does not read):
// a validly signed older package must never replace a newer program.
Status refuse_rollback(std::string_view version, std::string_view running_version);

// For an install by a configured installer: unpacks the package into a private temporary folder
// as stage_package does, checks that its program reports `version`, and removes it again.
Status check_package_version(const std::shared_ptr<const std::string>& package, std::string_view version,
                             InstallSteps& steps);

// Puts a staged folder in the root's place and removes the old tree. The root stays as it was
// when the exchange fails (the staged folder is removed then).
Status swap_install_folder(const std::filesystem::path& staged, const std::filesystem::path& root,
                           InstallSteps& steps);

}  // namespace tessaline::updater
