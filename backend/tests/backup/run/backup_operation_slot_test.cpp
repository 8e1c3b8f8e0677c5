// The operation slot: which gate admits what, the refusal texts, and the guard's release.

#include <gtest/gtest.h>

#include <array>
#include <barrier>
#include <stdexcept>
#include <thread>

#include "backup/run/operation_slot.hpp"
#include "backup/run/run_state.hpp"
#include "backup/service_fixture.hpp"

namespace tessaline::backup {
namespace {

using testing::ServiceFixture;

enum class Holder { none, backup, restore, provider_switch };
enum class Gate { backup, restore, exclusive };

// Puts the slot in the holder's hands with the game closed; the guard keeps it there.
OperationGuard hold(ByosService& service, Holder holder) {
  switch (holder) {
    case Holder::none: return {};
    case Holder::backup: return std::move(*begin_backup_attempt(service, "manual"));
    case Holder::restore: return std::move(*begin_restore_attempt(service));
    case Holder::provider_switch: return std::move(*begin_exclusive_operation(service));
  }
  return {};
}

// The refusal text, or "" when admitted.
std::string pass(ByosService& service, Gate gate, const std::string& trigger) {
  switch (gate) {
    case Gate::backup: {
      auto admitted = begin_backup_attempt(service, trigger);
      if (!admitted) {
        EXPECT_EQ(admitted.error(), (ByosBackupNowResult{.success = false, .message = admitted.error().message}));
        return admitted.error().message;
      }
      return "";
    }
    case Gate::restore: {
      auto admitted = begin_restore_attempt(service);
      if (!admitted) {
        EXPECT_EQ(admitted.error(), (ByosRestoreResult{.success = false, .message = admitted.error().message}));
        return admitted.error().message;
      }
      return "";
    }
    case Gate::exclusive: {
      auto admitted = begin_exclusive_operation(service);
      return admitted ? "" : admitted.error();
    }
  }
  return "?";
}

TEST(OperationSlot, EachGateAnswersEachHolderGameAndTrigger) {
  const std::string backup_busy(kBackupBusyBackupText), backup_after_restore(kBackupBusyRestoreText);
  const std::string restore_after_backup(kRestoreBusyBackupText), restore_busy(kRestoreBusyRestoreText);
  const std::string switching(kSwitchBusyText), other(kExclusiveBusyText), close_backup(kCloseGameForBackupText);
  const std::string postponed(kBackupPostponedText), close_restore(kCloseGameForRestoreText);
  struct Case {
    Holder holder;
    Gate gate;
    bool game;
    const char* trigger;
    std::string refusal;  // "" admitted
    bool postpones;
  };
  const Case cases[] = {
      {Holder::backup, Gate::backup, false, "manual", backup_busy, false},
      {Holder::backup, Gate::backup, true, "scheduled", backup_busy, false},
      {Holder::restore, Gate::backup, false, "manual", backup_after_restore, false},
      {Holder::provider_switch, Gate::backup, true, "manual", switching, false},
      {Holder::none, Gate::backup, false, "manual", "", false},
      {Holder::none, Gate::backup, false, "scheduled", "", false},
      {Holder::none, Gate::backup, true, "manual", close_backup, false},
      {Holder::none, Gate::backup, true, "Manual", postponed, true},
      {Holder::none, Gate::backup, true, "scheduled", postponed, true},
      {Holder::backup, Gate::restore, false, "", restore_after_backup, false},
      {Holder::restore, Gate::restore, true, "", restore_busy, false},
      {Holder::provider_switch, Gate::restore, false, "", switching, false},
      {Holder::none, Gate::restore, true, "", close_restore, false},
      {Holder::none, Gate::restore, false, "", "", false},
      {Holder::backup, Gate::exclusive, false, "", other, false},
      {Holder::restore, Gate::exclusive, true, "", other, false},
      {Holder::provider_switch, Gate::exclusive, false, "", other, false},
      {Holder::none, Gate::exclusive, true, "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "holder " << int(c.holder) << ", gate " << int(c.gate) << ", game " << c.game
                                      << ", trigger " << c.trigger);
    BackupStoreState state;
    state.last_run_message = "earlier";
    ServiceFixture f({.state = state});
    OperationGuard held = hold(*f.service, c.holder);
    f.game->store(c.game);
    const auto before_events = f.statuses().size();
    const BackupStoreState before = f.saved();

    EXPECT_EQ(pass(*f.service, c.gate, c.trigger), c.refusal);
    if (!c.refusal.empty()) {
      // Only the postponement changes the state and announces.
      BackupStoreState expected = before;
      if (c.postpones) expected.last_run_message = postponed;
      EXPECT_EQ(f.saved(), expected);
      EXPECT_EQ(f.statuses().size(), before_events + (c.postpones ? 1u : 0u));
      if (c.postpones) {
        EXPECT_EQ(f.statuses().back()["lastRunMessage"], postponed);
      }
      // A refusal leaves the slot as it was.
      EXPECT_EQ(f.service->operation_slot_free(), c.holder == Holder::none);
    }
  }
}

TEST(OperationSlot, TwoThreadsAtTheBackupGateAreAdmittedOneAtATime) {
  ServiceFixture f({.events = false, .in_memory = true});
  constexpr int kRounds = 1000;
  std::barrier start(2);
  std::array<std::optional<OperationGuard>, 2> guards;
  std::array<std::string, 2> refusals;
  auto contender = [&](int i) {
    for (int round = 0; round < kRounds; ++round) {
      start.arrive_and_wait();
      auto admitted = begin_backup_attempt(*f.service, "scheduled");
      if (admitted) guards[i] = std::move(*admitted);
      else refusals[i] = admitted.error().message;
      start.arrive_and_wait();
      // Both decided: exactly one holds the slot.
      if (i == 0) {
        EXPECT_NE(guards[0].has_value(), guards[1].has_value()) << "round " << round;
        EXPECT_EQ(refusals[guards[0] ? 1 : 0], kBackupBusyBackupText) << "round " << round;
      }
      start.arrive_and_wait();
      guards[i].reset();
      refusals[i].clear();
    }
  };
  std::thread a(contender, 0), b(contender, 1);
  a.join();
  b.join();
  EXPECT_TRUE(f.service->operation_slot_free());
}

TEST(OperationSlot, AGuardLeftByAnExceptionFreesTheSlotAndClearsTheRun) {
  ServiceFixture f;
  try {
    auto guard = begin_backup_attempt(*f.service, "manual");
    ASSERT_TRUE(guard);
    clear_errors(*f.service);
    set_running(*f.service, true);
    set_progress(*f.service, ByosProgressStatus{"backup", "uploading", 10, 1, 10});
    throw std::runtime_error("the run broke off");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(f.service->operation_slot_free());
  auto status = f.statuses().back();
  EXPECT_EQ(status["running"], false);
  EXPECT_TRUE(status["currentProgress"].is_null());
  EXPECT_FALSE(f.saved().running);
  EXPECT_TRUE(begin_backup_attempt(*f.service, "manual"));
}

TEST(OperationSlot, ARestoreRunsMarkedAndABackupFollowsIt) {
  ServiceFixture f;
  {
    auto restore = begin_restore_attempt(*f.service);
    ASSERT_TRUE(restore);
    EXPECT_TRUE(f.statuses().back()["running"]);
    EXPECT_TRUE(f.saved().running);
    set_progress(*f.service, ByosProgressStatus{"restore", "restoring", 50, 1, 2});
    // A process ending here would leave the restore to be explained at the next start.
    EXPECT_EQ(f.saved().current_progress->operation, "restore");
  }
  auto status = f.statuses().back();
  EXPECT_EQ(status["running"], false);
  EXPECT_TRUE(status["currentProgress"].is_null());
  EXPECT_TRUE(begin_backup_attempt(*f.service, "manual"));
}

TEST(OperationSlot, TheExclusiveGateIgnoresTheGameAndItsGuardReleasesOnce) {
  ServiceFixture f;
  f.game->store(true);
  auto guard = begin_exclusive_operation(*f.service);
  ASSERT_TRUE(guard);
  EXPECT_TRUE(f.saved().running);
  EXPECT_EQ(pass(*f.service, Gate::restore, ""), kSwitchBusyText);
  OperationGuard moved = std::move(*guard);
  guard->release();  // the moved-from guard holds nothing
  EXPECT_FALSE(f.service->operation_slot_free());
  const auto events = f.statuses().size();
  moved.release();
  moved.release();
  EXPECT_TRUE(f.service->operation_slot_free());
  EXPECT_FALSE(f.saved().running);
  EXPECT_EQ(f.statuses().size(), events + 1);
}

TEST(OperationSlot, ThePruneClaimNeitherAsksNorRecords) {
  ServiceFixture f;
  f.game->store(true);
  {
    auto claim = claim_slot_for_prune(*f.service);
    ASSERT_TRUE(claim) << "the game running does not hold a prune back";
    EXPECT_EQ(claim_slot_for_prune(*f.service), std::nullopt);
    f.game->store(false);
    EXPECT_EQ(pass(*f.service, Gate::backup, "manual"), kBackupBusyBackupText);
    EXPECT_EQ(pass(*f.service, Gate::exclusive, ""), kExclusiveBusyText);
  }
  EXPECT_TRUE(f.service->operation_slot_free());
  EXPECT_TRUE(f.statuses().empty());
  auto guard = begin_restore_attempt(*f.service);
  ASSERT_TRUE(guard);
  EXPECT_EQ(claim_slot_for_prune(*f.service), std::nullopt);
}

}  // namespace
}  // namespace tessaline::backup
