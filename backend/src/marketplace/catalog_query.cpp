#include "marketplace/catalog_query.hpp"

#include <string.h>

#include <algorithm>
#include <limits>

#include "support/text.hpp"

namespace tessaline::marketplace {

namespace {

// The category bit a prepared category text selects; 0 lets every project pass.
std::uint8_t category_bit(std::string_view prepared) {
  if (prepared == "addon") return kCategoryAddon;
  if (prepared == "world") return kCategoryWorld;
  if (prepared == "script") return kCategoryScript;
  if (prepared == "texture") return kCategoryTexture;
  if (prepared == "skin") return kCategorySkin;
  return 0;
}

bool contains(std::string_view haystack, std::string_view needle) {
  return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

std::string prepare(std::string_view text) { return text::to_lower(text::trim(text)); }

}  // namespace

bool catalog_project_matches(std::string_view search, const CatalogIndex& index, std::string_view category,
                             std::size_t position) {
  if (!search.empty() && !contains(index.lower_names[position], search) &&
      !contains(index.lower_descriptions[position], search))
    return false;
  const std::uint8_t bit = category_bit(category);
  return bit == 0 || (index.category_masks[position] & bit) != 0;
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
  const std::uint8_t category = category_bit(prepare(query.category));
  const std::size_t n = index.projects.size();

  // The text test is one pass over each lower-cased column in position order; the walk in the
  // chosen order then only reads one byte per position.
  std::vector<char> hits;
  if (!search.empty()) {
    hits.assign(n, 0);
    index.lower_names.mark_containing(search, hits);
    index.lower_descriptions.mark_containing(search, hits);
  }
  auto passes = [&](std::size_t position) {
    return (search.empty() || hits[position]) && (category == 0 || (index.category_masks[position] & category));
  };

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
    const CatalogOrder& order = query.sort_by == "updated"  ? index.updated_order
                                            : query.sort_by == "newest" ? index.newest_order
                                                                        : index.popularity_order;
    if (search.empty() && category == 0) {
      // Everything matches: the page is a slice of the order.
      for (std::uint64_t i = skip; i < order.size() && page.projects.size() < query.page_size; ++i)
        page.projects.push_back(catalog_project_to_json(index.projects[order[i]], clock));
      count = order.size();
    } else {
      for (std::size_t position : order)
        if (passes(position)) take(position);
    }
  }
  page.total = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
  return page;
}

}  // namespace tessaline::marketplace
