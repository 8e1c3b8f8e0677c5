#pragma once

// The marketplace's shared records: the page query with its cache key, the page of projects, the
// media entry, the project detail and the records of marketplace-cache.json.
//
// Project objects (page elements, details) are JSON passed through as the catalogue or the back
// end gave them. Wherever they are written, in the cache file or in a reply, the members of every
// object inside them come out in ascending byte order of their names.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline::marketplace {

// Largest page the back end and the local catalogue are asked for.
inline constexpr std::uint32_t kMaxMarketplacePageSize = 24;

struct MarketplaceProjectsQuery {
  std::string search;                  // trimmed by the reader
  std::string category = "all";
  std::string sort_by = "popular";
  std::optional<std::uint32_t> seed;  // of the random order
  std::uint32_t page = 1;             // 1 = the first page
  std::uint32_t page_size = 12;

  bool operator==(const MarketplaceProjectsQuery&) const = default;
};

struct MarketplaceProjectPage {
  std::vector<Json> projects;
  std::uint32_t total = 0;  // every match of the query, over all pages
  std::uint32_t page = 1;
  std::uint32_t page_size = 12;

  bool operator==(const MarketplaceProjectPage&) const = default;
};

// One element of the media command's reply.
struct MarketplaceMediaEntry {
  std::string id;
  std::optional<std::string> thumbnail_url;
  std::optional<std::string> media_revision;

  bool operator==(const MarketplaceMediaEntry&) const = default;
};

// ------------------------------------------------------------------ the page query

// The page command's `input`: any JSON value or none; never fails. Anything but an object gives
// every default; of an object, a member that is missing or of another JSON type keeps its default.
MarketplaceProjectsQuery deserialize_marketplace_projects_query(const std::optional<Json>& input);

// The page cache key: compact JSON with page, pageSize, search, category, sortBy in this order,
// then seed only when there is one. Equal queries give byte-equal keys.
std::string serialize_marketplace_projects_query(const MarketplaceProjectsQuery& query);

// ------------------------------------------------------------------ replies

// The reply and event form of a page: {"projects", "total", "page", "pageSize"}. A text
// descriptionHtml of a project is sanitised on the way out; the cache keeps what it was given.
Json marketplace_page_to_json(const MarketplaceProjectPage& page);
// The same as compact text.
std::string serialize_marketplace_project_page(const MarketplaceProjectPage& page);

// {"id", "thumbnailUrl", "mediaRevision"}: all three always, none as null.
Json serialize_marketplace_media_entry(const MarketplaceMediaEntry& entry);

// A project detail with a text descriptionHtml gets it replaced by its sanitised form; every
// other value (not an object, an empty object, no text descriptionHtml) passes unchanged.
Json sanitize_project_description(Json detail);

// The detail command's reply: the sanitised detail, or null when there is none.
Json marketplace_detail_to_json(const std::optional<Json>& detail);

// A copy of the value whose objects, at every depth, list their members in ascending byte order.
Json with_sorted_members(const Json& value);

// ------------------------------------------------------------------ marketplace-cache.json

struct MarketplacePageCacheEntry {
  MarketplaceProjectPage page;
  std::uint64_t fetched_at = 0;  // Unix milliseconds; 0 is never fresh

  bool operator==(const MarketplacePageCacheEntry&) const = default;
};

struct MarketplaceMediaCacheEntry {
  std::optional<std::string> thumbnail_url;
  std::optional<std::string> media_revision;
  std::uint64_t fetched_at = 0;

  bool operator==(const MarketplaceMediaCacheEntry&) const = default;
};

struct MarketplaceDetailCacheEntry {
  Json project;  // as the back end answered it, null included
  std::uint64_t fetched_at = 0;

  bool operator==(const MarketplaceDetailCacheEntry&) const = default;
};

// The whole cache. The maps are ordered by key bytes, so the file lists them in that order.
struct MarketplaceCacheState {
  std::map<std::string, MarketplacePageCacheEntry> pages;    // by page cache key
  std::map<std::string, MarketplaceMediaCacheEntry> media;    // by project id
  std::map<std::string, MarketplaceDetailCacheEntry> details;  // by project id

  bool operator==(const MarketplaceCacheState&) const = default;
};

// The file's bytes: one value, only JSON white space after it. A repeated key inside a map keeps
// the later value; a repeated member of a record, a missing one or a value of the wrong type or
// range rejects the whole file.
Result<MarketplaceCacheState> deserialize_marketplace_cache_state(std::string_view bytes);

// The value the file holds (written indented, as built).
Json marketplace_cache_state_to_json(const MarketplaceCacheState& state);

const json::Record<MarketplaceProjectPage>& json_record(json::Tag<MarketplaceProjectPage>);
const json::Record<MarketplacePageCacheEntry>& json_record(json::Tag<MarketplacePageCacheEntry>);
const json::Record<MarketplaceMediaCacheEntry>& json_record(json::Tag<MarketplaceMediaCacheEntry>);
const json::Record<MarketplaceDetailCacheEntry>& json_record(json::Tag<MarketplaceDetailCacheEntry>);
const json::Record<MarketplaceCacheState>& json_record(json::Tag<MarketplaceCacheState>);

}  // namespace tessaline::marketplace
