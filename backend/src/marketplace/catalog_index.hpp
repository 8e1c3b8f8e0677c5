#pragma once

// The in-memory form of one verified catalogue, built once and then only read: the projects in
// id order, packed, their lower-cased names and descriptions for the text search, and the
// popularity, updated and newest orders as lists of positions.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
  // Gives back the room reserved beyond what the texts take.
  void shrink_to_fit();

 private:
  std::string bytes_;
  // One more than there are texts. A catalogue's texts stay far below 4 GiB (its decompressed
  // files are limited to 256 MiB).
  std::vector<std::uint32_t> starts_{0};
};

// The projects of an index, packed: the texts each project has of its own lie back to back in
// columns, the texts many projects share (creator, class, version, media revision, category
// list) are kept once and referred to by number. A catalogue of tens of thousands of projects
// then takes about the room of its file, not several times it.
class PackedProjects {
 public:
  PackedProjects();
  PackedProjects(PackedProjects&&) noexcept;
  PackedProjects& operator=(PackedProjects&&) noexcept;
  ~PackedProjects();

  // Takes the room of these projects' own texts at once: appending them then grows no column,
  // and `finish` has no spare room to copy away.
  void reserve(const std::vector<CatalogProject>& projects);
  // Appends in order; `finish` drops what only the appends need.
  void push_back(const CatalogProject& project);
  void finish();

  std::size_t size() const { return downloads_.size(); }
  bool empty() const { return downloads_.empty(); }
  std::string_view id(std::size_t position) const { return ids_[position]; }
  std::string_view name(std::size_t position) const { return names_[position]; }
  std::string_view description(std::size_t position) const { return descriptions_[position]; }
  std::uint64_t downloads_count(std::size_t position) const { return downloads_[position]; }
  // The project at a position, as it was appended.
  CatalogProject operator[](std::size_t position) const;
  std::vector<CatalogProject> to_vector() const;

 private:
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;
  std::uint32_t shared(std::string_view text);
  std::optional<std::string> shared_text(std::uint32_t number) const;

  TextColumn ids_, names_, descriptions_, thumbnails_, latest_dates_, dates_created_;
  TextColumn shared_texts_;
  struct Shared {
    std::uint32_t creator = kAbsent, class_name = kAbsent, latest_version = kAbsent, media_revision = kAbsent,
                  categories = kAbsent;
  };
  std::vector<Shared> shared_;
  std::vector<std::uint64_t> downloads_;
  std::vector<std::int64_t> class_ids_;
  std::vector<std::uint8_t> present_;  // which optional members a project has
  struct Interner;
  std::unique_ptr<Interner> interner_;  // only while appending
};

// The five categories that select, as bits of a position's category mask.
enum CatalogCategory : std::uint8_t {
  kCategoryAddon = 1,
  kCategoryWorld = 2,
  kCategoryScript = 4,
  kCategoryTexture = 8,
  kCategorySkin = 16,
};

using CatalogOrder = std::vector<std::uint32_t>;

struct CatalogIndex {
  PackedProjects projects;  // in id order; a project's place is its position
  TextColumn lower_names;
  TextColumn lower_descriptions;
  std::vector<std::uint8_t> category_masks;  // the categories of each position, decided once
  CatalogOrder popularity_order;  // most downloaded first
  CatalogOrder updated_order;     // latest release first
  CatalogOrder newest_order;      // latest creation first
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

// The project with exactly this id (bytes compared); a repeated id gives its last position.
std::optional<CatalogProject> find_catalog_project(const CatalogIndex& index, std::string_view id);

// "maps" with only A-Z folded: Maps and MAPS pass, "maps " and "map" do not.
bool class_name_is_maps(std::string_view class_name);

}  // namespace tessaline::marketplace
