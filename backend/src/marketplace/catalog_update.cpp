#include "marketplace/catalog_update.hpp"

#include <fmt/format.h>

#include "marketplace/catalog_integrity.hpp"
#include "marketplace/catalog_store.hpp"
#include "support/log.hpp"

namespace tessaline::marketplace {

namespace {

void switch_local_browsing_off(MarketplaceCatalog& catalog) {
  const bool was_on = catalog.local_browsing.exchange(false);
  catalog.swap_index(nullptr);  // queries that hold the old index finish with it
  if (auto removed = remove_saved_catalog(catalog.saved_path); !removed)
    logf("[MarketplaceCatalog] could not remove the saved catalog: {}", removed.error());
  if (was_on) log_line("[MarketplaceCatalog] local browsing is switched off by the catalog manifest");
}

Result<std::vector<CatalogProject>> follow_deltas(const MarketplaceCatalog& catalog, const CatalogManifest& manifest,
                                                  const std::vector<CatalogDeltaRef>& chain,
                                                  std::vector<CatalogProject> projects) {
  for (const auto& ref : chain) {
    if (auto path = check_catalog_path(CatalogPathKind::delta, ref.path); !path) return fail(path.error());
    auto bytes = download_catalog_file(*catalog.source, ref.path, ref.sha256, kDeltaByteLimit,
                                       kDeltaDecompressedByteLimit);
    if (!bytes) return fail(std::move(bytes.error()));
    auto delta = read_catalog_delta(*bytes);
    if (!delta) return fail("invalid catalog delta: " + delta.error());
    bytes->clear();
    bytes->shrink_to_fit();
    if (delta->schema_version != 1 || delta->from != ref.from || delta->to != ref.to)
      return fail("catalog delta does not match its manifest entry");
    projects = apply_catalog_delta(std::move(projects), *delta);
  }
  if (auto verified = verify_catalog(projects, manifest); !verified) return fail(verified.error());
  return projects;
}

Status take_snapshot(MarketplaceCatalog& catalog, const CatalogManifest& manifest) {
  if (auto path = check_catalog_path(CatalogPathKind::snapshot, manifest.snapshot.path); !path) return path;
  CatalogSnapshotFile snapshot;
  {
    auto bytes = download_catalog_file(*catalog.source, manifest.snapshot.path, manifest.snapshot.sha256,
                                       kSnapshotByteLimit);
    if (!bytes) return fail(std::move(bytes.error()));
    auto read = read_catalog_snapshot(*bytes);
    if (!read) return fail("invalid catalog snapshot: " + read.error());
    snapshot = std::move(*read);
  }
  if (snapshot.schema_version != 1 || snapshot.version != manifest.version)
    return fail("catalog snapshot does not match its manifest");
  if (auto verified = verify_catalog(snapshot.projects, manifest); !verified) return verified;
  install_catalog(catalog, StoredCatalog{.schema_version = 1,
                                         .version = manifest.version,
                                         .checksum = manifest.checksum,
                                         .projects = std::move(snapshot.projects)});
  return ok();
}

Status run_update(MarketplaceCatalog& catalog) {
  if (!catalog.source) return fail("no catalog host is configured");
  auto fetched = catalog.source->fetch(kManifestPath, kManifestByteLimit);
  if (!fetched) return fail(std::move(fetched.error()));
  if (!*fetched) return fail("catalog manifest not found");
  auto manifest = read_catalog_manifest(**fetched);
  if (!manifest) return fail("invalid catalog manifest: " + manifest.error());
  if (manifest->schema_version != 1) return fail(fmt::format("unsupported catalog schema {}", manifest->schema_version));
  // A catalogue the program cannot carry is not fetched at all; the one it has stays.
  if (manifest->local_browsing && manifest->count > kCatalogProjectLimit) return fail(std::string(kTooManyCatalogProjects));
  if (!manifest->local_browsing) {
    switch_local_browsing_off(catalog);
    return ok();
  }

  catalog.local_browsing.store(true);
  const std::shared_ptr<const CatalogIndex> current = catalog.current_catalog();
  if (current && current->version == manifest->version) return ok();
  if (current && current->version < manifest->version) {
    if (auto chain = catalog_delta_chain(manifest->deltas, current->version, manifest->version)) {
      auto projects = follow_deltas(catalog, *manifest, *chain, current->projects.to_vector());
      if (projects) {
        install_catalog(catalog, StoredCatalog{.schema_version = 1,
                                               .version = manifest->version,
                                               .checksum = manifest->checksum,
                                               .projects = std::move(*projects)});
        return ok();
      }
      logf("[MarketplaceCatalog] delta update failed, downloading the full catalog: {}", projects.error());
    }
  }
  return take_snapshot(catalog, *manifest);
}

}  // namespace

bool catalog_update_due(std::uint64_t now_ms, std::uint64_t next_update_ms) {
  return now_ms >= next_update_ms || next_update_ms - now_ms > kUpdateDelayMs;
}

void install_catalog(MarketplaceCatalog& catalog, StoredCatalog stored) {
  auto saved = save_catalog(catalog.saved_path, stored, catalog.fs);
  // The projects move into the index: the catalogue is held once, not twice.
  auto index = std::make_shared<const CatalogIndex>(build_catalog_index(std::move(stored.projects), stored.version));
  give_back_freed_memory();
  if (!saved) logf("[MarketplaceCatalog] could not save the catalog to disk: {}", saved.error());
  catalog.persisted.store(bool(saved));
  catalog.swap_index(std::move(index));
}

void update_catalog(const std::shared_ptr<MarketplaceCatalog>& catalog) {
  Status outcome;
  {
    std::lock_guard update(catalog->update_lock);
    {
      std::lock_guard next(catalog->next_update_lock);
      if (!catalog_update_due(catalog->now_ms(), catalog->next_update_ms)) return;
    }
    try {
      outcome = run_update(*catalog);
    } catch (const std::exception& e) {
      outcome = fail(e.what());
    }
    const std::uint64_t now = catalog->now_ms();
    std::lock_guard next(catalog->next_update_lock);
    catalog->next_update_ms = now + (outcome ? kUpdateDelayMs : kFailedUpdateDelayMs);
  }
  if (!outcome) logf("[MarketplaceService] catalog update failed: {}", outcome.error());
}

bool start_catalog_update_if_due(const std::shared_ptr<MarketplaceCatalog>& catalog) {
  {
    std::lock_guard next(catalog->next_update_lock);
    if (catalog->update_started || !catalog_update_due(catalog->now_ms(), catalog->next_update_ms)) return false;
    catalog->update_started = true;
  }
  auto run = [catalog] {
    update_catalog(catalog);
    std::function<void()> after;
    {
      std::lock_guard next(catalog->next_update_lock);
      catalog->update_started = false;
      after = catalog->after_update;
    }
    if (after) after();
  };
  if (!catalog->blocking) {
    run();
    return true;
  }
  if (!catalog->blocking->post(run)) {  // shutting down
    std::lock_guard next(catalog->next_update_lock);
    catalog->update_started = false;
    return false;
  }
  return true;
}

}  // namespace tessaline::marketplace
