#include "sync/pull.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "config/event_sink.hpp"
#include "support/log.hpp"
#include "sync/flush.hpp"
#include "sync/pack_metadata_sync.hpp"
#include "sync/profile_merge.hpp"
#include "sync/sync_service.hpp"

namespace tessaline::sync {
namespace {

CloudPullOutcome failed(std::string message) { return {std::move(message), 0, 0, false, false}; }

}  // namespace

std::optional<std::string> resolve_sync_user(CloudSyncService& service) {
  if (!service.settings().sync_enabled()) return std::nullopt;
  return service.sync_user_id();
}

namespace {

CloudPullOutcome pull_once(CloudSyncService& service, std::string_view reason) {
  const auto& ports = service.ports();

  const auto user = resolve_sync_user(service);
  if (!user) return {"Cloud pull skipped (not signed in or sync disabled).", 0, 0, true, false};

  CloudPullOutcome outcome;
  auto profile_sync_on = [&] { return ports.settings->sync_enabled() && ports.settings->profiles_enabled(); };
  if (profile_sync_on()) {
    auto rows = ports.backend->list_profiles(*user);
    if (!rows) return failed(rows.error());
    outcome.pulled = static_cast<std::uint32_t>(rows->size());

    // Read, merge and replace in one hold of the profile store's lock, so that a profile changed
    // meanwhile by a command is neither overwritten nor lost.
    ProfileMergeResult merged;
    auto stored = ports.profiles->update_profiles(
        [&](const std::vector<SyncProfile>& local) -> std::optional<std::vector<SyncProfile>> {
          std::unordered_set<std::string> pending_deletes;
          for (const auto& operation : service.state().queue())
            if (operation.type == SyncQueueOperationType::del) pending_deletes.insert(operation.profile_id);
          // A profile deleted here whose delete is not pushed yet stays deleted.
          if (!pending_deletes.empty())
            std::erase_if(*rows, [&](const SyncedProfileRow& row) {
              return pending_deletes.contains(row.profile_id) &&
                     std::ranges::none_of(local, [&](const SyncProfile& p) { return p.id == row.profile_id; });
            });
          merged = merge_remote_profiles(local, *rows);
          if (!merged.changed) return std::nullopt;
          return std::move(merged.profiles);
        });
    if (!stored) return failed(stored.error());
    if (merged.changed) {
      outcome.profiles_changed = true;
      if (ports.events) ports.events->emit("profiles:changed");
    }
    for (const auto& id : merged.push_ids)
      if (profile_sync_on()) service.enqueue_sync_operation(SyncQueueOperationType::upsert, id, std::nullopt);
    outcome.queued = static_cast<std::uint32_t>(merged.push_ids.size());
  }

  service.state().set_last_pull_at(ports.clock->now_text());
  if (ports.events) service.emit_sync_status(service.build_sync_status());
  if (auto packs = sync_pack_metadata(service, *user); !packs)
    logf("[CloudSync] Failed to sync pack metadata during {} pull: {}", reason, packs.error());
  outcome.message = "Pulled " + std::to_string(outcome.pulled) + " cloud profile record(s).";
  return outcome;
}

}  // namespace

CloudPullOutcome pull_cloud_profiles(CloudSyncService& service, std::string_view reason) {
  CloudPullOutcome outcome;
  if (!service.pull_gate().run([&] { outcome = pull_once(service, reason); }))
    return {"Cloud pull already in progress.", 0, 0, true, false};
  return outcome;
}

bool run_startup_sync(CloudSyncService& service) {
  if (!service.settings().sync_enabled()) return true;
  auto outcome = pull_cloud_profiles(service, "startup");
  if (!outcome.success) {
    logf("[CloudSync] Startup pull failed: {}", outcome.message);
    return false;
  }
  const std::uint32_t failed = flush_sync_queue(service);
  service.mark_periodic_run();
  return failed == 0;
}

}  // namespace tessaline::sync
