#include "backup/restore/listing.hpp"

#include <algorithm>
#include <map>

#include "support/time.hpp"

namespace tessaline::backup {

bool created_at_newer(std::string_view a, std::string_view b) {
  auto left = parse_rfc3339(a);
  auto right = parse_rfc3339(b);
  if (left && right) return *left > *right;
  return a > b;
}

std::vector<SnapshotListingRow> merge_snapshot_listings(const std::vector<ByosSnapshotSummary>& v1_rows,
                                                        const std::vector<ByosSnapshotSummary>& v2_rows) {
  std::map<std::string, SnapshotListingRow> by_id;
  auto insert = [&](const std::vector<ByosSnapshotSummary>& rows, std::string_view tag) {
    for (const auto& row : rows) by_id.insert_or_assign(row.snapshot_id, SnapshotListingRow{row, std::string(tag)});
  };
  insert(v1_rows, kStorageTagV1);
  insert(v2_rows, kStorageTagV2);
  std::vector<SnapshotListingRow> out;
  out.reserve(by_id.size());
  for (auto& [id, row] : by_id) out.push_back(std::move(row));
  sort_newest_first(out, [](const SnapshotListingRow& row) -> const std::string& { return row.created_at; });
  return out;
}

}  // namespace tessaline::backup
