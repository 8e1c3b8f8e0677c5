#include "platform/folder_notifier.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <set>
#include <thread>

#include "platform/os_error.hpp"

namespace tessaline::platform {
namespace fs = std::filesystem;
namespace {

constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_DELETE_SELF |
                                IN_ONLYDIR | IN_EXCL_UNLINK;

bool is_within(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

class InotifyNotifier final : public FolderNotifier {
 public:
  InotifyNotifier(int fd, int wake, NotifierCallback callback)
      : fd_(fd), wake_(wake), callback_(std::move(callback)) {
    thread_ = std::thread([this] { loop(); });
  }

  ~InotifyNotifier() override {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
    thread_.join();
    ::close(fd_);
    ::close(wake_);
  }

  Status watch_recursive(const fs::path& folder) override {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return fail(ec ? os_error_text(ec.value()) : folder.string() + " is not a folder");
    std::vector<fs::path> ignored;
    std::lock_guard lock(mutex_);
    int wd = ::inotify_add_watch(fd_, folder.c_str(), kMask);
    if (wd < 0) return fail(os_error_text(errno));
    dirs_[wd] = folder;
    roots_.insert(wd);
    add_children(folder, ignored);
    return ok();
  }

 private:
  // Adds watches below dir (not following links); found entries are collected as created.
  void add_children(const fs::path& dir, std::vector<fs::path>& found) {
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      found.push_back(it->path());
      std::error_code type_ec;
      if (!it->is_directory(type_ec) || it->is_symlink(type_ec)) continue;
      int wd = ::inotify_add_watch(fd_, it->path().c_str(), kMask | IN_DONT_FOLLOW);
      if (wd >= 0) dirs_[wd] = it->path();
    }
  }

  void add_tree(const fs::path& dir, std::vector<fs::path>& found) {
    int wd = ::inotify_add_watch(fd_, dir.c_str(), kMask | IN_DONT_FOLLOW);
    if (wd < 0) return;
    dirs_[wd] = dir;
    add_children(dir, found);
  }

  // A moved-away folder keeps its watches under the old name; drop them.
  void remove_tree(const fs::path& dir) {
    for (auto it = dirs_.begin(); it != dirs_.end();) {
      if (!roots_.contains(it->first) && is_within(it->second, dir)) {
        ::inotify_rm_watch(fd_, it->first);
        it = dirs_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void loop() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        callback_(NotifierError{os_error_text(errno)});
        return;
      }
      if (fds[1].revents) return;
      ssize_t length = ::read(fd_, buffer, sizeof buffer);
      if (length < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        callback_(NotifierError{os_error_text(errno)});
        return;
      }
      std::vector<NotifierMessage> messages;
      {
        std::lock_guard lock(mutex_);
        for (ssize_t offset = 0; offset < length;) {
          auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
          offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
          translate(*event, messages);
        }
      }
      for (auto& message : messages) callback_(std::move(message));
    }
  }

  void translate(const inotify_event& event, std::vector<NotifierMessage>& out) {
    if (event.mask & IN_Q_OVERFLOW) {
      out.emplace_back(NotifierError{"the change queue overflowed; changes may have been missed"});
      return;
    }
    auto dir = dirs_.find(event.wd);
    if (dir == dirs_.end()) return;
    if (event.mask & IN_IGNORED) {
      roots_.erase(event.wd);
      dirs_.erase(dir);
      return;
    }
    fs::path path = event.len > 0 && event.name[0] != '\0' ? dir->second / event.name : dir->second;
    bool is_dir = event.mask & IN_ISDIR;
    if (event.mask & IN_CREATE) {
      out.emplace_back(FolderChange{ChangeKind::Created, {path}});
      if (is_dir) {
        // Entries made before the new folder's watch existed would otherwise go unseen.
        std::vector<fs::path> found;
        add_tree(path, found);
        for (auto& entry : found) out.emplace_back(FolderChange{ChangeKind::Created, {std::move(entry)}});
      }
    } else if (event.mask & IN_DELETE) {
      out.emplace_back(FolderChange{ChangeKind::Removed, {path}});
    } else if (event.mask & IN_MOVED_FROM) {
      out.emplace_back(FolderChange{ChangeKind::ModifiedName, {path}});
      if (is_dir) remove_tree(path);
    } else if (event.mask & IN_MOVED_TO) {
      out.emplace_back(FolderChange{ChangeKind::ModifiedName, {path}});
      if (is_dir) {
        std::vector<fs::path> found;
        add_tree(path, found);
      }
    } else if (event.mask & IN_MODIFY) {
      out.emplace_back(FolderChange{ChangeKind::ModifiedUnknown, {path}});
    } else if ((event.mask & IN_DELETE_SELF) && roots_.contains(event.wd)) {
      out.emplace_back(FolderChange{ChangeKind::Removed, {path}});
    }
  }

  int fd_;
  int wake_;
  NotifierCallback callback_;
  std::mutex mutex_;
  std::map<int, fs::path> dirs_;
  std::set<int> roots_;
  std::thread thread_;
};

}  // namespace

Result<std::unique_ptr<FolderNotifier>> InotifyNotifierFactory::create(NotifierCallback callback) {
  int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return fail(os_error_text(errno));
  int wake = ::eventfd(0, EFD_CLOEXEC);
  if (wake < 0) {
    int saved = errno;
    ::close(fd);
    return fail(os_error_text(saved));
  }
  return std::unique_ptr<FolderNotifier>(std::make_unique<InotifyNotifier>(fd, wake, std::move(callback)));
}

struct ScriptedNotifierFactory::Entry {
  std::mutex mutex;
  NotifierCallback callback;
  bool alive = true;
};

class ScriptedNotifierFactory::Notifier final : public FolderNotifier {
 public:
  Notifier(ScriptedNotifierFactory& owner, std::shared_ptr<Entry> entry) : owner_(owner), entry_(std::move(entry)) {}
  ~Notifier() override {
    std::lock_guard lock(entry_->mutex);
    entry_->alive = false;
  }
  Status watch_recursive(const fs::path& folder) override {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return fail(folder.string() + " is not a folder");
    std::lock_guard lock(owner_.mutex_);
    owner_.watched_.push_back(folder);
    return ok();
  }

