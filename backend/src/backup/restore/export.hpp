#pragma once

// One backed-up item of one snapshot written to a local file: the stored archive unchanged when
// the snapshot holds the item as a single ".mcpack", ".mcworld", ".png" or ".zip", else a new ZIP
// of its files. The file is written beside the destination under a temporary name and renamed
// over it once complete, so a failed export leaves an earlier file as it was.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backup/providers/provider.hpp"
#include "records/backup_status_records.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

inline constexpr std::string_view kNoSnapshotsToExportText = "No backup snapshots found to export from.";

// Refusals the user can act on are results with success false; failed downloads, writes and a
// changed account connection are error texts.
Result<ByosExportResult> export_item_to_archive(CloudStorageProvider& provider, std::string_view item_key,
                                                const std::optional<std::string>& snapshot_id,
                                                const std::filesystem::path& destination);

// The name of a file inside a new archive: "\" becomes "/", leading "/" go.
std::string export_entry_name(std::string_view relative_path);

}  // namespace tessaline::backup
