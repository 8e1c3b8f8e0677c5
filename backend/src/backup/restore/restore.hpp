#pragma once

// A restore of chosen items of one backup snapshot into the game's folders. It previews first
// (fresh reads), stops on conflicts the input does not answer, then stages worlds several at a
// time, as far as the free space allows (see restore_space.hpp), and places them one by one as
// they become ready, then pack and skin files eight at a time; every replaced copy goes to the
// trash and nothing is written straight into a game folder (see placement.hpp).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/restore/restore_preview.hpp"
#include "backup/service.hpp"
#include "records/backup_status_records.hpp"

namespace tessaline::backup {

inline constexpr std::string_view kConflictsNeedResolutionText = "Restore conflicts require explicit resolution.";
// Pack and skin files restored at once.
inline constexpr std::size_t kRestoreParallelFiles = 8;
// Worlds fetched and unpacked at once, at most (fewer on fewer processors).
inline constexpr std::size_t kRestoreParallelWorlds = 4;

// Never fails otherwise than through the result; the caller holds the operation slot.
ByosRestoreResult restore_snapshot(ByosService& service, const RestorePorts& ports, const ByosRestoreInput& input);

// "Restore completed (N file(s) restored)." or "Restore finished with N failure(s).".
std::string restore_outcome_text(std::uint32_t restored, std::uint32_t failed);

// The folders whose restore areas a sweep covers: the game roots scanned for the game folder
// (the service's own when none is given), its world root, and the folder holding the custom-skin
// folder.
std::vector<std::filesystem::path> restore_area_bases(const ByosService& service,
                                                      std::optional<std::string> game_folder = std::nullopt);

}  // namespace tessaline::backup
