// Two computers on one account through the web API: each with its own data folder, profile
// store, clock and queue. Every case ends once both have pulled and flushed, and then both
// profile lists and the account's live rows must agree.

#include <gtest/gtest.h>

#include <atomic>

#include "fakes/web_api_fake.hpp"
#include "sync/sync_backend_fixture.hpp"
#include "sync/sync_device.hpp"
#include "sync/worker_backend.hpp"

namespace tessaline::sync {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using tessaline::testing::WebApiFake;

constexpr std::chrono::milliseconds kTwoDevicesStart{1'740'820'527'042};  // 2025-03-01T09:15:27.042Z

// The web API, or, while offline, an address where nothing answers.
class SwitchBackend final : public CloudSyncBackend {
 public:
  SwitchBackend(std::shared_ptr<CloudSyncBackend> online, std::shared_ptr<CloudSyncBackend> offline)
      : online_(std::move(online)), offline_(std::move(offline)) {}
  // Looked up again on every call, so flipping it takes effect with the next request, without
  // building the device anew.
  std::atomic<bool> offline = false;

  Result<std::optional<SyncedProfileMeta>> get_profile_meta(std::string_view user, std::string_view id) override {
    return now().get_profile_meta(user, id);
  }
  Status upsert_profile(Json row) override { return now().upsert_profile(std::move(row)); }
  Result<std::vector<SyncedProfileRow>> list_profiles(std::string_view user) override {
    return now().list_profiles(user);
  }
  Result<std::vector<SyncedPackMetadataBrief>> list_pack_metadata_brief(std::string_view user) override {
    return now().list_pack_metadata_brief(user);
  }
  Status upsert_pack_metadata(std::vector<Json> rows) override { return now().upsert_pack_metadata(std::move(rows)); }
  Result<std::vector<SyncedPackMetadataRow>> list_pack_metadata(std::string_view user) override {
    return now().list_pack_metadata(user);
  }
  Result<std::uint32_t> delete_pack_metadata(std::string_view user, std::string_view uuid,
                                             std::string_view type) override {
    return now().delete_pack_metadata(user, uuid, type);
  }

 private:
  CloudSyncBackend& now() { return offline ? *offline_ : *online_; }
  std::shared_ptr<CloudSyncBackend> online_, offline_;
};

// The order of members matters: the API and the tokens must exist before the back ends that use
// them. a_backend is kept under its own type so that a test can switch A offline while the device
// holds it; B has no switch and is always online.
struct TwoDevices {
  WebApiFake api;
  std::shared_ptr<ScriptedTokens> tokens = std::make_shared<ScriptedTokens>("user-1");
  std::shared_ptr<SwitchBackend> a_backend = std::make_shared<SwitchBackend>(
      std::make_shared<WorkerSyncBackend>(worker_api_client(api.base_url(), tokens)),
      std::make_shared<WorkerSyncBackend>(worker_api_client("http://127.0.0.1:1", tokens)));
  Device a{a_backend, SystemTime(kTwoDevicesStart)};
  Device b{std::make_shared<WorkerSyncBackend>(worker_api_client(api.base_url(), tokens)), SystemTime(kTwoDevicesStart)};

