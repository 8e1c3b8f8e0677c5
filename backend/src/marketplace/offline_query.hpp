#pragma once

// A page query answered from what the marketplace cache already holds, with no network: every
// project on any cached page and in the cached details, once per id, filtered by category and
// search, ordered and cut to the page. The answer while the back end cannot be reached.

#include <optional>
#include <string>
#include <string_view>

#include "marketplace/marketplace_records.hpp"

namespace tessaline::marketplace {

// The page, or none when the copy holds no project object with a usable id at all. Pages are
// visited in key order and details in id order; the first copy of an id wins, and a page's copy
// wins over a detail's. Projects with equal sort keys keep that visiting order.
std::optional<MarketplaceProjectPage> query_cached_pages(const MarketplaceCacheState& state,
                                                         const MarketplaceProjectsQuery& query);

// The id text of a project object: "id", else "projectId"; a text as it is, a number as the
// JSON writer prints it; none for any other value (a present "id" of another kind gives none).
std::optional<std::string> cached_project_id(const Json& project);

// `category` and `search` already lower-cased.
bool cached_project_in_category(std::string_view category, const Json& project);
bool cached_project_matches_search(std::string_view search, const Json& project);

// Whether `a` comes before `b` in the order of "popular", "newest" and every other sortBy.
bool compare_json_downloads(const Json& a, const Json& b);
bool compare_json_created(const Json& a, const Json& b);
bool compare_json_updated(const Json& a, const Json& b);

}  // namespace tessaline::marketplace
