#pragma once

// The file operations through which installs write into the game's folders. Tests override
// single ones to force what cannot be provoked on a test machine run as root: a full disk, a
// folder that refuses removal, a rename across devices.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace tessaline::installer {

// A file being written.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual std::error_code write(std::string_view bytes) = 0;
  virtual std::error_code close() = 0;
};

class InstallFiles {
 public:
  virtual ~InstallFiles() = default;
  // One folder whose parent exists; `std::errc::file_exists` when the name is taken.
  virtual std::error_code create_directory(const std::filesystem::path& folder);
  // The folder and its missing ancestors.
  virtual std::error_code create_directories(const std::filesystem::path& folder);
  // Never replaces: fails with `std::errc::file_exists` when something is at `to`.
  virtual std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to);
  // A file or a whole tree; a missing path is no error.
  virtual std::error_code remove_all(const std::filesystem::path& path);
  // Creates or replaces `to` with the bytes of `from`.
  virtual std::error_code copy_file(const std::filesystem::path& from, const std::filesystem::path& to);
  // Creates or truncates a file for writing.
  virtual std::expected<std::unique_ptr<OutputFile>, std::error_code> create_file(const std::filesystem::path& file);
};

InstallFiles& real_install_files();

// "<reason> (os error N)" for operating-system errors, the category's message otherwise.
std::string error_text(const std::error_code& error);

// Whether anything (also a dangling link) is at the path.
bool path_present(const std::filesystem::path& path);

// The file at an archive-style relative path ('/'-separated, empty parts skipped) below a folder.
std::filesystem::path path_below(const std::filesystem::path& folder, std::string_view relative);

}  // namespace tessaline::installer
