/*
 * Turns raw folder change messages into two debounced events, "addons-updated" and
 * "worlds-updated". The notifier's callback pushes messages into a channel; one thread per watcher
 * drains it, classifies each path against the watch list, drops stale folder sizes at once and
 * marks the lists as changed. Once a mark has been quiet long enough, the matching cache is
 * cleared and the event sent. The service starts and stops watchers as the stored configuration
 * and the main window's state demand. Where both are held, the configuration mutex is taken before
 * the watcher mutex.
 */
#include "library/library_watcher.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <string_view>

#include "config/event_sink.hpp"
#include "game/minecraft_paths.hpp"
#include "library/folder_size_cache.hpp"
#include "library/library_cache.hpp"
#include "platform/window_port.hpp"
#include "shell/local_file.hpp"
#include "support/log.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace fs = std::filesystem;

namespace {

// What a change below a watched folder touches. AddonsWithoutSize changes the add-on list but
// names no item whose size could be stale.
enum class Meaning { None, Addons, AddonsWithoutSize, Worlds };

Meaning meaning_of(std::string_view name) {
  if (name == "resource_packs" || name == "behavior_packs" || name == "skin_packs" ||
      name == "development_resource_packs" || name == "development_behavior_packs" ||
      name == "development_skin_packs")
    return Meaning::Addons;
  if (name == "minecraftpe") return Meaning::AddonsWithoutSize;
  if (name == "minecraftWorlds") return Meaning::Worlds;
  return Meaning::None;
}

bool is_clutter(const std::string& name) {
  // front() on an empty string is undefined, so this test has to come first.
  if (name.empty()) return false;
  return name.front() == '.' || name == "__MACOSX" || name == "desktop.ini" || name == "Thumbs.db";
}

// Empty components are dropped because a trailing separator yields one: "a/b/" and "a/b" give the
// same parts.
std::vector<std::string> parts_of(const fs::path& path) {
  std::vector<std::string> parts;
  for (const auto& part : path)
    if (!part.empty()) parts.push_back(part.string());
  return parts;
}

// The components of `path` below `folder`, when it lies in it.
std::optional<std::vector<std::string>> below(const std::vector<std::string>& path, const std::vector<std::string>& folder) {
  // Comparing whole components keeps "skin_packs_old" from counting as inside "skin_packs". The
  // folder itself gives an empty list, not nullopt.
  if (folder.empty() || path.size() < folder.size()) return std::nullopt;
  if (!std::equal(folder.begin(), folder.end(), path.begin())) return std::nullopt;
  return std::vector<std::string>(path.begin() + static_cast<std::ptrdiff_t>(folder.size()), path.end());
}

}  // namespace

// Pack folders come from `root` alone, while worlds and option folders come from each scanned
// root. The order matters: classification takes the first folder that matches.
std::vector<fs::path> library_watch_list(const std::string& root, const std::vector<std::string>& roots) {
  auto list = game_pack_folders(root);
  for (const auto& scanned : roots) {
    list.push_back(fs::path(scanned) / "minecraftWorlds");
    list.push_back(fs::path(scanned) / "minecraftpe");
  }
  return list;
}

bool counts_as_library_change(platform::ChangeKind kind) {
  using platform::ChangeKind;
  switch (kind) {
    case ChangeKind::Created:
    case ChangeKind::Removed:
    case ChangeKind::ModifiedData:
    case ChangeKind::ModifiedName:
    case ChangeKind::ModifiedMtime:
      return true;
    default:
      return false;
  }
}

