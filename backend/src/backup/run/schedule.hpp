#pragma once

// When an automatic backup is due and what a backup covers.
//
// Local dates, times and weekdays come from the service clock (its override included) through
// the system's time zone. A daily run happens once per local day and a weekly run once per ISO
// week: a run that committed or found everything up to date stores the period's marker. An
// automatic attempt that got past the operation slot without storing it (a failure, nothing to
// back up) is remembered in memory for its period, so the schedule does not start it again
// then; further attempts come only from the retry schedule, and the next period is due as
// usual. A refusal at the gate (busy, the game running) is no attempt.

#include <chrono>
#include <string_view>
#include <vector>

#include "backup/backup_items.hpp"
#include "backup/service.hpp"
#include "records/settings_records.hpp"

namespace tessaline::backup {

// "H:M": each part an unsigned decimal with an optional "+"; an hour that does not read is 2,
// a minute 0; larger values are capped at 23 and 59; no colon at all is 02:00.
ScheduleTime parse_time_of_day(std::string_view text);
// Whether the wall-clock time has reached the time of day; seconds do not count.
bool is_local_time_at_or_after(std::chrono::local_time<std::chrono::milliseconds> now, std::string_view time_of_day);

// Whether the item scope can choose anything at all: a non-empty selection in selected mode;
// in category mode a category switch on or an item included.
bool has_backup_categories(const ByosService& service, const ByosCloudSettings& settings);
// A retry is scheduled (retryNextAt holds any text).
bool has_scheduled_retry(const ByosService& service);
// The start-up check: backups on, a provider active, something to choose, and by mode:
// start-up always, daily or weekly unless the period's marker is stored, manual never.
bool should_back_up_at_startup(const ByosService& service);
// The scheduler's test: never while running or without backups, provider or categories; a
// retry whose instant has passed, in every mode; else the daily or weekly schedule.
bool is_scheduled_backup_due(const ByosService& service);
// After a run that committed or found everything up to date: stores the period's marker in
// daily or weekly mode (announced); nothing in the other modes.
void set_schedule_markers(ByosService& service);
// Called by the backup gate when it admits an automatic run: remembers the current period for
// the current daily or weekly mode.
void note_automatic_attempt(ByosService& service);

// The candidates to back up, keyed, in their order: the selection in selected mode; else
// excluded keys out, included keys in, development items out unless development packs are
// allowed, the rest by the switch of their kind.
std::vector<KeyedBackupItem> resolve_backup_scope(const ByosService& service,
                                                  const std::vector<BackupScanItem>& candidates);

}  // namespace tessaline::backup
