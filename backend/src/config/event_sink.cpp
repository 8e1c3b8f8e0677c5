/*
 * Passes events to listeners on the emitting thread, and offers a second sink that stores them.
 * EventHub::emit copies the subscription list under the mutex, then calls each listener unlocked,
 * registering its thread in callers for the duration. unsubscribe relies on that register to wait
 * for running calls.
 */
#include "config/event_sink.hpp"

#include <algorithm>
#include <memory>

namespace tessaline {

std::uint64_t EventHub::subscribe(Listener listener) {
  std::lock_guard lock(mutex_);
  // Ids start at 1 and are not reused, so a stale id cannot remove a newer listener.
  auto id = next_id_++;
  auto subscription = std::make_shared<Subscription>();
  subscription->listener = std::move(listener);
  listeners_.emplace_back(id, std::move(subscription));
  return id;
}

void EventHub::unsubscribe(std::uint64_t id) {
  std::unique_lock lock(mutex_);
  auto found = std::ranges::find(listeners_, id, [](const auto& entry) { return entry.first; });
  if (found == listeners_.end()) return;
  std::shared_ptr<Subscription> subscription = found->second;
  listeners_.erase(found);
  // Set under the mutex, this stops an emit that already copied the list but has not yet entered
  // the listener.
  subscription->active = false;
  // A listener that unsubscribes itself cannot wait for its own call to end.
  const auto self = std::this_thread::get_id();
  // The caller must not hold a lock that a running listener needs, or this wait cannot end.
  returned_.wait(lock, [&] { return std::ranges::all_of(subscription->callers, [&](auto t) { return t == self; }); });
}

void EventHub::emit(std::string_view event, const Json& payload) {
  std::vector<std::shared_ptr<Subscription>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& entry : listeners_) targets.push_back(entry.second);
  }
  const auto self = std::this_thread::get_id();
  // Listeners run outside the lock; a failing listener must not stop the others.
  for (const auto& target : targets) {
    {
      std::lock_guard lock(mutex_);
      if (!target->active) continue;  // unsubscribed since the list was taken
      target->callers.push_back(self);
    }
    try {
      target->listener(event, payload);
    } catch (...) {
    }
    {
      std::lock_guard lock(mutex_);
      // Removes one occurrence only: if a listener emits again, callers may hold the same thread
      // twice, and the outer call must stay registered.
      target->callers.erase(std::ranges::find(target->callers, self));
    }
    // All waiters share one condition variable, so each must recheck its own subscription.
    returned_.notify_all();
  }
}

void RecordingEventSink::emit(std::string_view event, const Json& payload) {
  std::lock_guard lock(mutex_);
  events_.emplace_back(std::string(event), payload);
}

std::vector<std::pair<std::string, Json>> RecordingEventSink::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<std::string> RecordingEventSink::names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& entry : events_) out.push_back(entry.first);
  return out;
}

void RecordingEventSink::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

}  // namespace tessaline
