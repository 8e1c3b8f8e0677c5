#pragma once

// Reading and writing whole files in tests; both throw when the file system refuses, so a test
// cannot mistake a failed set-up for an empty file.

#include <filesystem>
#include <string>
#include <string_view>

namespace tessaline::testing {

std::string read_file(const std::filesystem::path& file);
// Creates the parent folders first.
void write_file(const std::filesystem::path& file, std::string_view bytes);
// The permission bits of a file or folder.
unsigned mode_of(const std::filesystem::path& path);

}  // namespace tessaline::testing