  // Both pull and flush, twice over, so that each has seen what the other sent.
  void settle() {
    // A goes first, so what B sends in the first round reaches A only in the second.
    for (int round = 0; round < 2; ++round) {
      a.sync();
      b.sync();
    }
  }
  // Moves both clocks by the same amount, so a lead that one has over the other is kept.
  void advance(std::chrono::milliseconds by) {
    a.clock->advance(by);
    b.clock->advance(by);
  }
  // "id name" of every live row of the account.
  std::vector<std::string> live_rows() {
    std::vector<std::string> out;
    // Deleted profiles stay in the account as rows with deleted_at set, so they have to be skipped
    // here.
    for (const auto& row : api.sync_routes().profile_rows("user-1"))
      if (row["deleted_at"].is_null())
        out.push_back(row["profile_id"].get<std::string>() + " " + row["profile_name"].get<std::string>());
    std::ranges::sort(out);
    return out;
  }
  void expect_agreed(std::vector<std::string> expected, const std::string& name) {
    // Ids are made at run time, so a caller cannot know their order and may pass the list in any.
    std::ranges::sort(expected);
    EXPECT_EQ(a.profiles(), expected) << name << " (A)";
    EXPECT_EQ(b.profiles(), expected) << name << " (B)";
    EXPECT_EQ(live_rows(), expected) << name << " (account)";
    EXPECT_TRUE(a.queue().empty()) << name;
    EXPECT_TRUE(b.queue().empty()) << name;
  }
};

TEST(TwoDevices, ConflictsEndTheSameOnBothAndInTheAccount) {
  struct Case {
    const char* name;
    // Applied before P is created, so P itself already carries a time from A's fast clock.
    std::chrono::milliseconds a_ahead;
    // Changes after P was created on A and both settled; returns the expected name of P, or none.
    std::function<std::optional<std::string>(TwoDevices&, const std::string&)> changes;
  };
  const std::vector<Case> cases = {
      {"edited on both, B later", 0ms,
       [](TwoDevices& t, const std::string& p) -> std::optional<std::string> {
         t.a.clock->advance(1s);
         t.a.edit(p, "A's edit");
         t.b.clock->advance(2s);
         t.b.edit(p, "B's edit");
         return "B's edit";
       }},
      {"edited on both, B later, A flushes last", 0ms,
       [](TwoDevices& t, const std::string& p) -> std::optional<std::string> {
         t.b.clock->advance(2s);
         t.b.edit(p, "B's edit");
         t.b.flush();
         t.a.clock->advance(1s);
         t.a.edit(p, "A's edit");
         // B's edit at two seconds is already in the account when A's from one second arrives. The
         // time decides and not the order of arrival, so this flush must leave the row alone.
         t.a.flush();
         return "B's edit";
       }},
      {"deleted on A, then edited on B", 0ms,
       [](TwoDevices& t, const std::string& p) -> std::optional<std::string> {
         t.a.clock->advance(1s);
         t.a.remove(p);
         t.a.flush();
         t.b.clock->advance(2s);
         // One second later than A's deletion, so the edit brings the profile back, on A as well,
         // where it was already gone.
         t.b.edit(p, "B's edit");
         return "B's edit";
       }},
      {"edited on B, then deleted on A", 0ms,
       [](TwoDevices& t, const std::string& p) -> std::optional<std::string> {
         t.b.clock->advance(1s);
         t.b.edit(p, "B's edit");
         t.a.clock->advance(2s);
         t.a.remove(p);
         return std::nullopt;
       }},
      {"edited on both at one time", 0ms,
       [](TwoDevices& t, const std::string& p) -> std::optional<std::string> {
         t.advance(1s);
         t.a.edit(p, "Alpha");
         t.b.edit(p, "Beta");
         // With equal times the winner must not depend on who sends first: the next case flushes B
         // before A edits and expects "Beta" too. Otherwise the two computers could end up with
         // different names.
         return "Beta";
       }},
      {"edited on both at one time, B first", 0ms,
       [](TwoDevices& t, const std::string& p) -> std::optional<std::string> {
         t.advance(1s);
         t.b.edit(p, "Beta");
         t.b.flush();
         t.a.edit(p, "Alpha");
         return "Beta";
       }},
      {"A an hour ahead, B edits A's profile", 1h,
       [](TwoDevices& t, const std::string& p) -> std::optional<std::string> {
         t.advance(1s);
         // P is dated about 10:15:27 by A's clock, while B's clock says 09:15:28. Taken as it is,
         // B's time would lose to the version being edited, so the edit has to be dated after the
         // one B pulled.
         t.b.edit(p, "B's edit");
         return "B's edit";
       }},
      {"A an hour ahead, B deletes A's profile", 1h,
       [](TwoDevices& t, const std::string& p) -> std::optional<std::string> {
         t.advance(1s);
         // The deletion, like the edit above, must be dated after P although B's own clock is an
         // hour behind it, or P would come back.
         t.b.remove(p);
         return std::nullopt;
       }},
      {"A an hour ahead, B edits last", 1h,
       [](TwoDevices& t, const std::string& p) -> std::optional<std::string> {
         t.advance(1s);
         t.a.edit(p, "A's edit");
         t.advance(1s);
         t.b.edit(p, "B's edit");
         // By the clocks A's edit is from 10:15:28 and B's from 09:15:29. B has not pulled A's
         // edit and only has to pass the P it knows, from 10:15:27, so A's still counts as the
         // later one.
         return "A's edit";
       }},
      {"A an hour ahead, A edits last", 1h,
       [](TwoDevices& t, const std::string& p) -> std::optional<std::string> {
         t.advance(1s);
         t.b.edit(p, "B's edit");
         t.b.flush();
         t.advance(1s);
         t.a.edit(p, "A's edit");
         return "A's edit";
       }},
  };
  for (const auto& c : cases) {
    TwoDevices t;
    t.a.clock->advance(c.a_ahead);
    const std::string p = t.a.create("P");
    t.settle();
    // Checks the starting point too, so that a failure in the first settling is not taken for a
    // wrong conflict result.
    t.expect_agreed({p + " P"}, std::string(c.name) + ", before");
    const auto expected = c.changes(t, p);
    t.settle();
    t.expect_agreed(expected ? std::vector<std::string>{p + " " + *expected} : std::vector<std::string>{}, c.name);
  }
}

// The "edit, later delete" path once more, in one history: the edit reaches A, and so does the
// deletion that follows it.
TEST(TwoDevices, AfterPullingFromAComputerAheadAnEditAndThenADeletionReachIt) {
  TwoDevices t;
  t.a.clock->advance(1h);
  const std::string p = t.a.create("P");
  t.settle();
  t.b.clock->advance(1s);
  t.b.edit(p, "B's edit");
  t.settle();
  t.expect_agreed({p + " B's edit"}, "edit");
  t.b.clock->advance(1s);
  // B's clock is still almost an hour behind, and its edit already had to be dated after A's P.
  // The deletion must in turn pass that edit and not just B's clock.
  t.b.remove(p);
  t.settle();
  t.expect_agreed({}, "delete");
}

TEST(TwoDevices, ChangesMadeOfflineStayQueuedThroughARestartAndGoOutTogether) {
  TwoDevices t;
  const std::string p = t.a.create("P");
  const std::string q = t.a.create("Q");
  const std::string r = t.a.create("R");
  t.settle();

  t.a_backend->offline = true;
  t.a.clock->advance(1s);
  t.a.edit(p, "P offline");
  t.a.edit(q, "Q offline");
  t.a.remove(r);
  const auto queued = t.a.queue();
  ASSERT_EQ(queued.size(), 3u);
  // The first attempt works on the queue in memory, the second on the one loaded by the restart,
  // so both are shown to survive a failed flush.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ::testing::internal::CaptureStderr();
    t.a.flush();
    const std::string log = ::testing::internal::GetCapturedStderr();
    std::size_t lines = 0;
    for (std::size_t at = log.find("[CloudSync] Failed to process sync operation: "); at != std::string::npos;
         at = log.find("[CloudSync] Failed to process sync operation: ", at + 1))
      ++lines;
    // One line per operation: the first failure does not stop the other two from being tried.
    EXPECT_EQ(lines, 3u) << log;
    EXPECT_EQ(t.a.queue(), queued);
    t.a.restart();
    EXPECT_EQ(t.a.queue(), queued) << "after the restart";
  }

