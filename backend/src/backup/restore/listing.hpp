#pragma once

// The one snapshot listing built from both indexes: one row per snapshot id, tagged with the
// index it came from ("v1" for "index.json", "v2" for "v2/index.json"), newest first.

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "backup/repository/repository.hpp"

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

// A stable sort by `before` (whether one element goes before another): by insertion up to 20
// elements, by merging beyond. An inconsistent `before` (remote texts that do not parse) gives
// some order but never reaches outside the list.
template <class T, class Before>
void stable_sort_by(std::vector<T>& rows, Before before) {
  if (rows.size() <= 20) {
    for (std::size_t i = 1; i < rows.size(); ++i)
      for (std::size_t j = i; j > 0 && before(rows[j], rows[j - 1]); --j) std::swap(rows[j], rows[j - 1]);
    return;
  }
  std::vector<T> buffer;
  buffer.reserve(rows.size());
  for (std::size_t width = 1; width < rows.size(); width *= 2) {
    buffer.clear();
    for (std::size_t start = 0; start < rows.size(); start += 2 * width) {
      const std::size_t middle = std::min(start + width, rows.size());
      const std::size_t end = std::min(start + 2 * width, rows.size());
      std::size_t left = start;
      std::size_t right = middle;
      // The right element goes first only when strictly before: equal elements keep their order.
      while (left < middle && right < end)
        buffer.push_back(std::move(before(rows[right], rows[left]) ? rows[right++] : rows[left++]));
      while (left < middle) buffer.push_back(std::move(rows[left++]));
      while (right < end) buffer.push_back(std::move(rows[right++]));
    }
    rows.swap(buffer);
  }
}

// Sorts newest first by the createdAt that `created_at` gives of an element, keeping the order of
// elements that compare equal.
template <class T, class CreatedAt>
void sort_newest_first(std::vector<T>& rows, CreatedAt created_at) {
  stable_sort_by(rows, [&](const T& a, const T& b) { return created_at_newer(created_at(a), created_at(b)); });
}

// A "v2" row replaces a "v1" row of the same id, and a later row of one list an earlier one;
// rows are taken in ascending id order and sorted stably newest first, so equal instants keep
// ascending ids.
std::vector<SnapshotListingRow> merge_snapshot_listings(const std::vector<ByosSnapshotSummary>& v1_rows,
                                                        const std::vector<ByosSnapshotSummary>& v2_rows);

}  // namespace tessaline::backup
