#pragma once

// Removing installed packs and worlds: each goes to the trash, never deleted for good, and only
// from inside the content folders of the game folders.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/library_records.hpp"

namespace tessaline {

namespace platform {
class RecycleBin;
}

struct RemovedItems {
  std::uint32_t removed = 0;
  // In the order given, exactly as given.
  std::vector<std::string> failed_paths;
};

// Moves the file or folder at `path` to the trash when it lies inside one of
// `content_folders` (a folder itself excepted); anything else is answered as missing.
CommandResult remove_library_item(platform::RecycleBin& bin, const std::vector<std::filesystem::path>& content_folders,
                                  std::string_view path);
// The same for each path in turn; a failure does not stop the later ones.
RemovedItems remove_library_items(platform::RecycleBin& bin, const std::vector<std::filesystem::path>& content_folders,
                                  const std::vector<std::string>& paths);

}  // namespace tessaline