// Example: for "behavior_packs/P/texts/en.lang" the rest is {P, texts, en.lang}, three parts, so
// it counts and the item is "behavior_packs/P". One level deeper gives four parts and nullopt.
std::optional<LibraryPathChange> classify_library_path(const fs::path& path, const std::vector<fs::path>& watch_list) {
  const auto parts = parts_of(path);
  // A change counts up to a file one folder inside a pack or world; deeper ones are the game's
  // own churn (textures, database files) or follow from a shallower change anyway.
  std::optional<std::vector<std::string>> rest;
  fs::path watched;
  for (const auto& folder : watch_list) {
    auto inside = below(parts, parts_of(folder));
    if (inside && inside->size() <= 3) {
      rest = std::move(inside);
      watched = folder;
      break;
    }
  }
  if (!rest) return std::nullopt;
  // Only names below the watched folder: a game folder kept under a dot folder is still watched.
  if (std::ranges::any_of(*rest, is_clutter)) return std::nullopt;

  // The watched folder's own name tells the kind, so a game folder that happens to lie below a
  // folder named like a content folder is still read right.
  LibraryPathChange change;
  switch (meaning_of(watched.filename().string())) {
    case Meaning::None:
      return std::nullopt;
    case Meaning::AddonsWithoutSize:
      change.addons = true;
      return change;
    case Meaning::Addons:
      change.addons = true;
      break;
    case Meaning::Worlds:
      // Files inside a world's database change all the time while the game runs; they make the
      // world's size stale but not the world list.
      change.worlds = !(rest->size() >= 3 && text::ascii_iequals((*rest)[1], "db"));
      break;
  }
  // With an empty rest the watched folder itself changed: the list is marked, but there is no
  // single item whose size to forget.
  if (!rest->empty()) change.item = watched / (*rest)[0];
  return change;
}

// Each new change moves the mark forward, so a steady stream of changes postpones the event until
// it pauses. With a quiet time of 5, changes at 10 and 14 become due at 19, not 15. The max keeps
// an earlier `now` from pulling a mark back.
void ChangeDebouncer::mark(const LibraryPathChange& change, SteadyTime now) {
  if (change.addons) addons_ = std::max(addons_.value_or(now), now);
  if (change.worlds) worlds_ = std::max(worlds_.value_or(now), now);
}

// Add-ons and worlds run out independently. A mark that is due is cleared as it is reported, so
// one burst gives one event.
ChangeDebouncer::Due ChangeDebouncer::take_due(SteadyTime now) {
  Due due;
  auto passed = [&](std::optional<SteadyTime>& mark) {
    if (!mark || now - *mark < quiet_) return false;
    mark.reset();
    return true;
  };
  due.addons = passed(addons_);
  due.worlds = passed(worlds_);
  return due;
}

// Ignores the quiet time; used when the watcher ends and nothing would be left to send the marks
// later.
ChangeDebouncer::Due ChangeDebouncer::take_all() {
  Due due{addons_.has_value(), worlds_.has_value()};
  addons_.reset();
  worlds_.reset();
  return due;
}

// The earlier of the two due times, or nullopt when nothing is marked. The loop uses it to shorten
// its wait.
std::optional<SteadyTime> ChangeDebouncer::next_due() const {
  std::optional<SteadyTime> first;
  for (const auto& mark : {addons_, worlds_})
    if (mark && (!first || *mark + quiet_ < *first)) first = *mark + quiet_;
  return first;
}

// ------------------------------------------------------------------ the watching thread

// From the notifier and the service to one watching thread; never shared between watchers.
struct LibraryWatchChannel {
  // Flush sends pending changes before the thread ends; Discard ends it without sending them.
  enum class End { None, Flush, Discard };
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<platform::NotifierMessage> messages;
  End end = End::None;

  void push(platform::NotifierMessage message) {
    {
      std::lock_guard lock(mutex);
      messages.push_back(std::move(message));
    }
    // Notifying after the lock is released spares the woken thread from blocking on the mutex at
    // once.
    wake.notify_one();
  }
  void close(End how) {
    {
      std::lock_guard lock(mutex);
      end = how;
    }
    wake.notify_one();
  }
};

struct LibraryWatcherState::Running {
  WatchConfig config;
  // Content folders that did not exist at the start and so are not watched.
  std::vector<fs::path> missing;
  // Must be dropped before the channel is closed, or its last messages could arrive after the
  // thread has gone.
  std::unique_ptr<platform::FolderNotifier> notifier;
  std::shared_ptr<LibraryWatchChannel> channel;
};

struct LibraryWatcherState::Worker {
  std::thread thread;
  // Set as the thread's last step, so joining a worker that is done hardly waits.
  std::atomic<bool> done{false};
};

