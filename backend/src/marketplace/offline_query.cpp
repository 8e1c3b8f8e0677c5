#include "marketplace/offline_query.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "support/text.hpp"

namespace tessaline::marketplace {

namespace {
using json::member;

// The value of the first of the keys that is present (whatever its value), or none.
const Json* first_present(const Json& object, std::initializer_list<std::string_view> keys) {
  for (auto key : keys)
    if (const Json* value = member(object, key)) return value;
  return nullptr;
}

bool lower_contains(const Json* value, std::string_view needle) {
  if (value == nullptr || !value->is_string()) return false;
  return text::to_lower(value->get_ref<const std::string&>()).find(needle) != std::string::npos;
}

// A text sort key: the text, or the empty text for anything else.
std::string_view text_key(const Json* value) {
  if (value == nullptr || !value->is_string()) return {};
  return value->get_ref<const std::string&>();
}

std::uint64_t downloads_key(const Json& project) {
  const Json* value = member(project, "downloadsCount");
  if (value == nullptr) return 0;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(value->get<std::int64_t>());
  // A negative count, a fraction, an exponent form, a text or null count as none.
  return 0;
}

}  // namespace

std::optional<std::string> cached_project_id(const Json& project) {
  if (!project.is_object()) return std::nullopt;
  const Json* id = first_present(project, {"id", "projectId"});
  if (id == nullptr) return std::nullopt;
  if (id->is_string()) return id->get<std::string>();
  if (id->is_number()) return json::to_compact(*id);
  return std::nullopt;
}

bool cached_project_in_category(std::string_view category, const Json& project) {
  if (!project.is_object()) return false;
  if (const Json* categories = member(project, "categories"); categories && categories->is_array())
    for (const auto& element : *categories)
      if (lower_contains(&element, category)) return true;
  return lower_contains(member(project, "className"), category) || lower_contains(member(project, "category"), category);
}

bool cached_project_matches_search(std::string_view search, const Json& project) {
  if (!project.is_object()) return false;
  return lower_contains(member(project, "name"), search) || lower_contains(member(project, "summary"), search) ||
         lower_contains(member(project, "description"), search) ||
         lower_contains(first_present(project, {"creatorName", "author", "authors"}), search);
}

bool compare_json_downloads(const Json& a, const Json& b) { return downloads_key(a) > downloads_key(b); }

bool compare_json_created(const Json& a, const Json& b) {
  // Byte order; the empty text is the smallest, so projects without a date come last.
  return text_key(first_present(a, {"dateCreated", "releaseDate"})) >
         text_key(first_present(b, {"dateCreated", "releaseDate"}));
}

bool compare_json_updated(const Json& a, const Json& b) {
  return text_key(first_present(a, {"latestDate", "dateModified"})) >
         text_key(first_present(b, {"latestDate", "dateModified"}));
}

std::optional<MarketplaceProjectPage> query_cached_pages(const MarketplaceCacheState& state,
                                                         const MarketplaceProjectsQuery& query) {
  // Candidates in visiting order, one per id.
  std::vector<Json> candidates;
  std::unordered_set<std::string> seen;
  for (const auto& [key, entry] : state.pages) {
    for (const auto& project : entry.page.projects) {
      auto id = cached_project_id(project);
      if (!id || !seen.insert(std::move(*id)).second) continue;
      candidates.push_back(project);
    }
  }
  for (const auto& [key, entry] : state.details) {
    auto id = cached_project_id(entry.project);
    if (!id || !seen.insert(std::move(*id)).second) continue;
    Json copy = entry.project;
    copy.erase("descriptionHtml");
    candidates.push_back(std::move(copy));
  }
  if (candidates.empty()) return std::nullopt;

  if (!query.category.empty() && query.category != "all") {
    const std::string category = text::to_lower(query.category);
    std::erase_if(candidates, [&](const Json& p) { return !cached_project_in_category(category, p); });
  }
  if (!query.search.empty()) {
    const std::string search = text::to_lower(query.search);
    std::erase_if(candidates, [&](const Json& p) { return !cached_project_matches_search(search, p); });
  }

  if (query.sort_by == "popular") std::stable_sort(candidates.begin(), candidates.end(), compare_json_downloads);
  else if (query.sort_by == "newest") std::stable_sort(candidates.begin(), candidates.end(), compare_json_created);
  else std::stable_sort(candidates.begin(), candidates.end(), compare_json_updated);

  MarketplaceProjectPage page;
  page.total = static_cast<std::uint32_t>(candidates.size());
  page.page = query.page;
  page.page_size = query.page_size;
  const std::uint64_t start = static_cast<std::uint64_t>(std::max<std::uint32_t>(query.page, 1) - 1) * query.page_size;
  if (start < candidates.size()) {
    const std::uint64_t end = std::min<std::uint64_t>(candidates.size(), start + query.page_size);
    page.projects.assign(std::make_move_iterator(candidates.begin() + static_cast<std::ptrdiff_t>(start)),
                         std::make_move_iterator(candidates.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  return page;
}

}  // namespace tessaline::marketplace
