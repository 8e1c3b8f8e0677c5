#pragma once

// The pull: brings the account's profile rows into the local profile store (last writer wins,
// tombstones delete), queues for upload what the account lacks or holds older, records the time
// and runs the pack-metadata sync. It never writes profile rows itself; the flush does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaline::sync {

class CloudSyncService;

struct CloudPullOutcome {
  std::string message;
  std::uint32_t pulled = 0;  // every row listed, those left out included
  std::uint32_t queued = 0;  // ids the merge asked to push
  bool success = true;       // false only when listing or storing failed
  bool profiles_changed = false;
  bool operator==(const CloudPullOutcome&) const = default;
};

// The account id all sync traffic runs under: none when sync is off or nobody is signed in.
std::optional<std::string> resolve_sync_user(CloudSyncService& service);

// One pull at a time: a second one answers "Cloud pull already in progress." at once. `reason`
// ("startup" or "manual") only names the run in a log line.
CloudPullOutcome pull_cloud_profiles(CloudSyncService& service, std::string_view reason);

// A pull and then a flush, when sync is on; a failed pull is logged and skips the flush. False
// when the pull failed or the flush left failed operations in the queue.
bool run_startup_sync(CloudSyncService& service);

}  // namespace tessaline::sync
