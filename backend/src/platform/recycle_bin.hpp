#pragma once

// Removing files and folders to the user's trash instead of deleting them.

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "support/result.hpp"

namespace tessaline::platform {

class RecycleBin {
 public:
  virtual ~RecycleBin() = default;
  // Moves the file, folder or link (not its target) to the trash.
  virtual Status recycle(const std::filesystem::path& path) = 0;
};

// The freedesktop.org trash: files/ holds the items, info/<name>.trashinfo where they came
// from. Items on the home trash's file system are renamed into it; items elsewhere go to
// their mount's .Trash/<uid> or .Trash-<uid>, else are copied into the home trash and removed.
class FreedesktopTrash final : public RecycleBin {
 public:
  // home_trash: the trash folder to use; absent means $XDG_DATA_HOME/Trash. A set folder is
  // also used for items on other file systems (by copy), so tests stay inside their folders.
  explicit FreedesktopTrash(std::optional<std::filesystem::path> home_trash = std::nullopt);
  Status recycle(const std::filesystem::path& path) override;

 private:
  std::optional<std::filesystem::path> home_trash_;
};

// Records what it is asked to recycle and removes nothing, or fails on request.
class RecordingRecycleBin final : public RecycleBin {
 public:
  Status recycle(const std::filesystem::path& path) override;
  std::vector<std::filesystem::path> recycled() const;
  void fail_with(std::optional<std::string> error);

 private:
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> recycled_;
  std::optional<std::string> error_;
};

// The .trashinfo text for an item: Path percent-encoded (slashes kept), local deletion time.
std::string trash_info_text(const std::string& original_path, std::time_t deleted_at);

}  // namespace tessaline::platform
