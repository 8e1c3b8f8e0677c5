#pragma once

// Generated pack icons: a square PNG stored as a pack's pack_icon.png, never over an icon the pack
// already has and never as a half-written file under that name.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tessaline {

// Reads the PNG signature and header only: "Generated icon is not a valid PNG" or "Generated icon
// must be a square PNG" (any square size is accepted).
Status validate_generated_icon(std::string_view png);

// Reads a stored file back whole; an error text describes the fault.
using IconReader = std::function<Result<std::string>(const std::filesystem::path&)>;
Result<std::string> read_icon_file(const std::filesystem::path& path);

// Writes the bytes as <pack>/pack_icon.png through a temporary sibling moved into place without
// replacing anything, then reads the file back. A failed read-back removes the written file, so
// that a retry can succeed.
Status write_pack_icon(const std::filesystem::path& pack, std::string_view png,
                       const IconReader& read_back = read_icon_file);

}  // namespace tessaline
