#pragma once

// The persisted cloud-sync state, cloud-profile-sync.json in the data folder: the queue of pending
// profile changes and the times of the last pull and push.
//
// Each setter changes the state under the store's lock and saves the newest state before it
// returns (through cloud-profile-sync.json.tmp and a rename). A failed save is logged and the new
// state stays in memory. A file that did not load completely is copied to
// cloud-profile-sync.json.corrupt before it is first overwritten.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/profile_records.hpp"
#include "support/file_store.hpp"
#include "support/json.hpp"

namespace tessaline::sync {

inline constexpr std::string_view kSyncStateFileName = "cloud-profile-sync.json";

struct CloudSyncStateFile {
  std::vector<SyncQueueOperation> queue;
  std::optional<std::string> last_pull_at;
  std::optional<std::string> last_push_at;
  bool operator==(const CloudSyncStateFile&) const = default;
};

// The file's text: two-space indentation, keys in byte order, times written as null when absent.
std::string sync_state_file_text(const CloudSyncStateFile& state);

// Reads the state key by key and the queue element by element: what does not read is left out
// and the rest is kept. `complete` tells whether everything was taken over.
CloudSyncStateFile read_sync_state(std::string_view text, bool* complete = nullptr);

class CloudSyncFileStore {
 public:
  // Loads <data_dir>/cloud-profile-sync.json; never fails.
  static std::shared_ptr<CloudSyncFileStore> load(const std::filesystem::path& data_dir,
                                                  std::shared_ptr<StoreFileSystem> fs = nullptr);

  CloudSyncFileStore(std::filesystem::path file, CloudSyncStateFile state, std::shared_ptr<StoreFileSystem> fs);
  CloudSyncFileStore(const CloudSyncFileStore&) = delete;
  CloudSyncFileStore& operator=(const CloudSyncFileStore&) = delete;

  const std::filesystem::path& file() const { return file_.file(); }

  std::vector<SyncQueueOperation> queue() const;
  void set_queue(std::vector<SyncQueueOperation> queue);
  std::optional<std::string> last_pull_at() const;
  void set_last_pull_at(std::optional<std::string> time);
  std::optional<std::string> last_push_at() const;
  void set_last_push_at(std::optional<std::string> time);

 private:
  friend struct SyncStateLoader;
  void save();

  JsonFileStore file_;
  mutable std::mutex mutex_;
  CloudSyncStateFile state_;
};

}  // namespace tessaline::sync
