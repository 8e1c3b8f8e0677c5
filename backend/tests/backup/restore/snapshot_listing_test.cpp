#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "backup/restore/listing.hpp"
#include "backup/repository/snapshot_change.hpp"

namespace tessaline::backup {
namespace {

ByosSnapshotSummary row(std::string id, std::string created_at, std::uint32_t files = 1) {
  return {std::move(id), std::move(created_at), ByosBackupType::incremental, files, 1, 0, 0};
}

std::vector<std::string> ids(const std::vector<SnapshotListingRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.snapshot_id + ":" + r.storage_format);
  return out;
}

TEST(SnapshotListing, OneRowPerIdNewestFirst) {
  EXPECT_TRUE(merge_snapshot_listings({}, {}).empty());

  // The v2 row wins with its own values, even when the v1 row is newer.
  auto merged = merge_snapshot_listings({row("A", "2025-03-01T00:00:00Z", 9), row("B", "2025-01-01T00:00:00Z")},
                                        {row("A", "2024-01-01T00:00:00Z", 4)});
  EXPECT_EQ(ids(merged), (std::vector<std::string>{"B:v1", "A:v2"}));
  EXPECT_EQ(merged[1].file_count, 4u);
  EXPECT_EQ(merged[1].created_at, "2024-01-01T00:00:00Z");

  // Within one list the later row wins.
  merged = merge_snapshot_listings({row("A", "2025-01-01T00:00:00Z", 1), row("A", "2025-01-01T00:00:00Z", 2)}, {});
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].file_count, 2u);

  // One instant in two spellings compares equal: ascending ids.
  merged = merge_snapshot_listings({}, {row("b", "2025-05-01T12:00:00+02:00"), row("a", "2025-05-01T10:00:00Z"),
                                        row("c", "2025-05-01T10:00:00.5Z")});
  EXPECT_EQ(ids(merged), (std::vector<std::string>{"c:v2", "a:v2", "b:v2"}));

  // A time that does not parse is placed by its bytes against each neighbour.
  merged = merge_snapshot_listings({}, {row("x", "yesterday"), row("y", "2025-05-01T10:00:00Z"),
                                        row("z", "1999-01-01T00:00:00Z")});
  EXPECT_EQ(ids(merged), (std::vector<std::string>{"x:v2", "y:v2", "z:v2"}));
  EXPECT_TRUE(created_at_newer("2025-05-01 10:00:00z", "2025-05-01T09:59:59.999+00:00"));
}

TEST(SnapshotListing, LongListsSortStablyWhateverTheTimesAre) {
  std::vector<ByosSnapshotSummary> rows;
  const std::vector<std::string> instants = {"2025-01-01T00:00:00Z", "2025-03-01T00:00:00+01:00", "2025-02-01T00:00:00Z"};
  for (int i = 0; i < 30; ++i) {
    char id[8];
    std::snprintf(id, sizeof id, "r%02d", i);
    rows.push_back(row(id, instants[i % 3]));
  }
  const auto merged = merge_snapshot_listings(rows, {});
  ASSERT_EQ(merged.size(), 30u);
  for (std::size_t i = 0; i < merged.size(); ++i) {
    const int group = static_cast<int>(i / 10);  // March, then February, then January
    EXPECT_EQ(merged[i].created_at, instants[group == 0 ? 1 : group == 1 ? 2 : 0]) << i;
    if (i % 10) { EXPECT_LT(merged[i - 1].snapshot_id, merged[i].snapshot_id) << i; }
  }

  // Texts that do not parse make the order inconsistent; the sort still keeps every row once.
  std::vector<ByosSnapshotSummary> mixed;
  for (int i = 0; i < 60; ++i) {
    char id[8];
    std::snprintf(id, sizeof id, "m%02d", i);
    const std::string created = i % 4 == 0 ? "zz" + std::to_string(i) : i % 4 == 1 ? "0" + std::to_string(i)
                                : i % 4 == 2 ? "2030-01-01T00:00:00Z" : "1999-05-05T00:00:00Z";
    mixed.push_back(row(id, created));
  }
  for (std::size_t count : {7u, 20u, 21u, 60u}) {
    auto sorted = merge_snapshot_listings({mixed.begin(), mixed.begin() + static_cast<long>(count)}, {});
    std::vector<std::string> seen;
    for (const auto& r : sorted) seen.push_back(r.snapshot_id);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen.size(), count);
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  }
}

BackupFileEntry entry(std::string file_key, std::string item_key, std::string hash) {
  BackupFileEntry e;
  e.file_key = std::move(file_key);
  e.item_key = std::move(item_key);
  e.hash = std::move(hash);
  return e;
}

SnapshotItemMetadata item(std::string key) { return {std::move(key), BackupItemType::resource, "n", "c", "f", "u"}; }

TEST(SnapshotChange, FileSetsCompareByKeyAndHashNotOrder) {
  const std::vector<BackupFileEntry> previous = {entry("a", "A", "1"), entry("b", "B", "2")};
  EXPECT_FALSE(file_sets_differ(previous, {entry("b", "B", "2"), entry("a", "A", "1")}));
  EXPECT_FALSE(file_sets_differ({}, {}));
  EXPECT_TRUE(file_sets_differ(previous, {entry("a", "A", "1"), entry("b", "B", "3")}));
  EXPECT_TRUE(file_sets_differ(previous, {entry("a", "A", "1"), entry("c", "B", "2")}));
  EXPECT_TRUE(file_sets_differ(previous, {entry("a", "A", "1")}));
  // Of two previous entries with one key the later counts.
  EXPECT_FALSE(file_sets_differ({entry("a", "A", "old"), entry("a", "A", "new")},
                                {entry("a", "A", "new"), entry("a", "A", "new")}));
}

TEST(SnapshotChange, OnlyItemsWithFilesChangeTheItemSet) {
  const std::vector<BackupFileEntry> entries = {entry("a", "A", "1")};
  EXPECT_FALSE(item_sets_differ({item("A")}, {item("A"), item("New")}, entries, entries));
  EXPECT_FALSE(item_sets_differ({item("A")}, {item("A")}, {}, {}));
  EXPECT_TRUE(item_sets_differ({item("A"), item("Gone")}, {item("A")}, {entry("g", "Gone", "2")}, entries));
  EXPECT_TRUE(item_sets_differ({}, {item("A")}, {}, entries));
}

TEST(SnapshotChange, ARecordedRowGoesToTheFront) {
  std::vector<ByosSnapshotSummary> rows;
  record_snapshot_row(rows, row("s1", "t"));
  EXPECT_EQ(rows.size(), 1u);

  rows = {row("a", "t"), row("b", "t"), row("s", "t", 1), row("c", "t"), row("s", "t", 2)};
  record_snapshot_row(rows, row("s", "t", 9));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].snapshot_id, "s");
  EXPECT_EQ(rows[0].file_count, 9u);
  EXPECT_EQ(rows[3].snapshot_id, "c");
  EXPECT_EQ(rows[4].file_count, 2u);  // only the first match goes
}

}  // namespace
}  // namespace tessaline::backup
