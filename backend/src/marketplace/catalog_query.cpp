#include "marketplace/catalog_query.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "support/text.hpp"

namespace tessaline::marketplace {

namespace {

enum class Category { any, addon, world, script, texture, skin };

Category category_of(std::string_view prepared) {
  if (prepared == "addon") return Category::addon;
  if (prepared == "world") return Category::world;
  if (prepared == "script") return Category::script;
  if (prepared == "texture") return Category::texture;
  if (prepared == "skin") return Category::skin;
  return Category::any;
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

bool in_category(const CatalogProject& p, Category category) {
  switch (category) {
    case Category::any: return true;
    case Category::addon: return p.class_id == 4984 || class_name_is(p, "addons");
    case Category::world:
      return p.class_id == 6913 || class_name_is(p, "worlds") || (p.class_name && class_name_is_maps(*p.class_name)) ||
             categories_contain(p, {"Map", "Maps", "World", "Worlds"});
    case Category::script:
      return class_name_is(p, "scripts") || class_name_is(p, "scripting") ||
             categories_contain(p, {"Script", "Scripts", "Scripting"});
    case Category::texture:
      return p.class_id == 6929 || class_name_is(p, "texture packs") ||
             categories_contain(p, {"Shader", "Shaders", "Texture Pack", "Texture Packs", "Resource Pack",
                                    "Resource Packs"});
    case Category::skin:
      return class_name_is(p, "skins") || categories_contain(p, {"Skin", "Skins", "Skin Pack", "Skin Packs"});
  }
  return true;
}

bool contains(const std::string& haystack, std::string_view needle) {
  return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

bool matches(std::string_view search, const CatalogIndex& index, Category category, std::size_t position) {
  if (!search.empty() && !contains(index.lower_names[position], search) &&
      !contains(index.lower_descriptions[position], search))
    return false;
  return in_category(index.projects[position], category);
}

std::string prepare(std::string_view text) {
  std::string trimmed = text::trim(text);
  return text::to_lower(trimmed);
}

}  // namespace

bool catalog_project_matches(std::string_view search, const CatalogIndex& index, std::string_view category,
                             std::size_t position) {
  return matches(search, index, category_of(category), position);
}

std::uint32_t catalog_random_key(std::string_view id, std::uint32_t seed) {
  std::uint32_t h = 0x811C9DC5u;
  for (unsigned char byte : id) h = (h ^ byte) * 0x01000193u;
  h ^= seed * 0x9E3779B9u;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

MarketplaceProjectPage local_marketplace_page(const CatalogIndex& index, const MarketplaceProjectsQuery& query,
                                              const Clock& clock) {
  const std::string search = prepare(query.search);
  const Category category = category_of(prepare(query.category));
  auto passes = [&](std::size_t position) { return matches(search, index, category, position); };

  MarketplaceProjectPage page{.page = query.page, .page_size = query.page_size};
  const std::uint64_t skip = std::uint64_t(std::max<std::uint32_t>(query.page, 1) - 1) * query.page_size;
  std::uint64_t count = 0;
  auto take = [&](std::size_t position) {
    if (count >= skip && page.projects.size() < query.page_size)
      page.projects.push_back(catalog_project_to_json(index.projects[position], clock));
    ++count;
  };

  if (query.sort_by == "random") {
    // Only the matches are hashed and sorted; equal keys keep the id order.
    auto pairs = catalog_random_keys(passes, index, query.seed.value_or(0));
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [key, position] : pairs) take(position);
  } else {
    const std::vector<std::size_t>& order = query.sort_by == "updated"  ? index.updated_order
                                            : query.sort_by == "newest" ? index.newest_order
                                                                        : index.popularity_order;
    for (std::size_t position : order)
      if (passes(position)) take(position);
  }
  page.total = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
  return page;
}

}  // namespace tessaline::marketplace
