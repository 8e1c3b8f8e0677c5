#pragma once

// What the profile commands need of cloud sync: whether profile changes are synced, and the
// queue of pending profile changes. The cloud-sync service implements it.

#include <string>

#include "records/profile_records.hpp"

namespace tessaline::sync {

class ProfileSyncQueue {
 public:
  virtual ~ProfileSyncQueue() = default;
  // The cloudSyncProfiles setting, read at the call.
  virtual bool profiles_enabled() = 0;
  // Queues one change of one profile for the next push, stamped with the current time
  // (RFC 3339 UTC, milliseconds, "Z"). A blank id is ignored. Never fails its caller.
  virtual void enqueue_sync_operation(SyncQueueOperationType type, const std::string& profile_id) = 0;
  // Queues the deletion of a profile last changed at `updated_at`, stamped with the later of now
  // and `updated_at` plus 1 ms, so that it outranks that version wherever the clocks stand.
  virtual void enqueue_profile_delete(const std::string& profile_id, const std::string& updated_at) = 0;
};

}  // namespace tessaline::sync
