#pragma once

// Add-on profiles with their packs, the cloud sync's queue, status and pack entries, and the
// options of worlds_create.
//
// Profiles and their packs have two readers. The strict one (json::decode / read_text) serves
// command arguments: every key but `iconSeed` (and a pack's `version`) must be given. The stored
// one serves addon-profiles.json and the packs of profile updates: only the ids are needed and
// the rest takes defaults. Both write the same keys; the file sorts them, replies keep their order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/library_records.hpp"
#include "support/json.hpp"

namespace tessaline {

struct ProfilePackRef {
  std::string uuid;
  std::string name;
  std::string type;  // as the library names it; any text is kept
  VersionList version{1, 0, 0};
  bool operator==(const ProfilePackRef&) const = default;
};

struct AddonProfile {
  std::string id;
  std::string name;
  std::string description;
  std::vector<ProfilePackRef> packs;
  std::string created_at;  // RFC 3339, kept as read
  std::string updated_at;
  std::optional<std::uint32_t> icon_seed;  // left out when absent
  bool operator==(const AddonProfile&) const = default;
};

inline constexpr std::string_view kUntitledProfileName = "Untitled Profile";

// A pack version of any JSON value: not an array gives [1,0,0]; each element becomes one part
// (an integer's low 32 bits, a decimal text's value, 1 for anything else). Never fails.
VersionList read_pack_ref_version(const Json& value);

// The stored form's readers (see above). Missing times take the current time at reading.
Result<AddonProfile> read_stored_profile(const Json& value);
Result<ProfilePackRef> read_stored_pack_ref(const Json& value);

// addon-profiles.json: {"profiles": [...]}, indented, every object's keys sorted.
std::string profiles_file_text(const std::vector<AddonProfile>& profiles);

// ------------------------------------------------------------------ cloud sync

// A pack entry as the sync holds it: versions are 64-bit there.
struct PackManifestSummary {
  std::string uuid;
  std::string name;
  std::string type;
  std::vector<std::int64_t> version;
  bool operator==(const PackManifestSummary&) const = default;
};

enum class SyncQueueOperationType { upsert, del };

// One queued change of one profile.
struct SyncQueueOperation {
  SyncQueueOperationType type = SyncQueueOperationType::upsert;
  std::string profile_id;
  std::string timestamp;  // RFC 3339 UTC with milliseconds and "Z"
  bool operator==(const SyncQueueOperation&) const = default;
};

// The reply of cloud_sync_status and the payload of "cloud-sync:status-changed".
struct CloudSyncStatus {
  std::uint32_t queue_length = 0;
  std::optional<std::string> last_pull_at;  // written as null before the first pull
  std::optional<std::string> last_push_at;
  bool enabled = false;
  bool operator==(const CloudSyncStatus&) const = default;
};

// One dependency of a synced pack.
struct CloudSyncPackRef {
  std::string uuid;
  std::vector<std::int64_t> version;
  bool operator==(const CloudSyncPackRef&) const = default;
};

// One row of the account's synced pack metadata as read back. Other members of the row (its
// "user_id", "id") are skipped; "version", "manifest_version" and "dependencies" keep whatever
// value the row holds, null included.
struct SyncedPackMetadataRow {
  std::string pack_uuid;
  std::string pack_type;
  std::string name;
  std::string description;
  Json version;
  Json manifest_version;
  Json dependencies;
  std::string updated_at;
  std::optional<std::string> last_seen_at;
  bool operator==(const SyncedPackMetadataRow&) const = default;
};

// ------------------------------------------------------------------ worlds

// The `options` argument of worlds_create; every key may be missing.
struct CreateWorldOptions {
  std::string name;
  std::int32_t generator_type = 0;  // the dialog offers 1 infinite, 2 flat, 0 old
  std::string seed;                 // as typed
  std::int32_t game_mode = 0;       // the dialog offers 0 survival, 1 creative, 2 adventure, 6 spectator
  std::int32_t difficulty = 0;      // 0 peaceful, 1 easy, 2 normal, 3 hard
  bool cheats_enabled = false;
  bool show_coordinates = false;
  bool bonus_chest = false;
  bool start_with_map = false;
  bool operator==(const CreateWorldOptions&) const = default;
};

const json::Record<ProfilePackRef>& json_record(json::Tag<ProfilePackRef>);
const json::Record<AddonProfile>& json_record(json::Tag<AddonProfile>);
const json::Record<PackManifestSummary>& json_record(json::Tag<PackManifestSummary>);
const json::Enum<SyncQueueOperationType>& json_enum(json::Tag<SyncQueueOperationType>);
const json::Record<SyncQueueOperation>& json_record(json::Tag<SyncQueueOperation>);
const json::Record<CloudSyncStatus>& json_record(json::Tag<CloudSyncStatus>);
const json::Record<CloudSyncPackRef>& json_record(json::Tag<CloudSyncPackRef>);
const json::Record<SyncedPackMetadataRow>& json_record(json::Tag<SyncedPackMetadataRow>);
const json::Record<CreateWorldOptions>& json_record(json::Tag<CreateWorldOptions>);

namespace json {
// Also takes the tagged form {"upsert": null}.
template <>
struct Decoder<SyncQueueOperationType> {
  static Result<SyncQueueOperationType> decode(const Json& value);
};
}  // namespace json

}  // namespace tessaline
