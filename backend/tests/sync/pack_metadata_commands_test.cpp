// The account's pack metadata as the Add-ons page lists and dismisses it.

#include "sync/pack_metadata_commands.hpp"

#include <gtest/gtest.h>

#include "sync/sync_device.hpp"

namespace tessaline::sync {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using Op = MemorySyncBackend::Operation;

// Ages in these tests are counted back from this instant, which Account also gives its device as
// the clock. That makes limits testable to the millisecond, whatever the real time is.
constexpr std::chrono::milliseconds kCommandsStart{1'740'820'527'042};
constexpr std::int64_t kDay = 86'400'000;

// A positive argument gives a time in the past and a negative one a time in the future:
// before_start(-400 * kDay) lies 400 days ahead of the device's clock.
std::string before_start(std::int64_t ms) { return format_rfc3339_millis(SystemTime(kCommandsStart - std::chrono::milliseconds(ms))); }

// A complete row in the account's column names, last changed and last seen one day ago. It is
// therefore well inside the listing's age limit unless a test overrides a time.
Json stored_pack_row(const std::string& uuid, const std::string& type) {
  return {{"pack_uuid", uuid},       {"pack_type", type},       {"name", "Pack " + uuid},
          {"description", "d"},      {"version", Json::array({1, 0, 0})},
          {"manifest_version", Json::array({2})}, {"dependencies", Json::array()},
          {"updated_at", before_start(kDay)},  {"last_seen_at", before_start(kDay)}};
}

// The order of the members matters: backend wraps memory, device takes backend, and members are
// initialised in the order of their declaration. Tests seed rows and count requests through
// memory, and make a deletion fail through backend.
struct Account {
  std::shared_ptr<MemorySyncBackend> memory = std::make_shared<MemorySyncBackend>();
  std::shared_ptr<SwitchableBackend> backend = std::make_shared<SwitchableBackend>(memory);
  Device device{backend, SystemTime(kCommandsStart)};

