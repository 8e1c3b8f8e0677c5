#pragma once

// The one snapshot listing built from both indexes: one row per snapshot id, tagged with the
// index it came from ("v1" for "index.json", "v2" for "v2/index.json"), newest first.

#include <string>
#include <string_view>
#include <vector>

#include "backup/repository.hpp"

namespace tessaline::backup {

inline constexpr std::string_view kStorageTagV1 = "v1";
inline constexpr std::string_view kStorageTagV2 = "v2";

struct SnapshotListingRow : ByosSnapshotSummary {
  std::string storage_format;  // "v1" or "v2"

  bool operator==(const SnapshotListingRow&) const = default;
};

// Whether createdAt `a` sorts before `b`, newest first: as RFC 3339 instants when both parse,
// else byte by byte, the greater first.
bool created_at_newer(std::string_view a, std::string_view b);

// A "v2" row replaces a "v1" row of the same id, and a later row of one list an earlier one;
// rows are taken in ascending id order and sorted stably newest first, so equal instants keep
// ascending ids.
std::vector<SnapshotListingRow> merge_snapshot_listings(const std::vector<ByosSnapshotSummary>& v1_rows,
                                                        const std::vector<ByosSnapshotSummary>& v2_rows);

}  // namespace tessaline::backup
