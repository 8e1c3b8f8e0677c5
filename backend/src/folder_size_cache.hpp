#pragma once

// Folder sizes: the parallel walk that measures how many bytes of file data lie under a folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessaline {

// Bytes of file data under the folder, measured in parallel on the shared worker pool. Links
// inside it count 0 and are never followed; folders themselves count nothing. Never fails:
// a folder that cannot be listed (missing, a file) measures 0, an entry that cannot be read
// adds 0.
std::uint64_t compute_folder_size(const std::filesystem::path& folder);

// One size per path, in order: a folder (links followed for the path itself) is walked, a file
// gives its length, anything unreadable 0.
std::vector<std::uint64_t> compute_path_sizes(const std::vector<std::string>& paths);

}  // namespace tessaline
