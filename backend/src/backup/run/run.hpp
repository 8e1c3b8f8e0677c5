#pragma once

// A backup from its trigger to its recorded outcome. `start_backup_run` checks in a fixed order
// whether a backup may run at all, claims the operation slot, pauses the game-folder watcher and
// runs `run_backup`; the run loads the repository, scans the chosen items, and either reports
// that nothing changed or publishes a snapshot and prunes by the retention count.
//
// What a kill at any point leaves: content first, then the staging and committed manifests, then
// "v2/index.json" (the commit point), and retention only after that index is saved; a run
// stopped before the commit point leaves a snapshot that nothing lists, one stopped after it
// leaves retention pending for the next run.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_items.hpp"
#include "backup/repository/item_archive.hpp"
#include "backup/run/retention.hpp"
#include "backup/service.hpp"
#include "records/backup_status_records.hpp"

namespace tessaline::backup {

inline constexpr std::string_view kBackupsOffText = "Cloud Backup is turned off. Turn it on in Settings to back up.";
inline constexpr std::string_view kNoItemsChosenText =
    "No items are chosen for backup. Choose items in Settings to back up.";
inline constexpr std::string_view kNoCategoriesText =
    "Cannot create backup: No backup categories are selected in settings.";
inline constexpr std::string_view kSignInForBackupText = "Sign in to your Tessaline account before using Cloud Backup.";
inline constexpr std::string_view kNoChangesText = "No changes detected. Existing backup snapshot is already up to date.";
inline constexpr std::string_view kAllReadsFailedText = "Backup could not commit any item due to local file read errors.";
inline constexpr std::string_view kChosenItemsMissingText = "None of the items you chose for backup are on this PC.";
inline constexpr std::string_view kNoItemsFoundText = "Cannot create backup: No items found to back up.";

// What a run needs from the rest of the application.
struct BackupRunPorts {
  // The retrying provider handle of the active provider, or the text why there is none.
  ProviderSource provider;
  // The local items that could be backed up under the game data folder.
  std::function<std::vector<BackupScanItem>(const std::string& minecraft_root)> list_candidates;
  // Whether an account is signed in.
  std::function<bool()> signed_in;
  // The game-folder watcher, paused around the run; absent when there is none.
  std::function<void()> stop_watcher;
  std::function<void()> restart_watcher;
  // Where archives of changed folders are built.
  ItemArchiveOptions archive;
  // The pool that packages changed items next to the run's own thread; the run's thread alone
  // when empty.
  std::function<bool(std::function<void()>)> spawn;
};

// The ports of the application: the provider source given, the candidates of the service's game
// roots, the service's account session, the watcher hooks given (either may be empty) and the
// pool that packages items.
BackupRunPorts application_run_ports(const std::weak_ptr<ByosService>& service, ProviderSource provider,
                                     std::function<void()> stop_watcher, std::function<void()> restart_watcher,
                                     std::function<bool(std::function<void()>)> spawn = {});

// How a run that left items or files out is reported: a completed backup, with what it left out
// named, one line each, so that the page can put every line in its language:
//   "Backup completed, but {i} item(s) and {f} file(s) were left out:" (either part alone when
//   the other is none), then up to five "- {reason}" lines for items and "- {n} more item(s).",
//   then up to five "- {item}/{file} ({reason})" lines for files and "- {n} more file(s).".
// The page knows these reasons of items: "{name} could not be read: {error}", "{name} changed
// while it was being backed up." or "… was read.", "{name} could not be stored: {error}" and the
// temporary folder's sentences; any other is shown as it is. None when nothing was left out.
std::optional<std::string> left_out_text(const std::vector<LeftOutItem>& items, const std::vector<std::string>& files);

// From a manifest's items: the item keys of packs and skins, and the uuids of worlds.
struct BackedUpItemKeys {
  std::vector<std::string> addon_keys;
  std::vector<std::string> world_uuids;
};
BackedUpItemKeys backed_up_item_keys(const SnapshotManifest& manifest);

// One backup attempt with its refusals; never fails in any other way than a result with success
// false. With `raise_failure_event`, a failure raises "byos:backup-failed" when the service says
// so (an error recorded and fewer than two retries made).
ByosBackupNowResult start_backup_run(ByosService& service, const BackupRunPorts& ports, std::string_view trigger,
                                     bool raise_failure_event);

// The run itself, with the slot held by the caller.
ByosBackupNowResult run_backup(ByosService& service, const BackupRunPorts& ports);

}  // namespace tessaline::backup
