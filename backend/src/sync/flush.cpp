/*
 * Sends queued profile changes to the account, then lets the pack-metadata sync run.
 * flush_sync_queue enters the service's gate and runs flush_once, which takes a snapshot of the
 * queue and the local profiles, turns each operation into a row or a tombstone, and removes the
 * handled ones from the stored queue. Both kinds of write first read the account's row, so a later
 * change made elsewhere is left alone.
 */
#include "sync/flush.hpp"

#include <unordered_map>
#include <vector>

#include "support/log.hpp"
#include "sync/pack_metadata_sync.hpp"
#include "sync/profile_merge.hpp"
#include "sync/pull.hpp"
#include "sync/sync_service.hpp"

namespace tessaline::sync {
namespace {

// Equal times are not newer, so the write goes ahead. A missing or unreadable remote time counts
// as 0 and holds back no local time from 1970 on.
bool newer(const std::optional<std::string>& remote, const std::string& local) {
  return parse_timestamp_millis(remote.value_or("")) > parse_timestamp_millis(local);
}

}  // namespace

// deleted_at is sent as an explicit null because merge_remote_profiles takes a row with a value
// there as a deletion.
Json profile_row_json(std::string_view user_id, const SyncProfile& profile) {
  // Members in byte order, as every row this system sends.
  return {
      {"created_at", profile.created_at},
      {"deleted_at", nullptr},
      {"description", profile.description},
      {"icon_seed", profile.icon_seed ? Json(*profile.icon_seed) : Json(nullptr)},
      {"packs", json::encode(profile.packs)},
      {"profile_id", profile.id},
      {"profile_name", profile.name},
      {"updated_at", profile.updated_at},
      {"user_id", user_id},
  };
}

Json tombstone_row_json(std::string_view user_id, std::string_view profile_id, const std::string& created_at,
                        const std::string& timestamp) {
  // deleted_at and updated_at carry the same time; the merge weighs a deletion by updated_at.
  return {
      {"created_at", created_at},
      {"deleted_at", timestamp},
      {"description", ""},
      {"packs", Json::array()},
      {"profile_id", profile_id},
      {"profile_name", "Deleted Profile"},
      {"updated_at", timestamp},
      {"user_id", user_id},
  };
}

Status push_profile_tombstone(CloudSyncService& service, std::string_view user_id, std::string_view profile_id,
                              const std::string& timestamp) {
  auto meta = service.backend().get_profile_meta(user_id, profile_id);
  if (!meta) return std::unexpected(meta.error());
  if (*meta && newer((*meta)->updated_at, timestamp)) return ok();
  // A tombstone keeps the creation time of the row it replaces; without a row it is still written,
  // with the deletion time in both places.
  const std::string created_at = *meta && (*meta)->created_at ? *(*meta)->created_at : timestamp;
  return service.backend().upsert_profile(tombstone_row_json(user_id, profile_id, created_at, timestamp));
}

namespace {

std::uint32_t flush_once(CloudSyncService& service) {
  const auto& ports = service.ports();

  const auto user = resolve_sync_user(service);
  if (!user) return 0;
  std::uint32_t failed = 0;

  if (ports.settings->sync_enabled() && ports.settings->profiles_enabled()) {
    const auto queue = service.state().queue();
    const auto profiles = ports.profiles->profiles();
    if (!queue.empty()) {
      std::unordered_map<std::string, const SyncProfile*> by_id;
      // The map points into profiles, which must stay unchanged while it is used.
      for (const auto& profile : profiles) by_id.try_emplace(profile.id, &profile);

      std::vector<SyncQueueOperation> handled;
      for (const auto& operation : queue) {
        Status done = ok();
        auto local = by_id.find(operation.profile_id);
        // An upsert whose profile has since gone from this computer takes the other branch and
        // becomes a tombstone.
        if (operation.type == SyncQueueOperationType::upsert && local != by_id.end()) {
          const SyncProfile& profile = *local->second;
          // When the account's row is newer, done stays ok, so the operation leaves the queue
          // without a write.
          auto meta = service.backend().get_profile_meta(*user, profile.id);
          if (!meta)
            done = std::unexpected(meta.error());
          else if (!(*meta && newer((*meta)->updated_at, profile.updated_at)))
            done = service.backend().upsert_profile(profile_row_json(*user, profile));
        } else {
          done = push_profile_tombstone(service, *user, operation.profile_id, operation.timestamp);
        }
        if (done)
          handled.push_back(operation);
        else {
          ++failed;
          logf("[CloudSync] Failed to process sync operation: {}", done.error());
        }
      }

      {
        // The queue is read again under the lock, since operations may have been added while the
        // requests ran; writing back the snapshot would lose them.
        std::lock_guard lock(service.queue_lock());
        service.state().set_queue(CloudSyncService::remove_handled_ops(service.state().queue(), handled));
      }
      service.state().set_last_push_at(ports.clock->now_text());
      if (ports.events) service.emit_sync_status(service.build_sync_status());
    }
  }

  // Runs even with an empty queue or profile sync off; its failure is logged but not counted in
  // the result.
  if (auto packs = sync_pack_metadata(service, *user); !packs)
    logf("[CloudSync] Failed to sync pack metadata during flush: {}", packs.error());
  return failed;
}

}  // namespace

std::uint32_t flush_sync_queue(CloudSyncService& service) {
  std::uint32_t failed = 0;
  (void)service.flush_gate().run([&] { failed = flush_once(service); });
  return failed;
}

}  // namespace tessaline::sync
