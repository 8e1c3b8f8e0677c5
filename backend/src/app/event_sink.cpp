/*
 * Passes named events with a Json payload to subscribed listeners, or records them in order for
 * later reading. Both classes guard their lists with a mutex, and the hub calls listeners from a
 * snapshot, so a listener may subscribe or unsubscribe while it runs.
 */
#include "app/event_sink.hpp"

#include <algorithm>
#include <memory>

namespace tessaline {

std::uint64_t EventHub::subscribe(Listener listener) {
  std::lock_guard lock(mutex_);
  auto id = next_id_++;
  listeners_.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
  return id;
}

// An emit that has already taken its snapshot may still call the listener after this returns. An
// unknown id changes nothing.
void EventHub::unsubscribe(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void EventHub::emit(std::string_view event, const Json& payload) {
  std::vector<std::shared_ptr<Listener>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& entry : listeners_) targets.push_back(entry.second);
  }
  // Listeners run outside the lock; a failing listener must not stop the others.
  for (const auto& target : targets) {
    try {
      (*target)(event, payload);
    } catch (...) {
    }
  }
}

void RecordingEventSink::emit(std::string_view event, const Json& payload) {
  std::lock_guard lock(mutex_);
  events_.emplace_back(std::string(event), payload);
}

// Returns a copy, so later emits or a clear do not affect it.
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
