#pragma once

// Requests a fake keeps waiting until the test lets them go, so that a test can act while a reply
// is on its way: the next requests a hold matches wait in the server's worker, the test sees them
// waiting and releases them. The service answers a held request as it is at the release (a
// request that reached the service late), or as it was when the request came (a reply that is
// only late).
//
//   holds.add("POST", "/auth/v1/token?grant_type=refresh_token", 1, RequestHolds::Answer::at_release);
//   ... start the client's call on a thread; holds.wait_for_waiting(1); act; holds.release(); join ...

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_server.hpp"

namespace tessaline::testing {

class RequestHolds {
 public:
  enum class Answer { at_release, on_arrival };

  ~RequestHolds() { stop(); }

  // Holds the next `times` requests (0: every later one) with `method` whose target matches: a
  // target holding "?" matches the raw target's beginning, else the decoded path exactly.
  void add(std::string method, std::string target, int times, Answer answer);
  // The reply of `answer_now`, the request held first when a hold takes it.
  Reply serve(const RecordedRequest& request, const std::function<Reply()>& answer_now);
  // Lets every request waiting now go.
  void release();
  int waiting() const;
  // Waits until at least `count` requests wait; false after the time-out.
  bool wait_for_waiting(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  void clear();
  // Lets every waiting request go and holds nothing more (the fake stops).
  void stop();

 private:
  struct Hold {
    std::string method;
    std::string target;
    int remaining = 0;
    Answer answer = Answer::at_release;
  };
  std::optional<Answer> take(const RecordedRequest& request);
  void wait_for_release();

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Hold> holds_;
  int waiting_ = 0;
  std::uint64_t generation_ = 0;
  bool stopped_ = false;
};

}  // namespace tessaline::testing