  void put(const std::string& uuid, const std::string& type, Json changes = Json::object()) {
    Json row = stored_pack_row(uuid, type);
    // An override replaces the whole column. A null override stays in the row as null, which is
    // how a test stores a pack that has no last_seen_at value.
    for (auto& [key, value] : changes.items()) row[key] = value;
    // Seeding goes straight into the store and is not counted as a request, so a test can still
    // expect total_calls() to be 0 afterwards.
    memory->put_pack_row("user-1", uuid, type, std::move(row));
  }
  // Keeps the order of the reply, so comparing with the result checks the order as well as the
  // selection.
  std::vector<std::string> listed() {
    auto reply = list_cloud_pack_metadata(*device.service);
    std::vector<std::string> uuids;
    for (const auto& entry : reply.value()) uuids.push_back(entry["uuid"]);
    return uuids;
  }
};

// An entry drops out once its age reaches 90 days: b at exactly 90 * kDay is gone, g at one
// millisecond less stays. A usable last_seen_at decides alone, since b goes although its
// updated_at is one day old. When it is null the age comes from updated_at, so c at 91 days goes
// and d at 10 days stays. Entries without a readable time (e) or with one in the future (f) are
// kept.
TEST(ListPackMetadata, OnlyEntriesSeenWithinNinetyDaysAreListed) {
  Account f;
  f.put("a", "resource", {{"last_seen_at", before_start(89 * kDay)}});
  f.put("b", "resource", {{"last_seen_at", before_start(90 * kDay)}});
  f.put("c", "behavior", {{"last_seen_at", nullptr}, {"updated_at", before_start(91 * kDay)}});
  f.put("d", "behavior", {{"last_seen_at", nullptr}, {"updated_at", before_start(10 * kDay)}});
  f.put("e", "resource", {{"last_seen_at", "soon"}, {"updated_at", "never"}});
  f.put("f", "resource", {{"last_seen_at", before_start(-400 * kDay)}});
  f.put("g", "resource", {{"last_seen_at", before_start(90 * kDay - 1)}});
  EXPECT_EQ(f.listed(), (std::vector<std::string>{"a", "d", "e", "f", "g"}));
  EXPECT_EQ(f.memory->pack_rows("user-1").size(), 7u) << "listing removes nothing";
}

// A version that is no array, such as "1.2.3", becomes [1,0,0], while an empty array stays empty.
// Elements are converted one by one: 2.9 becomes 2 and "-3" becomes -3. A dependency needs a uuid
// that is not blank after trimming, so the five entries of the last case shrink to u and v.
TEST(ListPackMetadata, EntriesReadTheirNumbersLeniently) {
  struct Case {
    const char* name;
    Json changes;
    Json version;
    Json manifest_version;
    Json dependencies;
  } cases[] = {
      {"version text", {{"version", "1.2.3"}}, Json::array({1, 0, 0}), Json::array({2}), Json::array()},
      {"version of texts", {{"version", Json::array({"1", "2", "3"})}}, Json::array({1, 2, 3}), Json::array({2}), Json::array()},
      {"empty version", {{"version", Json::array()}}, Json::array(), Json::array({2}), Json::array()},
      {"null manifest", {{"manifest_version", nullptr}}, Json::array({1, 0, 0}), nullptr, Json::array()},
      {"dependencies",
       {{"dependencies", Json::array({Json{{"uuid", " u "}, {"version", "x"}}, Json{{"uuid", "  "}}, Json{{"version", Json::array({1})}},
                                      "text", Json{{"uuid", "v"}, {"version", Json::array({2.9, "-3"})}}})}},
       Json::array({1, 0, 0}), Json::array({2}),
       Json::array({Json{{"uuid", "u"}, {"version", Json::array({1, 0, 0})}}, Json{{"uuid", "v"}, {"version", Json::array({2, -3})}}})},
  };
  for (const auto& c : cases) {
    Account f;
    f.put("p", "resource", c.changes);
    auto reply = list_cloud_pack_metadata(*f.device.service);
    ASSERT_TRUE(reply) << c.name;
    ASSERT_EQ(reply->size(), 1u) << c.name;
    const Json& entry = reply->at(0);
    std::vector<std::string> keys;
    for (const auto& [key, value] : entry.items()) keys.push_back(key);
    // Comparing vectors fixes the order of the keys too, and shows that last_seen_at is not passed
    // on to the page.
    EXPECT_EQ(keys, (std::vector<std::string>{"uuid", "type", "name", "description", "version", "manifestVersion",
                                              "dependencies", "updatedAt"}))
        << c.name;
    EXPECT_EQ(entry["version"], c.version) << c.name;
    EXPECT_EQ(entry["manifestVersion"], c.manifest_version) << c.name;
    EXPECT_EQ(entry["dependencies"], c.dependencies) << c.name;
    EXPECT_EQ(entry["updatedAt"], before_start(kDay)) << c.name;
  }
}

// The two results must stay distinguishable. Signed out is a successful empty list that costs no
// request, whereas a refused listing hands on the back end's own text as the error.
TEST(ListPackMetadata, SignedOutListsNothingAndAFailingListingFails) {
  Account f;
  f.put("a", "resource");
  f.device.auth->sign_out();
  EXPECT_EQ(list_cloud_pack_metadata(*f.device.service).value(), Json::array());
  EXPECT_EQ(f.memory->total_calls(), 0);

  Account g;
  g.memory->fail_next(Op::list_pack_metadata, "HTTP 503");
  EXPECT_EQ(list_cloud_pack_metadata(*g.device.service).error(), "HTTP 503");
}

Json dismissal(const std::string& message, std::uint32_t removed, bool success) {
  return {{"message", message}, {"removed", removed}, {"success", success}};
}

Json key(const std::string& uuid, const std::string& type) { return {{"uuid", uuid}, {"type", type}}; }

// Entries that are no object, have an empty uuid or a type other than the exact lower-case
// "resource" or "behavior" are dropped before anything is sent. If nothing is left, the reply is
// still a success with 0 removed. Duplicates collapse, so the same key twice costs one deletion.
TEST(DismissPackMetadata, RepliesForEachSelection) {
  const Json nothing = dismissal("No cloud pack metadata selected for dismissal.", 0, true);
  struct Case {
    const char* name;
    Json packs;
    Json reply;
    // Counts deletion requests, not removed rows: the unmatched zz costs one request and removes
    // 0.
    int deletions;
  } cases[] = {
      {"empty", Json::array(), nothing, 0},
      {"skin", Json::array({key("a", "skin")}), nothing, 0},
      {"capital R", Json::array({key("a", "Resource")}), nothing, 0},
      {"empty uuid", Json::array({key("", "resource")}), nothing, 0},
      {"bare string", Json::array({"a"}), nothing, 0},
      {"one, twice", Json::array({key("a", "resource"), key("a", "resource")}),
       dismissal("Dismissed 1 cloud metadata entry.", 1, true), 1},
      {"three", Json::array({key("a", "resource"), key("b", "behavior"), key("c", "resource")}),
       dismissal("Dismissed 3 cloud metadata entries.", 3, true), 3},
      {"no match", Json::array({key("zz", "resource")}), dismissal("No matching cloud metadata entries found.", 0, true), 1},
  };
  // A fresh account per case, because a dismissal removes rows that later cases select again.
  for (const auto& c : cases) {
    Account f;
    for (const char* uuid : {"a", "c"}) f.put(uuid, "resource");
    f.put("b", "behavior");
    EXPECT_EQ(dismiss_cloud_pack_metadata(*f.device.service, c.packs), c.reply) << c.name;
    EXPECT_EQ(f.memory->calls(Op::delete_pack_metadata), c.deletions) << c.name;
  }
}

// The state of the device is checked before the selection. An empty list therefore gets the
// skipped reply with success false, not the successful reply it gets when sync is on.
TEST(DismissPackMetadata, SignedOutOrSyncOffSkipsEvenAnEmptySelection) {
  for (bool signed_out : {true, false}) {
    Account f;
    f.put("a", "resource");
    if (signed_out)
      f.device.auth->sign_out();
    else
      f.device.settings->enabled = false;
    for (const Json& packs : {Json::array(), Json::array({key("a", "resource")})})
      EXPECT_EQ(dismiss_cloud_pack_metadata(*f.device.service, packs),
                dismissal("Cloud dismiss skipped (not signed in or sync disabled).", 0, false));
    EXPECT_EQ(f.memory->total_calls(), 0);
  }
}

// Deletions run one after another in the order of the selection. Here a is removed, b fails and c
// is not reached, so the reply carries the error text, the 1 row removed so far and success false.
TEST(DismissPackMetadata, AFailedDeletionStopsTheRest) {
  Account f;
  for (const char* uuid : {"a", "b", "c"}) f.put(uuid, "resource");
  // Deletions are numbered from 1, so 2 makes the one for b fail.
  f.backend->failing_delete = 2;
  EXPECT_EQ(dismiss_cloud_pack_metadata(*f.device.service,
                                        Json::array({key("a", "resource"), key("b", "resource"), key("c", "resource")})),
            dismissal("offline", 1, false));
  EXPECT_EQ(f.backend->deletes, 2) << "the third is not tried";
  // b and c remain, and a is not put back after the failure.
  EXPECT_EQ(f.memory->pack_rows("user-1").size(), 2u);
}

}  // namespace
}  // namespace tessaline::sync
