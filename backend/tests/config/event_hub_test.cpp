#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "config/event_sink.hpp"

namespace tessaline {
namespace {

using namespace std::chrono_literals;

TEST(EventHub, AListenerUnsubscribedDuringAnEmitIsNotCalledByIt) {
  EventHub hub;
  std::promise<void> entered;
  std::promise<void> release;
  auto released = release.get_future().share();
  hub.subscribe([&](std::string_view, const Json&) {
    entered.set_value();
    released.wait();
  });
  std::atomic<int> later_calls = 0;
  const auto later = hub.subscribe([&](std::string_view, const Json&) { ++later_calls; });

  std::thread emitter([&] { hub.emit("x"); });
  entered.get_future().wait();
  hub.unsubscribe(later);  // the emit has already taken its list of listeners
  release.set_value();
  emitter.join();
  EXPECT_EQ(later_calls, 0);
}

TEST(EventHub, UnsubscribeReturnsOnlyAfterARunningCallEnded) {
  EventHub hub;
  std::promise<void> entered;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<bool> call_ended = false;
  const auto id = hub.subscribe([&](std::string_view, const Json&) {
    entered.set_value();
    released.wait();
    call_ended = true;
  });
  std::thread emitter([&] { hub.emit("x"); });
  entered.get_future().wait();

  std::atomic<bool> ended_before_return = false;
  std::thread owner([&] {
    hub.unsubscribe(id);
    ended_before_return = call_ended.load();
  });
  // Give the owner time to reach the unsubscribe; it must then still be waiting for the call.
  std::this_thread::sleep_for(50ms);
  release.set_value();
  owner.join();
  emitter.join();
  EXPECT_TRUE(ended_before_return);
}

TEST(EventHub, AListenerMayUnsubscribeItself) {
  EventHub hub;
  std::vector<std::string> seen;
  std::uint64_t id = 0;
  id = hub.subscribe([&](std::string_view event, const Json&) {
    seen.emplace_back(event);
    hub.unsubscribe(id);
  });
  hub.emit("first");
  hub.emit("second");
  EXPECT_EQ(seen, std::vector<std::string>{"first"});
}

}  // namespace
}  // namespace tessaline
