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

struct CatalogIndex {
  std::vector<CatalogProject> projects;  // in id order; a project's place is its position
  std::vector<std::string> lower_names;
  std::vector<std::string> lower_descriptions;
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
std::vector<std::string> lowercase_project_names(const std::vector<CatalogProject>& projects);
std::vector<std::string> lowercase_project_descriptions(const std::vector<CatalogProject>& projects);

// Sorts the projects into id order and builds everything else. Never fails on data.
CatalogIndex build_catalog_index(std::vector<CatalogProject> projects, std::uint64_t version);

// The project with exactly this id (bytes compared), or null.
const CatalogProject* find_catalog_project(const CatalogIndex& index, std::string_view id);

// "maps" with only A-Z folded: Maps and MAPS pass, "maps " and "map" do not.
bool class_name_is_maps(std::string_view class_name);

}  // namespace tessaline::marketplace
