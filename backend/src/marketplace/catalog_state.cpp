#include "marketplace/catalog_state.hpp"

#include <malloc.h>

#include "marketplace/catalog_store.hpp"

namespace tessaline::marketplace {

void give_back_freed_memory() {
  // Reading a catalogue frees many small blocks at once; without this the process keeps their
  // pages long after the catalogue shrank to its index.
  ::malloc_trim(0);
}

MarketplaceCatalog::MarketplaceCatalog(Options options)
    : saved_path(std::move(options.saved_path)),
      source(std::move(options.source)),
      clock(options.clock ? std::move(options.clock) : system_clock()),
      blocking(options.blocking),
      fs(options.fs ? std::move(options.fs) : real_store_file_system()) {}

std::uint64_t MarketplaceCatalog::now_ms() const {
  const std::int64_t now = unix_millis(clock->now());
  return now < 0 ? 0 : static_cast<std::uint64_t>(now);
}

std::shared_ptr<const CatalogIndex> MarketplaceCatalog::read_index() const {
  std::shared_lock lock(index_lock_);
  return index_;
}

std::shared_ptr<const CatalogIndex> MarketplaceCatalog::swap_index(std::shared_ptr<const CatalogIndex> next) {
  std::unique_lock lock(index_lock_);
  std::swap(index_, next);
  return next;
}

std::shared_ptr<const CatalogIndex> MarketplaceCatalog::current_catalog() {
  if (!local_browsing.load()) return nullptr;
  last_used_ms.store(now_ms());
  if (auto index = read_index()) return index;

  {
    std::lock_guard load(load_lock);
    if (load_needed) {
      load_needed = false;  // a failed first load is not tried again until an idle release
      std::shared_ptr<const CatalogIndex> loaded;
      try {
        loaded = run_blocking(blocking, [this]() -> std::shared_ptr<const CatalogIndex> {
          auto saved = load_saved_catalog(saved_path, fs);
          if (!saved) return nullptr;
          auto index = std::make_shared<const CatalogIndex>(build_catalog_index(std::move(saved->projects), saved->version));
          give_back_freed_memory();
          return index;
        });
      } catch (...) {
        loaded = nullptr;  // a worker that ended abnormally stores nothing
      }
      if (loaded) {
        std::unique_lock lock(index_lock_);
        if (!index_) index_ = std::move(loaded);  // an index an update installed meanwhile stays
      }
    }
  }
  return read_index();
}

bool MarketplaceCatalog::release_idle_catalog() {
  const std::uint64_t now = now_ms();
  const std::uint64_t last = last_used_ms.load();
  const std::uint64_t idle = now > last ? now - last : 0;
  if (idle < kCatalogIdleReleaseMs || !persisted.load()) return false;
  std::unique_lock update(update_lock, std::try_to_lock);
  if (!update.owns_lock()) return false;
  std::unique_lock load(load_lock, std::try_to_lock);
  if (!load.owns_lock()) return false;
  if (!swap_index(nullptr)) return false;
  load_needed = true;
  return true;
}

std::shared_ptr<MarketplaceCatalog> create_marketplace_catalog(const std::filesystem::path& data_dir,
                                                               const Endpoints& endpoints, MarketplaceCatalog::Options options) {
  const std::string& origin = endpoints.get(endpoint::kCatalog);
  if (origin.empty()) return nullptr;
  options.saved_path = data_dir / kSavedCatalogName;
  options.source = std::make_shared<HttpCatalogSource>(origin);
  return std::make_shared<MarketplaceCatalog>(std::move(options));
}

}  // namespace tessaline::marketplace
