#pragma once

// A hosted connection service answering from a queue the test fills, with the signed-in account
// the test sets; it records every body it was sent.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backup/service.hpp"
#include "support/json.hpp"

namespace tessaline::backup::testing {

class StubConnectionService final : public ConnectionServiceClient {
 public:
  Result<ConnectionReply> call_hosted_connection_service(const Json& body, std::string_view) override {
    std::function<void()> during;
    Result<ConnectionReply> reply = std::unexpected(std::string("service_unavailable"));
    {
      std::lock_guard lock(mutex_);
      bodies_.push_back(json::to_compact(body));
      during = during_;
      if (!replies_.empty()) {
        reply = std::move(replies_.front());
        replies_.pop_front();
      }
    }
    if (during) during();
    return reply;
  }
  std::optional<std::string> signed_in_account_id() override {
    std::lock_guard lock(mutex_);
    return account_;
  }

  void set_account(std::optional<std::string> account) {
    std::lock_guard lock(mutex_);
    account_ = std::move(account);
  }
  void answer(Result<ConnectionReply> reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
  }
  // Runs while a request is in flight (after it was recorded, before its answer).
  void while_calling(std::function<void()> during) {
    std::lock_guard lock(mutex_);
    during_ = std::move(during);
  }
  std::vector<std::string> bodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> account_;
  std::deque<Result<ConnectionReply>> replies_;
  std::vector<std::string> bodies_;
  std::function<void()> during_;
};

}  // namespace tessaline::backup::testing
