// The backup scheduler of the application with the real schedule, gate and run: a scheduled
// backup that fails at every try is attempted once in its period and raises one failure event,
// not one a minute.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "app/app.hpp"
#include "backup/state_store.hpp"
#include "settings/settings.hpp"
#include "support/app_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
using namespace std::chrono_literals;

TEST(BackupScheduleInApp, AFailingScheduledBackupIsAttemptedOnceAndRaisesOneFailureEvent) {
  TempDir temp;
  auto created = testing::create_simulated_app(temp.path());
  ASSERT_TRUE(created) << created.error();
  auto& app = *created;
  std::atomic<int> failures{0};
  app.services().events->subscribe([&](std::string_view event, const Json&) {
    if (event == "byos:backup-failed") ++failures;
  });
  ByosCloudSettings settings;
  settings.enabled = true;
  settings.schedule_mode = ByosScheduleMode::daily;
  settings.daily_time = "00:00";
  ASSERT_TRUE(app.services().settings->apply_byos_settings_locally(settings));
  ASSERT_TRUE(backup::update_byos_state(*app.backup()->state_store(), [](backup::BackupStoreState& state) {
    state.active_provider = ByosProvider::google_drive;
  }));

  // Nobody is signed in: every attempt fails after the gate.
  ASSERT_TRUE(app.sleeper->run_until(65s + 10min));
  // The scheduler asked at every tick; the start-up check made the one attempt of the day.
  EXPECT_GE(app.backup()->log().count("is_scheduled_backup_due"), 10u);
  EXPECT_EQ(app.backup()->log().count("start_backup_run(scheduled)"), 0u);
  EXPECT_EQ(failures.load(), 1);
  auto state = app.backup()->state_snapshot();
  EXPECT_EQ(state.last_error, "Sign in to your Tessaline account before using Cloud Backup.");
  EXPECT_EQ(state.paused_reason, ByosPausedReason::reauth_required);
  EXPECT_FALSE(state.running);
  EXPECT_TRUE(app.backup()->operation_slot_free());
}

}  // namespace
}  // namespace tessaline
