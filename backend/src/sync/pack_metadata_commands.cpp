/*
 * Answers the interface's requests to list and to dismiss the account's pack metadata. Both
 * resolve the signed-in user first and then go through the service's back end. Listing filters
 * rows by age and reshapes them without deleting any. Dismissal reduces the given JSON to distinct
 * uuid and type pairs, deletes them in turn, and reports failures in its reply instead of as an
 * error.
 */
#include "sync/pack_metadata_commands.hpp"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "sync/pack_metadata_sync.hpp"
#include "sync/profile_merge.hpp"
#include "sync/pull.hpp"
#include "sync/sync_service.hpp"

namespace tessaline::sync {
namespace {

// Keeps the length of the array: [1, "2", 3.9] becomes [1, 2, 3], and an element that cannot be
// read becomes 0.
Json lenient_integers(const Json& value) {
  Json out = Json::array();
  for (const auto& element : value) out.push_back(json_value_as_i64(element));
  return out;
}

// An empty result, for uuid or type alike, makes dismiss_cloud_pack_metadata pass over the
// element.
std::string text_or_empty(const Json& element, const char* key) {
  if (!element.is_object()) return {};
  auto found = element.find(key);
  if (found == element.end() || !found->is_string()) return {};
  return found->get<std::string>();
}

Json dismiss_reply(bool success, std::uint32_t removed, std::string message) {
  // Members in byte order, as every map this back end builds.
  return {{"message", std::move(message)}, {"removed", removed}, {"success", success}};
}

}  // namespace

// A version that is not an array is shown as [1, 0, 0], while a manifest version that is not one
// stays null. Dependencies without a usable uuid are dropped.
Json cloud_pack_metadata_json(const SyncedPackMetadataRow& row) {
  return {
      {"uuid", row.pack_uuid},
      {"type", row.pack_type},
      {"name", row.name},
      {"description", row.description},
      {"version", row.version.is_array() ? lenient_integers(row.version) : Json::array({1, 0, 0})},
      {"manifestVersion", row.manifest_version.is_array() ? lenient_integers(row.manifest_version) : Json(nullptr)},
      {"dependencies", json::encode(dependencies_from_json(row.dependencies))},
      {"updatedAt", row.updated_at},
  };
}

Result<Json> list_cloud_pack_metadata(CloudSyncService& service) {
  const auto user = resolve_sync_user(service);
  if (!user) return Json::array();
  auto rows = service.backend().list_pack_metadata(*user);
  if (!rows) return fail(rows.error());
  const std::int64_t now = parse_timestamp_millis(service.ports().clock->now_text());
  Json entries = Json::array();
  for (const auto& row : *rows) {
    std::int64_t seen = parse_timestamp_millis(row.last_seen_at.value_or(""));
    // updated_at stands in when the last sighting is missing or unreadable. At exactly 90 days the
    // age equals the limit and the row is left out; at 89 days (7,689,600,000 ms) it is listed.
    if (seen <= 0) seen = parse_timestamp_millis(row.updated_at);
    // Older entries stay in the account until the pack-metadata sync expires them.
    if (seen > 0 && saturating_age(now, seen) >= kPackExpiryAgeMs) continue;
    entries.push_back(cloud_pack_metadata_json(row));
  }
  return entries;
}

Json dismiss_cloud_pack_metadata(CloudSyncService& service, const Json& packs) {
  std::vector<std::pair<std::string, std::string>> pairs;  // uuid, type
  if (packs.is_array())
    for (const auto& element : packs) pairs.emplace_back(text_or_empty(element, "uuid"), text_or_empty(element, "type"));

  const auto user = resolve_sync_user(service);
  if (!user) return dismiss_reply(false, 0, "Cloud dismiss skipped (not signed in or sync disabled).");

  std::vector<std::pair<std::string, std::string>> selected;
  std::set<std::string> keys;
  for (auto& [uuid, type] : pairs) {
    if (uuid.empty() || (type != "resource" && type != "behavior")) continue;
    // The type is one of two words without a colon by now, so the joined key cannot confuse two
    // different pairs.
    if (!keys.insert(type + ":" + uuid).second) continue;
    selected.emplace_back(std::move(uuid), std::move(type));
  }
  // The user check comes earlier, so a signed-out caller gets the failure reply even with nothing
  // selected.
  if (selected.empty()) return dismiss_reply(true, 0, "No cloud pack metadata selected for dismissal.");

  std::uint32_t removed = 0;
  for (const auto& [uuid, type] : selected) {
    auto deleted = service.backend().delete_pack_metadata(*user, uuid, type);
    // Earlier deletions stand: if the first removed one row and the second fails, the reply has
    // success false and removed 1.
    if (!deleted) return dismiss_reply(false, removed, deleted.error());
    removed += *deleted;
  }
  if (removed == 0) return dismiss_reply(true, 0, "No matching cloud metadata entries found.");
  return dismiss_reply(true, removed, fmt::format("Dismissed {} cloud metadata entr{}.", removed, removed == 1 ? "y" : "ies"));
}

}  // namespace tessaline::sync
