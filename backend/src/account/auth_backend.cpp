#include "account/auth_backend.hpp"

#include <fmt/format.h>

namespace tessaline {

AuthError unsupported_feature(std::string_view feature) {
  return {.message = fmt::format("{} is not available with the new sign-in service yet.", feature),
          .code = "unsupported"};
}

std::string_view otp_type_text(OtpType type) {
  switch (type) {
    case OtpType::email: return "email";
    case OtpType::signup: return "signup";
    case OtpType::recovery: return "recovery";
    case OtpType::email_change: return "email_change";
  }
  return "email";
}

std::optional<BrowserSignInOutcome> BrowserSignInReceiver::wait() {
  if (!future_.valid()) return std::nullopt;
  try {
    return future_.get();
  } catch (const std::future_error&) {
    return std::nullopt;  // the sender went away without an outcome
  }
}

void BrowserSignInSender::send(BrowserSignInOutcome outcome) {
  if (sent_) return;
  sent_ = true;
  promise_.set_value(std::move(outcome));
}

BrowserSignInChannel make_browser_sign_in_channel() {
  std::promise<BrowserSignInOutcome> promise;
  auto future = promise.get_future();
  return {BrowserSignInSender(std::move(promise)), BrowserSignInReceiver(std::move(future))};
}

}  // namespace tessaline
