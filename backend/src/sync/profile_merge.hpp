#pragma once

// The merge of the account's profile rows into the local add-on profiles (last writer by
// updatedAt, tombstones for deletions), and the lenient readers of remote sync data.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/profile_records.hpp"
#include "support/json.hpp"
#include "sync/synced_rows.hpp"

namespace tessaline::sync {

// An add-on profile as the sync holds it: pack versions are 64-bit here.
struct SyncProfile {
  std::string id;
  std::string name;
  std::string description;
  std::vector<PackManifestSummary> packs;
  std::string created_at;
  std::string updated_at;
  std::optional<std::uint32_t> icon_seed;
  bool operator==(const SyncProfile&) const = default;
};

// The profile store's form and back; versions are widened, and narrowed to their low 32 bits.
SyncProfile sync_profile_from(const AddonProfile& profile);
AddonProfile addon_profile_from(const SyncProfile& profile);

struct ProfileMergeResult {
  std::vector<SyncProfile> profiles;  // the new local list, by createdAt then id
  std::vector<std::string> push_ids;  // each once, in byte order
  bool changed = false;               // whether `profiles` differs from the local list
};

// Pure: touches no file, lock or network.
ProfileMergeResult merge_remote_profiles(const std::vector<SyncProfile>& local,
                                         const std::vector<SyncedProfileRow>& remote);

// Milliseconds since 1970-01-01T00:00:00Z of an RFC 3339 or ISO 8601 time text with an offset
// (a bare hour offset and a blank between date and time included); 0 when it does not read.
std::int64_t parse_timestamp_millis(std::string_view text);

// Integers as they are (unsigned ones modulo 2^64), numbers with a fraction truncated and
// saturated, decimal texts without anything else; 0 for every other value.
std::int64_t json_value_as_i64(const Json& value);

// The packs of a synced profile row: entries with a non-blank uuid (trimmed), a string name and
// the type "resource" or "behavior"; a missing or non-array version is [1, 0, 0].
std::vector<PackManifestSummary> profile_pack_refs_from_json(const Json& value);
// The dependencies of a synced pack row: entries with a non-blank uuid (trimmed).
std::vector<CloudSyncPackRef> dependencies_from_json(const Json& value);

// The normalised compact JSON of a profile, compared byte for byte to tell profiles apart.
std::string profile_comparison_text(const SyncProfile& profile);

}  // namespace tessaline::sync