  t.a_backend->offline = false;
  // Creating P, Q and R has already sent requests, so only the increase is checked. The deletion
  // of R goes out as a PUT too, which makes three with the two edits.
  const auto puts = t.api.requests("PUT", "/sync/profiles").size();
  t.a.flush();
  EXPECT_EQ(t.api.requests("PUT", "/sync/profiles").size(), puts + 3);
  EXPECT_TRUE(t.a.queue().empty());
  t.settle();
  t.expect_agreed({p + " P offline", q + " Q offline"}, "offline");
}

TEST(TwoDevices, AClockFarAheadExpiresTheOthersPackRowsUntilTheyAreSentAgain) {
  TwoDevices t;
  t.b.packs->packs = {local_pack("X", "resource", "2025-02-01T00:00:00.000Z")};
  t.b.sync();
  auto packs = [&] {
    std::vector<std::string> out;
    for (const auto& row : t.api.sync_routes().pack_rows("user-1")) out.push_back(row["pack_uuid"]);
    return out;
  };
  ASSERT_EQ(packs(), std::vector<std::string>{"X"});
  // By A's clock the row B has just sent is now 100 days old, past the age at which rows are
  // dropped, so A's sync removes it although B still has the pack.
  t.a.clock->advance(std::chrono::days(100));
  t.a.sync();
  EXPECT_TRUE(packs().empty());
  // A pull on B is enough to send its pack rows again.
  t.b.pull();
  EXPECT_EQ(packs(), std::vector<std::string>{"X"});
  t.a.clock->advance(std::chrono::days(100));
  // The second time A only pulls, and that alone expires the row; B then restores it with a flush
  // alone, so neither side needs a full sync for its part.
  t.a.pull();
  EXPECT_TRUE(packs().empty());
  t.b.flush();
  EXPECT_EQ(packs(), std::vector<std::string>{"X"});
}

}  // namespace
}  // namespace tessaline::sync
