#pragma once

// The folder watcher: while a library page holds a watch configuration and window "main" is
// shown, changes that other programs make in the game's content folders drop the stale library
// lists and folder sizes and reach the interface as "addons-updated" or "worlds-updated", once
// per burst: 300 ms after the last change of that kind.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "library/library_watch.hpp"
#include "platform/folder_notifier.hpp"
#include "support/time.hpp"

namespace tessaline {

class EventSink;
class FolderSizeCache;
class LibraryCache;

namespace platform {
class WindowPort;
}

inline constexpr std::chrono::milliseconds kWatchQuietPeriod{300};
inline constexpr std::chrono::milliseconds kWatchPollInterval{100};

// The folders one watcher covers, each recursively: the content folders of `root`, then the
// worlds and option folders of every scanned game folder.
std::vector<std::filesystem::path> library_watch_list(const std::string& root, const std::vector<std::string>& roots);

// Writes in place, access and other changes leave the library as it is.
bool counts_as_library_change(platform::ChangeKind kind);

// What one changed path means to the library.
struct LibraryPathChange {
  bool addons = false;  // the add-on lists are stale
  bool worlds = false;  // the world list is stale
  // The pack or world folder whose measured size is stale.
  std::optional<std::filesystem::path> item;
  bool operator==(const LibraryPathChange&) const = default;
};

// Nothing when the path does not matter: outside the watch list, too deep inside an item,
// or clutter (dot names, __MACOSX, desktop.ini, Thumbs.db) below the watched folder.
std::optional<LibraryPathChange> classify_library_path(const std::filesystem::path& path,
                                                       const std::vector<std::filesystem::path>& watch_list);

// The quiet-period marks of one watcher, one per kind; each counted change moves its mark.
class ChangeDebouncer {
 public:
  struct Due {
    bool addons = false;
    bool worlds = false;
    bool operator==(const Due&) const = default;
  };

  explicit ChangeDebouncer(std::chrono::nanoseconds quiet = kWatchQuietPeriod) : quiet_(quiet) {}
  void mark(const LibraryPathChange& change, SteadyTime now);
  // The kinds whose quiet period has passed; their marks are cleared.
  Due take_due(SteadyTime now);
  // Every pending kind, due or not.
  Due take_all();
  // When the earliest pending kind falls due.
  std::optional<SteadyTime> next_due() const;

 private:
  std::chrono::nanoseconds quiet_;
  std::optional<SteadyTime> addons_;
  std::optional<SteadyTime> worlds_;
};

// The shared watcher service. At most one watcher runs, and only while a configuration is
// stored and window "main" is visible and not minimised (or after restart_folder_watcher).
// A running watcher whose folders are unchanged is kept; one that is stopped or replaced first
// sends what it has counted, so no change is lost to a window event.
class LibraryWatcherState final : public LibraryWatchService {
 public:
  struct Options {
    std::shared_ptr<platform::FolderNotifierFactory> notifiers;
    std::shared_ptr<EventSink> events;
    std::shared_ptr<LibraryCache> cache;    // its entries are left alone when absent
    std::shared_ptr<FolderSizeCache> sizes; // sizes are left alone when absent
    // Window "main" as it is now; absent or unset means there is no window.
    std::function<std::shared_ptr<platform::WindowPort>()> main_window;
    std::shared_ptr<Clock> clock;  // the system clock when absent
  };

  explicit LibraryWatcherState(Options options);
  // Stops the running watcher without sending its pending events and waits for every thread.
  ~LibraryWatcherState() override;
  LibraryWatcherState(const LibraryWatcherState&) = delete;
  LibraryWatcherState& operator=(const LibraryWatcherState&) = delete;

  // Stores the configuration, then follows the window as update_watcher_for_window does.
  void set_watch_config(std::string root, std::vector<std::string> roots) override;
  // Forgets the configuration, then stops the running watcher.
  void release_watch_config() override;
  std::optional<WatchConfig> watch_config() const override;

  // Starts the watcher when the window is visible and not minimised and a configuration is
  // stored; otherwise stops it.
  void update_watcher_for_window();
  void stop_folder_watcher();
  // After a backup run: starts the watcher from the stored configuration whatever the window's
  // state; the next window event puts it back in step with the window.
  void restart_folder_watcher();
  // Whether a watcher runs, and for which folders.
  std::optional<WatchConfig> running_config() const;

 private:
  struct Running;
  struct Worker;

  // Callers hold the configuration lock.
  void start_library_watcher(const WatchConfig& config);
  void end(std::unique_ptr<Running> running, bool flush);
  void reap_finished_threads();

  Options options_;
  mutable std::mutex config_mutex_;
  std::optional<WatchConfig> config_;
  mutable std::mutex watcher_mutex_;
  std::unique_ptr<Running> running_;
  std::mutex threads_mutex_;
  std::vector<std::shared_ptr<Worker>> threads_;
};

}  // namespace tessaline
