/*
 * Checks how changes in the game folders turn into addons-updated and worlds-updated events, in
 * three layers. The first two tests touch neither disk nor threads: one classifies paths against a
 * watch list, the other feeds chosen times to the debouncer. The next layer drives
 * LibraryWatcherState through a scripted notifier and a recording window, so deliveries and window
 * states are exact while the quiet period still runs in real time. The last layer builds the app
 * on real folders and works through commands and window events. In both service layers the watcher
 * runs after a watch configuration is set, and checks for silence first wait out the quiet period.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "app/app.hpp"
#include "config/event_sink.hpp"
#include "game/minecraft_paths.hpp"
#include "library/folder_size_cache.hpp"
#include "library/library_cache.hpp"
#include "library/library_watcher.hpp"
#include "platform/window_port.hpp"
#include "shell/window_events.hpp"
#include "support/app_fixture.hpp"
#include "support/eventually.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/world_fixture.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::ChangeKind;
using platform::FolderChange;
using testing::eventually;
using testing::write_file;

// ------------------------------------------------------------------ what a path means

TEST(LibraryWatchPaths, ClassifiesByWatchedFolderDepthAndDatabase) {
  // The game folder lies below a dot folder, as it does under ~/.local/share.
  const fs::path root = "/home/u/.local/share/mc/com.mojang";
  const fs::path other = "/srv/games/com.mojang";
  // The first argument is the current game folder, which contributes its pack folders and worlds;
  // the second lists the scanned folders, which contribute worlds and minecraftpe. The two
  // assertions pin the order: the current folder's packs come first and the last scanned folder's
  // minecraftpe comes last.
  const auto list = library_watch_list(root.string(), {root.string(), other.string()});
  ASSERT_EQ(list.front(), root / "resource_packs");
  ASSERT_EQ(list.back(), other / "minecraftpe");

  // An empty expected value means the path is ignored. That differs from a change whose item is
  // empty, which still counts but names no single pack or world, as for the watched folder itself.
  struct Case {
    fs::path path;
    std::optional<LibraryPathChange> expected;
  };
  // The fields are, in order, whether the add-on list is stale, whether the world list is stale,
  // and the pack or world folder whose size is affected.
  auto addon = [](fs::path item) { return LibraryPathChange{true, false, std::move(item)}; };
  auto world = [](fs::path item) { return LibraryPathChange{false, true, std::move(item)}; };
  const fs::path P = root / "resource_packs" / "P";
  const fs::path W = root / "minecraftWorlds" / "W";
  // Depth is counted from the watched folder: P is level one, P/textures/stone.png is level three
  // and still counts, P/textures/blocks/stone.png is level four and does not. Database files are
  // picked out before that matters, and the DB row shows that the folder name matches in either
  // case. The db folder itself is an ordinary world change.
  const Case cases[] = {
      {P, addon(P)},
      {P / "manifest.json", addon(P)},
      {P / "textures" / "stone.png", addon(P)},
      {P / "textures" / "blocks" / "stone.png", std::nullopt},  // too deep inside the pack
      {root / "resource_packs", LibraryPathChange{true, false, std::nullopt}},
      {root / "development_skin_packs" / "S", addon(root / "development_skin_packs" / "S")},
      {W / "level.dat", world(W)},
      {W / "db", world(W)},
      // Database files make only the world's size stale.
      {W / "db" / "000005.ldb", LibraryPathChange{false, false, W}},
      {W / "DB" / "CURRENT", LibraryPathChange{false, false, W}},
      {root / "minecraftpe" / "options.txt", LibraryPathChange{true, false, std::nullopt}},
      {other / "minecraftWorlds" / "W2" / "level.dat", world(other / "minecraftWorlds" / "W2")},
      {other / "minecraftpe" / "global_resource_packs.json", LibraryPathChange{true, false, std::nullopt}},
      // Only the current game folder's packs are watched.
      {other / "resource_packs" / "Q", std::nullopt},
      {root / "minecraftpe", LibraryPathChange{true, false, std::nullopt}},
      // Clutter below the watched folder, at any depth.
      {root / "resource_packs" / ".P" / "manifest.json", std::nullopt},
      {P / ".git", std::nullopt},
      {root / "resource_packs" / "__MACOSX", std::nullopt},
      {P / "desktop.ini", std::nullopt},
      {W / "Thumbs.db", std::nullopt},
      {root, std::nullopt},
      {"/elsewhere/resource_packs/P", std::nullopt},
  };
  // The path is streamed into the message because the loop shares one assertion, so a failure
  // would otherwise not tell which row broke.
  for (const auto& c : cases) EXPECT_EQ(classify_library_path(c.path, list), c.expected) << c.path;
}

// ------------------------------------------------------------------ quiet period

TEST(ChangeDebouncer, EachKindFallsDueAfterItsOwnQuietPeriod) {
  const LibraryPathChange addons{true, false, {}};
  const LibraryPathChange worlds{false, true, {}};
  using Due = ChangeDebouncer::Due;
  // Times are passed in rather than read from a clock, so the borders of the quiet period can be
  // tested to the millisecond without sleeping.
  const SteadyTime t0{10s};
  ChangeDebouncer marks;
  EXPECT_EQ(marks.next_due(), std::nullopt);

  // A burst with gaps below 300 ms is one change, due 300 ms after its last part.
  marks.mark(addons, t0);
  // The second mark moves the due time from t0 + 300 ms to t0 + 500 ms. Nothing is due at 499 ms,
  // and at exactly 500 ms the change is, so the border is inclusive.
  marks.mark(addons, t0 + 200ms);
  EXPECT_EQ(marks.take_due(t0 + 499ms), Due{});
  EXPECT_EQ(marks.next_due(), t0 + 500ms);
  EXPECT_EQ(marks.take_due(t0 + 500ms), (Due{true, false}));
  // Taking a due mark clears it, so the same burst cannot be reported twice.
  EXPECT_EQ(marks.take_due(t0 + 900ms), Due{});

  // Kinds are independent; a mark never moves back.
  marks.mark(worlds, t0);
  marks.mark(addons, t0 + 100ms);
  // This mark is older than the one before it and must not win: add-ons stay due at t0 + 400 ms,
  // not t0 + 350 ms. Until then next_due gives the earlier of the two kinds, worlds at t0 + 300
  // ms.
  marks.mark(addons, t0 + 50ms);
  EXPECT_EQ(marks.next_due(), t0 + 300ms);
  EXPECT_EQ(marks.take_due(t0 + 300ms), (Due{false, true}));
  EXPECT_EQ(marks.take_due(t0 + 399ms), Due{});
  EXPECT_EQ(marks.take_due(t0 + 400ms), (Due{true, false}));

  // Both in one pass; a database-only change marks nothing.
  marks.mark(LibraryPathChange{true, true, {}}, t0);
  // Had this database change counted as a world change, worlds would be due at t0 + 550 ms and the
  // check at t0 + 300 ms would return add-ons alone.
  marks.mark(LibraryPathChange{false, false, fs::path("/w")}, t0 + 250ms);
  EXPECT_EQ(marks.take_due(t0 + 300ms), (Due{true, true}));

  // Flushing takes whatever is pending, due or not.
  marks.mark(worlds, t0);
  EXPECT_EQ(marks.take_all(), (Due{false, true}));
  EXPECT_EQ(marks.take_all(), Due{});
}

// ------------------------------------------------------------------ the service, scripted

using Names = std::vector<std::string>;

// Runs the service against scripted collaborators. Tests set a configuration with acquire, feed
// changes in through deliver and read the results from the event sink, the list cache and the size
// cache. The fixture shares those objects with the service through shared pointers, so both sides
// see the same state.
class WatcherService : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"resource_packs", "behavior_packs", "minecraftWorlds", "minecraftpe"})
      fs::create_directories(root() / name);
    // The measuring function is a constant, so no folder is walked; the tests put in the sizes
    // they need themselves.
    sizes_ = FolderSizeCache::load(dir_.path() / "data", {.measure = [](const std::string&) { return 1u; }});
    // The window is handed over as a callback that reads window_ at the time of the call. That is
    // what lets a test swap the window or set it to null after the service has been built.
    watcher_ = std::make_unique<LibraryWatcherState>(LibraryWatcherState::Options{
        .notifiers = notifiers_,
        .events = events_,
        .cache = cache_,
        .sizes = sizes_,
        .main_window = [this] { return window_; },
    });
  }

  fs::path root() const { return dir_.path() / "game"; }
  void acquire() { watcher_->set_watch_config(root().string(), {root().string()}); }
  bool running() const { return watcher_->running_config().has_value(); }
  // Expects the factory to report one receiving notifier, so a delivery made while the watcher is
  // stopped fails the test. ASSERT_EQ returns from this helper only; the calling test goes on.
  void deliver(ChangeKind kind, std::vector<fs::path> paths) {
    ASSERT_EQ(notifiers_->deliver(FolderChange{kind, std::move(paths)}), 1u);
  }
  // Stores empty lists under a key. An empty list is still a value, so has_value tells a cleared
  // cache from one that merely holds nothing.
  void fill_cache() {
    cache_->store_addons("k", {});
    cache_->store_worlds("k", {});
  }

  TempDir dir_;
  std::shared_ptr<platform::ScriptedNotifierFactory> notifiers_ = std::make_shared<platform::ScriptedNotifierFactory>();
  std::shared_ptr<RecordingEventSink> events_ = std::make_shared<RecordingEventSink>();
  std::shared_ptr<LibraryCache> cache_ = std::make_shared<LibraryCache>();
  std::shared_ptr<FolderSizeCache> sizes_;
  std::shared_ptr<platform::RecordingWindow> window_ = std::make_shared<platform::RecordingWindow>();
  // Declared last so that it is destroyed first, while window_, which its callback reads, and the
  // other members still exist.
  std::unique_ptr<LibraryWatcherState> watcher_;
};

// Walks one service through the conditions for running: a configuration with at least one scanned
// folder, and a window that exists, answers, is visible and is not minimised. The steps build on
// each other, so their order matters.
TEST_F(WatcherService, RunsOnlyWhileConfiguredAndTheWindowIsShown) {
  watcher_->update_watcher_for_window();
  EXPECT_FALSE(running());

  // No scanned game folders: nothing at all is watched.
  watcher_->set_watch_config(root().string(), {});
  EXPECT_FALSE(running());
  EXPECT_EQ(notifiers_->alive(), 0u);

  // Only the folders that exist; the current folder's worlds twice when it is also scanned.
  acquire();
  ASSERT_TRUE(running());
  EXPECT_EQ(notifiers_->watched(),
            (std::vector<fs::path>{root() / "resource_packs", root() / "behavior_packs", root() / "minecraftWorlds",
                                   root() / "minecraftWorlds", root() / "minecraftpe"}));

  // Resizes and focus changes keep the running watcher.
  watcher_->update_watcher_for_window();
  // Setting an equal configuration again must not restart anything. The list of watched folders
  // grows with each start, so a size still at five shows that there was no second one.
  acquire();
  EXPECT_EQ(notifiers_->watched().size(), 5u);
  EXPECT_EQ(notifiers_->alive(), 1u);

  window_->set_minimized(true);
  watcher_->update_watcher_for_window();
  EXPECT_FALSE(running());
  EXPECT_EQ(notifiers_->alive(), 0u);
  window_->set_minimized(false);
  watcher_->update_watcher_for_window();
  EXPECT_TRUE(running());

  window_->set_visible(false);
  watcher_->update_watcher_for_window();
  EXPECT_FALSE(running());
  window_->set_visible(true);
  // A window that cannot answer counts as not shown.
  window_->set_failure("gone");
  // The watcher is already stopped here from the hidden window. The window is visible again, so
  // the failure alone is what keeps it from starting.
  watcher_->update_watcher_for_window();
  EXPECT_FALSE(running());
  window_->set_failure(std::nullopt);
  window_ = nullptr;
  watcher_->update_watcher_for_window();
  EXPECT_FALSE(running());
  window_ = std::make_shared<platform::RecordingWindow>();
  watcher_->update_watcher_for_window();
  EXPECT_TRUE(running());

  // Leaving the library page: later window events do not bring it back.
  watcher_->release_watch_config();
  EXPECT_FALSE(running());
  // Releasing drops the configuration itself, unlike minimising, which stops the watcher but keeps
  // the configuration for a later restart. With none left, even restart_folder_watcher has nothing
  // to start.
  EXPECT_FALSE(watcher_->watch_config().has_value());
  watcher_->update_watcher_for_window();
  EXPECT_FALSE(running());
  watcher_->restart_folder_watcher();
  EXPECT_FALSE(running());

  // After a backup run it watches even while minimised, until the next window event.
  window_->set_minimized(true);
  // Sets the configuration while the window is minimised: it is kept, but nothing starts until
  // restart_folder_watcher, which does not ask for the window's state.
  acquire();
  EXPECT_FALSE(running());
  watcher_->restart_folder_watcher();
  EXPECT_TRUE(running());
  watcher_->update_watcher_for_window();
  EXPECT_FALSE(running());
  EXPECT_EQ(notifiers_->alive(), 0u);
}

TEST_F(WatcherService, NewFoldersAndFailedStartsAreTakenUpByTheNextCall) {
  notifiers_->fail_creation("no more watches");
  acquire();
  EXPECT_FALSE(running());
  // The configuration survives a failed start. Without it the next window event would have nothing
  // to retry with.
  EXPECT_TRUE(watcher_->watch_config().has_value());
  notifiers_->fail_creation(std::nullopt);
  watcher_->update_watcher_for_window();
  ASSERT_TRUE(running());
  const auto first = notifiers_->watched().size();

  // A content folder made after the start is watched from the next window event on.
  fs::create_directories(root() / "skin_packs");
  watcher_->update_watcher_for_window();
  auto watched = notifiers_->watched();
  // The new folder forces a restart, which watches the five earlier entries again plus skin_packs.
  // The record is cumulative, hence six more rather than one more.
  EXPECT_EQ(watched.size(), first + 6);
  EXPECT_EQ(std::count(watched.begin(), watched.end(), root() / "skin_packs"), 1);
  EXPECT_EQ(notifiers_->alive(), 1u);
}

TEST_F(WatcherService, CountedChangesClearTheCacheAndNotifyAfterTheQuietPeriod) {
  acquire();
  fill_cache();
  const auto pack = root() / "resource_packs" / "P";
  const auto world = root() / "minecraftWorlds" / "W";
  // Sizes are keyed by the normalised folder path, so the tests must normalise as well or the
  // entry would not be found and dropped.
  sizes_->store(normalize_path(pack.string()), 10, 1);
  sizes_->store(normalize_path(world.string()), 20, 1);

  // One notification carrying both kinds sets both marks.
  const auto sent = std::chrono::steady_clock::now();
  deliver(ChangeKind::ModifiedName, {pack / "manifest.json", world / "level.dat"});
  ASSERT_TRUE(eventually([&] { return events_->names().size() == 2; }));
  EXPECT_GE(std::chrono::steady_clock::now() - sent, kWatchQuietPeriod);
  // Both marks fall due in the same pass, and add-ons are sent before worlds.
  EXPECT_EQ(events_->names(), (Names{"addons-updated", "worlds-updated"}));
  EXPECT_TRUE(events_->events()[0].second.is_null());
  EXPECT_FALSE(cache_->addons("k").has_value());
  EXPECT_FALSE(cache_->worlds("k").has_value());
  EXPECT_TRUE(sizes_->entries().empty());
}

TEST_F(WatcherService, WritesInPlaceDatabaseFilesAndDeepFilesSendNothing) {
  acquire();
  fill_cache();
  const auto pack = root() / "resource_packs" / "P";
  const auto world = root() / "minecraftWorlds" / "W";
  sizes_->store(normalize_path(pack.string()), 10, 1);
  sizes_->store(normalize_path(world.string()), 20, 1);

  // None of these may lead to an event, for different reasons: the first two by the kind of
  // change, though their paths would count, the third by its depth, and the fourth because it
  // makes just the world's size stale.
  deliver(ChangeKind::ModifiedUnknown, {pack / "manifest.json"});
  deliver(ChangeKind::Access, {world / "level.dat"});
  deliver(ChangeKind::Created, {pack / "textures" / "blocks" / "stone.png"});
  deliver(ChangeKind::Created, {world / "db" / "000007.ldb"});
  ASSERT_EQ(notifiers_->deliver(platform::NotifierError{"the change queue overflowed"}), 1u);
  // The world's size entry disappearing proves that the loop has handled the database change. The
  // sleep that follows starts from there and gives a wrongly set mark time to fall due.
  ASSERT_TRUE(eventually([&] { return sizes_->entries().size() == 1; }));
  std::this_thread::sleep_for(kWatchQuietPeriod + 2 * kWatchPollInterval);

  EXPECT_TRUE(events_->names().empty());
  EXPECT_TRUE(cache_->addons("k").has_value());
  EXPECT_TRUE(cache_->worlds("k").has_value());
  // The world's database changed its size; the pack's deep file is left to the next listing.
  EXPECT_EQ(sizes_->entries().begin()->first, normalize_path(pack.string()));

  // The loop goes on after an error.
  deliver(ChangeKind::Removed, {world / "db"});
  EXPECT_TRUE(eventually([&] { return events_->names() == Names{"worlds-updated"}; }));
}

TEST_F(WatcherService, WindowEventsLoseNoCountedChange) {
  acquire();
  const auto pack = root() / "resource_packs" / "P";
  const auto world = root() / "minecraftWorlds" / "W";

  // A focus change keeps the watcher and its marks: one event, once.
  deliver(ChangeKind::Created, {pack});
  watcher_->update_watcher_for_window();
  ASSERT_TRUE(eventually([&] { return !events_->names().empty(); }));
  // One more quiet period gives a duplicate event time to show up.
  std::this_thread::sleep_for(kWatchQuietPeriod);
  EXPECT_EQ(events_->names(), Names{"addons-updated"});
  events_->clear();

  // Minimising stops the watcher; what it counted is sent all the same.
  fill_cache();
  deliver(ChangeKind::Created, {world / "level.dat"});
  window_->set_minimized(true);
  // Called straight after the delivery, well before the change is due. Stopping therefore has to
  // hand over what is pending, as no running watcher is left to send it later.
  watcher_->update_watcher_for_window();
  EXPECT_EQ(notifiers_->alive(), 0u);
  ASSERT_TRUE(eventually([&] { return events_->names() == Names{"worlds-updated"}; }));
  EXPECT_FALSE(cache_->worlds("k").has_value());
  // The flush clears just the kind that was marked; the add-on list stays cached.
  EXPECT_TRUE(cache_->addons("k").has_value());
  events_->clear();

  // Restoring starts a fresh watcher; other game folders replace it, flushing its marks.
  window_->set_minimized(false);
  watcher_->update_watcher_for_window();
  ASSERT_TRUE(running());
  deliver(ChangeKind::Removed, {pack});
  fs::create_directories(dir_.path() / "other" / "minecraftWorlds");
  // The current folder stays the same and only the scanned folders differ, which is enough to
  // replace the watcher. The add-on mark set just before belongs to the old one and must be
  // flushed on the way.
  watcher_->set_watch_config(root().string(), {(dir_.path() / "other").string()});
  EXPECT_EQ(watcher_->running_config()->roots, Names{(dir_.path() / "other").string()});
  ASSERT_TRUE(eventually([&] { return events_->names() == Names{"addons-updated"}; }));
  // Waits long enough for the new watcher to repeat the event, had it taken over a mark that was
  // already flushed.
  std::this_thread::sleep_for(kWatchQuietPeriod + kWatchPollInterval);
  EXPECT_EQ(events_->names(), Names{"addons-updated"});
}

// ------------------------------------------------------------------ the application, real folders

// Events as the interface receives them, with the time each arrived.
class EventLog {
 public:
  // Subscribing happens in the constructor body, after the mutex, condition variable and list
  // exist, since the callback uses all of them. Other event names are dropped so that the counts
  // concern the library alone.
  explicit EventLog(EventHub& hub) : hub_(hub) {
    id_ = hub.subscribe([this](std::string_view name, const Json&) {
      if (name != "addons-updated" && name != "worlds-updated") return;
      std::lock_guard lock(mutex_);
      seen_.emplace_back(std::string(name), std::chrono::steady_clock::now());
      changed_.notify_all();
    });
  }
  // The callback holds a pointer to this object, so it must be gone before the members are. The
  // hub has to outlive the log.
  ~EventLog() { hub_.unsubscribe(id_); }

  // Waits for the total since the last clear, not for new events: wait_for(2) after one event
  // waits for one more. It returns at once if enough have arrived, and false when the limit
  // passes.
  bool wait_for(std::size_t count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return seen_.size() >= count; });
  }
  Names names() const {
    std::lock_guard lock(mutex_);
    Names names;
    for (const auto& [name, at] : seen_) names.push_back(name);
    return names;
  }
  // Throws std::out_of_range for an event that has not arrived, so call wait_for first.
  std::chrono::steady_clock::time_point at(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return seen_.at(index).second;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    seen_.clear();
  }

 private:
  EventHub& hub_;
  std::uint64_t id_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> seen_;
};

// Long enough for a missed change to have shown up on a loaded machine.
constexpr auto kSettle = 800ms;

// Runs the real app on a temporary game folder. Setup order matters: the folders and world W exist
// before the watcher is acquired, so that they are watched and their creation is not reported, and
// the window is attached before that too, because the watcher needs a shown window to start.
class FolderWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = testing::create_test_app(dir_.path());
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);
    for (const char* name : {"resource_packs", "behavior_packs", "minecraftWorlds", "minecraftpe"})
      fs::create_directories(game() / name);
    testing::write_world(game() / "minecraftWorlds" / "W", testing::fixture_level_root(), "W");
    fs::create_directories(game() / "minecraftWorlds" / "W" / "db");
    auto set = app_->commands().call("settings_set", {{"key", "minecraftPath"}, {"value", game().string()}});
    ASSERT_TRUE(set && *set == Json(true));
    attach_main_window(app_->services(), window_);
    log_ = std::make_unique<EventLog>(app_->events());
    auto acquired = app_->commands().call("library_watchers_acquire", Json::object());
    ASSERT_TRUE(acquired) << acquired.error();
    ASSERT_TRUE(watcher().running_config().has_value());
  }

  // Below a dot folder, where game folders live on this platform.
  fs::path game() const { return dir_.path() / ".local" / "share" / "com.mojang"; }
  // The service is held through a more general type; the reference cast throws std::bad_cast if
  // another implementation is installed.
  LibraryWatcherState& watcher() { return dynamic_cast<LibraryWatcherState&>(*app_->services().library_watcher); }
  // Only announces that something happened. Tests change the window's state first, and the watcher
  // then reads that state from the window.
  void window_event(platform::WindowEvent::Kind kind, bool focused = false) {
    platform::WindowEvent event{kind};
    event.focused = focused;
    window_->emit(event);
  }

  TempDir dir_;
  // Needs dir_, so it must be declared after it, and it stands before app_ so that the variables
  // are set when the app is created and outlast it.
  ScopedEnv env_{{"APPDATA", (dir_.path() / "appdata").string()},
                 {"LOCALAPPDATA", (dir_.path() / "localappdata").string()}};
  std::unique_ptr<App> app_;
  std::shared_ptr<platform::RecordingWindow> window_ = std::make_shared<platform::RecordingWindow>();
  // Declared after app_ and so destroyed before it, because its destructor unsubscribes from the
  // app's event hub.
  std::unique_ptr<EventLog> log_;
};

TEST_F(FolderWatch, CopiedPackGivesOneEventAfterTheLastFile) {
  const auto pack = game() / "resource_packs" / "Copied";
  write_file(pack / "manifest.json", R"({"format_version":2})");
  for (int i = 0; i < 20; ++i) write_file(pack / "textures" / ("t" + std::to_string(i) + ".png"), "png");
  // Read before the last write, so the change can only be seen later than this and the event must
  // come at least one quiet period after it.
  const auto last_file = std::chrono::steady_clock::now();
  write_file(pack / "pack_icon.png", "png");
  // A focus change in the middle of it loses nothing.
  window_event(platform::WindowEvent::Kind::Focused, true);

  ASSERT_TRUE(log_->wait_for(1));
  EXPECT_GE(log_->at(0) - last_file, kWatchQuietPeriod);
  EXPECT_LT(log_->at(0) - last_file, 3s);
  std::this_thread::sleep_for(kSettle);
  EXPECT_EQ(log_->names(), Names{"addons-updated"});

  // A write in place inside a pack is the game's or an editor's business.
  log_->clear();
  write_file(pack / "manifest.json", R"({"format_version":2,"header":{}})");
  std::this_thread::sleep_for(kSettle);
  EXPECT_EQ(log_->names(), Names{});
}

TEST_F(FolderWatch, LevelDataAndDatabaseChanges) {
  const auto world = game() / "minecraftWorlds" / "W";
  auto& sizes = *app_->services().size_cache;
  const std::string key = normalize_path(world.string());
  sizes.store(key, 100, 1);
  // A second entry that nothing touches. It must survive, which shows that a database write drops
  // the size of its own world and not the whole cache.
  sizes.store(normalize_path((game() / "minecraftWorlds" / "Other").string()), 100, 1);

  // The game writing its database: the world's size is stale, the world list is not.
  write_file(world / "db" / "000009.log", "log");
  ASSERT_TRUE(eventually([&] { return !sizes.entries().contains(key); }));
  std::this_thread::sleep_for(kSettle);
  EXPECT_EQ(log_->names(), Names{});
  EXPECT_EQ(sizes.entries().size(), 1u);

  fs::remove(world / "level.dat");
  // Waiting here keeps the two world changes apart. Without it, the removal and the new world
  // could fall into one quiet period and give a single event.
  ASSERT_TRUE(log_->wait_for(1));
  testing::write_world(game() / "minecraftWorlds" / "New", testing::fixture_level_root());
  ASSERT_TRUE(log_->wait_for(2));
  std::this_thread::sleep_for(kSettle);
  EXPECT_EQ(log_->names(), (Names{"worlds-updated", "worlds-updated"}));
}

TEST_F(FolderWatch, MinimisingStopsAndRestoringStartsTheWatcher) {
  window_->set_minimized(true);
  // The result is checked right after the event, without waiting: the watcher is stopped or
  // started before emit returns.
  window_event(platform::WindowEvent::Kind::Resized);
  EXPECT_FALSE(watcher().running_config().has_value());
  write_file(game() / "resource_packs" / "Unseen" / "manifest.json", "{}");
  std::this_thread::sleep_for(kSettle);
  EXPECT_EQ(log_->names(), Names{});

  window_->set_minimized(false);
  window_event(platform::WindowEvent::Kind::Resized);
  ASSERT_TRUE(watcher().running_config().has_value());
  write_file(game() / "minecraftpe" / "options.txt", "gfx_gamma:0.5");
  ASSERT_TRUE(log_->wait_for(1));
  EXPECT_EQ(log_->names(), Names{"addons-updated"});

  // window_minimize does the same; leaving the library page as well.
  ASSERT_TRUE(app_->commands().call("window_minimize", Json::object()));
  EXPECT_FALSE(watcher().running_config().has_value());
  window_->set_minimized(false);
  window_event(platform::WindowEvent::Kind::Focused, true);
  EXPECT_TRUE(watcher().running_config().has_value());
  ASSERT_TRUE(app_->commands().call("library_watchers_release", Json::object()));
  // The window is shown at this point, so it is the dropped configuration that keeps the watcher
  // stopped.
  window_event(platform::WindowEvent::Kind::Focused, false);
  EXPECT_FALSE(watcher().running_config().has_value());
}

}  // namespace
}  // namespace tessaline
