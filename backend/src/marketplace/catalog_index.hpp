#pragma once

// The in-memory form of one verified catalogue, built once and then only read: the projects in
// id order, their lower-cased names and descriptions for the text search, the popularity,
// updated and newest orders as lists of positions, and the look-up by id.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "marketplace/catalog_records.hpp"

namespace tessaline::marketplace {

// Texts stored back to back in one buffer: a search scans the whole column in one pass.
class TextColumn {
 public:
  void reserve(std::size_t count, std::size_t bytes);
  void push_back(std::string_view text);
  std::string_view operator[](std::size_t position) const {
    return std::string_view(bytes_).substr(starts_[position], starts_[position + 1] - starts_[position]);
  }
  std::size_t size() const { return starts_.size() - 1; }
  bool empty() const { return size() == 0; }
  std::vector<std::string> to_vector() const;
  // Sets hits[position] for every text that holds `needle` (not empty) as a contiguous piece.
  void mark_containing(std::string_view needle, std::vector<char>& hits) const;

 private:
  std::string bytes_;
  std::vector<std::size_t> starts_{0};  // one more than there are texts
};

// The five categories that select, as bits of a position's category mask.
enum CatalogCategory : std::uint8_t {
  kCategoryAddon = 1,
  kCategoryWorld = 2,
  kCategoryScript = 4,
  kCategoryTexture = 8,
  kCategorySkin = 16,
};

struct CatalogIndex {
  std::vector<CatalogProject> projects;  // in id order; a project's place is its position
  TextColumn lower_names;
  TextColumn lower_descriptions;
  std::vector<std::uint8_t> category_masks;  // the categories of each position, decided once
  std::vector<std::size_t> popularity_order;  // most downloaded first
  std::vector<std::size_t> updated_order;     // latest release first
  std::vector<std::size_t> newest_order;      // latest creation first
  std::unordered_map<std::string, std::size_t> positions_by_id;  // a repeated id maps to its last position
  std::uint64_t version = 0;
};

// The key of a missing or unreadable date: after every real instant in the descending orders.
inline constexpr std::int64_t kNoDateKey = std::numeric_limits<std::int64_t>::min();

// A date text as Unix milliseconds (RFC 3339 with an offset), or kNoDateKey.
std::int64_t catalog_instant_key(std::string_view text);
// One key per position: latestDate's instant.
std::vector<std::int64_t> catalog_updated_keys(const std::vector<CatalogProject>& projects);
// One key per position: dateCreated's instant, the updated key when there is no dateCreated.
std::vector<std::int64_t> catalog_newest_keys(const std::vector<CatalogProject>& projects,
                                              const std::vector<std::int64_t>& updated_keys);
// Full Unicode lower-casing of every name and description.
TextColumn lowercase_project_names(const std::vector<CatalogProject>& projects);
TextColumn lowercase_project_descriptions(const std::vector<CatalogProject>& projects);

// The categories a project belongs to: "addon" by classId 4984 or className "addons"; "world"
// by 6913, "worlds" or "maps", or a category Map, Maps, World or Worlds; "script" by "scripts"
// or "scripting", or Script, Scripts or Scripting; "texture" by 6929 or "texture packs", or
// Shader(s), Texture Pack(s) or Resource Pack(s); "skin" by "skins", or Skin(s) or Skin Pack(s).
// Class names match with A-Z folded, category names exactly.
std::uint8_t catalog_category_mask(const CatalogProject& project);

// Sorts the projects into id order and builds everything else. Never fails on data.
CatalogIndex build_catalog_index(std::vector<CatalogProject> projects, std::uint64_t version);

// The project with exactly this id (bytes compared), or null.
const CatalogProject* find_catalog_project(const CatalogIndex& index, std::string_view id);

// "maps" with only A-Z folded: Maps and MAPS pass, "maps " and "map" do not.
bool class_name_is_maps(std::string_view class_name);

}  // namespace tessaline::marketplace
