#pragma once

// The marketplace service behind the Marketplace page's three commands: pages of projects, their
// thumbnails and media revisions, and one project's detail. Answers come from the local
// catalogue when it allows local browsing, from the cache while it is fresh, and otherwise from
// the hosted back end. Callers asking for the same thing at once share one back-end request. No
// failure of the marketplace reaches a caller as an error: it gets what the cache knows, or an
// empty page that says the back end could not be reached.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "marketplace/catalog_index.hpp"
#include "marketplace/catalog_state.hpp"
#include "marketplace/marketplace_backend.hpp"
#include "marketplace/marketplace_cache.hpp"
#include "marketplace/marketplace_port.hpp"
#include "marketplace/marketplace_records.hpp"
#include "support/json.hpp"
#include "support/result.hpp"
#include "support/time.hpp"

namespace tessaline::marketplace {

inline constexpr std::string_view kProjectsUpdatedEvent = "marketplace:projects-updated";
// The largest catalogue detail file read, and the longest id that names one.
inline constexpr std::size_t kCatalogDetailLimit = 2 * 1024 * 1024;
inline constexpr std::size_t kCatalogDetailIdLength = 12;
inline constexpr std::size_t kDetailScreenshots = 8;

// Callers of one key share one computation: the first caller to take the permit computes the
// value; the others wait for it and copy it. Every caller removes the key once it has its copy,
// so a later caller starts anew. A computation that ends by an exception frees the permit without
// a value, and the next waiting caller computes it itself.
template <class T>
class InFlight {
 public:
  T share(const std::string& key, const std::function<T()>& compute) {
    std::shared_ptr<Cell> cell;
    {
      std::lock_guard lock(mutex_);
      auto& slot = cells_[key];
      if (!slot) slot = std::make_shared<Cell>();
      cell = slot;
    }
    T copy = obtain(*cell, compute);
    {
      std::lock_guard lock(mutex_);
      cells_.erase(key);
    }
    return copy;
  }

 private:
  struct Cell {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<T> value;
    bool busy = false;
  };

  static T obtain(Cell& cell, const std::function<T()>& compute) {
    std::unique_lock lock(cell.mutex);
    cell.changed.wait(lock, [&] { return cell.value.has_value() || !cell.busy; });
    if (cell.value) return *cell.value;
    cell.busy = true;
    lock.unlock();
    std::optional<T> result;
    try {
      result.emplace(compute());
    } catch (...) {
      lock.lock();
      cell.busy = false;
      cell.changed.notify_all();
      throw;
    }
    lock.lock();
    cell.value = std::move(result);
    cell.busy = false;
    cell.changed.notify_all();
    return *cell.value;
  }

  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Cell>> cells_;
};

// A page as the page command answers it: `catalog_pending` marks an empty page given while the
// first catalogue is still being fetched; "marketplace:projects-updated" follows once it is in.
// `unreachable` marks a page given because the back end failed (it did not answer, or answered
// an error or a reply that does not read), not because it has no projects: the interface says
// that the marketplace could not be reached. A back end that is not configured is no outage.
struct ProjectsAnswer {
  MarketplaceProjectPage page;
  bool catalog_pending = false;
  bool unreachable = false;
};

struct FetchedPage {
  MarketplaceProjectPage page;
  bool changed = false;
  bool unreachable = false;
};

// id → the revision the page shows (none for null); the whole map may be absent.
using KnownRevisions = std::optional<std::map<std::string, std::optional<std::string>>>;

class MarketplaceService final : public MarketplacePort {
 public:
  struct Parts {
    std::shared_ptr<MarketplaceBackend> backend;  // none: answers as not configured
    std::shared_ptr<MarketplaceCacheStore> cache;  // required
    std::shared_ptr<Clock> clock;
    std::shared_ptr<MarketplaceCatalog> catalog;  // none: every catalogue step is skipped
    // Sends "marketplace:projects-updated"; none sends nothing.
    std::function<void(const Json& page)> emit;
    // Starts a detached task (the background revalidation); runs it at once when absent or
    // when it answers false.
    std::function<bool(std::function<void()>)> spawn;
  };