namespace {

struct LoopContext {
  std::vector<fs::path> watch_list;
  std::shared_ptr<EventSink> events;
  std::shared_ptr<LibraryCache> cache;
  std::shared_ptr<FolderSizeCache> sizes;
  std::shared_ptr<Clock> clock;
};

// The cache is cleared before the event goes out, so a listener that lists again at once does not
// get the old lists.
void send(const LoopContext& context, ChangeDebouncer::Due due) {
  if (due.addons) {
    if (context.cache) context.cache->clear_addons();
    if (context.events) context.events->emit("addons-updated");
  }
  if (due.worlds) {
    if (context.cache) context.cache->clear_worlds();
    if (context.events) context.events->emit("worlds-updated");
  }
}

void take_message(const LoopContext& context, ChangeDebouncer& marks, const platform::NotifierMessage& message) {
  if (auto* error = std::get_if<platform::NotifierError>(&message)) {
    logf("[watcher] event error: {}", error->text);
    return;
  }
  const auto& change = std::get<platform::FolderChange>(message);
  if (!counts_as_library_change(change.kind)) return;
  LibraryPathChange counted;
  // One message can carry several paths; their meanings are merged into a single mark.
  for (const auto& path : change.paths) {
    auto meaning = classify_library_path(path, context.watch_list);
    if (!meaning) continue;
    counted.addons |= meaning->addons;
    counted.worlds |= meaning->worlds;
    // Sizes are forgotten immediately, not after the quiet time, and also for changes inside a
    // world's "db" folder, which mark no list.
    if (meaning->item && context.sizes) context.sizes->forget(normalize_path(meaning->item->string()));
  }
  marks.mark(counted, context.clock->steady_now());
}

void watch_loop(const LoopContext& context, const std::shared_ptr<LibraryWatchChannel>& channel) {
  using End = LibraryWatchChannel::End;
  ChangeDebouncer marks;
  for (;;) {
    std::deque<platform::NotifierMessage> batch;
    End end = End::None;
    {
      std::unique_lock lock(channel->mutex);
      // Sleeps for the poll interval at most, less if a mark falls due sooner. An overdue mark
      // would give a negative wait, which the clamp turns into zero.
      auto wait = std::chrono::nanoseconds(kWatchPollInterval);
      if (auto due = marks.next_due())
        wait = std::clamp<std::chrono::nanoseconds>(*due - context.clock->steady_now(), {}, wait);
      channel->wake.wait_for(lock, wait, [&] { return !channel->messages.empty() || channel->end != End::None; });
      // Taking the whole queue under the lock lets the batch be handled without it, so the
      // notifier can keep pushing meanwhile.
      batch.swap(channel->messages);
      end = channel->end;
    }
    // Handled before `end` is looked at: a flush then includes the last batch, and even a discard
    // still forgets the stale sizes.
    for (const auto& message : batch) take_message(context, marks, message);
    if (end == End::Discard) return;
    if (end == End::Flush) {
      send(context, marks.take_all());
      return;
    }
    send(context, marks.take_due(context.clock->steady_now()));
  }
}

}  // namespace

// ------------------------------------------------------------------ the service

LibraryWatcherState::LibraryWatcherState(Options options) : options_(std::move(options)) {
  if (!options_.clock) options_.clock = system_clock();
}

// Ends the current watcher without sending its pending changes, then joins every remaining thread,
// including those of earlier watchers that may still be flushing.
LibraryWatcherState::~LibraryWatcherState() {
  std::unique_ptr<Running> running;
  {
    std::lock_guard lock(watcher_mutex_);
    running = std::move(running_);
  }
  end(std::move(running), false);
  std::lock_guard lock(threads_mutex_);
  for (auto& worker : threads_)
    if (worker->thread.joinable()) worker->thread.join();
}

void LibraryWatcherState::set_watch_config(std::string root, std::vector<std::string> roots) {
  {
    std::lock_guard lock(config_mutex_);
    config_ = WatchConfig{std::move(root), std::move(roots)};
  }
  // Called after the lock is released, since it takes the same mutex itself.
  update_watcher_for_window();
}

void LibraryWatcherState::release_watch_config() {
  {
    std::lock_guard lock(config_mutex_);
    // Cleared before the stop, so a window update arriving in between finds no configuration to
    // start from.
    config_.reset();
  }
  stop_folder_watcher();
}

std::optional<WatchConfig> LibraryWatcherState::watch_config() const {
  std::lock_guard lock(config_mutex_);
  return config_;
}

// The configuration actually being watched; it is empty while the window is hidden even though
// watch_config() still holds one.
std::optional<WatchConfig> LibraryWatcherState::running_config() const {
  std::lock_guard lock(watcher_mutex_);
  if (!running_) return std::nullopt;
  return running_->config;
}

