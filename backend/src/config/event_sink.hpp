#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/json.hpp"

namespace tessaline {

// Where services send events for the interface. Payload-less events carry null.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view event, const Json& payload) = 0;
  void emit(std::string_view event) { emit(event, Json()); }
};

// Fans every event out to the hosts and to the back end's own listeners.
class EventHub final : public EventSink {
 public:
  using Listener = std::function<void(std::string_view event, const Json& payload)>;

  std::uint64_t subscribe(Listener listener);
  // Once this returns the listener is not called again and no call of it is still running
  // (except one on the calling thread itself), so its owner may go away. Events are emitted
  // from background work that can outlive a host.
  void unsubscribe(std::uint64_t id);
  using EventSink::emit;
  void emit(std::string_view event, const Json& payload) override;

 private:
  struct Subscription {
    Listener listener;
    bool active = true;
    std::vector<std::thread::id> callers;  // threads inside the listener now
  };

  std::mutex mutex_;
  std::condition_variable returned_;
  std::uint64_t next_id_ = 1;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<Subscription>>> listeners_;
};

// Keeps every event, for tests.
class RecordingEventSink final : public EventSink {
 public:
  using EventSink::emit;
  void emit(std::string_view event, const Json& payload) override;
  std::vector<std::pair<std::string, Json>> events() const;
  std::vector<std::string> names() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> events_;
};

}  // namespace tessaline
