#pragma once

// Sign-in callbacks: a "tessaline://auth/callback" URL carrying the outcome of a browser sign-in,
// an e-mail confirmation or a password recovery, turned into a session and a result for the
// interface. One processing serves both the deep-link route and auth_handle_callback.
//
// A callback acts only for a flow this application started and still waits for: a code or
// tokens need the "flow" value of a pending browser flow in the URL, or (tokens and token
// hashes) a pending e-mail of the matching kind whose tokens are for the address it was sent to;
// each is used once. Anything else is refused without a request, and its error parameters are
// not shown; a value holding control bytes is refused before anything is looked at.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "records/account_records.hpp"
#include "shell/deep_link.hpp"

namespace tessaline {

class AuthService;
class EventSink;

inline constexpr std::string_view kAuthCallbackEvent = "auth:callback";
inline constexpr std::string_view kUnsolicitedCallbackText =
    "This link was not started from Tessaline. Start again from the Account page.";
inline constexpr std::string_view kMalformedCallbackText =
    "This sign-in link is damaged. Start again from the Account page.";
inline constexpr std::string_view kFailedEmailLinkText =
    "This e-mail link could not be used. It may have expired or been used already; request a new one from the Account "
    "page.";
inline constexpr std::string_view kOtherAccountCallbackText =
    "This link belongs to another account than the one it was sent for. Start again from the Account page.";

// "email", "signup", "email_change" → email; "recovery" → recovery; anything else → unknown.
CallbackFlowType callback_flow_type(const std::optional<std::string>& type);
// The identity service's text, or a plain explanation when a Microsoft account shared no
// address.
std::string friendly_callback_error(std::string_view text);
// The fragment's "&"-separated pairs: names as written, values decoded; a later name wins.
std::map<std::string, std::string, std::less<>> parse_fragment_params(std::optional<std::string_view> fragment);

// Never fails: every failure is a result with success false.
AuthCallbackResult process_auth_callback(AuthService& auth, std::string_view raw_url);

// The deep-link route's account port: "auth:callback" with the result, then the new account
// state after a success.
class AuthCallbackRoute final : public AccountCallbackPort {
 public:
  AuthCallbackRoute(std::shared_ptr<AuthService> auth, std::shared_ptr<EventSink> events)
      : auth_(std::move(auth)), events_(std::move(events)) {}
  void handle_account_callback(const std::string& url) override;

 private:
  std::shared_ptr<AuthService> auth_;
  std::shared_ptr<EventSink> events_;
};

}  // namespace tessaline
