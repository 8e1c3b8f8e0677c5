#pragma once

// The account's synced rows as the back ends return them, and the record of a pack installed on
// this computer that the pack-metadata sync compares with them.
//
// The row readers are strict per field but never fail a list: a row that does not read is left
// out and the others are kept. They take replies of remote services, so any JSON value is
// accepted as input.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/library_records.hpp"
#include "records/profile_records.hpp"
#include "support/json.hpp"

namespace tessaline::sync {

// One add-on profile as the account keeps it. A row with `deleted_at` is a tombstone.
struct SyncedProfileRow {
  std::string profile_id;
  std::string profile_name;  // untrimmed, as stored
  std::string description;
  Json packs;  // any JSON value, null included
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> deleted_at;
  std::optional<std::uint32_t> icon_seed;
  bool operator==(const SyncedProfileRow&) const = default;
};

// The four columns of a pack metadata row that decide refreshes and expiry.
struct SyncedPackMetadataBrief {
  std::string pack_uuid;
  std::string pack_type;
  std::string updated_at;  // empty when the row had none
  std::optional<std::string> last_seen_at;
  bool operator==(const SyncedPackMetadataBrief&) const = default;
};

// A resource or behaviour pack installed on this computer.
struct LocalPackMetadata {
  std::string uuid;
  std::string name;
  std::string description;
  std::string type;  // "resource" or "behavior"
  std::vector<std::int64_t> version;
  std::vector<CloudSyncPackRef> dependencies;
  std::string updated_at;  // the pack's modification time as the library gives it
  std::vector<std::int64_t> manifest_version;
  bool operator==(const LocalPackMetadata&) const = default;
};

std::optional<SyncedProfileRow> read_synced_profile_row(const Json& value);
std::optional<SyncedPackMetadataRow> read_synced_pack_metadata_row(const Json& value);
std::optional<SyncedPackMetadataBrief> read_synced_pack_metadata_brief(const Json& value);

// A reply's rows: every element that reads, in order; a reply that is not an array gives none.
std::vector<SyncedProfileRow> read_synced_profile_rows(const Json& reply);
// The same, taking the rows' packs out of the reply instead of copying them.
std::vector<SyncedProfileRow> read_synced_profile_rows(Json&& reply);
std::vector<SyncedPackMetadataRow> read_synced_pack_metadata_rows(const Json& reply);
std::vector<SyncedPackMetadataBrief> read_synced_pack_metadata_briefs(const Json& reply);

// The resource and behaviour packs of an add-on list, in order; other items are dropped.
std::vector<LocalPackMetadata> local_pack_metadata(const std::vector<AddonInfo>& addons);

}  // namespace tessaline::sync
