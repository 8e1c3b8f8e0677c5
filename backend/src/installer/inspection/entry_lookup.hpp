#pragma once

// Look-ups of files below a root of a source by relative path, with the rules of
// find_archive_entry (letter case ignored, backslashes accepted, folders never match), answered
// from one index instead of a walk of the whole list each time: a source may hold thousands of
// pack folders, each asking for its skins.json, level.dat or textures.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "installer/archive.hpp"

namespace tessaline::installer {

class EntryLookup {
 public:
  // The entries must outlive the look-up.
  explicit EntryLookup(const std::vector<SourceEntry>& entries);

  // The first file entry at `path` below `root` ("" for the top of the source), or null.
  const SourceEntry* find(std::string_view root, std::string_view path) const;

 private:
  std::unordered_map<std::string, const SourceEntry*> files_;  // lookup key -> first file entry
};

}  // namespace tessaline::installer
