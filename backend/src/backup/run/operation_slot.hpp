#pragma once

// The one operation slot: a backup, a restore and a provider disconnect or switch never run at
// the same time. Each passes a gate that claims the slot or refuses with a text naming what
// runs; a gate never waits for the slot. What a gate admits holds an OperationGuard, whose
// release (also when its holder ends by an exception) marks the state not running, clears the
// progress, announces the status and frees the slot.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backup/service.hpp"

namespace tessaline::backup {

inline constexpr std::string_view kManualTrigger = "manual";

inline constexpr std::string_view kBackupBusyBackupText = "A backup is already running. Please wait for it to finish.";
inline constexpr std::string_view kBackupBusyRestoreText =
    "A restore is already running. Please wait for it to finish before backing up.";
inline constexpr std::string_view kRestoreBusyBackupText =
    "A backup is already running. Please wait for it to finish before restoring.";
inline constexpr std::string_view kRestoreBusyRestoreText = "A restore is already running. Please wait for it to finish.";
inline constexpr std::string_view kSwitchBusyText = "Wait for the backup provider switch to finish.";
inline constexpr std::string_view kExclusiveBusyText = "Another backup operation is in progress. Wait for it to finish.";
inline constexpr std::string_view kCloseGameForBackupText =
    "Please close Minecraft before backing up so your worlds can be saved safely without corruption.";
inline constexpr std::string_view kBackupPostponedText =
    "Backup postponed: Minecraft is currently running. Will back up after the game closes.";
inline constexpr std::string_view kCloseGameForRestoreText = "Please close Minecraft before restoring backup data.";

class OperationGuard {
 public:
  OperationGuard() = default;
  OperationGuard(OperationGuard&& other) noexcept;
  OperationGuard& operator=(OperationGuard&& other) noexcept;
  ~OperationGuard();

  // Releases now; later releases do nothing.
  void release();
  bool holds() const { return service_ != nullptr; }

 private:
  friend class OperationSlot;
  explicit OperationGuard(std::shared_ptr<ByosService> service) : service_(std::move(service)) {}
  std::shared_ptr<ByosService> service_;
};

// A hold of the slot that records nothing, neither when taken nor when dropped.
class SlotClaim {
 public:
  SlotClaim(SlotClaim&& other) noexcept;
  SlotClaim& operator=(SlotClaim&& other) noexcept;
  ~SlotClaim();
  void release();

 private:
  friend class OperationSlot;
  explicit SlotClaim(std::shared_ptr<ByosService> service) : service_(std::move(service)) {}
  std::shared_ptr<ByosService> service_;
};

// Claims the slot for a backup run started by `trigger`. The game running refuses a "manual"
// run and postpones any other, recording the postponement as lastRunMessage. An admitted run of
// any other trigger is remembered as the schedule period's attempt (note_automatic_attempt).
std::expected<OperationGuard, ByosBackupNowResult> begin_backup_attempt(ByosService& service,
                                                                        std::string_view trigger);
// Claims the slot for a restore and marks the state running.
std::expected<OperationGuard, ByosRestoreResult> begin_restore_attempt(ByosService& service);
// Claims the slot for a provider disconnect or switch and marks the state running; the game is
// not asked.
std::expected<OperationGuard, std::string> begin_exclusive_operation(ByosService& service);
// Claims the slot as a backup would, without asking the game and without recording anything:
// for the retention prune after a change of the retention count. None when the slot is busy,
// or a gate is deciding right now.
std::optional<SlotClaim> claim_slot_for_prune(ByosService& service);

}  // namespace tessaline::backup
