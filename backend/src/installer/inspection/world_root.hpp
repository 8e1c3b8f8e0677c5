#pragma once

// Whether the worlds and world templates of an install source are usable, read from the source
// held in memory before anything is installed: a world's level.dat must read and carry the tags
// every world has, and a template's manifest.json the members a template needs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/archive.hpp"

namespace tessaline::installer {

class EntryLookup;

struct WorldRootInspection {
  std::string root;                 // the world's folder inside the source ("" at the top)
  std::optional<std::string> name;  // display name in folder-safe form; absent with an error
  std::optional<std::string> error;
  bool operator==(const WorldRootInspection&) const = default;
};

// `level_dat` is the world's level.dat entry.
WorldRootInspection inspect_world_root(const std::vector<SourceEntry>& entries, std::string_view root,
                                       const SourceEntry& level_dat);
WorldRootInspection inspect_world_root(const EntryLookup& lookup, std::string_view root, const SourceEntry& level_dat);

// The problems of a template's manifest.json (in the world's own folder); empty when usable.
std::vector<std::string> inspect_template_manifest(const std::vector<SourceEntry>& entries, std::string_view root);

}  // namespace tessaline::installer
