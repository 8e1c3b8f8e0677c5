#pragma once

// Cloud sync over the application's own web API (/sync/*). The server knows the user by the
// token alone; the user ids of the interface only key the list cache. Every list first reads the
// user's sync revision ("/sync/rev", raised on every change of the user's rows) and answers from
// the cache when that list was already fetched for the same user and revision.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sync/sync_backend.hpp"
#include "sync/worker_api.hpp"

namespace tessaline::sync {

inline constexpr std::string_view kUnexpectedSyncReplyText = "Unexpected reply from the sync service.";
// Pack metadata goes up in requests of at most this many rows.
inline constexpr std::size_t kPackMetadataChunk = 1000;

// The lists fetched for one user at one revision; an absent list was not fetched, an empty one is
// an answer.
struct WorkerListCache {
  bool known = false;
  std::int64_t sync_rev = 0;
  std::string user_id;
  std::optional<std::vector<SyncedProfileRow>> profiles;
  std::optional<std::vector<SyncedPackMetadataBrief>> brief_packs;
  std::optional<std::vector<SyncedPackMetadataRow>> packs;
};

class WorkerSyncBackend final : public CloudSyncBackend {
 public:
  explicit WorkerSyncBackend(std::shared_ptr<WorkerApiClient> api);

  Result<std::optional<SyncedProfileMeta>> get_profile_meta(std::string_view user_id,
                                                            std::string_view profile_id) override;
  Status upsert_profile(Json row) override;
  Result<std::vector<SyncedProfileRow>> list_profiles(std::string_view user_id) override;
  Result<std::vector<SyncedPackMetadataBrief>> list_pack_metadata_brief(std::string_view user_id) override;
  Status upsert_pack_metadata(std::vector<Json> rows) override;
  Result<std::vector<SyncedPackMetadataRow>> list_pack_metadata(std::string_view user_id) override;
  Result<std::uint32_t> delete_pack_metadata(std::string_view user_id, std::string_view pack_uuid,
                                             std::string_view pack_type) override;

  const std::shared_ptr<WorkerApiClient>& api() const { return api_; }

 private:
  Result<Json> get_json(std::string_view path, std::optional<std::uint64_t> max_body_bytes = std::nullopt) const;
  Status send_json(std::string_view method, std::string_view path, const Json& body) const;
  template <class Row, class Read>
  Result<std::vector<Row>> cached_list(std::string_view user_id, std::optional<std::vector<Row>> WorkerListCache::*field,
                                       std::string_view path, Read read);

  const std::shared_ptr<WorkerApiClient> api_;
  // A leaf lock, held only to look up or store, never across a request.
  std::mutex cache_mutex_;
  WorkerListCache cache_;
};

// "sync_rev" of the revision reply: only an integer without fraction or exponent that fits 64
// signed bits; anything else is kUnexpectedSyncReplyText.
Result<std::int64_t> read_sync_rev(const Json& reply);
// "deleted" of a delete reply as an unsigned 32-bit count (low bits of a larger one); 0 for
// anything but a non-negative integer.
std::uint32_t read_deleted_count(const Json& reply);

}  // namespace tessaline::sync
