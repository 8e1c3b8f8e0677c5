/*
 * Compares the installed packs with the account's metadata rows, in both directions.
 * sync_pack_metadata indexes both sides by uuid and type, deletes expired rows of packs not
 * installed here, and then sends the rows that are due in a single upsert. One reading of the
 * clock serves for judging ages and as the last_seen_at of the rows sent, and that new sighting is
 * what keeps them from expiring.
 */
#include "sync/pack_metadata_sync.hpp"

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/log.hpp"
#include "sync/profile_merge.hpp"
#include "sync/sync_service.hpp"

namespace tessaline::sync {
namespace {

// uuid and type, both compared byte for byte; a pair keeps "a:b"+"c" apart from "a"+"b:c".
using PackKey = std::pair<std::string, std::string>;

// Starting from an array makes an empty version [] and not null.
Json version_json(const std::vector<std::int64_t>& version) {
  Json out = Json::array();
  for (auto part : version) out.push_back(part);
  return out;
}

// last_seen_at takes the time of this run but updated_at stays the pack's own, so renewing a
// sighting does not make the row look like a newer version of the pack.
Json pack_row(const std::string& user_id, const LocalPackMetadata& pack, const std::string& now_text) {
  Json dependencies = Json::array();
  for (const auto& dependency : pack.dependencies)
    dependencies.push_back({{"uuid", dependency.uuid}, {"version", version_json(dependency.version)}});
  // Members in byte order, as every row this system sends.
  return {
      {"dependencies", std::move(dependencies)},
      {"description", pack.description},
      {"last_seen_at", now_text},
      {"manifest_version", pack.manifest_version.empty() ? Json(nullptr) : version_json(pack.manifest_version)},
      {"name", pack.name},
      {"pack_type", pack.type},
      {"pack_uuid", pack.uuid},
      {"updated_at", pack.updated_at},
      {"user_id", user_id},
      {"version", version_json(pack.version)},
  };
}

}  // namespace

std::int64_t saturating_age(std::int64_t now, std::int64_t then) {
  std::int64_t age = 0;
  if (!__builtin_sub_overflow(now, then, &age)) return age;
  // The subtraction overflows only when the signs differ: a negative then gives an age too large,
  // a positive one an age too small.
  return then < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

Result<std::uint32_t> sync_pack_metadata(CloudSyncService& service, std::string_view user_id) {
  const auto& ports = service.ports();
  if (!ports.settings->sync_enabled() || !ports.settings->packs_enabled()) return 0u;
  if (!ports.packs) return 0u;

  const std::vector<LocalPackMetadata> installed = ports.packs->installed_packs();
  std::map<PackKey, const LocalPackMetadata*> local;
  // The map sorts by key, so this list keeps the installed order, with the first of any
  // duplicates. Both point into installed.
  std::vector<const LocalPackMetadata*> local_order;
  for (const auto& pack : installed)
    if (local.try_emplace({pack.uuid, pack.type}, &pack).second) local_order.push_back(&pack);

  // After a failed listing this stays empty, so nothing expires and every installed pack is sent.
  std::vector<SyncedPackMetadataBrief> remote_rows;
  if (auto listed = ports.backend->list_pack_metadata_brief(user_id))
    remote_rows = std::move(*listed);
  else
    logf("[CloudSync] Failed to fetch remote pack metadata for diffing: {}", listed.error());
  std::map<PackKey, const SyncedPackMetadataBrief*> remote;
  for (const auto& row : remote_rows) remote.insert_or_assign({row.pack_uuid, row.pack_type}, &row);

  const std::string now_text = ports.clock->now_text();
  const std::int64_t now = parse_timestamp_millis(now_text);
  auto millis = [](const std::optional<std::string>& text) { return text ? parse_timestamp_millis(*text) : 0; };

  std::vector<PackKey> expired;
  for (const auto& row : remote_rows) {
    if (local.contains({row.pack_uuid, row.pack_type})) continue;
    const std::int64_t seen = millis(row.last_seen_at);
    const std::int64_t reference = seen > 0 ? seen : parse_timestamp_millis(row.updated_at);
    // A row without a usable time is kept, since its age is unknown.
    if (reference <= 0) continue;
    // A row last seen 100 days ago has an age of 8,640,000,000 ms, over the limit of
    // 7,776,000,000, and is deleted.
    if (saturating_age(now, reference) >= kPackExpiryAgeMs) expired.emplace_back(row.pack_uuid, row.pack_type);
  }
  for (const auto& [uuid, type] : expired)
    if (auto deleted = ports.backend->delete_pack_metadata(user_id, uuid, type); !deleted)
      logf("[CloudSync] Failed to auto-delete expired cloud pack metadata {}:{}: {}", type, uuid, deleted.error());

  std::vector<Json> rows;
  const std::string user(user_id);
  for (const LocalPackMetadata* pack : local_order) {
    auto found = remote.find({pack->uuid, pack->type});
    bool send = found == remote.end();
    if (!send) {
      const std::int64_t local_ms = parse_timestamp_millis(pack->updated_at);
      const std::int64_t remote_ms = parse_timestamp_millis(found->second->updated_at);
      const std::int64_t seen = millis(found->second->last_seen_at);
      // When the times differ, only a later local one is sent. When they are equal, an old
      // sighting is renewed: 31 days is 2,678,400,000 ms, over the limit of 2,592,000,000. An
      // unknown sighting is not.
      if (local_ms != remote_ms)
        send = local_ms > remote_ms;
      else
        send = seen > 0 && saturating_age(now, seen) >= kPackRefreshAgeMs;
    }
    if (send) rows.push_back(pack_row(user, *pack, now_text));
  }
  if (rows.empty()) return 0u;
  // Counted before the rows are moved into the call.
  const auto count = static_cast<std::uint32_t>(rows.size());
  if (auto sent = ports.backend->upsert_pack_metadata(std::move(rows)); !sent) return std::unexpected(sent.error());
  return count;
}

}  // namespace tessaline::sync
