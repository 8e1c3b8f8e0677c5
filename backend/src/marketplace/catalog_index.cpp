#include "marketplace/catalog_index.hpp"

#include <algorithm>
#include <numeric>

#include "marketplace/catalog_integrity.hpp"
#include "support/text.hpp"
#include "support/time.hpp"

namespace tessaline::marketplace {

namespace {

std::string lower(std::string_view text) {
  // ASCII has no multi-character or context-dependent mappings: most texts skip ICU.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return text::ascii_lower(text);
  return text::to_lower(text);
}

template <class Key>
std::vector<std::size_t> descending_order(const std::vector<Key>& keys) {
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] > keys[b]; });
  return order;
}

}  // namespace

std::int64_t catalog_instant_key(std::string_view text) {
  auto millis = parse_rfc3339_unix_millis(text);
  return millis ? *millis : kNoDateKey;
}

std::vector<std::int64_t> catalog_updated_keys(const std::vector<CatalogProject>& projects) {
  std::vector<std::int64_t> keys;
  keys.reserve(projects.size());
  for (const auto& project : projects)
    keys.push_back(project.latest_date ? catalog_instant_key(*project.latest_date) : kNoDateKey);
  return keys;
}

std::vector<std::int64_t> catalog_newest_keys(const std::vector<CatalogProject>& projects,
                                              const std::vector<std::int64_t>& updated_keys) {
  std::vector<std::int64_t> keys;
  keys.reserve(projects.size());
  for (std::size_t i = 0; i < projects.size(); ++i)
    keys.push_back(projects[i].date_created ? catalog_instant_key(*projects[i].date_created) : updated_keys[i]);
  return keys;
}

std::vector<std::string> lowercase_project_names(const std::vector<CatalogProject>& projects) {
  std::vector<std::string> out;
  out.reserve(projects.size());
  for (const auto& project : projects) out.push_back(lower(project.name));
  return out;
}

std::vector<std::string> lowercase_project_descriptions(const std::vector<CatalogProject>& projects) {
  std::vector<std::string> out;
  out.reserve(projects.size());
  for (const auto& project : projects) out.push_back(lower(project.description));
  return out;
}

CatalogIndex build_catalog_index(std::vector<CatalogProject> projects, std::uint64_t version) {
  CatalogIndex index;
  sort_catalog_projects(projects);
  index.projects = std::move(projects);
  const auto& list = index.projects;

  const std::vector<std::int64_t> updated = catalog_updated_keys(list);
  {
    std::vector<std::uint64_t> downloads;
    downloads.reserve(list.size());
    for (const auto& project : list) downloads.push_back(project.downloads_count);
    index.popularity_order = descending_order(downloads);
  }
  index.updated_order = descending_order(updated);
  index.newest_order = descending_order(catalog_newest_keys(list, updated));

  index.positions_by_id.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) index.positions_by_id.insert_or_assign(list[i].id, i);
  index.lower_names = lowercase_project_names(list);
  index.lower_descriptions = lowercase_project_descriptions(list);
  index.version = version;
  return index;
}

const CatalogProject* find_catalog_project(const CatalogIndex& index, std::string_view id) {
  auto found = index.positions_by_id.find(std::string(id));
  if (found == index.positions_by_id.end()) return nullptr;
  return &index.projects[found->second];
}

bool class_name_is_maps(std::string_view class_name) { return text::ascii_iequals(class_name, "maps"); }

}  // namespace tessaline::marketplace
