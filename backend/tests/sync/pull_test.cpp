/*
 * Checks a pull from the account into the local profile store, and the start-up run that puts a
 * flush after it. Tests place rows in an in-memory account and profiles in the device's file, then
 * compare the outcome, stored profiles, events, queue and requests. A pull lists the rows, merges
 * them under the store's lock, stores a changed list and queues an upsert for what the account
 * lacks, then syncs pack metadata. The two concurrent tests steer the timing by holding the
 * listing or by a hook that runs inside the pull when the local profiles are read.
 */
#include "sync/pull.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "sync/sync_backend_fixture.hpp"
#include "sync/sync_device.hpp"

namespace tessaline::sync {
namespace {

using namespace testing;
using tessaline::testing::read_file;
using tessaline::testing::write_file;
using namespace std::chrono_literals;
using Op = MemorySyncBackend::Operation;
using Type = SyncQueueOperationType;

constexpr std::chrono::milliseconds kPullStart{1'740'820'527'042};  // 2025-03-01T09:15:27.042Z
// The time of a successful pull is compared with this text, so it has to change together with
// kPullStart.
constexpr const char* kPullNow = "2025-03-01T09:15:27.042Z";

// One device and its account. The names point in opposite directions: put writes to the account's
// side, local to the device's own file. backend is declared first because device is built from it.
struct PullLocal {
  std::shared_ptr<MemorySyncBackend> backend = std::make_shared<MemorySyncBackend>();
  Device device{backend, SystemTime(kPullStart)};

