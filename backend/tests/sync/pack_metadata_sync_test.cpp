/*
 * Checks the run that brings an account's pack metadata in line with the packs installed on a
 * device. The cases seed account rows, give the device its installed packs and a set clock, call
 * sync_pack_metadata and then compare the returned count, the remaining rows, the requests made
 * and stderr. The run lists the account's rows, deletes expired ones whose pack is not installed
 * here, and sends installed packs that are new, changed or due for a refresh. A failed listing or
 * deletion is logged and passed over, while a failed send becomes the result. The arithmetic for
 * ages is tested separately at the end.
 */
#include "sync/pack_metadata_sync.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "sync/sync_device.hpp"

namespace tessaline::sync {
namespace {

using namespace testing;
using Op = MemorySyncBackend::Operation;

constexpr std::int64_t kNowMs = 1'740'820'527'042;  // 2025-03-01T09:15:27.042Z
// The same instant as kNowMs in text form. Sent rows are recognised by this text, so the two
// constants have to be changed together.
constexpr const char* kNow = "2025-03-01T09:15:27.042Z";
constexpr const char* kModified = "2025-02-01T00:00:00.000Z";

std::string ago(std::int64_t ms) { return format_rfc3339_millis(from_unix_millis(kNowMs - ms)); }

// Name and version differ from what local_pack builds. Cases that send nothing for such a row show
// that times decide, not a comparison of the contents.
Json brief(const std::string& uuid, const std::string& type, const std::string& updated_at,
           std::optional<std::string> last_seen_at) {
  Json row = {{"user_id", "user-1"}, {"pack_uuid", uuid}, {"pack_type", type}, {"name", "Old"},
              {"description", ""},   {"version", {0, 1}},  {"dependencies", Json::array()},
              {"updated_at", updated_at}};
  // Without a value the column is missing from the row altogether, rather than stored as null.
  if (last_seen_at) row["last_seen_at"] = *last_seen_at;
  return row;
}

// The part of an account row that the decisions depend on. Uuid and type together identify a pack,
// so P as a resource pack and P as a behavior pack are two separate rows.
struct Remote {
  std::string uuid, type, updated_at;
  std::optional<std::string> last_seen_at;
};

// The bounds in milliseconds are 2,592,000,000 for 30 days and 7,776,000,000 for 90 days, and both
// take effect when the age equals them. An installed pack is sent again at 30 days, and a row
// whose pack is missing here is deleted at 90. One millisecond earlier nothing happens in either
// case.
TEST(PackMetadataSync, SendsRefreshesAndExpiresAtTheExactBounds) {
  struct Case {
    const char* name;
    std::vector<LocalPackMetadata> installed;
    std::vector<Remote> remote;
    std::vector<std::string> sent;  // uuid:type of the rows sent now
    std::vector<std::string> kept;  // uuid:type of every row afterwards
  };
  // A newer account copy blocks the refresh: in "changed here earlier" the row was seen
  // 3,000,000,000 ms ago, about 34.7 days, yet nothing is sent because the local pack is 1 ms
  // older. Being installed protects a row from expiry, whatever its age. For a missing pack
  // without last_seen_at the age comes from updated_at, so 100 days expire it, but a row with no
  // readable time stays.
  const std::vector<Case> cases = {
      {"unknown remotely", {local_pack("P", "resource", kModified)}, {}, {"P:resource"}, {"P:resource"}},
      {"seen just under 30 days ago",
       {local_pack("P", "resource", kModified)},
       {{"P", "resource", kModified, ago(2'591'999'999)}},
       {},
       {"P:resource"}},
      {"seen 30 days ago",
       {local_pack("P", "resource", kModified)},
       {{"P", "resource", kModified, ago(2'592'000'000)}},
       {"P:resource"},
       {"P:resource"}},
      {"never seen", {local_pack("P", "resource", kModified)}, {{"P", "resource", kModified, {}}}, {}, {"P:resource"}},
      {"changed here later",
       {local_pack("P", "resource", "2025-02-01T00:00:00.001Z")},
       {{"P", "resource", kModified, ago(1)}},
       {"P:resource"},
       {"P:resource"}},
      {"changed here earlier",
       {local_pack("P", "resource", "2025-01-31T23:59:59.999Z")},
       {{"P", "resource", kModified, ago(3'000'000'000)}},
       {},
       {"P:resource"}},
      {"same uuid, other type", {local_pack("P", "behavior", kModified)}, {{"P", "resource", kModified, ago(1)}},
       {"P:behavior"}, {"P:behavior", "P:resource"}},
      {"missing here, seen just under 90 days ago", {}, {{"Q", "behavior", kModified, ago(7'775'999'999)}}, {},
       {"Q:behavior"}},
      {"missing here, seen 90 days ago", {}, {{"Q", "behavior", kModified, ago(7'776'000'000)}}, {}, {}},
      {"missing here, never seen, changed 100 days ago", {}, {{"Q", "behavior", ago(8'640'000'000), {}}}, {}, {}},
      {"missing here, no readable time", {}, {{"Q", "behavior", "soon", "later"}}, {}, {"Q:behavior"}},
      {"installed here, seen long ago",
       {local_pack("Q", "behavior", "2000-01-01T00:00:00.000Z")},
       {{"Q", "behavior", "2001-01-01T00:00:00.000Z", "2001-01-01T00:00:00.000Z"}},
       {},
       {"Q:behavior"}},
      {"worlds and skin packs",
       local_pack_metadata({AddonInfo{.uuid = "W", .type = "world", .last_modified = kModified},
                            AddonInfo{.uuid = "S", .type = "skin", .last_modified = kModified},
                            AddonInfo{.uuid = "R", .type = "resource", .last_modified = kModified}}),
       {},
       {"R:resource"},
       {"R:resource"}},
      {"one installed twice", {local_pack("P", "resource", kModified), local_pack("P", "resource", kModified)}, {},
       {"P:resource"}, {"P:resource"}},
  };
  for (const auto& c : cases) {
    auto backend = std::make_shared<MemorySyncBackend>();
    Device device(backend, SystemTime(std::chrono::milliseconds(kNowMs)));
    device.packs->packs = c.installed;
    for (const auto& r : c.remote) backend->put_pack_row("user-1", r.uuid, r.type, brief(r.uuid, r.type, r.updated_at, r.last_seen_at));
    ::testing::internal::CaptureStderr();
    auto sent = sync_pack_metadata(*device.service, "user-1");
    // A run without failures writes nothing to stderr, so an unexpected warning fails the case.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
    ASSERT_TRUE(sent) << c.name << ": " << sent.error();
    // The result counts the rows sent, not the installed packs: one pack installed twice gives 1.
    EXPECT_EQ(*sent, c.sent.size()) << c.name;
    std::vector<std::string> now_sent, kept;
    for (const auto& row : backend->pack_rows("user-1")) {
      const std::string key = row["pack_uuid"].get<std::string>() + ":" + row["pack_type"].get<std::string>();
      kept.push_back(key);
      // A sent row is stamped with the device's clock. The seeded rows were last seen at least 1
      // ms before it or carry no such time, so an exact match with kNow picks out the rows written
      // by this run.
      if (row.value("last_seen_at", Json()) == kNow) now_sent.push_back(key);
    }
    EXPECT_EQ(now_sent, c.sent) << c.name;
    EXPECT_EQ(kept, c.kept) << c.name;
    // With nothing to send the upsert request is left out, rather than made with an empty list.
    EXPECT_EQ(backend->calls(Op::upsert_pack_metadata), c.sent.empty() ? 0 : 1) << c.name;
  }
}

// Compares the stored rows as whole texts, so a missing, additional or renamed column shows up.
TEST(PackMetadataSync, ARowIsSentWithEveryColumn) {
  auto backend = std::make_shared<MemorySyncBackend>();
  Device device(backend, SystemTime(std::chrono::milliseconds(kNowMs)));
  auto pack = local_pack("P", "resource", kModified);
  auto bare = local_pack("B", "behavior", "not a time");
  // An empty manifest version is sent as null, whereas the empty dependencies below are sent as an
  // empty array. The unreadable "not a time" goes out unchanged.
  bare.manifest_version.clear();
  bare.dependencies.clear();
  device.packs->packs = {pack, bare};
  ASSERT_EQ(sync_pack_metadata(*device.service, "user-1"), 2u);
  auto rows = backend->pack_rows("user-1");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(json::to_compact(rows[0]),
            R"({"dependencies":[],"description":"","last_seen_at":"2025-03-01T09:15:27.042Z","manifest_version":null,)"
            R"("name":"Pack","pack_type":"behavior","pack_uuid":"B","updated_at":"not a time","user_id":"user-1",)"
            R"("version":[1,0,0]})");
  EXPECT_EQ(json::to_compact(rows[1]),
            R"({"dependencies":[{"uuid":"dep","version":[2,0,0]}],"description":"",)"
            R"("last_seen_at":"2025-03-01T09:15:27.042Z","manifest_version":[2],"name":"Pack","pack_type":"resource",)"
            R"("pack_uuid":"P","updated_at":"2025-02-01T00:00:00.000Z","user_id":"user-1","version":[1,0,0]})");
}

// Three runs on one account, each starting from the rows the previous one left. Q1 and Q2 were
// last seen 8,000,000,000 ms ago, about 92.6 days, so they are due for deletion from the start.
TEST(PackMetadataSync, FailuresOfTheListingAndOfOneDeletionAreLoggedAndTheRunGoesOn) {
  auto backend = std::make_shared<MemorySyncBackend>();
  Device device(backend, SystemTime(std::chrono::milliseconds(kNowMs)));
  device.packs->packs = {local_pack("P", "resource", kModified)};
  for (const char* uuid : {"Q1", "Q2"})
    backend->put_pack_row("user-1", uuid, "behavior", brief(uuid, "behavior", kModified, ago(8'000'000'000)));
  // Seen 1 ms ago and unchanged, so P would not be sent if the listing worked. That it is sent in
  // the first run shows the fallback.
  backend->put_pack_row("user-1", "P", "resource", brief("P", "resource", kModified, ago(1)));

  // Without the account's rows nothing is deleted and every installed pack is sent.
  backend->fail_next(Op::list_pack_metadata_brief, "Listing refused.");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(sync_pack_metadata(*device.service, "user-1"), 1u);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[CloudSync] Failed to fetch remote pack metadata for diffing: Listing refused.\n");
  EXPECT_EQ(backend->calls(Op::delete_pack_metadata), 0);
  EXPECT_EQ(backend->pack_rows("user-1").size(), 3u);

  // One failed deletion names the type first; the next one and the send still happen.
  backend->fail_next(Op::delete_pack_metadata, "Delete refused.");
  // The first run left P up to date in the account. A later change time is needed for this run to
  // have something to send.
  device.packs->packs = {local_pack("P", "resource", "2025-02-02T00:00:00.000Z")};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(sync_pack_metadata(*device.service, "user-1"), 1u);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[CloudSync] Failed to auto-delete expired cloud pack metadata behavior:Q1: Delete refused.\n");
  std::vector<std::string> left;
  for (const auto& row : backend->pack_rows("user-1")) left.push_back(row["pack_uuid"]);
  // Q1 survives its refused deletion, while Q2 is gone.
  EXPECT_EQ(left, (std::vector<std::string>{"P", "Q1"}));

  // A failed send is the run's error.
  backend->fail_next(Op::upsert_pack_metadata, "Send refused.");
  // Again later than the time stored by the second run. Otherwise nothing would be sent and the
  // refusal would not be met.
  device.packs->packs = {local_pack("P", "resource", "2025-02-03T00:00:00.000Z")};
  EXPECT_EQ(sync_pack_metadata(*device.service, "user-1"), fail("Send refused."));
}

// Either switch alone is enough to stop the run, which then succeeds with 0.
TEST(PackMetadataSync, SwitchedOffItAsksNothing) {
  for (bool sync_off : {true, false}) {
    auto backend = std::make_shared<MemorySyncBackend>();
    Device device(backend, SystemTime(std::chrono::milliseconds(kNowMs)));
    device.packs->packs = {local_pack("P", "resource", kModified)};
    (sync_off ? device.settings->enabled : device.settings->packs) = false;
    EXPECT_EQ(sync_pack_metadata(*device.service, "user-1"), 0u);
    EXPECT_EQ(backend->total_calls(), 0);
    // The switches are looked at before the installed packs are read, so a run that is off costs
    // no reading of packs either.
    EXPECT_EQ(device.packs->reads, 0);
  }
}

// The age is the first argument minus the second, held at the limits of the type, since an
// overflowing signed subtraction is undefined in C++. A time far in the past then counts as very
// old instead of wrapping round to a negative age.
TEST(PackMetadataSync, AgesSaturate) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(saturating_age(kNowMs, kNowMs - kPackExpiryAgeMs), kPackExpiryAgeMs);
  EXPECT_EQ(saturating_age(max, -1), max);
  EXPECT_EQ(saturating_age(1, min), max);
  EXPECT_EQ(saturating_age(min, 1), min);
  // -1 - max would be exactly min, so -2 is the nearest value that has to be clamped.
  EXPECT_EQ(saturating_age(-2, max), min);
}

}  // namespace
}  // namespace tessaline::sync
