// Item archives a restore extracts: whatever the bytes, extraction ends with success or an
// error, and nothing lands outside the folder it was given.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "backup/restore/placement.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  std::error_code error;
  static const fs::path base = fs::temp_directory_path(error) / ("restore-archive-fuzz-" + std::to_string(::getpid()));
  const fs::path folder = base / "inner";
  fs::remove_all(base, error);
  (void)tessaline::backup::extract_zip_to_folder(std::string_view(reinterpret_cast<const char*>(data), size), folder);
  // Only the folder itself may have appeared beside nothing else.
  for (const auto& entry : fs::directory_iterator(base, error))
    if (entry.path() != folder) __builtin_trap();
  fs::remove_all(base, error);
  return 0;
}