  explicit MarketplaceService(Parts parts);

  // ---------------------------------------------------------------- the commands

  // One page for the query: the local catalogue, a fresh cached page, a stale cached page with a
  // refresh behind it, or the back end; an update of the catalogue starts when one is due.
  MarketplaceProjectPage get_projects(const MarketplaceProjectsQuery& query);
  // The same, telling an empty page that only waits for the catalogue from one that is empty.
  ProjectsAnswer answer_projects(const MarketplaceProjectsQuery& query);
  // The media of the ids, each answered at most once, in their order.
  std::vector<MarketplaceMediaEntry> get_project_media(const std::vector<std::string>& project_ids,
                                                       const KnownRevisions& known);
  // The detail of a project as received (the reply sanitises its description); none when
  // nothing knows it.
  std::optional<Json> get_project_detail(const std::string& project_id);

  // ---------------------------------------------------------------- the requests

  // The page and whether it differs from the page known before; stored when the back end answered.
  FetchedPage fetch_marketplace_page(const MarketplaceProjectsQuery& query, const std::string& key);
  std::vector<MarketplaceMediaEntry> fetch_marketplace_media(const std::vector<std::string>& project_ids,
                                                             const KnownRevisions& known);
  std::optional<Json> fetch_project_detail(const std::string& project_id);

  // Fetches the page again and announces it when it changed.
  void revalidate_marketplace_page(const MarketplaceProjectsQuery& query, const std::string& key);

  void release_idle_catalog() override;

  const std::shared_ptr<MarketplaceCatalog>& catalog() const { return parts_.catalog; }
  const std::shared_ptr<MarketplaceCacheStore>& cache() const { return parts_.cache; }

 private:
  std::uint64_t now() const;
  MarketplaceBackendResult invoke(std::string_view action, const Json& body) const;
  std::optional<Json> catalog_detail(const std::string& project_id);
  // A page from the cache or the back end, for when the catalogue gives none.
  ProjectsAnswer hosted_projects(const MarketplaceProjectsQuery& query);
  std::vector<MarketplaceMediaEntry> cached_media(const MarketplaceCacheState& state,
                                                  const std::vector<std::string>& ids) const;

  // The last query answered with an empty page while the catalogue was on its way: the event
  // names no query, so only the page the interface shows now is announced.
  struct CatalogWaiters {
    std::mutex mutex;
    std::optional<MarketplaceProjectsQuery> query;
    // The back end failed for that query: without a catalogue the announced page says so.
    bool unreachable = false;
  };
  // Announces the waiting query's page once an update run has ended.
  static void announce_waiting(const std::shared_ptr<CatalogWaiters>& waiters, const std::shared_ptr<MarketplaceCatalog>& catalog,
                               const std::shared_ptr<Clock>& clock, const std::function<void(const Json&)>& emit);

  Parts parts_;
  std::shared_ptr<CatalogWaiters> waiters_ = std::make_shared<CatalogWaiters>();
  InFlight<FetchedPage> pages_;
  InFlight<bool> media_;
  InFlight<std::optional<Json>> details_;
};

// Whether two pages are the same: total, page, size and every project equal as JSON values,
// members compared by name whatever their order.
bool same_marketplace_page(const MarketplaceProjectPage& a, const MarketplaceProjectPage& b);

// A catalogue detail file composed into the detail answer: the base project (the index's when it
// holds the id, else the file's own), with the file's description, links, icon and first eight
// non-blank screenshots. An error text when the file does not read or names another project.
Result<Json> compose_catalog_detail(std::string_view bytes, const std::string& project_id, const CatalogIndex* index,
                                    const Clock& clock);

// Whether the id may name a catalogue detail file: 1 to 12 ASCII digits.
bool catalog_detail_id(std::string_view id);

}  // namespace tessaline::marketplace
