#include "fakes/request_holds.hpp"

namespace tessaline::testing {

void RequestHolds::add(std::string method, std::string target, int times, Answer answer) {
  std::lock_guard lock(mutex_);
  holds_.push_back({std::move(method), std::move(target), times, answer});
}

std::optional<RequestHolds::Answer> RequestHolds::take(const RecordedRequest& request) {
  std::lock_guard lock(mutex_);
  if (stopped_) return std::nullopt;
  for (auto it = holds_.begin(); it != holds_.end(); ++it) {
    if (it->method != request.method) continue;
    const bool matches = it->target.find('?') != std::string::npos ? request.target.starts_with(it->target)
                                                                   : request.path == it->target;
    if (!matches) continue;
    const Answer answer = it->answer;
    if (it->remaining > 0 && --it->remaining == 0) holds_.erase(it);
    return answer;
  }
  return std::nullopt;
}

void RequestHolds::wait_for_release() {
  std::unique_lock lock(mutex_);
  const std::uint64_t generation = generation_;
  ++waiting_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return generation_ != generation || stopped_; });
  --waiting_;
  changed_.notify_all();
}

Reply RequestHolds::serve(const RecordedRequest& request, const std::function<Reply()>& answer_now) {
  const auto answer = take(request);
  if (!answer) return answer_now();
  std::optional<Reply> early;
  if (*answer == Answer::on_arrival) early = answer_now();
  wait_for_release();
  return early ? std::move(*early) : answer_now();
}

void RequestHolds::release() {
  std::lock_guard lock(mutex_);
  ++generation_;
  changed_.notify_all();
}

int RequestHolds::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

bool RequestHolds::wait_for_waiting(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return waiting_ >= count; });
}

void RequestHolds::clear() {
  std::lock_guard lock(mutex_);
  holds_.clear();
}

void RequestHolds::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  holds_.clear();
  changed_.notify_all();
}

}  // namespace tessaline::testing
