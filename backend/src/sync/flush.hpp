#pragma once

// The flush: sends the queued profile changes to the account (a profile row for a profile that
// exists here, a tombstone for a deleted one), leaving rows alone that the account holds newer,
// removes what it handled from the queue and runs the pack-metadata sync.

#include <cstdint>
#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline::sync {

class CloudSyncService;
struct SyncProfile;

// One flush at a time: a second one returns at once. A failed operation stays queued; the
// number of those is returned (0 also when the flush did not run).
std::uint32_t flush_sync_queue(CloudSyncService& service);

// Writes a tombstone of the profile stamped `timestamp`, unless the account's row is newer.
Status push_profile_tombstone(CloudSyncService& service, std::string_view user_id, std::string_view profile_id,
                              const std::string& timestamp);

// The rows as the account stores them.
Json profile_row_json(std::string_view user_id, const SyncProfile& profile);
Json tombstone_row_json(std::string_view user_id, std::string_view profile_id, const std::string& created_at,
                        const std::string& timestamp);

}  // namespace tessaline::sync
