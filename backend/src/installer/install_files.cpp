/*
 * Carries out the installer's disk changes through POSIX calls and the non-throwing overloads of
 * std::filesystem, so a failed operation comes back as an error code. Codes taken from errno pass
 * through last_error, and error_text turns a code into text. create_file hands its descriptor to a
 * PosixOutputFile, which is written and then closed, each step with its own result.
 */
#include "installer/install_files.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/os_error.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::installer {

namespace fs = std::filesystem;

namespace {

// Must run right after the failing call, because a later library call may overwrite errno.
std::error_code last_error() { return {errno, std::system_category()}; }

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}

  std::error_code write(std::string_view bytes) override {
    if (const int error = write_all(fd_.get(), bytes)) return {error, std::system_category()};
    return {};
  }

  // Some file systems report a failed write only here, so a file counts as written once this has
  // succeeded too.
  std::error_code close() override {
    if (const int error = fd_.close()) return {error, std::system_category()};
    return {};
  }

 private:
  UniqueFd fd_;
};

}  // namespace

// A taken name gives EEXIST, which compares equal to std::errc::file_exists.
std::error_code InstallFiles::create_directory(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0755) != 0) return last_error();
  return {};
}

std::error_code InstallFiles::create_directories(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  return error;
}

std::error_code InstallFiles::rename(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // These two codes can mean that the flag is unsupported. Others, such as EEXIST for a taken name
  // or EXDEV across devices, are returned at once and must not reach the replacing rename below.
  if (errno != EINVAL && errno != ENOSYS) return last_error();
  // File systems without the no-replace flag: the check and the rename are two steps.
  if (path_present(to)) return std::make_error_code(std::errc::file_exists);
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

std::error_code InstallFiles::remove_all(const fs::path& path) {
  std::error_code error;
  fs::remove_all(path, error);
  return error;
}

std::error_code InstallFiles::copy_file(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  return error;
}

std::expected<std::unique_ptr<OutputFile>, std::error_code> InstallFiles::create_file(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(last_error());
  return std::make_unique<PosixOutputFile>(fd);
}

InstallFiles& real_install_files() {
  static InstallFiles files;
  return files;
}

std::string error_text(const std::error_code& error) {
  if (error.category() == std::system_category() || error.category() == std::generic_category())
    return platform::os_error_text(error.value());
  return error.message();
}

bool path_present(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// "texts//en.lang" adds "texts", skips the empty part at 6 and adds "en.lang"; the last step sets
// start to size + 1, which ends the loop.
std::filesystem::path path_below(const std::filesystem::path& folder, std::string_view relative) {
  std::filesystem::path result = folder;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t slash = relative.find('/', start);
    if (slash == std::string_view::npos) slash = relative.size();
    if (slash > start) result /= std::string(relative.substr(start, slash - start));
    start = slash + 1;
  }
  return result;
}

}  // namespace tessaline::installer