  void put(const std::string& id, const std::string& name, const std::string& updated_at,
           bool tombstone = false) {
    Json row = profile_row("user-1", id, name, updated_at);
    if (tombstone) row["deleted_at"] = updated_at;
    backend->put_profile_row("user-1", id, std::move(row));
  }
  // Local profiles with fixed ids, as a file left by an earlier run.
  void local(const std::vector<std::pair<std::string, std::string>>& profiles,
             const std::string& updated_at = "2025-02-01T00:00:00.000Z") {
    Json list = Json::array();
    for (const auto& [id, name] : profiles)
      list.push_back({{"id", id}, {"name", name}, {"description", ""}, {"packs", Json::array()},
                      {"createdAt", "2025-01-01T00:00:00.000Z"}, {"updatedAt", updated_at}, {"iconSeed", 7}});
    // The file has to be written before the restart, since the restarted device takes its profiles
    // from it. It replaces the whole list, so a second call would not add to the first.
    write_file(device.profiles_file(), json::to_compact(Json{{"profiles", list}}));
    device.restart();
  }
};

// The substitute text lets a comparison before and after a pull also notice a file that was
// created or removed.
std::string read_file_or(const std::filesystem::path& file, const std::string& missing) {
  return std::filesystem::exists(file) ? read_file(file) : missing;
}

std::vector<std::string> queue_text(const std::vector<SyncQueueOperation>& queue) {
  std::vector<std::string> out;
  for (const auto& op : queue) out.push_back((op.type == Type::upsert ? "upsert " : "delete ") + op.profile_id);
  return out;
}

// ------------------------------------------------------------------ outcomes

TEST(Pull, OutcomesAndWhatEachLeavesBehind) {
  // The two numbers are the records pulled and the profiles queued for pushing; the flags are
  // success and whether the profile list changed. A skipped pull therefore counts as a success.
  // The lambdas below hold this value by reference, so it has to outlive the table.
  const CloudPullOutcome skipped{"Cloud pull skipped (not signed in or sync disabled).", 0, 0, true, false};
  struct Case {
    const char* name;
    std::function<void(PullLocal&)> setup;
    // A function rather than a value, because one message contains the path of the profile file,
    // which is known only once the case has its own device.
    std::function<CloudPullOutcome(PullLocal&)> outcome;
    bool pull_time_set;
    std::vector<std::string> events;
    int requests;  // every back-end call
    int listings;  // profile listings
    int pack_runs; // pack-metadata listings
    std::string log;
  };
  // A normal pull makes two requests, one for the profiles and one for the pack metadata. If the
  // listing or the storing fails, the pull ends before the packs and records no pull time. With
  // profile sync off it still syncs packs and counts as a pull of 0 records. A failure in the pack
  // sync is logged but leaves the pull successful.
  const std::vector<Case> cases = {
      {"signed in", [](PullLocal&) {},
       [](PullLocal&) { return CloudPullOutcome{"Pulled 1 cloud profile record(s).", 1, 0, true, true}; }, true,
       {"profiles:changed", "cloud-sync:status-changed"}, 2, 1, 1, ""},
      {"signed out", [](PullLocal& f) { f.device.auth->sign_out(); }, [&](PullLocal&) { return skipped; }, false, {}, 0, 0,
       0, ""},
      {"sync switched off", [](PullLocal& f) { f.device.settings->enabled = false; }, [&](PullLocal&) { return skipped; },
       false, {}, 0, 0, 0, ""},
      {"profile sync switched off", [](PullLocal& f) { f.device.settings->profiles = false; },
       [](PullLocal&) { return CloudPullOutcome{"Pulled 0 cloud profile record(s).", 0, 0, true, false}; }, true,
       {"cloud-sync:status-changed"}, 1, 0, 1, ""},
      {"listing fails", [](PullLocal& f) { f.backend->fail_next(Op::list_profiles, "The listing was refused."); },
       [](PullLocal&) { return CloudPullOutcome{"The listing was refused.", 0, 0, false, false}; }, false, {}, 1, 1, 0,
       ""},
      {"storing fails", [](PullLocal& f) { f.device.fs->fail_rename = true; },
       [](PullLocal& f) {
         return CloudPullOutcome{
             "cannot replace " + f.device.profiles_file().string() + ": No space left on device (os error 28)", 0, 0,
             false, false};
       },
       false, {}, 1, 1, 0, "[ProfileStore]"},
      {"pack sync fails",
       [](PullLocal& f) {
         // Without an installed pack nothing would be sent and the refusal would not be met. This
         // send is the third request, after the two listings.
         f.device.packs->packs = {local_pack("u", "resource", "2025-02-01T00:00:00.000Z")};
         f.backend->fail_next(Op::upsert_pack_metadata, "Packs refused.");
       },
       [](PullLocal&) { return CloudPullOutcome{"Pulled 1 cloud profile record(s).", 1, 0, true, true}; }, true,
       {"profiles:changed", "cloud-sync:status-changed"}, 3, 1, 1,
       "[CloudSync] Failed to sync pack metadata during manual pull: Packs refused.\n"},
  };
  for (const auto& c : cases) {
    PullLocal f;
    f.put("r", "Remote", "2025-02-01T00:00:00.000Z");
    c.setup(f);
    // Has to be read after the setup, which may touch the device, and before the pull.
    const std::string file_before = read_file_or(f.device.profiles_file(), "none");
    ::testing::internal::CaptureStderr();
    auto outcome = f.device.pull("manual");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome, c.outcome(f)) << c.name;
    EXPECT_EQ(f.device.service->state().last_pull_at(), c.pull_time_set ? std::optional<std::string>(kPullNow) : std::nullopt)
        << c.name;
    EXPECT_EQ(f.device.event_names(), c.events) << c.name;
    EXPECT_EQ(f.backend->total_calls(), c.requests) << c.name;
    EXPECT_EQ(f.backend->calls(Op::list_profiles), c.listings) << c.name;
    EXPECT_EQ(f.backend->calls(Op::list_pack_metadata_brief), c.pack_runs) << c.name;
    // The account's row r has no local counterpart, so there is nothing to push in these cases.
    EXPECT_TRUE(f.device.queue().empty()) << c.name;
    // Lines starting with [CloudSync] are compared in full. For the storing failure only the
    // store's prefix is looked for, and an empty entry demands silence.
    if (c.log.starts_with("[CloudSync]")) {
      EXPECT_EQ(log, c.log) << c.name;
    } else if (c.log.empty()) {
      EXPECT_EQ(log, "") << c.name;
    } else {
      EXPECT_NE(log.find(c.log), std::string::npos) << c.name << ": " << log;
    }
    // Only a pull that stored something changed the profile file.
    if (!outcome.profiles_changed) {
      EXPECT_EQ(read_file_or(f.device.profiles_file(), "none"), file_before) << c.name;
    }
  }
}

// A pull asked for while one runs answers at once; the running one then reads again, so that a
// row that reached the account after its first read still comes.
TEST(Pull, ASecondPullAnswersAtOnceAndTheFirstReadsAgainForIt) {
  PullLocal f;
  // Holding the listing before the pull starts keeps the first pull stopped inside its request
  // while the test prepares the hook.
  f.backend->hold(Op::list_profiles);
  auto first = std::async(std::launch::async, [&] { return f.device.pull(); });
  // Waits until the first pull has reached its listing. Setting the hook earlier or later than
  // this would race with the pull's own thread.
  ASSERT_TRUE(f.backend->wait_for_calls(Op::list_profiles, 1, 10s));
  f.device.port->after_read = [&] {
    f.put("a", "Remote A", "2025-02-02T00:00:00.000Z");
    EXPECT_EQ(f.device.pull(), (CloudPullOutcome{"Cloud pull already in progress.", 0, 0, true, false}));
  };
  // Releases the listing only now that the hook is in place. The hook then runs between the first
  // pull's reading of the account and its end, which is the gap the repeat has to cover.
  f.backend->release(Op::list_profiles);
  EXPECT_EQ(first.get().message, "Pulled 1 cloud profile record(s).");
  EXPECT_EQ(f.device.profiles(), std::vector<std::string>{"a Remote A"});
  // One listing for the first read and one for the repeat. The pull that was turned away made none
  // of its own.
  EXPECT_EQ(f.backend->calls(Op::list_profiles), 2);
  // Once it has read again, it ends: the next pull is a pull of its own.
  EXPECT_EQ(f.device.pull().message, "Pulled 1 cloud profile record(s).");
  // One more and not two: the wish for a repeat was used up, so a later pull reads once.
  EXPECT_EQ(f.backend->calls(Op::list_profiles), 3);

  // Every way out clears it: a refused listing too.
  f.backend->fail_next(Op::list_profiles, "refused");
  EXPECT_FALSE(f.device.pull().success);
  EXPECT_TRUE(f.device.pull().success);
}

// ------------------------------------------------------------------ merging into the store

// A profile deleted here whose delete is still queued is not brought back; a local profile of
// that id takes part in the merge as usual.
TEST(Pull, RowsOfProfilesWithAQueuedDeleteAreLeftOutUnlessTheProfileExistsHere) {
  struct Case {
    const char* name;
    bool local_c;
    std::vector<std::string> profiles;
  } cases[] = {
      {"deleted here", false, {"a Remote A", "b Remote B"}},
      {"present here", true, {"a Remote A", "b Remote B", "c Remote C"}},
  };
  for (const auto& c : cases) {
    PullLocal f;
    for (const char* id : {"a", "b", "c"}) f.put(id, std::string("Remote ") + char(std::toupper(id[0])), "2025-02-02T00:00:00.000Z");
    // Dated 1 February, a day before the account's rows, so the remote name wins once c takes part
    // in the merge.
    if (c.local_c) f.local({{"c", "Local C"}});
    f.device.service->enqueue_sync_operation(Type::del, "c", "2025-02-03T00:00:00.000Z");
    auto outcome = f.device.pull();
    // Counts the records that were listed. In the first case c is among the 3 although it is left
    // out of the merge.
    EXPECT_EQ(outcome.pulled, 3u) << c.name;
    EXPECT_EQ(f.device.profiles(), c.profiles) << c.name;
    // The pull leaves the queued delete alone in both cases, even where the profile exists here
    // and was just updated.
    EXPECT_EQ(queue_text(f.device.queue()), std::vector<std::string>{"delete c"}) << c.name;
  }
}

TEST(Pull, AMergeWithoutChangeWritesNothingButQueuesWhatToPush) {
  PullLocal f;
  f.local({{"y", "Y"}, {"x", "X"}});
  // With the file gone, a store that writes would create it again, so its absence afterwards
  // proves that nothing was written. The profiles are still in the device's memory.
  std::filesystem::remove(f.device.profiles_file());
  auto outcome = f.device.pull();
  EXPECT_EQ(outcome, (CloudPullOutcome{"Pulled 0 cloud profile record(s).", 0, 2, true, false}));
  EXPECT_FALSE(std::filesystem::exists(f.device.profiles_file()));
  // One status event more than the two queued upserts, and no profiles:changed, as the list stayed
  // the same.
  EXPECT_EQ(f.device.event_names(), (std::vector<std::string>{"cloud-sync:status-changed", "cloud-sync:status-changed",
                                                               "cloud-sync:status-changed"}));
  // Sorted by id, although the file lists y before x.
  EXPECT_EQ(queue_text(f.device.queue()), (std::vector<std::string>{"upsert x", "upsert y"}));
  // Each queued upsert carries its own, later stamp.
  EXPECT_LT(f.device.queue()[0].timestamp, f.device.queue()[1].timestamp);
}

TEST(Pull, AChangedListIsStoredAndAnnounced) {
  PullLocal f;
  f.local({{"a", "Old"}});
  // 1 ms later than the local version, which is enough for the remote one to replace it.
  f.put("a", "New", "2025-02-01T00:00:00.001Z");
  auto outcome = f.device.pull();
  EXPECT_EQ(outcome, (CloudPullOutcome{"Pulled 1 cloud profile record(s).", 1, 0, true, true}));
  EXPECT_NE(read_file(f.device.profiles_file()).find("\"New\""), std::string::npos);
  auto events = f.device.events->events();
  ASSERT_FALSE(events.empty());
  // The change is announced before the status event and carries no payload, so a listener has to
  // fetch the list itself.
  EXPECT_EQ(events[0], (std::pair<std::string, Json>{"profiles:changed", Json()}));
  // After a restart the profiles come from the file, which shows that the new list was stored and
  // not merely held in memory.
  f.device.restart();
  EXPECT_EQ(f.device.profiles(), std::vector<std::string>{"a New"});
}

// The pull reads, merges and replaces in one hold of the store's lock: a profile created in the
// middle waits and is neither overwritten nor lost, and the next flush sends it.
TEST(Pull, AProfileCreatedWhileThePullMergesIsKeptAndPushed) {
  PullLocal f;
  f.local({{"a", "Old"}});
  f.put("a", "New", "2025-02-01T00:00:00.001Z");
  // Declared outside the hook so that the creation can outlive it. A future from std::async waits
  // in its destructor, so a local one would keep the hook, and with it the pull, waiting for the
  // creation.
  std::future<std::string> creating;
  f.device.port->after_read = [&] {
    // Runs on a thread of its own, so that the creation can wait for the lock while the pull goes
    // on holding it.
    creating = std::async(std::launch::async, [&] { return f.device.create("Made meanwhile"); });
    // Without the lock the creation would finish here, before the merged list replaces it.
    creating.wait_for(200ms);
  };
  EXPECT_TRUE(f.device.pull().profiles_changed);
  // A valid future means that the hook ran, so the creation did start in the middle of the pull.
  ASSERT_TRUE(creating.valid()) << "the merged list was not stored in one hold of the store's lock";
  const std::string id = creating.get();
  std::vector<std::string> expected{"a New", id + " Made meanwhile"};
  // The new profile's id is not known in advance, so its place relative to "a" is settled by
  // sorting.
  std::ranges::sort(expected);
  EXPECT_EQ(f.device.profiles(), expected);

  f.device.flush();
  // Stays false if the flush sent no row for the new id, or sent it as a tombstone or under
  // another name.
  bool live = false;
  for (const auto& row : f.backend->profile_rows("user-1"))
    if (row["profile_id"] == id) live = row["deleted_at"].is_null() && row["profile_name"] == "Made meanwhile";
  EXPECT_TRUE(live);
}

// ------------------------------------------------------------------ start-up run

TEST(StartupSync, PullsThenFlushesAndOnlyASuccessfulPullCountsAsThePeriodicRun) {
  struct Case {
    const char* name;
    bool sync_on;
    bool listing_fails;
    int upserts;
    bool periodic_run;
    std::string log;
    // The defaults describe the usual case, so a row names these two only where it differs.
    bool signed_in = true;
    bool clean = true;
  } cases[] = {
      {"sync off", false, false, 0, false, ""},
      {"pull fails", true, true, 0, false, "[CloudSync] Startup pull failed: The listing was refused.\n", true, false},
      {"pull works", true, false, 1, true, ""},
      // The skipped pull counts as success; the flush finds nobody to send for.
      {"signed out", true, false, 0, true, "", false},
  };
  for (const auto& c : cases) {
    PullLocal f;
    // Gives the flush one profile to send, so the number of upserts shows whether the flush did
    // its work.
    f.device.create("P");
    f.device.settings->enabled = c.sync_on;
    if (!c.signed_in) f.device.auth->sign_out();
    if (c.listing_fails) f.backend->fail_next(Op::list_profiles, "The listing was refused.");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_startup_sync(*f.device.service), c.clean) << c.name;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.log) << c.name;
    EXPECT_EQ(f.backend->calls(Op::list_profiles), c.sync_on && c.signed_in ? 1 : 0) << c.name;
    EXPECT_EQ(f.backend->calls(Op::upsert_profile), c.upserts) << c.name;
    // Just after a recorded run the one-hour interval is not due. Where no run was recorded it is
    // due at once, so a failed start-up pull does not postpone the next periodic one.
    EXPECT_EQ(f.device.service->sync_interval_due(1h), !c.periodic_run) << c.name;
  }
}

}  // namespace
}  // namespace tessaline::sync
