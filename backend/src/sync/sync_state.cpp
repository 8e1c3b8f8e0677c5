#include "sync/sync_state.hpp"

#include "support/log.hpp"

namespace tessaline::sync {
namespace {

Json state_json(const CloudSyncStateFile& state) {
  Json queue = Json::array();
  for (const auto& operation : state.queue)
    queue.push_back({{"profileId", operation.profile_id},
                     {"timestamp", operation.timestamp},
                     {"type", json::encode(operation.type)}});
  Json object = Json::object();
  object["lastPullAt"] = state.last_pull_at ? Json(*state.last_pull_at) : Json(nullptr);
  object["lastPushAt"] = state.last_push_at ? Json(*state.last_push_at) : Json(nullptr);
  object["queue"] = std::move(queue);
  return object;
}

// A time member: a string gives the time; null or a missing key gives none; another type is
// dropped and makes the load incomplete.
std::optional<std::string> read_time(const Json& object, const char* key, bool& complete) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  complete = false;
  return std::nullopt;
}

}  // namespace

std::string sync_state_file_text(const CloudSyncStateFile& state) {
  return json::write(state_json(state), json::Layout::indented, json::KeyOrder::sorted);
}

CloudSyncStateFile read_sync_state(std::string_view text, bool* complete_out) {
  CloudSyncStateFile state;
  bool complete = true;
  auto parsed = json::parse_text(text);
  if (!parsed || !parsed->is_object() || parsed->empty()) {
    complete = false;
  } else {
    const Json& object = *parsed;
    if (auto queue = object.find("queue"); queue != object.end()) {
      if (!queue->is_array()) {
        complete = false;
      } else {
        // One unreadable element must not cost the others (a lost delete would bring a profile back).
        for (const auto& element : *queue) {
          auto operation = json::decode<SyncQueueOperation>(element);
          if (operation && element.is_object()) state.queue.push_back(std::move(*operation));
          else complete = false;
        }
      }
    }
    state.last_pull_at = read_time(object, "lastPullAt", complete);
    state.last_push_at = read_time(object, "lastPushAt", complete);
  }
  if (complete_out) *complete_out = complete;
  return state;
}

std::shared_ptr<CloudSyncFileStore> CloudSyncFileStore::load(const std::filesystem::path& data_dir,
                                                             std::shared_ptr<StoreFileSystem> fs) {
  auto store = std::make_shared<CloudSyncFileStore>(data_dir / kSyncStateFileName, CloudSyncStateFile{}, fs);
  auto raw = store->file_.read();
  if (raw.state != JsonFileStore::LoadState::loaded) return store;
  bool complete = true;
  store->state_ = read_sync_state(raw.bytes, &complete);
  if (!complete) store->file_.mark_incomplete("the sync state did not load completely");
  return store;
}

CloudSyncFileStore::CloudSyncFileStore(std::filesystem::path file, CloudSyncStateFile state,
                                       std::shared_ptr<StoreFileSystem> fs)
    : file_(std::move(file),
            JsonFileStoreOptions{
                .log_tag = "[CloudSync]", .layout = json::Layout::indented, .order = json::KeyOrder::sorted},
            std::move(fs)),
      state_(std::move(state)) {}

std::vector<SyncQueueOperation> CloudSyncFileStore::queue() const {
  std::lock_guard lock(mutex_);
  return state_.queue;
}

std::optional<std::string> CloudSyncFileStore::last_pull_at() const {
  std::lock_guard lock(mutex_);
  return state_.last_pull_at;
}

std::optional<std::string> CloudSyncFileStore::last_push_at() const {
  std::lock_guard lock(mutex_);
  return state_.last_push_at;
}

void CloudSyncFileStore::set_queue(std::vector<SyncQueueOperation> queue) {
  {
    std::lock_guard lock(mutex_);
    state_.queue = std::move(queue);
  }
  save();
}

void CloudSyncFileStore::set_last_pull_at(std::optional<std::string> time) {
  {
    std::lock_guard lock(mutex_);
    state_.last_pull_at = std::move(time);
  }
  save();
}

void CloudSyncFileStore::set_last_push_at(std::optional<std::string> time) {
  {
    std::lock_guard lock(mutex_);
    state_.last_push_at = std::move(time);
  }
  save();
}

void CloudSyncFileStore::save() {
  // The file store logs a failure; the caller goes on with the state in memory.
  (void)file_.save_latest([this] {
    std::lock_guard lock(mutex_);
    return state_json(state_);
  });
}

}  // namespace tessaline::sync