 private:
  ScriptedNotifierFactory& owner_;
  std::shared_ptr<Entry> entry_;
};

Result<std::unique_ptr<FolderNotifier>> ScriptedNotifierFactory::create(NotifierCallback callback) {
  std::lock_guard lock(mutex_);
  if (creation_error_) return fail(*creation_error_);
  auto entry = std::make_shared<Entry>();
  entry->callback = std::move(callback);
  entries_.push_back(entry);
  return std::unique_ptr<FolderNotifier>(std::make_unique<Notifier>(*this, entry));
}

std::size_t ScriptedNotifierFactory::deliver(const NotifierMessage& message) {
  std::vector<std::shared_ptr<Entry>> entries;
  {
    std::lock_guard lock(mutex_);
    entries = entries_;
  }
  std::size_t delivered = 0;
  for (auto& entry : entries) {
    std::lock_guard lock(entry->mutex);
    if (!entry->alive) continue;
    entry->callback(message);
    ++delivered;
  }
  return delivered;
}

std::vector<fs::path> ScriptedNotifierFactory::watched() const {
  std::lock_guard lock(mutex_);
  return watched_;
}

std::size_t ScriptedNotifierFactory::alive() const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (auto& entry : entries_) {
    std::lock_guard entry_lock(entry->mutex);
    count += entry->alive ? 1 : 0;
  }
  return count;
}

void ScriptedNotifierFactory::fail_creation(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  creation_error_ = std::move(error);
}

}  // namespace tessaline::platform
