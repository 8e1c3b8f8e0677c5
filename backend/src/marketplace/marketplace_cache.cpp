#include "marketplace/marketplace_cache.hpp"

#include <algorithm>
#include <chrono>

namespace tessaline::marketplace {

std::uint64_t marketplace_now_ms(const Clock& clock) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
  return millis < 0 ? 0 : static_cast<std::uint64_t>(millis);
}

// ------------------------------------------------------------------ age rules

std::uint64_t cache_entry_age(std::uint64_t fetched_at, std::uint64_t now) {
  return fetched_at > now ? 0 : now - fetched_at;
}

bool within_cache_age(CacheAgeRule rule, std::uint64_t fetched_at, std::uint64_t now) {
  if (fetched_at == 0) return false;
  const std::uint64_t age = cache_entry_age(fetched_at, now);
  switch (rule) {
    case CacheAgeRule::page: return age < 120'000;
    case CacheAgeRule::detail: return age <= 299'999;
    case CacheAgeRule::first_page_total: return age <= 1'799'999;
    case CacheAgeRule::media: return age <= 86'399'999;
  }
  return false;
}

std::optional<std::uint32_t> cached_first_page_total(const MarketplaceCacheState& state,
                                                     const MarketplaceProjectsQuery& query, std::uint64_t now) {
  if (query.page < 2) return std::nullopt;
  MarketplaceProjectsQuery first = query;
  first.page = 1;
  auto found = state.pages.find(serialize_marketplace_projects_query(first));
  if (found == state.pages.end() || !within_cache_age(CacheAgeRule::first_page_total, found->second.fetched_at, now))
    return std::nullopt;
  return found->second.page.total;
}

bool media_entry_current(const MarketplaceMediaCacheEntry& entry, const KnownRevision& known, std::uint64_t now) {
  if (!within_cache_age(CacheAgeRule::media, entry.fetched_at, now)) return false;
  return !known || *known == entry.media_revision;
}

// ------------------------------------------------------------------ changes

namespace {

template <class Entry>
void prune_map(std::map<std::string, Entry>& map, std::size_t limit) {
  if (map.size() <= limit) return;
  // Listed in key order, so a stable sort leaves equal stamps in ascending key order.
  std::vector<std::pair<std::uint64_t, const std::string*>> order;
  order.reserve(map.size());
  for (const auto& [key, entry] : map) order.emplace_back(entry.fetched_at, &key);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> doomed;
  for (std::size_t i = 0; i < map.size() - limit; ++i) doomed.push_back(*order[i].second);
  for (const auto& key : doomed) map.erase(key);
}

}  // namespace

void prune_marketplace_cache(MarketplaceCacheState& state) {
  prune_map(state.pages, kCachedPagesLimit);
  prune_map(state.media, kCachedMediaLimit);
  prune_map(state.details, kCachedDetailsLimit);
}

void store_fetched_page(MarketplaceCacheState& state, const std::string& key, const MarketplaceProjectPage& page,
                        std::uint64_t now) {
  state.pages.insert_or_assign(key, MarketplacePageCacheEntry{page, now});
  prune_marketplace_cache(state);
}

void store_fetched_media(MarketplaceCacheState& state, const std::vector<MarketplaceMediaEntry>& media,
                         const Clock& clock) {
  for (const auto& entry : media)
    state.media.insert_or_assign(entry.id, MarketplaceMediaCacheEntry{entry.thumbnail_url, entry.media_revision,
                                                                      marketplace_now_ms(clock)});
  prune_marketplace_cache(state);
}

void store_fetched_detail(MarketplaceCacheState& state, const std::string& id, const Json& project, std::uint64_t now) {
  state.details.insert_or_assign(id, MarketplaceDetailCacheEntry{project, now});
  prune_marketplace_cache(state);
}

// ------------------------------------------------------------------ the store

namespace {

JsonFileStoreOptions cache_file_options() {
  JsonFileStoreOptions options;
  options.log_tag = "[MarketplaceService]";
  options.keep_corrupt_copy = false;  // a cache just starts over
  return options;
}

}  // namespace

MarketplaceCacheStore::MarketplaceCacheStore(std::filesystem::path file, std::shared_ptr<StoreFileSystem> fs)
    : store_(std::move(file), cache_file_options(), std::move(fs)) {
  state_ = store_.load_or<MarketplaceCacheState>(
      {}, [](std::string_view bytes) { return deserialize_marketplace_cache_state(bytes); });
  prune_marketplace_cache(state_);
}

MarketplaceCacheState MarketplaceCacheStore::snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void MarketplaceCacheStore::replace(MarketplaceCacheState state) {
  {
    std::lock_guard lock(mutex_);
    state_ = std::move(state);
  }
  save();
}

MarketplaceCacheState MarketplaceCacheStore::update(const std::function<void(MarketplaceCacheState&)>& change) {
  MarketplaceCacheState copy;
  {
    std::lock_guard lock(mutex_);
    change(state_);
    copy = state_;
  }
  save();
  return copy;
}

void MarketplaceCacheStore::save() {
  // Saves take turns; each writes the state as it is when its turn comes, so the newest state
  // lands last. A failed save is logged by the file store and leaves the old file.
  (void)store_.save_latest([this] { return marketplace_cache_state_to_json(snapshot()); });
}

std::shared_ptr<MarketplaceCacheStore> load_marketplace_cache(const std::filesystem::path& file,
                                                              std::shared_ptr<StoreFileSystem> fs) {
  return std::make_shared<MarketplaceCacheStore>(file, std::move(fs));
}

}  // namespace tessaline::marketplace
