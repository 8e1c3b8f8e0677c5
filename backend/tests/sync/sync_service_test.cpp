/*
 * Drives CloudSyncService through in-memory fakes and a temporary folder, and checks its queue,
 * clock texts, status and run gates, along with the inputs sync takes from settings, account,
 * profiles and packs. Each service test builds its own ServiceFixture, whose fakes stay reachable
 * after they are handed over, so a test can flip a setting or move the clock and see the effect in
 * the next call. A queued change goes from enqueue_sync_operation into the file store, out as an
 * event and, depending on the trigger, on to a wake-up. The last tests leave the service aside and
 * use the profile port and the pack source directly.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "config/event_sink.hpp"
#include "config/app_env.hpp"
#include "library/library_cache.hpp"
#include "profiles/profile_store.hpp"
#include "settings/settings.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "sync/sync_service.hpp"

namespace tessaline::sync {
namespace {

using Type = SyncQueueOperationType;
using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kServiceStart{1'740'820'527'042};  // 2025-03-01T09:15:27.042Z

struct FakeSettings final : CloudSyncSettings {
  // Atomic so that a test can change them while other threads read them through the service.
  std::atomic<bool> enabled = true, profiles = true, packs = true;
  std::atomic<CloudSyncTrigger> trigger = 0;
  bool sync_enabled() override { return enabled; }
  bool profiles_enabled() override { return profiles; }
  bool packs_enabled() override { return packs; }
  CloudSyncTrigger sync_trigger() override { return trigger; }
};

struct FakeAuth final : CloudSyncAuth {
  // Handed out by copy. It is not atomic like the settings, so change it only while no other
  // thread asks for it.
  CloudAuthState state;
  CloudAuthState auth_state() override { return state; }
};

// The service must stay the last member: members are initialised in declaration order, and make()
// reads the folder, clock, settings, auth and backend declared before it.
struct ServiceFixture {
  TempDir dir;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(SystemTime(kServiceStart));
  std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
  std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
  std::shared_ptr<RecordingEventSink> events = std::make_shared<RecordingEventSink>();
  std::shared_ptr<MemorySyncBackend> backend = std::make_shared<MemorySyncBackend>();
  std::shared_ptr<CloudSyncService> service = make(events);

  // Loads the state from the folder anew, so a second call gives a service with its own store over
  // the same file, while clock, settings, auth and backend stay shared. The sink may be null.
  std::shared_ptr<CloudSyncService> make(std::shared_ptr<EventSink> sink) {
    return std::make_shared<CloudSyncService>(CloudSyncService::Ports{
        .events = std::move(sink),
        .backend = backend,
        .state = CloudSyncFileStore::load(dir.path()),
        .settings = settings,
        .profiles = nullptr,
        .auth = auth,
        .clock = std::make_shared<SystemSyncClock>(clock),
        .packs = nullptr,
    });
  }
  // Has to match the name the store uses in its folder, or the check that a blank id writes no
  // file would prove nothing.
  std::filesystem::path file() const { return dir.path() / "cloud-profile-sync.json"; }
  // The clock moves before the change is queued, so the first change after kServiceStart (second
  // 27) carries second 28, the next one 29, and the expected queues count on that.
  void enqueue(Type type, const std::string& id) {
    clock->advance(1s);
    service->enqueue_sync_operation(type, id);
  }
  // Gives kind, id and seconds of each operation in queue order. Characters 17 and 18 of
  // "2025-03-01T09:15:28.042Z" are "28", so an upsert of A reads "up A 28".
  std::vector<std::string> queue() {
    std::vector<std::string> out;
    for (const auto& op : service->state().queue())
      out.push_back((op.type == Type::upsert ? "up " : "del ") + op.profile_id + " " + op.timestamp.substr(17, 2));
    return out;
  }
};

TEST(SyncQueue, CoalescesChangesOfOneProfile) {
  struct Case {
    const char* name;
    std::vector<std::pair<Type, std::string>> changes;  // one second apart, from second 28
    std::vector<std::string> queue;                      // type, id, second of the timestamp
  };
  // An upsert over a queued upsert takes the new time but keeps the old place: A at 28, B at 29
  // and A at 30 give "up A 30" before "up B 29", so times need not rise along the queue. When the
  // kind changes, the old entry goes and the new one is appended. An id made of white space alone
  // is dropped, U+3000 included, but " A" is not trimmed and stays apart from "A".
  const std::vector<Case> cases = {
      {"upsert keeps its place", {{Type::upsert, "A"}, {Type::upsert, "B"}, {Type::upsert, "A"}}, {"up A 30", "up B 29"}},
      {"delete moves to the end", {{Type::upsert, "A"}, {Type::upsert, "B"}, {Type::del, "A"}}, {"up B 29", "del A 30"}},
      {"upsert over a delete goes last", {{Type::del, "A"}, {Type::upsert, "B"}, {Type::upsert, "A"}},
       {"up B 29", "up A 30"}},
      {"ids compare byte for byte", {{Type::upsert, " A"}, {Type::upsert, "A"}}, {"up  A 28", "up A 29"}},
      {"blank id is dropped", {{Type::upsert, "  "}, {Type::upsert, "\u3000\t"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceFixture f;
    for (const auto& [type, id] : c.changes) f.enqueue(type, id);
    EXPECT_EQ(f.queue(), c.queue);
  }
}

TEST(SyncQueue, ABlankIdWritesSendsAndWakesNothing) {
  ServiceFixture f;
  f.service->enqueue_sync_operation(Type::upsert, "   ");
  EXPECT_FALSE(std::filesystem::exists(f.file()));
  EXPECT_TRUE(f.events->events().empty());
  // The fixture's trigger is 0, the number for "modification", so a change that was kept would
  // have left a wake-up here. Waiting 0ms only polls.
  EXPECT_FALSE(f.service->change_notify().wait_for(0ms));
}

TEST(SyncQueue, EnqueueSavesSendsTheStatusAndWakesOnlyOnModification) {
  ServiceFixture f;
  // An interval trigger: the change is saved and reported at once, but nobody is woken for it.
  f.settings->trigger = sync_trigger_from_text("1h");
  f.enqueue(Type::upsert, "A");
  EXPECT_NE(tessaline::testing::read_file(f.file()).find("\"profileId\": \"A\""), std::string::npos);
  ASSERT_EQ(f.events->events().size(), 1u);
  EXPECT_EQ(f.events->events()[0].first, "cloud-sync:status-changed");
  EXPECT_EQ(json::to_compact(f.events->events()[0].second),
            R"({"queueLength":1,"lastPullAt":null,"lastPushAt":null,"enabled":true})");
  EXPECT_FALSE(f.service->change_notify().wait_for(0ms));

  f.settings->trigger = sync_trigger_from_text("modification");
  f.enqueue(Type::upsert, "B");
  f.enqueue(Type::upsert, "C");
  // Two wake-ups while nobody waited collapse into one.
  EXPECT_TRUE(f.service->change_notify().wait_for(0ms));
  // The successful wait above used up the wake-up, so nothing is left for a second one.
  EXPECT_FALSE(f.service->change_notify().wait_for(0ms));
}

TEST(SyncQueue, WithoutAnEventSinkTheChangeIsStillQueued) {
  ServiceFixture f;
  f.service = f.make(nullptr);
  f.enqueue(Type::del, "A");
  EXPECT_EQ(f.queue(), std::vector<std::string>{"del A 28"});
}

TEST(SyncQueue, ConcurrentEnqueuesAllReachTheFile) {
  ServiceFixture f;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Ids run from p0 (t = 0, i = 0) to p199 (t = 7, i = 24) without a repeat, so nothing
      // coalesces. The fixture's enqueue() is avoided because it would advance the clock, which
      // has to stand still for the timestamp check.
      for (int i = 0; i < 25; ++i) f.service->enqueue_sync_operation(Type::upsert, "p" + std::to_string(t * 25 + i));
    });
  for (auto& thread : threads) thread.join();
  // Reads the file through a fresh store and not the service's memory. If an older snapshot were
  // written after a newer one, some of the 200 would be missing here.
  auto loaded = CloudSyncFileStore::load(f.dir.path())->queue();
  ASSERT_EQ(loaded.size(), 200u);
  std::set<std::string> ids, stamps;
  for (const auto& op : loaded) ids.insert(op.profile_id), stamps.insert(op.timestamp);
  EXPECT_EQ(ids.size(), 200u);
  // The clock stood still, yet every change has its own time.
  EXPECT_EQ(stamps.size(), 200u);
}

TEST(SyncQueue, HandledOperationsAreRemovedOnlyWhenEqualInAllFields) {
  const SyncQueueOperation a1{Type::upsert, "A", "t1"}, a2{Type::upsert, "A", "t2"}, b{Type::del, "B", "t1"},
      c{Type::upsert, "C", "t1"};
  // The first list is the current queue, the second what was handled. a2 stays because A was
  // queued again at t2 while t1 was being sent, and c stays because the handled entry was a
  // delete; only b matches in type, id and time.
  EXPECT_EQ(CloudSyncService::remove_handled_ops({a2, b, c}, {a1, b, {Type::del, "C", "t1"}}), (std::vector{a2, c}));
}

TEST(SyncClock, TextsAreStrictlyIncreasingWithinTheProcess) {
  auto clock = std::make_shared<FakeClock>(SystemTime(kServiceStart));
  SystemSyncClock sync_clock(clock);
  EXPECT_EQ(sync_clock.now_text(), "2025-03-01T09:15:27.042Z");
  // Each text is the later of the clock and the last text plus one millisecond: the clock still
  // says .042, so this is .043, and after the step back by an hour it is .044. Once the clock is
  // past the last text, its own time is used again.
  EXPECT_EQ(sync_clock.now_text(), "2025-03-01T09:15:27.043Z");
  clock->set(SystemTime(kServiceStart - 1h));  // the system clock was set back
  EXPECT_EQ(sync_clock.now_text(), "2025-03-01T09:15:27.044Z");
  clock->set(SystemTime(kServiceStart + 1s));
  EXPECT_EQ(sync_clock.now_text(), "2025-03-01T09:15:28.042Z");
}

TEST(SyncStatus, FreshStatusAndTheIntervalDue) {
  ServiceFixture f;
  f.settings->enabled = false;
  f.settings->profiles = false;  // only cloudSyncEnabled counts
  EXPECT_EQ(json::to_compact(json::encode(f.service->build_sync_status())),
            R"({"queueLength":0,"lastPullAt":null,"lastPushAt":null,"enabled":false})");
  f.settings->enabled = true;
  EXPECT_TRUE(f.service->build_sync_status().enabled);

  // Without an earlier run any interval is due. After a run the limit is inclusive: 899s is too
  // early, 900s is enough.
  EXPECT_TRUE(f.service->sync_interval_due(900s));
  f.service->mark_periodic_run();
  f.clock->advance(899s);
  EXPECT_FALSE(f.service->sync_interval_due(900s));
  f.clock->advance(1s);
  EXPECT_TRUE(f.service->sync_interval_due(900s));
  f.service->clear_periodic_run();
  // Just 900s have passed since the mark, less than the 3600s asked for, so being due comes from
  // the cleared mark alone.
  EXPECT_TRUE(f.service->sync_interval_due(3600s));
}

// One pull and one flush at a time; a pull asked for during a pull makes that one go once more.
TEST(SyncStatus, OnePullAndOneFlushAtATime) {
  ServiceFixture f;
  int pulls = 0;
  int flushes = 0;
  EXPECT_TRUE(f.service->pull_gate().run([&] {
    // The refused inner pull makes the gate call this function a second time. Returning early
    // there keeps it from asking again, which would go on without end.
    if (pulls++ > 0) return;
    EXPECT_FALSE(f.service->pull_gate().run([] { ADD_FAILURE() << "a second pull ran beside the first"; }));
    // The two gates are independent, so a flush may run inside a pull. Both its rounds happen
    // within the first pull round, which leaves flushes at 2.
    EXPECT_TRUE(f.service->flush_gate().run([&] {
      if (flushes++ > 0) return;
      EXPECT_FALSE(f.service->flush_gate().run([] { ADD_FAILURE() << "a second flush ran beside the first"; }));
    }));
  }));
  EXPECT_EQ(pulls, 2);
  EXPECT_EQ(flushes, 2);
  // Free again, also after a run that threw.
  EXPECT_THROW(f.service->pull_gate().run([] { throw std::runtime_error("boom"); }), std::runtime_error);
  // The gate must be released even when the function throws, or no pull could start again. Pulls
  // rises by just one, so no repeat is left over either.
  EXPECT_TRUE(f.service->pull_gate().run([&] { ++pulls; }));
  EXPECT_EQ(pulls, 3);
}

TEST(SyncTrigger, TextsMapToTheirNumbers) {
  // Text that is not known, in the wrong case or empty falls back to 0, the same as
  // "modification".
  const std::vector<std::pair<std::string, CloudSyncTrigger>> cases = {
      {"modification", 0}, {"startup_only", 1}, {"15m", 2}, {"30m", 3}, {"1h", 4}, {"2h", 5}, {"1H", 0}, {"", 0}};
  for (const auto& [text, value] : cases) EXPECT_EQ(sync_trigger_from_text(text), value) << text;
  EXPECT_EQ(sync_trigger_interval(2), 900s);
  EXPECT_EQ(sync_trigger_interval(5), 7200s);
  EXPECT_EQ(sync_trigger_interval(1), std::nullopt);
}

// ------------------------------------------------------------------ the back-end choice

TEST(SyncBackendChoice, BothWebApiValuesSelectTheWorker) {
  struct Case {
    const char* name;
    AppEnvConfig config;
    std::string backend;
  };
  // The worker needs both the API URL and the Firebase key. Either one alone gives "hosted-rest",
  // and setting the hosted values as well does not turn the choice back.
  const std::vector<Case> cases = {
      {"both with the hosted ones",
       {.supabase_url = "https://h", .supabase_publishable_key = "k", .api_url = "https://api", .firebase_api_key = "f"},
       "web-api"},
      {"no key", {.supabase_url = "https://h", .supabase_publishable_key = "k", .api_url = "https://api"}, "hosted-rest"},
      {"no API URL", {.firebase_api_key = "f"}, "hosted-rest"},
      {"built-in defaults", {}, "hosted-rest"},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_backends(c.config).sync_backend, c.backend) << c.name;
}

TEST(SyncBackendChoice, WithoutAConfiguredAccountNoSyncRunsAndNoRequestIsSent) {
  ServiceFixture f;
  f.auth->state = {.configured = false, .authenticated = false, .profile = std::nullopt, .error = std::nullopt};
  EXPECT_EQ(f.service->sync_user_id(), std::nullopt);
  f.auth->state = {.configured = true, .authenticated = true, .profile = std::nullopt, .error = std::nullopt};
  // Being signed in is not enough: the id comes from the account profile, so without one there is
  // no user to sync for.
  EXPECT_EQ(f.service->sync_user_id(), std::nullopt);
  f.auth->state.profile = CloudAccountProfile{};
  f.auth->state.profile->id = "user-1";
  EXPECT_EQ(f.service->sync_user_id(), "user-1");
  EXPECT_EQ(f.backend->total_calls(), 0);
}

// ------------------------------------------------------------------ the profile-store port

TEST(ProfilePort, AProfileCreatedWhileTheListIsReplacedIsKept) {
  TempDir dir;
  auto store = ProfileStore::load_profiles(dir.path(), {.clock = std::make_shared<FakeClock>(SystemTime(kServiceStart))});
  ASSERT_TRUE(store->create_addon_profile("A", "", {{"u", "P", "resource", {1, -2, 3}}}, std::nullopt));
  ProfileStoreSyncPort port(store);
  // Declared outside the callback on purpose. The destructor of a future from std::async waits for
  // its task, so a local one would block the callback on a creation that itself waits for the
  // callback to finish.
  std::future<Result<AddonProfile>> creating;
  auto status = port.update_profiles([&](const std::vector<SyncProfile>& current) {
    creating = std::async(std::launch::async, [&] { return store->create_addon_profile("B", "", {}, std::nullopt); });
    // The creation waits for the replacement instead of being overwritten by it.
    EXPECT_EQ(creating.wait_for(50ms), std::future_status::timeout);
    auto next = current;
    next[0].name = " Merged ";
    next[0].packs[0].version.push_back(4294967296 + 5);
    // 4294967296 is 2^32, so this part does not fit in 32 bits and comes back as 5, while -2 is
    // kept as it is. The padded name comes back trimmed.
    return std::optional(next);
  });
  ASSERT_TRUE(status) << status.error();
  // Waits for the creation, which can go on once the replacement is done. The list must be read
  // after this, or B might not be in it yet.
  ASSERT_TRUE(creating.get());
  auto profiles = port.profiles();
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[0].name, "Merged");
  EXPECT_EQ(profiles[0].packs[0].version, (std::vector<std::int64_t>{1, -2, 3, 5}));
  EXPECT_EQ(profiles[1].name, "B");
  EXPECT_EQ(ProfileStore::load_profiles(dir.path())->list_profiles().size(), 2u);
}

// ------------------------------------------------------------------ installed packs

AddonInfo addon(std::string uuid, std::string type, VersionList version = {1, 0, 0}) {
  AddonInfo info;
  info.uuid = std::move(uuid);
  // Reads info.uuid, since the parameter has already been moved from.
  info.name = "Pack " + info.uuid;
  info.type = std::move(type);
  info.version = std::move(version);
  return info;
}

TEST(InstalledPacks, CachedListOfTheEffectiveFolderElseAScanThatIsCached) {
  TempDir dir;
  auto settings = load_settings(dir.path() / "config");
  // The spaces around the path must be trimmed before it is used, as the scan and the cache are
  // both expected to see the bare root.
  ASSERT_TRUE(settings->update([&](AppSettings& s) { s.minecraft_path = "  " + (dir.path() / "game").string() + " "; }));
  const std::string root = (dir.path() / "game").string();
  auto cache = std::make_shared<LibraryCache>();
  int scans = 0;
  LibraryPackSource source(settings, cache, nullptr, [&](const std::string& scanned, std::optional<std::string>) {
    ++scans;
    EXPECT_EQ(scanned, root);
    return std::vector{addon("r", "resource", {1, -1, 3}), addon("s", "skin"), addon("w", "world"),
                       addon("b", "behavior")};
  });

  auto packs = source.installed_packs();
  ASSERT_EQ(packs.size(), 2u);
  EXPECT_EQ(packs[0].uuid, "r");
  EXPECT_EQ(packs[0].version, (std::vector<std::int64_t>{1, -1, 3}));
  EXPECT_EQ(packs[1].uuid, "b");
  EXPECT_EQ(scans, 1);
  ASSERT_TRUE(cache->addons(root));
  // The cache keeps all four scanned entries; skin and world are left out only on the way to the
  // caller, so other users of the cache still find them.
  EXPECT_EQ(cache->addons(root)->size(), 4u);

  cache->store_addons(root, {addon("cached", "behavior")});
  packs = source.installed_packs();
  EXPECT_EQ(scans, 1);
  ASSERT_EQ(packs.size(), 1u);
  EXPECT_EQ(packs[0].uuid, "cached");
}

}  // namespace
}  // namespace tessaline::sync
