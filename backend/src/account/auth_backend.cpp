#include "account/auth_backend.hpp"

#include <fmt/format.h>

#include "account/session_tokens.hpp"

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

AuthResult<std::optional<AuthUser>> AuthBackend::sign_in_with_username(std::string_view username,
                                                                      std::string_view password) {
  auto email = call_rpc("get_email_by_username", Json{{"p_username", std::string(username)}});
  // The lookup's own failure is not shown: it would tell whether the name exists.
  if (!email || !email->is_string() || email->get_ref<const std::string&>().empty())
    return auth_fail(AuthError::plain("Invalid username or password."));
  return sign_in_with_password(email->get_ref<const std::string&>(), password);
}

AuthResult<bool> AuthBackend::check_email_verification() {
  return auth_fail(AuthError::plain("Email links are not available with this sign-in service."));
}

AuthResult<AuthUser> AuthBackend::token_user(std::string_view) { return auth_fail(unsupported_feature("Sign-in links")); }

AuthResult<bool> AuthBackend::renew_session() { return false; }

bool AuthBackend::access_token_due(std::string_view token, SystemTime now) const {
  return token_needs_refresh(token, now);
}

bool AuthBackend::access_token_expired(std::string_view token, SystemTime now) const {
  return token_needs_refresh(token, now, std::chrono::seconds(0));
}

void AuthBackend::on_session_ended(SessionEndedListener listener) {
  std::lock_guard lock(listener_mutex_);
  session_ended_ = std::move(listener);
}

void AuthBackend::session_ended(const AuthError& reason) const {
  SessionEndedListener listener;
  {
    std::lock_guard lock(listener_mutex_);
    listener = session_ended_;
  }
  if (listener) listener(reason);
}

std::optional<AuthError> RefreshPause::holding(const Clock& clock) const {
  if (!answer_ || gate_.open(clock.steady_now())) return std::nullopt;
  return answer_;
}

void RefreshPause::asked_to_wait(AuthError& error, const http::Response& reply, const Clock& clock) {
  // Counted as a passing failure, as no reply would be: the user stays signed in.
  error.transport = true;
  std::optional<std::chrono::seconds> retry_after;
  if (auto value = reply.header("retry-after")) retry_after = http::parse_retry_after(*value, clock.now());
  gate_.refused(clock.steady_now(), retry_after);
  answer_ = error;
}

void RefreshPause::granted() {
  gate_.reset();
  answer_.reset();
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
