#pragma once

// One page of the Marketplace page's project list answered from the local catalogue: filter by
// search text and category, walk the chosen order, cut the page and count every match. A plain
// function over the immutable index: no input or output, no locks, no failure.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "marketplace/catalog_index.hpp"
#include "marketplace/marketplace_records.hpp"
#include "support/time.hpp"

namespace tessaline::marketplace {

// The search and category texts are the prepared ones (trimmed, lower-cased). Only "addon",
// "world", "script", "texture" and "skin" select; any other category lets every project pass.
bool catalog_project_matches(std::string_view search, const CatalogIndex& index, std::string_view category,
                             std::size_t position);

// FNV-1a of the id's bytes, mixed with the seed and finished with MurmurHash3's finaliser.
std::uint32_t catalog_random_key(std::string_view id, std::uint32_t seed);
// (key, position) for every position that passes the filter, in position order, unsorted.
template <class Filter>
std::vector<std::pair<std::uint32_t, std::size_t>> catalog_random_keys(const Filter& passes, const CatalogIndex& index,
                                                                       std::uint32_t seed) {
  std::vector<std::pair<std::uint32_t, std::size_t>> pairs;
  for (std::size_t position = 0; position < index.projects.size(); ++position)
    if (passes(position)) pairs.emplace_back(catalog_random_key(index.projects.id(position), seed), position);
  return pairs;
}

// `clock` is passed on to the reply objects' writer.
MarketplaceProjectPage local_marketplace_page(const CatalogIndex& index, const MarketplaceProjectsQuery& query,
                                              const Clock& clock);

}  // namespace tessaline::marketplace
