#pragma once

// Keeps the local catalogue at the version the catalogue host's manifest announces: nothing to
// do, a chain of deltas, the whole snapshot, or, when the manifest forbids local browsing,
// dropping the catalogue and its file. Every file is checked against its digest and the result
// as a whole before it replaces anything. Runs take turns on the update lock; a run that ends
// well makes the next one due 30 minutes later, a failed one 5 minutes later.

#include <cstdint>
#include <memory>

#include "marketplace/catalog_records.hpp"
#include "marketplace/catalog_state.hpp"

namespace tessaline::marketplace {

inline constexpr std::uint64_t kUpdateDelayMs = 1'800'000;
inline constexpr std::uint64_t kFailedUpdateDelayMs = 300'000;

// Whether an update is due at `now`: at or after the next attempt, or the next attempt lies more
// than a full delay ahead (the wall clock was set back).
bool catalog_update_due(std::uint64_t now_ms, std::uint64_t next_update_ms);

// One run: waits for the update lock, ends at once when no update is due, and otherwise reads
// the manifest and follows it, reschedules and logs a failure. Blocking; the body of the task
// that `start_catalog_update_if_due` starts.
void update_catalog(const std::shared_ptr<MarketplaceCatalog>& catalog);

// The page request's due test: when an update is due and none was started that has not yet
// finished, starts one on the blocking pool (on the calling thread without a pool) and gives true.
bool start_catalog_update_if_due(const std::shared_ptr<MarketplaceCatalog>& catalog);

// Saves a verified catalogue, builds its index and puts it in place (even when the save failed:
// `persisted` then says so). Runs on the caller's thread.
void install_catalog(MarketplaceCatalog& catalog, StoredCatalog stored);

}  // namespace tessaline::marketplace
