#include "library/library_removal.hpp"

#include "platform/recycle_bin.hpp"
#include "shell/local_file.hpp"

namespace tessaline {
namespace fs = std::filesystem;

CommandResult remove_library_item(platform::RecycleBin& bin, const std::vector<fs::path>& content_folders,
                                  std::string_view path) {
  static const CommandResult missing{false, "Addon folder not found"};
  // Check exactly what the trash will move: ".." through a linked folder must not let one
  // item pass the check and another go.
  std::error_code ec;
  fs::path item = fs::absolute(fs::path(path), ec).lexically_normal();
  if (ec || path.empty()) return missing;
  if (!item.has_filename()) item = item.parent_path();
  if (!resolve_within_roots(item, content_folders)) return missing;
  if (auto moved = bin.recycle(item); !moved) return {false, "Failed to remove addon: " + moved.error()};
  return {true, "Addon removed successfully"};
}

RemovedItems remove_library_items(platform::RecycleBin& bin, const std::vector<fs::path>& content_folders,
                                  const std::vector<std::string>& paths) {
  RemovedItems result;
  for (const auto& path : paths) {
    if (remove_library_item(bin, content_folders, path).success)
      ++result.removed;
    else
      result.failed_paths.push_back(path);
  }
  return result;
}

}  // namespace tessaline
