#include "marketplace/catalog_index.hpp"

#include <string.h>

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

bool class_name_is(const CatalogProject& project, std::string_view name) {
  return project.class_name && text::ascii_iequals(*project.class_name, name);
}

bool categories_contain(const CatalogProject& project, std::initializer_list<std::string_view> names) {
  for (const auto& category : project.categories)
    for (std::string_view name : names)
      if (category == name) return true;
  return false;
}

template <class Lower>
TextColumn lower_column(const std::vector<CatalogProject>& projects, Lower field) {
  std::size_t bytes = 0;
  for (const auto& project : projects) bytes += field(project).size();
  TextColumn column;
  column.reserve(projects.size(), bytes + bytes / 16);
  for (const auto& project : projects) column.push_back(lower(field(project)));
  return column;
}

}  // namespace

void TextColumn::reserve(std::size_t count, std::size_t bytes) {
  starts_.reserve(count + 1);
  bytes_.reserve(bytes);
}

void TextColumn::push_back(std::string_view text) {
  bytes_.append(text);
  starts_.push_back(bytes_.size());
}

std::vector<std::string> TextColumn::to_vector() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

void TextColumn::mark_containing(std::string_view needle, std::vector<char>& hits) const {
  const char* base = bytes_.data();
  const std::size_t total = bytes_.size();
  std::size_t entry = 0;
  std::size_t from = 0;
  while (!needle.empty() && from + needle.size() <= total) {
    const void* found = ::memmem(base + from, total - from, needle.data(), needle.size());
    if (!found) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - base);
    while (starts_[entry + 1] <= at) ++entry;
    if (at + needle.size() <= starts_[entry + 1]) {
      hits[entry] = 1;
      from = starts_[entry + 1];  // one hit is enough: on to the next text
    } else {
      from = at + 1;  // the piece runs into the next text
    }
  }
}

std::uint8_t catalog_category_mask(const CatalogProject& p) {
  std::uint8_t mask = 0;
  if (p.class_id == 4984 || class_name_is(p, "addons")) mask |= kCategoryAddon;
  if (p.class_id == 6913 || class_name_is(p, "worlds") || (p.class_name && class_name_is_maps(*p.class_name)) ||
      categories_contain(p, {"Map", "Maps", "World", "Worlds"}))
    mask |= kCategoryWorld;
  if (class_name_is(p, "scripts") || class_name_is(p, "scripting") ||
      categories_contain(p, {"Script", "Scripts", "Scripting"}))
    mask |= kCategoryScript;
  if (p.class_id == 6929 || class_name_is(p, "texture packs") ||
      categories_contain(p, {"Shader", "Shaders", "Texture Pack", "Texture Packs", "Resource Pack", "Resource Packs"}))
    mask |= kCategoryTexture;
  if (class_name_is(p, "skins") || categories_contain(p, {"Skin", "Skins", "Skin Pack", "Skin Packs"}))
    mask |= kCategorySkin;
  return mask;
}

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

TextColumn lowercase_project_names(const std::vector<CatalogProject>& projects) {
  return lower_column(projects, [](const CatalogProject& p) -> const std::string& { return p.name; });
}

TextColumn lowercase_project_descriptions(const std::vector<CatalogProject>& projects) {
  return lower_column(projects, [](const CatalogProject& p) -> const std::string& { return p.description; });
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
  index.category_masks.reserve(list.size());
  for (const auto& project : list) index.category_masks.push_back(catalog_category_mask(project));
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
