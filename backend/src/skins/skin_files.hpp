#pragma once

// File names and safe writes of the skin code: a user's skin name cleaned into a file stem, the
// stem of a file name, a file replaced through a temporary file beside it, JSON files with sorted
// keys, path comparison, and the text of a failed file-system operation.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline::skins {

inline constexpr std::string_view kCustomSkinNotFound = "Custom skin not found";

// Characters file names cannot hold become "_", trailing dots and blanks go, the rest is
// trimmed and cut to 80 characters; "skin" when nothing is left.
std::string skin_file_stem(std::string_view name);
// The text before the last "."; the whole name without one ("" for ".png").
std::string file_name_stem(std::string_view file_name);
// file_name_stem of the path's last component ("" when it has none or it is not UTF-8).
std::string file_stem_text(const std::filesystem::path& path);

// "<message> (os error N)" for operating-system errors, the message alone otherwise.
std::string io_error_text(const std::error_code& error);
std::string io_error_text(int error_number);

// Creates the missing parent folders, writes the bytes to ".<name>.<8 hex>.tmp" beside the file
// and renames it over the file; the temporary file is removed when the write or rename fails.
// Readers see the old or the new content, never a part.
Status write_file_replacing(const std::filesystem::path& path, std::string_view bytes);
// Writes the bytes in place (create or truncate); the folder must exist.
Status write_file_plain(const std::filesystem::path& path, std::string_view bytes);
// Two-space indented JSON, object members in ascending byte order, one final line feed,
// written with write_file_replacing.
std::string json_file_text(const Json& value);
Status write_json_file(const std::filesystem::path& path, const Json& value);

// The whole file; the I/O error text when it cannot be read.
Result<std::string> read_whole_file(const std::filesystem::path& path);

// A skin picture is at most 64 × 64 pixels: no file of one comes near this.
inline constexpr std::uint64_t kSkinFileLimit = 1024 * 1024;
inline constexpr std::string_view kNotARegularFile = "Not a file";
inline constexpr std::string_view kSkinFileTooLarge = "The file is too large to be a skin.";

// A file from outside the app's folders: only a regular file (a pipe or a device is refused
// before it could block a reader) of at most `limit` bytes, read whole.
Result<std::string> read_skin_file(const std::filesystem::path& path, std::uint64_t limit);

// The canonical path as text, or the path itself when it cannot be canonicalised. Paths on
// this system compare with their letter case.
std::string comparable_path_text(const std::filesystem::path& path);
// The canonical parent (or fallback folder when the path has none) joined with the last
// component, which need not exist; the I/O error text when the parent cannot be resolved.
Result<std::filesystem::path> resolve_in_canonical_parent(const std::filesystem::path& path,
                                                          const std::filesystem::path& fallback);

// Eight lower-case hexadecimal digits from four random bytes.
std::string random_hex8();

}  // namespace tessaline::skins
