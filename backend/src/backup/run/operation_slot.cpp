#include "backup/run/operation_slot.hpp"

#include <malloc.h>

#include "backup/run/run_state.hpp"
#include "backup/run/schedule.hpp"

namespace tessaline::backup {

// The slot's lock and value, and the gate's allowance, live in the service.
class OperationSlot {
 public:
  template <class F>
  static auto with_slot(ByosService& service, F&& f) {
    ByosService::Hold hold(service);
    std::lock_guard lock(service.slot_mutex_);
    return std::forward<F>(f)(service.slot_);
  }

  // Takes the slot only when its lock is free at once and nothing holds it.
  static bool try_claim(ByosService& service, ByosOperationKind kind) {
    ByosService::Hold hold(service);
    std::unique_lock lock(service.slot_mutex_, std::try_to_lock);
    if (!lock.owns_lock() || service.slot_) return false;
    service.slot_ = kind;
    return true;
  }

  static void free(ByosService& service) {
    with_slot(service, [](std::optional<ByosOperationKind>& slot) { slot.reset(); });
    // What the operation held (archives, manifests, lists) is freed by now, but the allocator
    // keeps the pages of every worker's arena: a large library's run would hold them for good.
    ::malloc_trim(0);
  }

  static bool game_running(ByosService& service) { return service.game_running_ && service.game_running_(); }

  using GateAllowance = ByosService::GateAllowance;

  static OperationGuard guard(ByosService& service) { return OperationGuard(service.shared_from_this()); }
  static SlotClaim claim(ByosService& service) { return SlotClaim(service.shared_from_this()); }
};

namespace {

std::string busy_text(ByosOperationKind holder, std::string_view backup, std::string_view restore) {
  switch (holder) {
    case ByosOperationKind::backup: return std::string(backup);
    case ByosOperationKind::restore: return std::string(restore);
    case ByosOperationKind::provider_switch: break;
  }
  return std::string(kSwitchBusyText);
}

ByosBackupNowResult backup_refusal(std::string message) {
  return ByosBackupNowResult{.success = false, .message = std::move(message)};
}

}  // namespace

// ------------------------------------------------------------------ guards

OperationGuard::OperationGuard(OperationGuard&& other) noexcept : service_(std::move(other.service_)) {}

OperationGuard& OperationGuard::operator=(OperationGuard&& other) noexcept {
  if (this != &other) {
    release();
    service_ = std::move(other.service_);
  }
  return *this;
}

OperationGuard::~OperationGuard() { release(); }

void OperationGuard::release() {
  auto service = std::move(service_);
  service_.reset();
  if (!service) return;
  // The slot is freed even when marking the state fails.
  try {
    set_running(*service, false);
  } catch (...) {
  }
  OperationSlot::free(*service);
}

SlotClaim::SlotClaim(SlotClaim&& other) noexcept : service_(std::move(other.service_)) {}

SlotClaim& SlotClaim::operator=(SlotClaim&& other) noexcept {
  if (this != &other) {
    release();
    service_ = std::move(other.service_);
  }
  return *this;
}

SlotClaim::~SlotClaim() { release(); }

void SlotClaim::release() {
  auto service = std::move(service_);
  service_.reset();
  if (service) OperationSlot::free(*service);
}

// ------------------------------------------------------------------ gates

std::expected<OperationGuard, ByosBackupNowResult> begin_backup_attempt(ByosService& service,
                                                                        std::string_view trigger) {
  std::optional<ByosBackupNowResult> refusal =
      OperationSlot::with_slot(service, [&](std::optional<ByosOperationKind>& slot) -> std::optional<ByosBackupNowResult> {
        if (slot) return backup_refusal(busy_text(*slot, kBackupBusyBackupText, kBackupBusyRestoreText));
        if (!OperationSlot::game_running(service)) {
          slot = ByosOperationKind::backup;
          return std::nullopt;
        }
        if (trigger == kManualTrigger) return backup_refusal(std::string(kCloseGameForBackupText));
        // Still under the slot lock, so a second gate sees this postponement decided first.
        OperationSlot::GateAllowance allowance;
        (void)service.change_state(
            [](BackupStoreState& state) { state.last_run_message = std::string(kBackupPostponedText); });
        return backup_refusal(std::string(kBackupPostponedText));
      });
  if (refusal) return std::unexpected(std::move(*refusal));
  OperationGuard guard = OperationSlot::guard(service);
  // Past the slot an automatic run counts as this period's attempt, whatever its outcome.
  if (trigger != kManualTrigger) note_automatic_attempt(service);
  return guard;
}

std::expected<OperationGuard, ByosRestoreResult> begin_restore_attempt(ByosService& service) {
  std::optional<std::string> refusal =
      OperationSlot::with_slot(service, [&](std::optional<ByosOperationKind>& slot) -> std::optional<std::string> {
        if (slot) return busy_text(*slot, kRestoreBusyBackupText, kRestoreBusyRestoreText);
        if (OperationSlot::game_running(service)) return std::string(kCloseGameForRestoreText);
        slot = ByosOperationKind::restore;
        return std::nullopt;
      });
  if (refusal) return std::unexpected(ByosRestoreResult{.success = false, .message = std::move(*refusal)});
  // The guard exists before the state changes, so nothing can leave the slot taken.
  OperationGuard guard = OperationSlot::guard(service);
  set_running(service, true);
  return guard;
}

std::expected<OperationGuard, std::string> begin_exclusive_operation(ByosService& service) {
  bool admitted = OperationSlot::with_slot(service, [](std::optional<ByosOperationKind>& slot) {
    if (slot) return false;
    slot = ByosOperationKind::provider_switch;
    return true;
  });
  if (!admitted) return std::unexpected(std::string(kExclusiveBusyText));
  OperationGuard guard = OperationSlot::guard(service);
  set_running(service, true);
  return guard;
}

std::optional<SlotClaim> claim_slot_for_prune(ByosService& service) {
  if (!OperationSlot::try_claim(service, ByosOperationKind::backup)) return std::nullopt;
  return OperationSlot::claim(service);
}

}  // namespace tessaline::backup
