#pragma once

// The bodies of the Peek Inside window's commands: the file tree of a pack folder and the text
// of one of its files. Both only read, and keep nothing between calls.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline {

// The tree stops at this many entries; folders below this depth are shown without children.
inline constexpr std::uint32_t kPeekEntryLimit = 10'000;
inline constexpr std::uint32_t kPeekDepthLimit = 10;
// A file is read up to one byte past the text limit, to tell a cut text from a whole one.
inline constexpr std::size_t kPreviewTextLimit = 524'288;
inline constexpr std::size_t kPreviewBinaryProbe = 8'192;

struct PreviewDirEntry {
  std::string name;  // lossy UTF-8
  std::filesystem::path path;
  bool is_dir = false;  // a symbolic link is never a directory here, whatever it points at
  std::optional<std::uint64_t> size;  // of everything that is not a directory, from lstat
};

// The folder's entries without the usual clutter (.git, node_modules, Thumbs.db ...), folders
// first, then by lower-cased name byte by byte. An error only when the folder cannot be opened.
Result<std::vector<PreviewDirEntry>> list_preview_dir(const std::filesystem::path& folder);

// {tree, truncated} of the folder, breadth-first up to the entry limit; nothing when the folder
// cannot be listed.
std::optional<Json> build_peek_tree(const std::filesystem::path& root);

// {binary, content, size, truncated} of one file: its text (cut at the text limit, invalid UTF-8
// replaced), or no text when a zero byte shows among its first bytes.
Result<Json> read_pack_file(const std::filesystem::path& file);

}  // namespace tessaline
