#pragma once

// The one interface through which cloud sync reaches the account's remote copy of add-on profiles
// and pack metadata. The set-up step picks one implementation per start (the hosted REST tables
// or the own web API, by the same configuration test as the account back end) and never
// replaces it. Every operation may run on any thread and at the same time as the others; a
// failure is a plain text for logs and the user.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.hpp"
#include "support/result.hpp"
#include "sync/synced_rows.hpp"

namespace tessaline::sync {

// The remote times of one profile row, passed on unchecked.
struct SyncedProfileMeta {
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  bool operator==(const SyncedProfileMeta&) const = default;
};

// A profile's meta as a reply gives it: null is no row; otherwise the members "created_at" and
// "updated_at" when they are texts (neither for a value that is not an object).
std::optional<SyncedProfileMeta> read_profile_meta(const Json& reply);

class CloudSyncBackend {
 public:
  virtual ~CloudSyncBackend() = default;
  // Nothing when the account has no row for the profile.
  virtual Result<std::optional<SyncedProfileMeta>> get_profile_meta(std::string_view user_id,
                                                                    std::string_view profile_id) = 0;
  // One row keyed by (user_id, profile_id); a tombstone has a text in deleted_at. The hosted
  // tables keep a stored row whose updated_at is later; the web API and memory store it as sent.
  virtual Status upsert_profile(Json row) = 0;
  // Every row of the user, tombstones included.
  virtual Result<std::vector<SyncedProfileRow>> list_profiles(std::string_view user_id) = 0;
  virtual Result<std::vector<SyncedPackMetadataBrief>> list_pack_metadata_brief(std::string_view user_id) = 0;
  // Rows keyed by (user_id, pack_uuid, pack_type).
  virtual Status upsert_pack_metadata(std::vector<Json> rows) = 0;
  virtual Result<std::vector<SyncedPackMetadataRow>> list_pack_metadata(std::string_view user_id) = 0;
  // How many rows were deleted; 0 when none matched.
  virtual Result<std::uint32_t> delete_pack_metadata(std::string_view user_id, std::string_view pack_uuid,
                                                     std::string_view pack_type) = 0;
};

// The account's rows kept in memory, per user, read back through the same row readers as a real
// reply. The back end of tests: any operation can be made to fail or to wait.
class MemorySyncBackend final : public CloudSyncBackend {
 public:
  enum class Operation {
    get_profile_meta,
    upsert_profile,
    list_profiles,
    list_pack_metadata_brief,
    upsert_pack_metadata,
    list_pack_metadata,
    delete_pack_metadata,
  };

  Result<std::optional<SyncedProfileMeta>> get_profile_meta(std::string_view user_id,
                                                            std::string_view profile_id) override;
  Status upsert_profile(Json row) override;
  Result<std::vector<SyncedProfileRow>> list_profiles(std::string_view user_id) override;
  Result<std::vector<SyncedPackMetadataBrief>> list_pack_metadata_brief(std::string_view user_id) override;
  Status upsert_pack_metadata(std::vector<Json> rows) override;
  Result<std::vector<SyncedPackMetadataRow>> list_pack_metadata(std::string_view user_id) override;
  Result<std::uint32_t> delete_pack_metadata(std::string_view user_id, std::string_view pack_uuid,
                                             std::string_view pack_type) override;

  // The next `times` calls of the operation fail with the text.
  void fail_next(Operation operation, std::string error, int times = 1);
  // Calls of the operation wait until `release` (or the back end is destroyed).
  void hold(Operation operation);
  void release(Operation operation);
  // Blocks until `count` calls in total have reached the operation (held ones included).
  bool wait_for_calls(Operation operation, int count, std::chrono::milliseconds limit);
  int calls(Operation operation) const;
  // Every call of every operation.
  int total_calls() const;

  // Rows as stored, in key order: the profile rows and pack rows of one user.
  std::vector<Json> profile_rows(std::string_view user_id) const;
  std::vector<Json> pack_rows(std::string_view user_id) const;
  // Puts rows in place as a reply would hold them (any JSON, unreadable ones included).
  void put_profile_row(std::string user_id, std::string profile_id, Json row);
  void put_pack_row(std::string user_id, std::string pack_uuid, std::string pack_type, Json row);

 private:
  // Counts the call, waits while held, and gives the scripted failure if any.
  Status enter(Operation operation);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Operation, int> calls_;
  std::map<Operation, std::pair<std::string, int>> failures_;
  std::map<Operation, bool> held_;
  std::map<std::string, std::map<std::string, Json, std::less<>>, std::less<>> profiles_;
  std::map<std::string, std::map<std::pair<std::string, std::string>, Json>, std::less<>> packs_;
};

}  // namespace tessaline::sync
