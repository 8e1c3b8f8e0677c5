/*
 * Answers the sync back end's operations from JSON rows kept in maps, with failures and waits that
 * a caller sets up beforehand. Each operation first goes through enter, which counts the call,
 * waits while the operation is held and returns a scripted failure; only then does it touch the
 * rows. Lists pass through the shared row readers. The functions that read or put raw rows skip
 * enter, so they are neither counted, held nor failed.
 */
#include "sync/sync_backend.hpp"

namespace tessaline::sync {
namespace {
using json::text_member;

}  // namespace

std::optional<SyncedProfileMeta> read_profile_meta(const Json& reply) {
  if (reply.is_null()) return std::nullopt;
  return SyncedProfileMeta{text_member(reply, "created_at"), text_member(reply, "updated_at")};
}

Status MemorySyncBackend::enter(Operation operation) {
  std::unique_lock lock(mutex_);
  // Counted and announced before the wait below, so that wait_for_calls also sees a call that is
  // being held.
  ++calls_[operation];
  // Held calls and wait_for_calls share this condition variable; waking just one thread could pick
  // the wrong one.
  changed_.notify_all();
  // Waiting gives up the mutex, so release and other operations can go on meanwhile. An operation
  // never held gets a new false entry and passes.
  changed_.wait(lock, [&] { return !held_[operation]; });
  // Looked up after the wait, so a failure scripted while the call was held still hits it.
  auto& failure = failures_[operation];
  if (failure.second > 0) {
    // With `times` at 2, the next two calls fail and the third passes.
    --failure.second;
    return std::unexpected(failure.first);
  }
  return ok();
}

Result<std::optional<SyncedProfileMeta>> MemorySyncBackend::get_profile_meta(std::string_view user_id,
                                                                            std::string_view profile_id) {
  if (auto entered = enter(Operation::get_profile_meta); !entered) return std::unexpected(entered.error());
  // enter has given the mutex back by now. It must, since std::mutex cannot be locked twice by one
  // thread, and so rows may change between the two steps.
  std::lock_guard lock(mutex_);
  auto user = profiles_.find(user_id);
  // An unknown user and an unknown profile both count as success with no row, not as an error.
  if (user == profiles_.end()) return std::optional<SyncedProfileMeta>{};
  auto row = user->second.find(profile_id);
  if (row == user->second.end()) return std::optional<SyncedProfileMeta>{};
  return std::optional<SyncedProfileMeta>(
      SyncedProfileMeta{text_member(row->second, "created_at"), text_member(row->second, "updated_at")});
}

Status MemorySyncBackend::upsert_profile(Json row) {
  if (auto entered = enter(Operation::upsert_profile); !entered) return entered;
  // The keys are read out first because the row itself is moved into the map below.
  auto user = text_member(row, "user_id");
  auto profile = text_member(row, "profile_id");
  if (!user || !profile) return std::unexpected(std::string("a profile row needs user_id and profile_id"));
  std::lock_guard lock(mutex_);
  profiles_[*user].insert_or_assign(*profile, std::move(row));
  return ok();
}

Result<std::vector<SyncedProfileRow>> MemorySyncBackend::list_profiles(std::string_view user_id) {
  if (auto entered = enter(Operation::list_profiles); !entered) return std::unexpected(entered.error());
  Json reply = Json::array();
  // No lock is taken here: profile_rows locks mutex_ itself and returns copies, which can be moved
  // on freely.
  for (auto& row : profile_rows(user_id)) reply.push_back(std::move(row));
  return read_synced_profile_rows(std::move(reply));
}

Result<std::vector<SyncedPackMetadataBrief>> MemorySyncBackend::list_pack_metadata_brief(std::string_view user_id) {
  if (auto entered = enter(Operation::list_pack_metadata_brief); !entered) return std::unexpected(entered.error());
  Json reply = Json::array();
  // Same rows as in list_pack_metadata; only the reader differs.
  for (auto& row : pack_rows(user_id)) reply.push_back(std::move(row));
  return read_synced_pack_metadata_briefs(reply);
}

Status MemorySyncBackend::upsert_pack_metadata(std::vector<Json> rows) {
  if (auto entered = enter(Operation::upsert_pack_metadata); !entered) return entered;
  // All rows are checked before the first is stored, so a batch whose last row lacks pack_type
  // changes nothing. An empty batch succeeds.
  for (const auto& row : rows)
    if (!text_member(row, "user_id") || !text_member(row, "pack_uuid") || !text_member(row, "pack_type"))
      return std::unexpected(std::string("a pack row needs user_id, pack_uuid and pack_type"));
  std::lock_guard lock(mutex_);
  for (auto& row : rows) {
    // These dereferences rely on the check above, and the key is built before the row is moved
    // away.
    auto user = *text_member(row, "user_id");
    std::pair key{*text_member(row, "pack_uuid"), *text_member(row, "pack_type")};
    packs_[user].insert_or_assign(std::move(key), std::move(row));
  }
  return ok();
}

Result<std::vector<SyncedPackMetadataRow>> MemorySyncBackend::list_pack_metadata(std::string_view user_id) {
  if (auto entered = enter(Operation::list_pack_metadata); !entered) return std::unexpected(entered.error());
  Json reply = Json::array();
  for (auto& row : pack_rows(user_id)) reply.push_back(std::move(row));
  return read_synced_pack_metadata_rows(reply);
}

Result<std::uint32_t> MemorySyncBackend::delete_pack_metadata(std::string_view user_id, std::string_view pack_uuid,
                                                              std::string_view pack_type) {
  if (auto entered = enter(Operation::delete_pack_metadata); !entered) return std::unexpected(entered.error());
  std::lock_guard lock(mutex_);
  auto user = packs_.find(user_id);
  if (user == packs_.end()) return 0u;
  // Erasing by key removes at most one row, so the result is 0 or 1. A row with the same pack_uuid
  // but another pack_type stays.
  return static_cast<std::uint32_t>(user->second.erase({std::string(pack_uuid), std::string(pack_type)}));
}

void MemorySyncBackend::fail_next(Operation operation, std::string error, int times) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier script for the operation, including failures not yet used up; with `times`
  // at 0 it just cancels them.
  failures_[operation] = {std::move(error), times};
}

