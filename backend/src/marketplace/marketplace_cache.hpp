#pragma once

// What the marketplace fetched from the hosted back end (pages, thumbnails with their media
// revisions, project details), in memory and in marketplace-cache.json, with the size limits,
// the writes that stamp each entry and the age rules that decide when an entry may answer.
//
// Readers take copies (`snapshot`); changes run under the store's lock (`update`), and the file is
// saved after the lock is released, one save at a time, each writing the newest state.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "marketplace/marketplace_records.hpp"
#include "support/file_store.hpp"
#include "support/time.hpp"

namespace tessaline::marketplace {

inline constexpr std::string_view kMarketplaceCacheFile = "marketplace-cache.json";

// How many entries each map keeps after pruning.
inline constexpr std::size_t kCachedPagesLimit = 30;
inline constexpr std::size_t kCachedMediaLimit = 500;
inline constexpr std::size_t kCachedDetailsLimit = 50;

// The clock as Unix milliseconds, 0 before 1970. Every fetchedAt comes from here.
std::uint64_t marketplace_now_ms(const Clock& clock);

// ------------------------------------------------------------------ age rules

// How old an entry may be for each use.
enum class CacheAgeRule {
  page,              // a page under its own key answers without a request: below 120000 ms
  detail,            // a detail answers without a request: up to 299999 ms
  first_page_total,  // page 1's total serves later pages of the same query: up to 1799999 ms
  media,             // a thumbnail and revision need no request: up to 86399999 ms
};

// now − fetchedAt, or 0 when fetchedAt lies in the future.
std::uint64_t cache_entry_age(std::uint64_t fetched_at, std::uint64_t now);
// Whether an entry stamped `fetched_at` passes the rule at `now`; fetchedAt 0 never does.
bool within_cache_age(CacheAgeRule rule, std::uint64_t fetched_at, std::uint64_t now);

// The total of the cached first page of the same query (every member but page kept) while it
// passes its age rule; none for page 1.
std::optional<std::uint32_t> cached_first_page_total(const MarketplaceCacheState& state,
                                                     const MarketplaceProjectsQuery& query, std::uint64_t now);

// What the caller said about an id's media revision: nothing (no map, or the id not in it), or
// the revision it holds (none when it sent null).
using KnownRevision = std::optional<std::optional<std::string>>;
// Whether a media entry answers for its id without asking the back end: young enough, and the
// caller's known revision, when it gave one, equal to the entry's (null equals only none).
bool media_entry_current(const MarketplaceMediaCacheEntry& entry, const KnownRevision& known, std::uint64_t now);

// ------------------------------------------------------------------ changes

// Trims each map to its limit, oldest fetchedAt first; among equal stamps the smaller key goes.
void prune_marketplace_cache(MarketplaceCacheState& state);

// Each replaces the entry of its key or id, then prunes.
void store_fetched_page(MarketplaceCacheState& state, const std::string& key, const MarketplaceProjectPage& page,
                        std::uint64_t now);
// Stamps each entry with the clock read anew.
void store_fetched_media(MarketplaceCacheState& state, const std::vector<MarketplaceMediaEntry>& media,
                         const Clock& clock);
void store_fetched_detail(MarketplaceCacheState& state, const std::string& id, const Json& project, std::uint64_t now);

// ------------------------------------------------------------------ the store

class MarketplaceCacheStore {
 public:
  // Loads the file: what it holds, pruned, or an empty cache when it is missing or does not read.
  // Nothing is logged; a bad file stays until the first save replaces it (a file that could not
  // be read for an I/O error is never replaced).
  explicit MarketplaceCacheStore(std::filesystem::path file, std::shared_ptr<StoreFileSystem> fs = nullptr);
  MarketplaceCacheStore(const MarketplaceCacheStore&) = delete;
  MarketplaceCacheStore& operator=(const MarketplaceCacheStore&) = delete;

  const std::filesystem::path& file() const { return store_.file(); }

  // A copy of the whole state.
  MarketplaceCacheState snapshot() const;
  // Holds a copy of `state`, then saves.
  void replace(MarketplaceCacheState state);
  // Runs the change on the held state, saves, and returns a copy of the changed state.
  MarketplaceCacheState update(const std::function<void(MarketplaceCacheState&)>& change);

 private:
  void save();

  mutable std::mutex mutex_;
  MarketplaceCacheState state_;
  JsonFileStore store_;
};

// The store over marketplace-cache.json, loaded.
std::shared_ptr<MarketplaceCacheStore> load_marketplace_cache(const std::filesystem::path& file,
                                                              std::shared_ptr<StoreFileSystem> fs = nullptr);

}  // namespace tessaline::marketplace
