#include "backup/restore/restore_space.hpp"

#include <sys/stat.h>

#include <limits>
#include <utility>
#include <vector>

#include "backup/run/item_scan.hpp"
#include "support/arithmetic.hpp"

namespace tessaline::backup {
namespace fs = std::filesystem;

std::optional<FolderSpace> folder_space(const fs::path& folder) {
  // Folders a restore makes need not exist yet: their parent's file system is theirs.
  fs::path existing = folder;
  struct stat info {};
  while (::stat(existing.c_str(), &info) != 0) {
    if (!existing.has_relative_path()) return std::nullopt;
    existing = existing.parent_path();
  }
  auto free = free_space_of(existing);
  if (!free) return std::nullopt;
  return FolderSpace{static_cast<std::uint64_t>(info.st_dev), *free};
}

struct SpaceGate::Grant::Held {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reservations;  // device, bytes
  bool crowded = false;
  bool released = false;
};

SpaceGate::Grant::Grant(Grant&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)), held_(std::move(other.held_)), place_(other.place_) {}

SpaceGate::Grant& SpaceGate::Grant::operator=(Grant&& other) noexcept {
  if (this != &other) {
    release();
    gate_ = std::exchange(other.gate_, nullptr);
    held_ = std::move(other.held_);
    place_ = other.place_;
  }
  return *this;
}

bool SpaceGate::Grant::crowded() const {
  if (!gate_ || !held_) return false;
  std::lock_guard lock(gate_->mutex_);
  return held_->crowded;
}

void SpaceGate::Grant::release() {
  if (!gate_ || !held_) return;
  gate_->give_back(*held_);
  gate_ = nullptr;
  held_.reset();
}

SpaceGate::SpaceGate(FolderSpaceProbe probe, fs::path temp_folder)
    : probe_(std::move(probe)), temp_folder_(std::move(temp_folder)) {}

std::optional<FolderSpace> SpaceGate::probe(const fs::path& folder) const {
  return probe_ ? probe_(folder) : folder_space(folder);
}

void SpaceGate::give_back(Grant::Held& held) {
  {
    std::lock_guard lock(mutex_);
    if (held.released) return;
    held.released = true;
    for (const auto& [device, bytes] : held.reservations) {
      auto found = reserved_.find(device);
      if (found == reserved_.end()) continue;
      found->second -= std::min(found->second, bytes);
      if (found->second == 0) reserved_.erase(found);
    }
    holders_.erase(&held);
  }
  changed_.notify_all();
}

std::optional<SpaceGate::Grant> SpaceGate::acquire(const fs::path& target_base, Need need, bool alone,
                                                   bool beside_only) {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  changed_.wait(lock, [&] { return serving_ == ticket; });
  struct NextTurn {
    SpaceGate& gate;
    ~NextTurn() {
      ++gate.serving_;
      gate.changed_.notify_all();
    }
  } next_turn{*this};

  constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();
  auto reserved_on = [&](std::uint64_t device) {
    auto found = reserved_.find(device);
    return found == reserved_.end() ? std::uint64_t{0} : found->second;
  };
  for (;;) {
    if (alone && !holders_.empty()) {
      changed_.wait(lock);
      continue;
    }
    // The probes run under the lock: what they see must not change with this restore's own
    // reservations meanwhile. A file system that cannot be read counts as having room.
    const auto temp = probe(temp_folder_);
    const auto beside = probe(target_base);
    const std::uint64_t temp_device = temp ? temp->device : kUnknown;
    const std::uint64_t temp_free = temp ? temp->free : kUnknown;
    const std::uint64_t beside_device = beside ? beside->device : kUnknown - 1;
    const std::uint64_t beside_free = beside ? beside->free : kUnknown;
    auto room = [&](std::uint64_t device, std::uint64_t free) {
      const std::uint64_t held = reserved_on(device);
      return free > held ? free - held : 0;
    };

    std::optional<Place> place;
    if (!beside_only) {
      if (need.staging <= room(temp_device, temp_free)) {
        place = Place::temporary;
      } else if (reserved_on(temp_device) > 0 && need.staging <= saturating_add(temp_free, reserved_on(temp_device))) {
        // It fits once what this restore holds there is placed.
        changed_.wait(lock);
        continue;
      }
    }
    if (!place) {
      if (need.staging <= room(beside_device, beside_free)) {
        place = Place::beside_target;
      } else if (reserved_on(beside_device) > 0) {
        changed_.wait(lock);
        continue;
      } else {
        return std::nullopt;
      }
    }

    auto held = std::make_shared<Grant::Held>();
    if (*place == Place::temporary) {
      held->reservations.emplace_back(temp_device, need.staging);
      if (beside_device != temp_device) held->reservations.emplace_back(beside_device, need.placed);
    } else {
      held->reservations.emplace_back(beside_device, need.staging);
    }
    for (const auto& [device, bytes] : held->reservations) reserved_[device] = saturating_add(reserved_on(device), bytes);
    if (!holders_.empty()) {
      held->crowded = true;
      for (auto& [raw, other] : holders_) other->crowded = true;
    }
    holders_.emplace(held.get(), held);
    return Grant(this, std::move(held), *place);
  }
}

}  // namespace tessaline::backup
