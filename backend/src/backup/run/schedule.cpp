#include "backup/run/schedule.hpp"

#include "backup/repository/content.hpp"
#include "backup/repository/scope_keys.hpp"
#include "support/time.hpp"

namespace tessaline::backup {
namespace {

using std::chrono::milliseconds;

// The local period markers of one instant.
struct Period {
  std::string day;
  std::string week;
};

Period period_at(std::int64_t unix_ms) {
  const SystemTime at = from_unix_millis(unix_ms);
  return {local_day_marker(at), local_week_marker(at)};
}

// Backups on, a provider active and something the scope can choose.
bool can_back_up(const ByosService& service, const ByosCloudSettings& settings,
                 const std::optional<ByosProvider>& active_provider) {
  return settings.enabled && active_provider && has_backup_categories(service, settings);
}

bool retry_is_due(const std::optional<std::string>& retry_next_at, std::int64_t now_ms) {
  if (!retry_next_at) return false;
  auto due = parse_rfc3339_unix_millis(*retry_next_at);
  return due && now_ms >= *due;
}

unsigned local_weekday(std::chrono::local_time<milliseconds> at) {
  return std::chrono::weekday(std::chrono::floor<std::chrono::days>(at)).c_encoding();
}

bool switch_of_kind(const ByosCloudSettings& settings, BackupItemType type) {
  switch (type) {
    case BackupItemType::resource: return settings.include_resource_packs;
    case BackupItemType::behavior: return settings.include_behavior_packs;
    case BackupItemType::skin: return settings.include_skins;
    case BackupItemType::world: return settings.include_worlds;
  }
  return false;
}

}  // namespace

ScheduleTime parse_time_of_day(std::string_view text) { return parse_schedule_time(text); }

bool is_local_time_at_or_after(std::chrono::local_time<milliseconds> now, std::string_view time_of_day) {
  const auto day = std::chrono::floor<std::chrono::days>(now);
  const auto of_day = std::chrono::floor<std::chrono::minutes>(now - day);
  const auto hour = static_cast<unsigned>(of_day.count() / 60);
  const auto minute = static_cast<unsigned>(of_day.count() % 60);
  const ScheduleTime at = parse_time_of_day(time_of_day);
  return hour > at.hour || (hour == at.hour && minute >= at.minute);
}

bool has_backup_categories(const ByosService& service, const ByosCloudSettings& settings) {
  const BackupItemSelection scope = service.load_item_selection();
  if (scope.selected_scope) return !scope.selected.empty();
  return settings.include_worlds || settings.include_resource_packs || settings.include_behavior_packs ||
         settings.include_skins || !scope.included.empty();
}

bool has_scheduled_retry(const ByosService& service) {
  return service.read_state([](const BackupStoreState& state) { return state.retry_next_at.has_value(); });
}

bool should_back_up_at_startup(const ByosService& service) {
  const ByosCloudSettings settings = service.load_settings();
  const ScheduleSnapshot schedule = service.schedule_snapshot();
  if (!can_back_up(service, settings, schedule.active_provider)) return false;
  switch (settings.schedule_mode) {
    case ByosScheduleMode::startup_only: return true;
    case ByosScheduleMode::daily: return schedule.last_daily_marker != period_at(service.byos_now_ms()).day;
    case ByosScheduleMode::weekly: return schedule.last_weekly_marker != period_at(service.byos_now_ms()).week;
    case ByosScheduleMode::manual_only: return false;
  }
  return false;
}

bool is_scheduled_backup_due(const ByosService& service) {
  const ScheduleSnapshot schedule = service.schedule_snapshot();
  if (schedule.running) return false;
  const ByosCloudSettings settings = service.load_settings();
  if (!can_back_up(service, settings, schedule.active_provider)) return false;

  const std::int64_t now_ms = service.byos_now_ms();
  if (retry_is_due(schedule.retry_next_at, now_ms)) return true;

  const Period now = period_at(now_ms);
  const auto local = local_time_at(now_ms);
  switch (settings.schedule_mode) {
    case ByosScheduleMode::daily:
      if (schedule.last_daily_marker == now.day) return false;
      if (service.schedule_attempts().daily_marker == now.day) return false;
      return is_local_time_at_or_after(local, settings.daily_time);
    case ByosScheduleMode::weekly:
      if (schedule.last_weekly_marker == now.week) return false;
      if (service.schedule_attempts().weekly_marker == now.week) return false;
      return local_weekday(local) == settings.weekly_day && is_local_time_at_or_after(local, settings.weekly_time);
    case ByosScheduleMode::manual_only:
    case ByosScheduleMode::startup_only: return false;
  }
  return false;
}

void set_schedule_markers(ByosService& service) {
  const ByosScheduleMode mode = service.load_settings().schedule_mode;
  if (mode != ByosScheduleMode::daily && mode != ByosScheduleMode::weekly) return;
  const Period now = period_at(service.byos_now_ms());
  (void)service.change_state([&](BackupStoreState& state) {
    if (mode == ByosScheduleMode::daily) state.last_daily_marker = now.day;
    else state.last_weekly_marker = now.week;
  });
}

void note_automatic_attempt(ByosService& service) {
  const ByosScheduleMode mode = service.load_settings().schedule_mode;
  if (mode != ByosScheduleMode::daily && mode != ByosScheduleMode::weekly) return;
  const Period now = period_at(service.byos_now_ms());
  service.remember_schedule_attempt(mode, mode == ByosScheduleMode::daily ? now.day : now.week);
}

std::vector<KeyedBackupItem> resolve_backup_scope(const ByosService& service,
                                                  const std::vector<BackupScanItem>& candidates) {
  const BackupItemSelection scope = service.load_item_selection();
  const ByosCloudSettings settings = service.load_settings();
  std::vector<KeyedBackupItem> keyed = assign_backup_scope_keys(candidates);

  // The key is the keyed item's; kind and development flag are the candidate's.
  auto keep = [&](const std::string& key, const BackupScanItem& candidate) {
    if (scope.selected_scope) return scope.selected.contains(key);
    if (scope.excluded.contains(key)) return false;
    if (scope.included.contains(key)) return true;
    if (candidate.is_development && !settings.include_dev_packs) return false;
    return switch_of_kind(settings, candidate.item_type);
  };
  std::vector<KeyedBackupItem> kept;
  for (std::size_t i = 0; i < keyed.size() && i < candidates.size(); ++i)
    if (keep(keyed[i].scope_key, candidates[i])) kept.push_back(std::move(keyed[i]));
  return kept;
}

}  // namespace tessaline::backup
