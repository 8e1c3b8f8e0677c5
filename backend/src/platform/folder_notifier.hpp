#pragma once

// File-system change notification: a notifier watches folders recursively on a thread of its
// own and reports each change with its kind and absolute paths (each beginning with the text
// of the watched folder). Dropping the notifier ends the watching; no message arrives after
// its destructor has returned.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "support/result.hpp"

namespace tessaline::platform {

enum class ChangeKind {
  Created,
  Removed,
  ModifiedData,      // contents written, when the facility can tell
  ModifiedName,      // renamed or moved: reported for the old and for the new name
  ModifiedMtime,     // only the modification time changed
  ModifiedUnknown,   // modified, not further told (how writes in place are reported here)
  Access,
  Other,
};

struct FolderChange {
  ChangeKind kind;
  std::vector<std::filesystem::path> paths;
};

// The facility lost track (for example its queue overflowed); changes may have been missed.
struct NotifierError {
  std::string text;
};

using NotifierMessage = std::variant<FolderChange, NotifierError>;
using NotifierCallback = std::function<void(NotifierMessage)>;

class FolderNotifier {
 public:
  virtual ~FolderNotifier() = default;
  // Watches the folder and every folder below it, including folders created later.
  virtual Status watch_recursive(const std::filesystem::path& folder) = 0;
};

class FolderNotifierFactory {
 public:
  virtual ~FolderNotifierFactory() = default;
  // The callback runs on the notifier's thread, one message at a time.
  virtual Result<std::unique_ptr<FolderNotifier>> create(NotifierCallback callback) = 0;
};

// inotify. Writes in place arrive as ModifiedUnknown, moves as ModifiedName (old and new
// name), attribute changes are not reported, a queue overflow is a NotifierError.
class InotifyNotifierFactory final : public FolderNotifierFactory {
 public:
  Result<std::unique_ptr<FolderNotifier>> create(NotifierCallback callback) override;
};

// For tests: records the watched folders and lets the test deliver messages.
class ScriptedNotifierFactory final : public FolderNotifierFactory {
 public:
  Result<std::unique_ptr<FolderNotifier>> create(NotifierCallback callback) override;
  // Delivers a message to every notifier alive; returns how many received it.
  std::size_t deliver(const NotifierMessage& message);
  std::vector<std::filesystem::path> watched() const;
  std::size_t alive() const;
  void fail_creation(std::optional<std::string> error);

 private:
  struct Entry;
  class Notifier;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
  std::vector<std::filesystem::path> watched_;
  std::optional<std::string> creation_error_;
};

}  // namespace tessaline::platform
