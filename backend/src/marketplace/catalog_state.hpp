#pragma once

// The one holder of the local catalogue while the application runs: where it is saved, the
// source of catalogue files, the clock, the current index, and the flags, times and locks that
// order the three things that happen to the index: the first load from disk, replacement or
// removal by an update, and release from memory after ten idle minutes.
//
// Lock order: update_lock before load_lock; the index slot and next_update's lock are taken last
// and alone, only to read or swap. The idle release only tries the two outer locks.

#include <atomic>
#include <future>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "config/endpoints.hpp"
#include "marketplace/catalog_fetcher.hpp"
#include "marketplace/catalog_index.hpp"
#include "support/file_store.hpp"
#include "support/task_pool.hpp"
#include "support/time.hpp"

namespace tessaline::marketplace {

// Idle time after which the index may leave memory, and how often the set-up step's task asks.
inline constexpr std::uint64_t kCatalogIdleReleaseMs = 600'000;
inline constexpr std::uint64_t kCatalogReleaseIntervalMs = 60'000;

class MarketplaceCatalog {
 public:
  struct Options {
    std::filesystem::path saved_path;  // <data folder>/marketplace-catalog.json
    std::shared_ptr<CatalogSource> source;
    std::shared_ptr<Clock> clock;  // the system clock when absent
    TaskPool* blocking = nullptr;  // file work runs here; on the caller's thread when absent
    std::shared_ptr<StoreFileSystem> fs;  // the state files' operations; the real ones when absent
  };

  explicit MarketplaceCatalog(Options options);
  MarketplaceCatalog(const MarketplaceCatalog&) = delete;
  MarketplaceCatalog& operator=(const MarketplaceCatalog&) = delete;

  // The current index, loading the saved file on first use; none while local browsing is off or
  // when no catalogue passed its checks. A returned index stays valid however long it is held.
  std::shared_ptr<const CatalogIndex> current_catalog();

  // Drops the index from memory after ten minutes without use, unless it is not saved, or an
  // update or load is running; the next use reads the saved file again. Called every minute by
  // a start-up task. True when an index was released.
  bool release_idle_catalog();

  // The clock in Unix milliseconds (0 before 1970).
  std::uint64_t now_ms() const;

  const std::filesystem::path saved_path;
  const std::shared_ptr<CatalogSource> source;
  const std::shared_ptr<Clock> clock;
  TaskPool* const blocking;
  const std::shared_ptr<StoreFileSystem> fs;

  // The index slot: replaced or emptied whole, never changed.
  std::shared_ptr<const CatalogIndex> read_index() const;
  // Puts an index in place of the current one (none empties the slot); gives the previous one.
  std::shared_ptr<const CatalogIndex> swap_index(std::shared_ptr<const CatalogIndex> next);

  std::mutex load_lock;
  bool load_needed = true;  // under load_lock
  std::atomic<std::uint64_t> last_used_ms{0};
  std::mutex update_lock;
  std::atomic<bool> persisted{true};
  std::atomic<bool> local_browsing{true};

  // The next update attempt, under its own small lock; `update_started` is set while a run that
  // a page request started is queued or running, so that further requests start none.
  std::mutex next_update_lock;
  std::uint64_t next_update_ms = 0;  // under next_update_lock
  bool update_started = false;       // under next_update_lock
  // Runs after every such run, once `update_started` is clear again (outside the lock); set
  // before the first page request, under next_update_lock.
  std::function<void()> after_update;

 private:
  mutable std::shared_mutex index_lock_;
  std::shared_ptr<const CatalogIndex> index_;
};

// The catalogue state of the set-up step: saved in the data folder, read from the endpoint
// table's "catalog" origin. None when the table has no origin: then no catalogue request is made.
std::shared_ptr<MarketplaceCatalog> create_marketplace_catalog(const std::filesystem::path& data_dir,
                                                               const Endpoints& endpoints, MarketplaceCatalog::Options options);

// Returns to the system the memory a catalogue's reading freed.
void give_back_freed_memory();

// Runs `work` on the blocking pool and waits for it; on the calling thread when there is no pool
// (or it is shutting down).
template <class Work>
auto run_blocking(TaskPool* pool, Work work) -> decltype(work()) {
  using R = decltype(work());
  if (!pool) return work();
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(work));
  auto result = task->get_future();
  if (!pool->post([task] { (*task)(); })) (*task)();
  return result.get();
}

}  // namespace tessaline::marketplace
