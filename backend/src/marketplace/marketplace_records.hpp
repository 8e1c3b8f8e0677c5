#pragma once

// The marketplace page request and reply as the catalogue's local query uses them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/json.hpp"

namespace tessaline::marketplace {

struct MarketplaceProjectsQuery {
  std::string search;                  // trimmed by the reader
  std::string category = "all";
  std::string sort_by = "popular";
  std::optional<std::uint32_t> seed;  // of the random order
  std::uint32_t page = 1;             // 1 = the first page
  std::uint32_t page_size = 12;
};

struct MarketplaceProjectPage {
  std::vector<Json> projects;
  std::uint32_t total = 0;  // every match, over the whole catalogue
  std::uint32_t page = 1;
  std::uint32_t page_size = 12;
};

// {"projects", "total", "page", "pageSize"} in that order.
Json marketplace_page_to_json(const MarketplaceProjectPage& page);

}  // namespace tessaline::marketplace
