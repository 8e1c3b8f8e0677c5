#include "sync/worker_backend.hpp"

#include <limits>

#include "support/encoding.hpp"

namespace tessaline::sync {
namespace {
using http::is_success;
using json::member;

}  // namespace

Result<std::int64_t> read_sync_rev(const Json& reply) {
  const Json* rev = member(reply, "sync_rev");
  if (rev != nullptr) {
    // Unsigned is how the reader holds a non-negative integer; floats carry a fraction or exponent.
    if (rev->is_number_unsigned()) {
      const auto value = rev->get<std::uint64_t>();
      if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(value);
    } else if (rev->is_number_integer()) {
      return rev->get<std::int64_t>();
    }
  }
  return fail(std::string(kUnexpectedSyncReplyText));
}

std::uint32_t read_deleted_count(const Json& reply) {
  const Json* deleted = member(reply, "deleted");
  if (deleted == nullptr) return 0;
  if (deleted->is_number_unsigned()) return static_cast<std::uint32_t>(deleted->get<std::uint64_t>());
  if (deleted->is_number_integer() && deleted->get<std::int64_t>() >= 0)
    return static_cast<std::uint32_t>(deleted->get<std::int64_t>());
  return 0;
}

WorkerSyncBackend::WorkerSyncBackend(std::shared_ptr<WorkerApiClient> api) : api_(std::move(api)) {}

Result<Json> WorkerSyncBackend::get_json(std::string_view path, std::optional<std::uint64_t> max_body_bytes) const {
  auto reply = worker_request(*api_, "GET", path, std::nullopt, max_body_bytes);
  if (!reply) return fail(std::move(reply.error()));
  if (!is_success(reply->status)) return fail(reply_error_message(*reply));
  return std::move(reply->body);
}

Status WorkerSyncBackend::send_json(std::string_view method, std::string_view path, const Json& body) const {
  auto reply = worker_request(*api_, method, path, body);
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (!is_success(reply->status)) return fail(reply_error_message(*reply));
  return ok();
}

template <class Row, class Read>
Result<std::vector<Row>> WorkerSyncBackend::cached_list(std::string_view user_id,
                                                        std::optional<std::vector<Row>> WorkerListCache::*field,
                                                        std::string_view path, Read read) {
  auto rev_reply = get_json("/sync/rev");
  if (!rev_reply) return fail(std::move(rev_reply.error()));
  auto rev = read_sync_rev(*rev_reply);
  if (!rev) return fail(std::move(rev.error()));
  auto holds_key = [&]() -> bool { return cache_.known && cache_.user_id == user_id && cache_.sync_rev == *rev; };
  {
    std::lock_guard lock(cache_mutex_);
    if (holds_key() && cache_.*field) return *(cache_.*field);
  }

  // The whole list comes in one reply, bounded as one listing of the hosted tables is.
  auto reply = get_json(path, kLongestListingBytes);
  if (!reply) return fail(std::move(reply.error()));
  if (reply->is_array() && reply->size() > kMostListingRows) return fail(std::string(kTooLargeReplyText));
  std::vector<Row> rows = read(*reply);

  std::lock_guard lock(cache_mutex_);
  // Stored under the revision read before the list: a newer one on the server only means a
  // fetch next time.
  if (!holds_key()) cache_ = WorkerListCache{.known = true, .sync_rev = *rev, .user_id = std::string(user_id)};
  cache_.*field = rows;
  return rows;
}

Result<std::optional<SyncedProfileMeta>> WorkerSyncBackend::get_profile_meta(std::string_view,
                                                                            std::string_view profile_id) {
  auto reply = get_json("/sync/profiles/" + encoding::percent_encode(profile_id) + "/meta");
  if (!reply) return fail(std::move(reply.error()));
  return read_profile_meta(*reply);
}

Status WorkerSyncBackend::upsert_profile(Json row) { return send_json("PUT", "/sync/profiles", row); }

Result<std::vector<SyncedProfileRow>> WorkerSyncBackend::list_profiles(std::string_view user_id) {
  return cached_list<SyncedProfileRow>(user_id, &WorkerListCache::profiles, "/sync/profiles",
                                       [](Json& reply) { return read_synced_profile_rows(std::move(reply)); });
}

Result<std::vector<SyncedPackMetadataBrief>> WorkerSyncBackend::list_pack_metadata_brief(std::string_view user_id) {
  return cached_list<SyncedPackMetadataBrief>(user_id, &WorkerListCache::brief_packs, "/sync/packs/brief",
                                              [](Json& reply) { return read_synced_pack_metadata_briefs(reply); });
}

Result<std::vector<SyncedPackMetadataRow>> WorkerSyncBackend::list_pack_metadata(std::string_view user_id) {
  return cached_list<SyncedPackMetadataRow>(user_id, &WorkerListCache::packs, "/sync/packs",
                                            [](Json& reply) { return read_synced_pack_metadata_rows(reply); });
}

Status WorkerSyncBackend::upsert_pack_metadata(std::vector<Json> rows) {
  for (std::size_t start = 0; start < rows.size(); start += kPackMetadataChunk) {
    const std::size_t end = std::min(rows.size(), start + kPackMetadataChunk);
    Json chunk = Json::array();
    for (std::size_t i = start; i < end; ++i) chunk.push_back(std::move(rows[i]));
    // The chunks already sent stay on the server; the later ones are not sent.
    if (auto sent = send_json("POST", "/sync/packs", chunk); !sent) return sent;
  }
  return ok();
}

Result<std::uint32_t> WorkerSyncBackend::delete_pack_metadata(std::string_view, std::string_view pack_uuid,
                                                              std::string_view pack_type) {
  auto reply = worker_request(*api_, "DELETE", "/sync/packs/" + encoding::percent_encode(pack_type) + "/" + encoding::percent_encode(pack_uuid));
  if (!reply) return fail(std::move(reply.error()));
  if (!is_success(reply->status)) return fail(reply_error_message(*reply));
  return read_deleted_count(reply->body);
}

}  // namespace tessaline::sync
