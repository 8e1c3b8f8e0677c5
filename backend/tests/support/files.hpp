#pragma once

// Reading and writing whole files in tests; both throw when the file system refuses, so a test
// cannot mistake a failed set-up for an empty file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace tessaline::testing {

std::string read_file(const std::filesystem::path& file);
// Creates the parent folders first.
void write_file(const std::filesystem::path& file, std::string_view bytes);
// The permission bits of a file or folder.
unsigned mode_of(const std::filesystem::path& path);
// Bytes that do not compress (a fixed seed gives the same bytes): an archive of them is as large
// as they are.
std::string incompressible_bytes(std::size_t size, std::uint64_t seed);
// A command line's output (standard error included) and its exit status as pclose gives it.
std::pair<std::string, int> run_command(const std::string& command);

}  // namespace tessaline::testing