void MemorySyncBackend::hold(Operation operation) {
  std::lock_guard lock(mutex_);
  held_[operation] = true;
}

void MemorySyncBackend::release(Operation operation) {
  {
    std::lock_guard lock(mutex_);
    held_[operation] = false;
  }
  // Notified after the lock has ended, so woken calls need not wait for this thread to let go of
  // it.
  changed_.notify_all();
}

bool MemorySyncBackend::wait_for_calls(Operation operation, int count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // Returns false if the limit passes first. The count runs from the creation of the back end, so
  // calls made before this one also count.
  return changed_.wait_for(lock, limit, [&] { return calls_[operation] >= count; });
}

int MemorySyncBackend::calls(Operation operation) const {
  std::lock_guard lock(mutex_);
  // operator[] would insert an entry and cannot be used in a const method.
  auto it = calls_.find(operation);
  return it == calls_.end() ? 0 : it->second;
}

int MemorySyncBackend::total_calls() const {
  std::lock_guard lock(mutex_);
  int total = 0;
  for (const auto& [operation, count] : calls_) total += count;
  return total;
}

std::vector<Json> MemorySyncBackend::profile_rows(std::string_view user_id) const {
  std::lock_guard lock(mutex_);
  std::vector<Json> rows;
  if (auto user = profiles_.find(user_id); user != profiles_.end())
    for (const auto& [id, row] : user->second) rows.push_back(row);
  return rows;
}

std::vector<Json> MemorySyncBackend::pack_rows(std::string_view user_id) const {
  std::lock_guard lock(mutex_);
  std::vector<Json> rows;
  if (auto user = packs_.find(user_id); user != packs_.end())
    for (const auto& [key, row] : user->second) rows.push_back(row);
  return rows;
}

void MemorySyncBackend::put_profile_row(std::string user_id, std::string profile_id, Json row) {
  std::lock_guard lock(mutex_);
  // Filed under the given keys whatever the row says, so a row without user_id, which
  // upsert_profile refuses, can be stored here.
  profiles_[std::move(user_id)].insert_or_assign(std::move(profile_id), std::move(row));
}

void MemorySyncBackend::put_pack_row(std::string user_id, std::string pack_uuid, std::string pack_type, Json row) {
  std::lock_guard lock(mutex_);
  packs_[std::move(user_id)].insert_or_assign({std::move(pack_uuid), std::move(pack_type)}, std::move(row));
}

}  // namespace tessaline::sync