void LibraryWatcherState::update_watcher_for_window() {
  auto window = options_.main_window ? options_.main_window() : nullptr;
  if (!window) return stop_folder_watcher();
  auto minimized = window->is_minimized();
  auto visible = window->is_visible();
  // An unknown visibility counts as hidden, whereas an unknown minimized state below does not stop
  // the watcher.
  if (!visible || !*visible) return stop_folder_watcher();
  if (minimized && *minimized) return stop_folder_watcher();

  // Held through the start, so the configuration cannot be replaced or released halfway. The start
  // and stop functions therefore must not lock it.
  std::lock_guard lock(config_mutex_);
  if (!config_) return stop_folder_watcher();
  start_library_watcher(*config_);
}

// Does not look at the window. A running watcher with the same folders is kept unless one that was
// missing now exists.
void LibraryWatcherState::restart_folder_watcher() {
  std::lock_guard lock(config_mutex_);
  if (config_) start_library_watcher(*config_);
}

void LibraryWatcherState::stop_folder_watcher() {
  std::unique_ptr<Running> running;
  {
    std::lock_guard lock(watcher_mutex_);
    // Only the pointer is moved under the lock; the notifier is torn down after it is released.
    running = std::move(running_);
  }
  end(std::move(running), true);
}

void LibraryWatcherState::end(std::unique_ptr<Running> running, bool flush) {
  if (!running) return;
  // Dropping the notifier first puts every change it saw into the channel, so the thread
  // sends them before it ends.
  running->notifier.reset();
  // Only signals the thread and does not wait for it; joining is left to the reaper or the
  // destructor.
  running->channel->close(flush ? LibraryWatchChannel::End::Flush : LibraryWatchChannel::End::Discard);
}

void LibraryWatcherState::start_library_watcher(const WatchConfig& config) {
  {
    // The same folders, all that exist still watched: keep it, with its pending changes.
    std::lock_guard lock(watcher_mutex_);
    if (running_ && running_->config == config &&
        std::ranges::none_of(running_->missing, [](const fs::path& folder) {
          // A folder that cannot be queried counts as still missing and so forces no restart.
          std::error_code ec;
          return fs::is_directory(folder, ec);
        }))
      return;
  }
  stop_folder_watcher();
  // Without scanned roots nothing is watched, even if `root` is set. The old watcher has been
  // stopped by then.
  if (config.roots.empty() || !options_.notifiers) return;

  // Shared by the notifier's callback and the thread, so it lives until both have let go of it.
  auto channel = std::make_shared<LibraryWatchChannel>();
  auto notifier = options_.notifiers->create([channel](platform::NotifierMessage message) {
    channel->push(std::move(message));
  });
  if (!notifier) {
    logf("[watcher] failed to create watcher: {}", notifier.error());
    return;
  }

  auto running = std::make_unique<Running>();
  running->config = config;
  running->channel = channel;
  LoopContext context{library_watch_list(config.root, config.roots), options_.events, options_.cache, options_.sizes,
                      options_.clock};
  // Changes seen before the thread starts simply wait in the channel.
  for (const auto& folder : context.watch_list)
    if (!(*notifier)->watch_recursive(folder)) running->missing.push_back(folder);
  running->notifier = std::move(*notifier);

  reap_finished_threads();
  auto worker = std::make_shared<Worker>();
  // The raw pointer stays valid because the worker is kept in `threads_` until its thread has been
  // joined.
  worker->thread = std::thread([context = std::move(context), channel, worker_ref = worker.get()] {
    watch_loop(context, channel);
    worker_ref->done = true;
  });
  {
    std::lock_guard lock(threads_mutex_);
    threads_.push_back(std::move(worker));
  }

  // Usually null, as the stop above emptied `running_`; a watcher found here is still flushed and
  // ended instead of being destroyed with its channel open.
  std::unique_ptr<Running> replaced;
  {
    std::lock_guard lock(watcher_mutex_);
    replaced = std::exchange(running_, std::move(running));
  }
  end(std::move(replaced), true);
}

// Joins only threads that have reported done, so starting a watcher does not wait for an older one
// still flushing.
void LibraryWatcherState::reap_finished_threads() {
  std::lock_guard lock(threads_mutex_);
  std::erase_if(threads_, [](const std::shared_ptr<Worker>& worker) {
    if (!worker->done) return false;
    worker->thread.join();
    return true;
  });
}

}  // namespace tessaline
