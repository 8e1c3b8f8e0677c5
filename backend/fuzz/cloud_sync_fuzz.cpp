// What cloud sync reads from outside: the sync state file, the account's synced rows and their
// time texts, the back ends' replies (error bodies, revisions, delete counts, profile times).
// Nothing may crash, and a state that reads writes and reads back to itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "support/json.hpp"
#include "sync/profile_merge.hpp"
#include "sync/rest_backend.hpp"
#include "sync/sync_state.hpp"
#include "sync/synced_rows.hpp"
#include "sync/worker_api.hpp"
#include "sync/worker_backend.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  (void)sync::parse_timestamp_millis(text);

  const sync::CloudSyncStateFile state = sync::read_sync_state(text);
  bool complete = false;
  if (sync::read_sync_state(sync::sync_state_file_text(state), &complete) != state || !complete) std::abort();

  (void)sync::rest_sync_error_text(500, text);
  const Json body = sync::worker_reply_body(text);
  (void)sync::reply_error_message(sync::WorkerReply{400, body});
  (void)sync::read_sync_rev(body);
  (void)sync::read_deleted_count(body);
  (void)sync::read_profile_meta(body);

  auto reply = json::parse_text(text);
  if (!reply) return 0;
  (void)sync::read_synced_pack_metadata_rows(*reply);
  for (const auto& brief : sync::read_synced_pack_metadata_briefs(*reply))
    (void)sync::parse_timestamp_millis(brief.updated_at);
  if (reply->is_array())
    for (const auto& element : *reply) {
      (void)sync::json_value_as_i64(element);
      (void)sync::dependencies_from_json(element);
    }
  const auto rows = sync::read_synced_profile_rows(*reply);
  static const std::vector<sync::SyncProfile> locals = {
      {"a", "A", "", {{"u", "P", "resource", {1, 0, 0}}}, "2024-01-01T00:00:00Z", "2024-05-01T08:00:00Z", 7u},
      {"b", " B ", "d", {}, "2024-01-01T00:00:00Z", "2024-05-01T08:00:00.001Z", std::nullopt}};
  const auto result = sync::merge_remote_profiles(locals, rows);
  if (result.profiles.size() > locals.size() + rows.size()) std::abort();
  return 0;
}
