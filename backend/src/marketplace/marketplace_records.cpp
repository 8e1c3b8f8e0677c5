#include "marketplace/marketplace_records.hpp"

#include <algorithm>

#include "packs/sanitize.hpp"
#include "support/text.hpp"

namespace tessaline::marketplace {

namespace {

// A non-negative integer written without fraction or exponent.
std::optional<std::uint64_t> whole_number(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v >= 0) return static_cast<std::uint64_t>(v);
  }
  return std::nullopt;
}

using json::member;

// Project values are written with sorted members and read as they stand.
json::Codec<Json> sorted_value() { return {nullptr, [](const Json& v) { return with_sorted_members(v); }}; }

json::Codec<std::vector<Json>> sorted_values() {
  return {nullptr, [](const std::vector<Json>& values) {
            Json out = Json::array();
            for (const auto& value : values) out.push_back(with_sorted_members(value));
            return out;
          }};
}

}  // namespace

// ------------------------------------------------------------------ the page query

MarketplaceProjectsQuery deserialize_marketplace_projects_query(const std::optional<Json>& input) {
  MarketplaceProjectsQuery query;
  if (!input || !input->is_object()) return query;
  const Json& object = *input;
  if (const Json* v = member(object, "page")) {
    if (auto n = whole_number(*v)) query.page = std::max<std::uint32_t>(static_cast<std::uint32_t>(*n), 1);
  }
  if (const Json* v = member(object, "pageSize")) {
    if (auto n = whole_number(*v))
      query.page_size = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(*n), 1, kMaxMarketplacePageSize);
  }
  if (const Json* v = member(object, "search"); v && v->is_string()) query.search = text::trim(v->get_ref<const std::string&>());
  if (const Json* v = member(object, "category"); v && v->is_string()) query.category = v->get<std::string>();
  if (const Json* v = member(object, "sortBy"); v && v->is_string()) query.sort_by = v->get<std::string>();
  if (const Json* v = member(object, "seed")) {
    if (auto n = whole_number(*v); n && *n <= 0xFFFF'FFFFu) query.seed = static_cast<std::uint32_t>(*n);
  }
  return query;
}

std::string serialize_marketplace_projects_query(const MarketplaceProjectsQuery& query) {
  Json key = Json::object();
  auto& members = key.get_ref<Json::object_t&>();
  members.emplace_back("page", query.page);
  members.emplace_back("pageSize", query.page_size);
  members.emplace_back("search", query.search);
  members.emplace_back("category", query.category);
  members.emplace_back("sortBy", query.sort_by);
  if (query.seed) members.emplace_back("seed", *query.seed);
  return json::to_compact(key);
}

// ------------------------------------------------------------------ replies

Json with_sorted_members(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& item : value) out.push_back(with_sorted_members(item));
    return out;
  }
  if (!value.is_object()) return value;
  std::vector<std::pair<const std::string*, const Json*>> members;
  members.reserve(value.size());
  for (auto it = value.begin(); it != value.end(); ++it) members.emplace_back(&it.key(), &it.value());
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
  Json out = Json::object();
  auto& target = out.get_ref<Json::object_t&>();
  target.reserve(members.size());
  for (const auto& [key, item] : members) target.emplace_back(*key, with_sorted_members(*item));
  return out;
}

Json marketplace_page_to_json(const MarketplaceProjectPage& page) {
  Json projects = Json::array();
  for (const auto& project : page.projects) projects.push_back(with_sorted_members(sanitize_project_description(project)));
  Json out = Json::object();
  auto& members = out.get_ref<Json::object_t&>();
  members.emplace_back("projects", std::move(projects));
  members.emplace_back("total", page.total);
  members.emplace_back("page", page.page);
  members.emplace_back("pageSize", page.page_size);
  return out;
}

std::string serialize_marketplace_project_page(const MarketplaceProjectPage& page) {
  return json::to_compact(marketplace_page_to_json(page));
}

Json serialize_marketplace_media_entry(const MarketplaceMediaEntry& entry) {
  Json out = Json::object();
  auto& members = out.get_ref<Json::object_t&>();
  members.emplace_back("id", entry.id);
  members.emplace_back("thumbnailUrl", entry.thumbnail_url ? Json(*entry.thumbnail_url) : Json(nullptr));
  members.emplace_back("mediaRevision", entry.media_revision ? Json(*entry.media_revision) : Json(nullptr));
  return out;
}

Json sanitize_project_description(Json detail) {
  if (!detail.is_object() || detail.empty()) return detail;
  auto it = detail.find("descriptionHtml");
  if (it == detail.end() || !it->is_string()) return detail;
  *it = sanitize_description_html(it->get_ref<const std::string&>());
  return detail;
}

Json marketplace_detail_to_json(const std::optional<Json>& detail) {
  if (!detail) return nullptr;
  return with_sorted_members(sanitize_project_description(*detail));
}

// ------------------------------------------------------------------ marketplace-cache.json

const json::Record<MarketplaceProjectPage>& json_record(json::Tag<MarketplaceProjectPage>) {
  static const auto record = json::Record<MarketplaceProjectPage>("MarketplaceProjectPage")
                                 .required("projects", &MarketplaceProjectPage::projects, sorted_values())
                                 .required("total", &MarketplaceProjectPage::total)
                                 .required("page", &MarketplaceProjectPage::page)
                                 .required("pageSize", &MarketplaceProjectPage::page_size);
  return record;
}

const json::Record<MarketplacePageCacheEntry>& json_record(json::Tag<MarketplacePageCacheEntry>) {
  static const auto record = json::Record<MarketplacePageCacheEntry>("MarketplacePageCacheEntry")
                                 .required("page", &MarketplacePageCacheEntry::page)
                                 .required("fetchedAt", &MarketplacePageCacheEntry::fetched_at);
  return record;
}

const json::Record<MarketplaceMediaCacheEntry>& json_record(json::Tag<MarketplaceMediaCacheEntry>) {
  static const auto record =
      json::Record<MarketplaceMediaCacheEntry>("MarketplaceMediaCacheEntry")
          .optional("thumbnailUrl", &MarketplaceMediaCacheEntry::thumbnail_url, json::Absent::null)
          .optional("mediaRevision", &MarketplaceMediaCacheEntry::media_revision, json::Absent::null)
          .required("fetchedAt", &MarketplaceMediaCacheEntry::fetched_at);
  return record;
}

const json::Record<MarketplaceDetailCacheEntry>& json_record(json::Tag<MarketplaceDetailCacheEntry>) {
  static const auto record = json::Record<MarketplaceDetailCacheEntry>("MarketplaceDetailCacheEntry")
                                 .required("project", &MarketplaceDetailCacheEntry::project, sorted_value())
                                 .required("fetchedAt", &MarketplaceDetailCacheEntry::fetched_at);
  return record;
}

const json::Record<MarketplaceCacheState>& json_record(json::Tag<MarketplaceCacheState>) {
  static const auto record = json::Record<MarketplaceCacheState>("MarketplaceCacheState")
                                 .required("pages", &MarketplaceCacheState::pages)
                                 .required("media", &MarketplaceCacheState::media)
                                 .required("details", &MarketplaceCacheState::details);
  return record;
}

Result<MarketplaceCacheState> deserialize_marketplace_cache_state(std::string_view bytes) {
  return json::read_text<MarketplaceCacheState>(bytes, {.duplicates = json::Duplicates::reject});
}

Json marketplace_cache_state_to_json(const MarketplaceCacheState& state) { return json::encode(state); }

}  // namespace tessaline::marketplace
