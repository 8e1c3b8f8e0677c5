#include "library/folder_size_cache.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <thread>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include "config/event_sink.hpp"
#include "support/file_store.hpp"
#include "support/sleeper.hpp"
#include "support/task_pool.hpp"
#include "support/time.hpp"

namespace tessaline {
namespace {

constexpr std::size_t kPassSize = 10;
constexpr auto kPassPause = std::chrono::milliseconds(50);
constexpr auto kSaveInterval = std::chrono::seconds(5);

std::int64_t steady_ns(const Clock& clock) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(clock.steady_now().time_since_epoch()).count();
}

struct Listed {
  std::string name;
  unsigned char type;  // as the listing reports it; DT_UNKNOWN on file systems that do not say
};

std::uint64_t measure_open_folder(int folder_fd);

std::uint64_t measure_subfolder(int parent_fd, const char* name) {
  // O_NOFOLLOW: a link that appeared since the listing is still not followed.
  int fd = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  std::uint64_t size = measure_open_folder(fd);
  ::close(fd);
  return size;
}

std::uint64_t measure_entry(int folder_fd, const Listed& entry) {
  switch (entry.type) {
    case DT_LNK:
      return 0;
    case DT_DIR:
      return measure_subfolder(folder_fd, entry.name.c_str());
    default:
      break;
  }
  struct stat st {};
  if (::fstatat(folder_fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  if (S_ISLNK(st.st_mode)) return 0;
  if (S_ISDIR(st.st_mode)) return measure_subfolder(folder_fd, entry.name.c_str());
  return st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Takes a descriptor it does not own; the listing uses a duplicate of it.
std::uint64_t measure_open_folder(int folder_fd) {
  int list_fd = ::dup(folder_fd);
  if (list_fd < 0) return 0;
  DIR* dir = ::fdopendir(list_fd);
  if (dir == nullptr) {
    ::close(list_fd);
    return 0;
  }
  std::vector<Listed> entries;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({std::string(name), entry->d_type});
  }
  ::closedir(dir);
  if (entries.empty()) return 0;

  // Each level splits its entries across the pool; a waiting thread runs other queued parts,
  // so nested walks never wait on each other.
  return tbb::parallel_reduce(
      tbb::blocked_range<std::size_t>(0, entries.size()), std::uint64_t{0},
      [&](const tbb::blocked_range<std::size_t>& range, std::uint64_t sum) {
        for (std::size_t i = range.begin(); i != range.end(); ++i) sum += measure_entry(folder_fd, entries[i]);
        return sum;
      },
      [](std::uint64_t a, std::uint64_t b) { return a + b; });
}

}  // namespace

std::uint64_t compute_folder_size(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::uint64_t size = 0;
  try {
    size = measure_open_folder(fd);
  } catch (...) {
    size = 0;  // out of memory for a listing: the folder counts as unreadable
  }
  ::close(fd);
  return size;
}

std::vector<std::uint64_t> compute_path_sizes(const std::vector<std::string>& paths) {
  std::vector<std::uint64_t> sizes(paths.size(), 0);
  tbb::parallel_for(std::size_t{0}, paths.size(), [&](std::size_t i) {
    struct stat st {};
    if (::stat(paths[i].c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) sizes[i] = compute_folder_size(paths[i]);
    else if (st.st_size > 0) sizes[i] = static_cast<std::uint64_t>(st.st_size);
  });
  return sizes;
}

// ------------------------------------------------------------------ the cache

std::shared_ptr<FolderSizeCache> FolderSizeCache::load(const std::filesystem::path& data_folder, Options options) {
  auto cache = std::shared_ptr<FolderSizeCache>(new FolderSizeCache(data_folder, std::move(options)));
  auto data = cache->store_->load_or<FolderSizeCacheData>({}, read_folder_size_cache);
  cache->entries_.insert(data.entries.begin(), data.entries.end());
  cache->saved_entries_ = cache->entries_.size();
  return cache;
}

FolderSizeCache::FolderSizeCache(std::filesystem::path data_folder, Options options) : options_(std::move(options)) {
  if (!options_.sleeper) options_.sleeper = std::make_shared<RealSleeper>();
  if (!options_.measure) options_.measure = [](const std::string& path) { return compute_folder_size(path); };
  if (!options_.clock) options_.clock = system_clock();
  // A cache starts over from an unusable file: nothing worth keeping aside.
  store_ = std::make_unique<JsonFileStore>(
      data_folder / kFolderSizeCacheFile,
      JsonFileStoreOptions{.log_tag = "[FolderSizeCache]", .keep_corrupt_copy = false}, options_.fs);
}

FolderSizeCache::~FolderSizeCache() = default;

const std::filesystem::path& FolderSizeCache::file() const { return store_->file(); }

std::optional<std::uint64_t> FolderSizeCache::cached_size(const std::string& path, std::int64_t mtime_ms) const {
  std::shared_lock lock(entries_mutex_);
  auto found = entries_.find(path);
  if (found == entries_.end() || found->second.mtime_ms != mtime_ms) return std::nullopt;
  return found->second.size;
}

void FolderSizeCache::queue(std::string path, std::int64_t mtime_ms, bool start) {
  {
    std::lock_guard lock(pending_mutex_);
    auto [it, inserted] = pending_.try_emplace(std::move(path), mtime_ms);
    if (!inserted && it->second < mtime_ms) it->second = mtime_ms;
  }
  if (start && !running_.exchange(true)) start_worker();
}

bool FolderSizeCache::store(const std::string& path, std::uint64_t size, std::int64_t mtime_ms) {
  std::unique_lock lock(entries_mutex_);
  FolderSizeCacheEntry entry{size, mtime_ms};
  auto [it, inserted] = entries_.try_emplace(path, entry);
  if (!inserted) {
    if (it->second == entry) return false;
    it->second = entry;
  }
  ++unsaved_;
  return true;
}

bool FolderSizeCache::forget(const std::string& path) {
  bool removed;
  {
    std::unique_lock lock(entries_mutex_);
    removed = entries_.erase(path) > 0;
    if (removed) ++unsaved_;
  }
  if (removed) save();
  return removed;
}

std::map<std::string, FolderSizeCacheEntry> FolderSizeCache::entries() const {
  std::shared_lock lock(entries_mutex_);
  return {entries_.begin(), entries_.end()};
}

void FolderSizeCache::save() {
  last_save_ns_ = steady_ns(*options_.clock);
  std::size_t taken = 0;
  // Saves of this file run one at a time and write the newest entries.
  const auto saved = store_->save_latest([this, &taken] {
    std::shared_lock lock(entries_mutex_);
    taken += unsaved_.exchange(0);
    saved_entries_ = entries_.size();
    return json::encode(FolderSizeCacheData{{entries_.begin(), entries_.end()}});
  });
  if (!saved) unsaved_ += taken;  // still to be written
}

bool FolderSizeCache::save_due(bool finished) const {
  const std::size_t unsaved = unsaved_;
  if (unsaved == 0) return false;
  if (finished) return true;
  const auto since = std::chrono::nanoseconds(steady_ns(*options_.clock) - last_save_ns_);
  return since >= kSaveInterval && unsaved >= saved_entries_;
}

void FolderSizeCache::set_sizes_listener(std::function<void(const std::vector<FolderSizeUpdate>&)> listener) {
  std::lock_guard lock(listener_mutex_);
  listener_ = std::move(listener);
}

void FolderSizeCache::start_worker() {
  auto task = [self = shared_from_this()] { self->run_worker(); };
  if (options_.pool && options_.pool->post(task)) return;
  try {
    std::thread(task).detach();
  } catch (...) {
    running_ = false;  // the next queued folder tries again
  }
}

void FolderSizeCache::run_worker() {
  last_save_ns_ = steady_ns(*options_.clock);
  bool tried_last_save = false;  // a save that fails is not repeated at once
  for (;;) {
    std::vector<std::pair<std::string, std::int64_t>> pass;
    {
      std::unique_lock lock(pending_mutex_);
      // The flag drops under the queue's lock: a folder queued after this sees no worker and
      // starts one, a folder queued before is in this pass. The last save comes first, so that
      // a folder queued meanwhile joins this worker rather than racing a new one.
      while (pending_.empty()) {
        if (tried_last_save || !save_due(true)) {
          running_ = false;
          return;
        }
        tried_last_save = true;
        lock.unlock();
        save();
        lock.lock();
      }
      tried_last_save = false;
      while (!pending_.empty() && pass.size() < kPassSize) {
        auto node = pending_.extract(pending_.begin());
        pass.emplace_back(std::move(node.key()), node.mapped());
      }
    }

    std::vector<FolderSizeUpdate> updates;
    for (auto& [path, mtime_ms] : pass) {
      std::uint64_t size = 0;
      if (auto known = cached_size(path, mtime_ms)) {
        size = *known;
      } else {
        try {
          size = options_.measure(path);
        } catch (...) {
          size = 0;
        }
        store(path, size, mtime_ms);
      }
      updates.push_back({std::move(path), size});
    }
    if (save_due(false)) save();
    if (!updates.empty()) {
      std::function<void(const std::vector<FolderSizeUpdate>&)> listener;
      {
        std::lock_guard lock(listener_mutex_);
        listener = listener_;
      }
      if (listener) listener(updates);
      if (options_.events) {
        try {
          options_.events->emit(kSizesUpdatedEvent, json::encode(updates));
        } catch (...) {
        }
      }
    }
    if (!options_.sleeper->sleep_for(kPassPause)) {
      // The program is ending: what was measured is kept.
      if (save_due(true)) save();
      std::lock_guard lock(pending_mutex_);
      running_ = false;
      return;
    }
  }
}

}  // namespace tessaline
