#pragma once

// Writing one install root (a pack or a world inside a source) into a folder. The game looks
// its own files up by exact name, so a "Manifest.JSON" or "Pack_Icon.PNG" is written under the
// name the game expects, with a note for the report. File data is written from memory when the
// scan read it, else copied from the folder source or inflated from the archive on disk, one
// bounded chunk at a time.

#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "installer/archive.hpp"
#include "installer/install_files.hpp"
#include "support/result.hpp"

namespace tessaline::installer {

// The game's file names, as the game spells them; matched against a file's lower-cased name.
inline constexpr std::string_view kKnownGameFileNames[] = {
    "level.dat",      "levelname.txt",  "manifest.json",   "skins.json",
    "pack_icon.png",  "pack_icon.tga",  "pack_icon.jpg",   "pack_icon.jpeg",
    "world_icon.png", "world_icon.jpg", "world_icon.jpeg", "world_resource_packs.json",
    "world_behavior_packs.json",
};

struct ExtractOptions {
  // Lower-cased path relative to the root -> the path to write instead (skin textures as
  // skins.json spells them). Wins over the game-name repair.
  std::map<std::string, std::string> path_overrides;
  // An entry's path key -> the bytes to write instead of the entry's own (a repaired manifest).
  std::map<std::string, std::string> replaced_contents;
  // How many files are written at once; 0 decides by the amount to inflate and the cores.
  std::size_t workers = 0;
  // Archive entries up to this size are read and inflated whole (ZipArchive::read_entry).
  std::uint64_t whole_entry_bytes = kWholeEntryBytes;
};

// The writers an extraction of `streamed_bytes` starts by default: more for more to inflate, never
// more than the processors the process may run on.
std::size_t default_extract_workers(std::uint64_t streamed_bytes);

// "Normalized archive path casing for {relative path}".
std::string casing_repair_note(std::string_view relative_path);

// Why an extraction stopped. A source fault is bad data in the source itself (an entry larger
// than it declares, or one whose data cannot be read): what a scan reading every entry would
// have refused. Anything else is a failure to write, or a source that changed or went away.
struct ExtractFailure {
  std::string text;
  bool source_fault = false;
};
using ExtractResult = std::expected<std::vector<std::string>, ExtractFailure>;

// Writes every file of `entries` below `root` ("" for the whole source) into the existing,
// empty `destination`, and returns the repair notes, each once. `source_path` is the archive or
// folder the entries came from; entries of an archive on disk that the scan did not read are
// streamed from it (opened once per worker). The first failure in entry order ends the
// extraction with its text and leaves what was written for the caller to discard. Large roots
// are written by several threads at once: `files` must allow that.
ExtractResult extract_install_root(const std::vector<SourceEntry>& entries, std::string_view root,
                                  const std::filesystem::path& destination, std::string_view source_path,
                                  const ExtractOptions& options = {}, InstallFiles& files = real_install_files());

}  // namespace tessaline::installer
