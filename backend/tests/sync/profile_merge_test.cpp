/*
 * Checks how a device's profiles are merged with the account's rows, along with the readers for
 * times, numbers and packs that the merge builds on. merge_remote_profiles gets both lists and
 * returns the new list, the ids to push and whether the list changed. The later updated time wins,
 * and on equal times a normalised text of the two sides decides, so small differences in the
 * expected texts matter here. The last test runs the time reader, the row reader and the merge on
 * many distorted inputs and checks bounds instead of exact results.
 */
#include <gtest/gtest.h>

#include <limits>

#include "support/hostile_input.hpp"
#include "support/time.hpp"
#include "sync/profile_merge.hpp"

namespace tessaline::sync {
namespace {

// Dereferences the parse result without a check, so the text has to be valid JSON.
Json parse(std::string_view text) { return *json::parse_text(text); }

// kT0 and kT1 are 1 ms apart, the smallest step the merge can tell apart. kEarlier is the default
// creation time on both sides, which leaves the order of profiles to their ids unless a case sets
// it.
constexpr const char* kT0 = "2024-05-01T08:00:00.000Z";
constexpr const char* kT1 = "2024-05-01T08:00:00.001Z";
constexpr const char* kEarlier = "2024-04-01T08:00:00Z";

SyncProfile local(std::string id, std::string name, std::string updated, std::string created = kEarlier) {
  return {.id = std::move(id),
          .name = std::move(name),
          .description = "",
          .packs = {{"u1", "P", "resource", {1, 0, 0}}},
          .created_at = std::move(created),
          .updated_at = std::move(updated),
          .icon_seed = std::nullopt};
}

// Built to equal the result of local() after normalisation, although it is written differently:
// the uuid has spaces around it and the version is missing, which reads as [1,0,0]. Without that
// the cases with equal times would differ in their packs. A tombstone's deletion date is later
// than the other times used in the table.
SyncedProfileRow row(std::string id, std::string name, std::string updated, bool tombstone = false,
                     std::string created = kEarlier) {
  return {.profile_id = std::move(id),
          .profile_name = std::move(name),
          .description = "",
          .packs = parse(R"([{"uuid":" u1 ","name":"P","type":"resource"}])"),
          .created_at = std::move(created),
          .updated_at = std::move(updated),
          .deleted_at = tombstone ? std::optional<std::string>("2024-06-01T00:00:00Z") : std::nullopt,
          .icon_seed = std::nullopt};
}

// "id:name" per profile of the new list.
std::vector<std::string> names(const std::vector<SyncProfile>& profiles) {
  std::vector<std::string> out;
  for (const auto& p : profiles) out.push_back(p.id + ":" + p.name);
  return out;
}

// What is compared is updated_at, for tombstones too. A local profile at kT1 outlives a tombstone
// updated at kT0 although that row's deleted_at is a month later. At equal times a tombstone wins,
// while between live versions the larger text wins, so the outcome does not depend on which device
// does the merge.
TEST(ProfileMerge, DecidesByLastWriterWithTombstonesAndTheLargerTextOnTies) {
  struct Case {
    const char* name;
    std::vector<SyncProfile> local;
    std::vector<SyncedProfileRow> remote;
    std::vector<std::string> profiles;
    // Ids whose local version the account lacks or holds in an older state. They come sorted and
    // without repeats, even when two rows of one id both ask for a push.
    std::vector<std::string> push;
    // Tells whether the contents of the list differ from the local ones. A new order alone does
    // not count: b, a, c comes back as a, b, c with changed false. Dropping a duplicate local id
    // does count.
    bool changed;
  };
  // In the case with two rows for one id, the local time ends in .001. The row at .000 is older
  // and asks for a push; the row at .002 is newer and replaces the profile. The push is not
  // withdrawn, so the id appears although the remote version was taken. In the last case 10:00 at
  // +02 is 08:00 UTC, the same moment as kT0, so the ids settle the order.
  const std::vector<Case> cases = {
      {"remote-only live rows are added",
       {},
       {row("b", "B", kT0, false, "2024-01-02T00:00:00Z"), row("a", "A", kT0, false, "2024-01-03T00:00:00Z"),
        row("c", "C", kT0, false, "2024-01-01T00:00:00Z")},
       {"c:C", "b:B", "a:A"},
       {},
       true},
      {"local-only is kept and pushed", {local("a", "A", kT0)}, {}, {"a:A"}, {"a"}, false},
      {"equal times and texts change nothing", {local("a", "A", kT0)}, {row("a", "A", kT0)}, {"a:A"}, {}, false},
      {"names equal after trimming change nothing", {local("a", "  A ", kT0)}, {row("a", "A", kT0)}, {"a:  A "}, {},
       false},
      {"equal times, larger remote text replaces", {local("a", "A", kT0)}, {row("a", "B", kT0)}, {"a:B"}, {}, true},
      {"equal times, larger local text is kept and pushed", {local("a", "B", kT0)}, {row("a", "A", kT0)}, {"a:B"},
       {"a"}, false},
      {"remote 1 ms later replaces", {local("a", "A", kT0)}, {row("a", "R", kT1)}, {"a:R"}, {}, true},
      {"remote earlier is pushed", {local("a", "A", kT1)}, {row("a", "R", kT0)}, {"a:A"}, {"a"}, false},
      {"local later than a tombstone is kept and pushed", {local("a", "A", kT1)}, {row("a", "A", kT0, true)}, {"a:A"},
       {"a"}, false},
      {"tombstone at an equal time deletes", {local("a", "A", kT0)}, {row("a", "A", kT0, true)}, {}, {}, true},
      {"tombstone of an unknown id does nothing", {local("a", "A", kT0)}, {row("a", "A", kT0), row("z", "Z", kT1, true)},
       {"a:A"}, {}, false},
      {"duplicate local ids keep the later one", {local("a", "First", kT0), local("a", "Second", kT0)},
       {row("a", "Second", kT0)}, {"a:Second"}, {}, true},
      {"a second row is judged against the original local",
       {local("a", "A", kT1)},
       {row("a", "Old", kT0), row("a", "New", "2024-05-01T08:00:00.002Z")},
       {"a:New"},
       {"a"},
       true},
      {"unreadable times count as 0", {local("a", "A", "yesterday")}, {row("a", "R", "1970-01-01T00:00:00.001Z")},
       {"a:R"}, {}, true},
      {"push ids sorted, each once",
       {local("b", "B", kT1), local("a", "A", kT1), local("c", "C", kT0)},
       {row("b", "B", kT0), row("b", "B", kT0, true)},
       {"a:A", "b:B", "c:C"},
       {"a", "b", "c"},
       false},
      {"ties of createdAt are ordered by id",
       {local("b", "B", kT0, kT0), local("a", "A", kT0, kT0)},
       {row("c", "C", kT0, false, "2024-05-01T10:00:00+02")},
       {"a:A", "b:B", "c:C"},
       {"a", "b"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = merge_remote_profiles(c.local, c.remote);
    EXPECT_EQ(names(result.profiles), c.profiles);
    EXPECT_EQ(result.push_ids, c.push);
    EXPECT_EQ(result.changed, c.changed);
  }
}

// Name and description keep their spaces, because trimming serves the comparison and not the
// stored profile. Packs are cleaned as they are read: u is trimmed and its version [2,"3",4.7]
// becomes 2, 3, 4. The entry without a name, the skin pack and the one with a blank uuid are
// dropped.
TEST(ProfileMerge, TheCandidateTakesTheRowAsItCame) {
  SyncedProfileRow r = row("a", " Spaced ", kT1);
  r.description = " d ";
  r.icon_seed = 9;
  r.packs = parse(R"([{"uuid":" u ","name":"N","type":"behavior","version":[2,"3",4.7]},{"uuid":"v","type":"resource"},)"
                  R"({"uuid":"w","name":"W","type":"skin"},{"uuid":"  ","name":"B","type":"resource"}])");
  const auto result = merge_remote_profiles({local("a", "A", kT0)}, {r});
  ASSERT_EQ(result.profiles.size(), 1u);
  const SyncProfile& p = result.profiles[0];
  EXPECT_EQ(p.name, " Spaced ");
  EXPECT_EQ(p.description, " d ");
  EXPECT_EQ(p.icon_seed, 9u);
  EXPECT_EQ(p.packs, (std::vector<PackManifestSummary>{{"u", "N", "behavior", {2, 3, 4}}}));
}

// This text breaks ties, so its form must be the same on every device. A blank name becomes
// "Untitled Profile", texts are trimmed and the skin pack is left out, but the times stay as
// written and an empty version stays empty. A seed of 0 is written as 0, not treated as absent.
TEST(ProfileMerge, ComparisonTextIsNormalised) {
  SyncProfile p = local("a", "   ", kT0);
  p.description = " x ";
  p.packs = {{" u ", "N", "resource", {}}, {"v", "N", "skin", {1}}};
  p.icon_seed = 0;
  EXPECT_EQ(profile_comparison_text(p),
            R"({"id":"a","name":"Untitled Profile","description":"x","packs":[{"uuid":"u","name":"N","type":"resource",)"
            R"("version":[]}],"createdAt":"2024-04-01T08:00:00Z","updatedAt":"2024-05-01T08:00:00.000Z","iconSeed":0})");
}

// Offsets may be +02, +0200 or +02:00, and 10:00 at +02 is 08:00 UTC. Digits beyond milliseconds
// are cut off, not rounded: .999999 gives 999. A text without an offset or with a trailing space
// is unreadable and gives 0, the same value as the start of 1970, so such a time loses to later
// ones.
TEST(SyncTimes, TimeTextsToMilliseconds) {
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {"2024-05-01T08:00:00Z", 1714550400000},
      {"2024-05-01T10:00:00+02", 1714550400000},
      {"2024-05-01T10:00:00+02:00", 1714550400000},
      {"2024-05-01T10:00:00.5+0200", 1714550400500},
      {"2024-05-01 08:00:00.123456+00:00", 1714550400123},
      {"2024-05-01 08:00:00+00", 1714550400000},
      {"2024-05-01T08:00:00.999999Z", 1714550400999},
      {"1969-12-31T23:59:59Z", -1000},
      {"", 0},
      {"yesterday", 0},
      {"2024-05-01T08:00:00", 0},
      {"2024-05-01T08:00:00+02:00 ", 0},
      {"2024-13-01T08:00:00Z", 0},
      {"\xff\xfe+05", 0},
      // Malformed offsets the date library would read into overflowing arithmetic.
      {"2024-05-010:20:02024-0", 0},
      {"2024-05-01T10:00:00-9999999999999999999", 0},
      {"2024-05-01T10:00:00+02:0", 0},
  };
  for (const auto& [text, millis] : cases) EXPECT_EQ(parse_timestamp_millis(text), millis) << text;
}

// Texts count only as plain whole numbers with at most one sign; a fraction, a space or too many
// digits gives 0. JSON fractions are cut towards zero and held at the limits, so 1e300 gives the
// maximum. An unsigned integer beyond the signed range wraps instead: 2^64 - 1 becomes -1.
TEST(SyncNumbers, JsonValuesToIntegers) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {"\"12\"", 12},   {"\"+12\"", 12}, {"\"-12\"", -12},   {"\"1.5\"", 0},  {"\" 1\"", 0},         {"\"+-1\"", 0},
      {"\"\"", 0},      {"\"99999999999999999999\"", 0},   {"3.9", 3},      {"-3.9", -3},          {"1e300", kMax},
      {"-1e300", kMin}, {"18446744073709551615", -1},      {"-5", -5},      {"true", 0},           {"null", 0},
      {"[1]", 0},       {"{}", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(json_value_as_i64(parse(text)), value) << text;
}

// A missing version reads as [1,0,0]. Entries without a usable uuid are skipped, and a value that
// is no array gives an empty list rather than an error.
TEST(SyncNumbers, DependenciesKeepEntriesWithAUuid) {
  auto deps = dependencies_from_json(parse(R"([{"uuid":" d ","version":[2,0,0]},{"uuid":"e"},{"uuid":""},{"version":[1]},"x"])"));
  EXPECT_EQ(deps, (std::vector<CloudSyncPackRef>{{"d", {2, 0, 0}}, {"e", {1, 0, 0}}}));
  EXPECT_TRUE(dependencies_from_json(parse("{}")).empty());
}

// 2^32 + 7 keeps only its low 32 bits, 7, and 2^31 becomes -2^31 because those bits are read as
// signed. Converting back widens the narrowed value, so a version beyond 32 bits does not survive
// the round trip.
TEST(SyncProfiles, VersionsWidenAndNarrowToTheLow32Bits) {
  SyncProfile p = local("a", "A", kT0);
  p.packs = {{"u", "N", "resource", {4294967296 + 7, -1, 2147483648}}};
  AddonProfile stored = addon_profile_from(p);
  EXPECT_EQ(stored.packs[0].version, (VersionList{7, -1, -2147483648}));
  EXPECT_EQ(sync_profile_from(stored).packs[0].version, (std::vector<std::int64_t>{7, -1, -2147483648}));
}

TEST(SyncHostileInput, TimesAndRepliesNeverCrashTheReadersOrTheMerge) {
  tessaline::testing::for_each_hostile_input(
      {"2024-05-01T10:00:00.123+02:00", "2024-05-01 08:00:00.123456+05", "1969-12-31T23:59:59Z"}, 3000, 62,
      [](const std::string& text) {
        // Whatever the date library makes of it stays within the years a time text can hold.
        const std::int64_t millis = parse_timestamp_millis(text);
        EXPECT_GE(millis, -62167219200000) << text;  // 0000-01-01
        EXPECT_LT(millis, 253402300800000) << text;  // 10000-01-01
      });
  // The same ids as in the sample rows below, so that rows whose id comes through intact meet a
  // local profile instead of merely being added.
  const std::vector<SyncProfile> locals = {local("a", "A", kT0), local("b", "B", kT1)};
  tessaline::testing::for_each_hostile_input(
      {R"([{"profile_id":"a","profile_name":"R","description":"","packs":[{"uuid":"u","name":"n","type":"resource",)"
       R"("version":[1,"2",3.5]}],"created_at":"2024-01-01T00:00:00Z","updated_at":"2024-06-01T00:00:00Z",)"
       R"("deleted_at":null,"icon_seed":7},{"profile_id":"b","profile_name":"","description":"","packs":null,)"
       R"("created_at":"","updated_at":"2024-05-01T08:00:00.001Z","deleted_at":"x"}])"},
      3000, 63, [&](const std::string& bytes) {
        auto reply = json::parse_text(bytes);
        // Input that is no longer JSON ends here, as the row reader works on a parsed value.
        if (!reply) return;
        const auto rows = read_synced_profile_rows(*reply);
        const auto result = merge_remote_profiles(locals, rows);
        // A merged profile comes from a local one or from a row, so the two counts together are
        // the upper limit.
        EXPECT_LE(result.profiles.size(), locals.size() + rows.size());
        EXPECT_TRUE(std::is_sorted(result.push_ids.begin(), result.push_ids.end()));
      });
}

}  // namespace
}  // namespace tessaline::sync
