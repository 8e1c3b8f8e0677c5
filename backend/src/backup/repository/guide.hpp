#pragma once

// The two files at the repository root that describe the folder and the newest snapshot to
// whoever opens it: "README.txt" (a guide to the folders and a summary) and
// "backup-manifest.json" (the summary as JSON).

#include <string>
#include <string_view>

#include "backup/repository/repository.hpp"

namespace tessaline::backup {

inline constexpr std::string_view kReadmeKey = "README.txt";
inline constexpr std::string_view kSummaryKey = "backup-manifest.json";

struct RepositoryGuide {
  std::string readme;   // LF line ends, uploaded as "text/plain"
  std::string summary;  // JSON, members in byte order, uploaded as "application/json"
};

RepositoryGuide build_repository_guide(const SnapshotManifest& manifest);

// Whether the two snapshots list different items in the guide (an item added, gone, renamed or
// moved); their sizes and the snapshot's own figures do not count.
bool guide_listing_differs(const SnapshotManifest& before, const SnapshotManifest& after);

}  // namespace tessaline::backup
