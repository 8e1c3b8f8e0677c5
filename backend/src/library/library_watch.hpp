#pragma once

// What the library commands and the settings need of the folder watcher: a stored watch
// configuration (the game folder whose content folders are watched, and the scanned game folders
// whose worlds and option files are watched) that a library page holds while it is shown.
// Acquiring replaces the configuration; one release ends the watching however many acquires came
// before.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaline {

struct WatchConfig {
  std::string root;
  std::vector<std::string> roots;
  bool operator==(const WatchConfig&) const = default;
};

class LibraryWatchService {
 public:
  virtual ~LibraryWatchService() = default;
  // Replaces the stored configuration; the watcher (re)starts when window "main" is shown.
  virtual void set_watch_config(std::string root, std::vector<std::string> roots) = 0;
  // Forgets the configuration, then stops a running watcher.
  virtual void release_watch_config() = 0;
  virtual std::optional<WatchConfig> watch_config() const = 0;
};

// Keeps the configuration and watches nothing: the service in place until a folder watcher is
// registered instead.
class UnwatchedLibrary final : public LibraryWatchService {
 public:
  void set_watch_config(std::string root, std::vector<std::string> roots) override {
    std::lock_guard lock(mutex_);
    config_ = WatchConfig{std::move(root), std::move(roots)};
  }
  void release_watch_config() override {
    std::lock_guard lock(mutex_);
    config_.reset();
  }
  std::optional<WatchConfig> watch_config() const override {
    std::lock_guard lock(mutex_);
    return config_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<WatchConfig> config_;
};

}  // namespace tessaline
