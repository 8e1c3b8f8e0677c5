#pragma once

// Handing paths and links to the desktop: the default program of a file, folder or address,
// and the file manager with an item selected.

#include <mutex>
#include <string>
#include <vector>

#include "support/result.hpp"

namespace tessaline::platform {

class ShellOpener {
 public:
  virtual ~ShellOpener() = default;
  // Opens a file or folder (relative paths against the working folder) with its default program.
  virtual Status open_path(const std::string& path) = 0;
  // Opens an address with the default handler of its scheme.
  virtual Status open_url(const std::string& url) = 0;
  // Shows the item selected in the file manager; fails when no file manager takes the request.
  virtual Status reveal(const std::string& path) = 0;
};

// GIO's default-handler launch; reveal through org.freedesktop.FileManager1.ShowItems.
class GioShellOpener final : public ShellOpener {
 public:
  Status open_path(const std::string& path) override;
  Status open_url(const std::string& url) override;
  Status reveal(const std::string& path) override;
};

// Records every request; each kind can be made to fail. For tests.
class RecordingShellOpener final : public ShellOpener {
 public:
  struct Call {
    std::string action;  // "open_path", "open_url" or "reveal"
    std::string target;
    bool operator==(const Call&) const = default;
  };
  Status open_path(const std::string& path) override;
  Status open_url(const std::string& url) override;
  Status reveal(const std::string& path) override;
  std::vector<Call> calls() const;
  void set_reveal_fails(bool fails);
  void set_open_fails(bool fails);

 private:
  Status record(const char* action, const std::string& target, bool fails);
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  bool reveal_fails_ = false;
  bool open_fails_ = false;
};

// Launches nothing: appends each request as a JSON line {"action","target"} to a file. For
// scripted runs of the serve host (--shell-log), so browser tests see what would have opened.
class LoggingShellOpener final : public ShellOpener {
 public:
  explicit LoggingShellOpener(std::string file) : file_(std::move(file)) {}
  Status open_path(const std::string& path) override;
  Status open_url(const std::string& url) override;
  Status reveal(const std::string& path) override;

 private:
  Status append(const char* action, const std::string& target);
  std::mutex mutex_;
  std::string file_;
};

}  // namespace tessaline::platform
