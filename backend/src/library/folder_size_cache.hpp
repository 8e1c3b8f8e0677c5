#pragma once

// Folder sizes: the parallel walk that measures how many bytes of file data lie under a folder,
// and the persisted cache of measured sizes with the background worker that fills it.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/folder_size_records.hpp"

namespace tessaline {

class Clock;
class EventSink;
class JsonFileStore;
class Sleeper;
class StoreFileSystem;
class TaskPool;

inline constexpr const char* kFolderSizeCacheFile = "folder-size-cache.json";
inline constexpr const char* kSizesUpdatedEvent = "sizes-updated";

// Bytes of file data under the folder, measured in parallel on the shared worker pool. Links
// inside it count 0 and are never followed; folders themselves count nothing. Never fails:
// a folder that cannot be listed (missing, a file) measures 0, an entry that cannot be read
// adds 0.
std::uint64_t compute_folder_size(const std::filesystem::path& folder);

// One size per path, in order: a folder (links followed for the path itself) is walked, a file
// gives its length, anything unreadable 0.
std::vector<std::uint64_t> compute_path_sizes(const std::vector<std::string>& paths);

// Sizes of pack and world folders, each valid while the folder keeps the modification time it
// was measured at, kept in folder-size-cache.json across starts. Folders of unknown size are
// queued; one worker at a time measures them in passes of at most 10 and sends one
// "sizes-updated" per pass. The worker saves the file when its queue runs empty or it is
// stopped, and while passes go on only every 5 s and once it has measured at least as many new
// sizes as the last save wrote: a large first measuring writes the file a few times, not once a
// pass, and a cut loses sizes that the next listing queues again.
//
// Keys are path texts exactly as given (the library's item paths), compared byte for byte.
class FolderSizeCache : public std::enable_shared_from_this<FolderSizeCache> {
 public:
  struct Options {
    std::shared_ptr<EventSink> events;
    // Where the worker runs; a thread of its own when absent.
    TaskPool* pool = nullptr;
    // The pause between passes; a real one when absent. A stopped sleeper ends the worker.
    std::shared_ptr<Sleeper> sleeper;
    std::shared_ptr<StoreFileSystem> fs;
    // Measures one folder; compute_folder_size when absent.
    std::function<std::uint64_t(const std::string& path)> measure;
    // Times the saves of the worker; the system clock when absent.
    std::shared_ptr<Clock> clock;
  };

  // Reads <data folder>/folder-size-cache.json; a missing or unusable file gives an empty cache.
  static std::shared_ptr<FolderSizeCache> load(const std::filesystem::path& data_folder, Options options);
  ~FolderSizeCache();

  const std::filesystem::path& file() const;

  // The stored size when the folder was measured at exactly this modification time.
  std::optional<std::uint64_t> cached_size(const std::string& path, std::int64_t mtime_ms) const;
  // Queues a folder for measuring (a newer time replaces an older one, never the reverse) and
  // starts the worker unless one runs. Without `start_worker` the folder waits for a later call.
  void queue(std::string path, std::int64_t mtime_ms, bool start_worker = true);
  // True when the entries changed.
  bool store(const std::string& path, std::uint64_t size, std::int64_t mtime_ms);
  // Drops the size of a folder that changed; saves when there was one. True when removed.
  bool forget(const std::string& path);
  // Writes the file (through its temporary sibling); failures are logged and otherwise ignored.
  void save();

  // Receives each pass's sizes before "sizes-updated" goes out (the library cache patches its
  // lists with them).
  void set_sizes_listener(std::function<void(const std::vector<FolderSizeUpdate>&)> listener);

  bool worker_running() const { return running_.load(); }
  std::map<std::string, FolderSizeCacheEntry> entries() const;

 private:
  FolderSizeCache(std::filesystem::path data_folder, Options options);
  void start_worker();
  void run_worker();
  // Whether the worker saves now: `finished` when its queue ran empty or it was stopped.
  bool save_due(bool finished) const;

  Options options_;
  std::unique_ptr<JsonFileStore> store_;
  std::atomic<bool> running_{false};

  mutable std::shared_mutex entries_mutex_;
  std::unordered_map<std::string, FolderSizeCacheEntry> entries_;
  // Changes since the last save began, and how many entries that save wrote; the entries' lock
  // orders them with the changes.
  std::atomic<std::size_t> unsaved_{0};
  std::atomic<std::size_t> saved_entries_{0};
  std::atomic<std::int64_t> last_save_ns_{0};  // steady time of the last save, or of the worker's start

  std::mutex pending_mutex_;
  std::map<std::string, std::int64_t> pending_;

  std::mutex listener_mutex_;
  std::function<void(const std::vector<FolderSizeUpdate>&)> listener_;
};

}  // namespace tessaline
