#include "account/auth_callbacks.hpp"

#include "account/auth_service.hpp"
#include "config/event_sink.hpp"
#include "support/encoding.hpp"
#include "support/text.hpp"
#include "support/url.hpp"

namespace tessaline {
namespace {

constexpr std::string_view kMicrosoftAccountHost = "account.microsoft.com";

AuthCallbackResult failed(std::string message, CallbackFlowType flow) {
  return AuthCallbackResult{.success = false, .message = std::move(message), .flow_type = flow};
}

OtpType otp_type_of(std::string_view type) {
  if (type == "signup") return OtpType::signup;
  if (type == "recovery") return OtpType::recovery;
  if (type == "email_change") return OtpType::email_change;
  return OtpType::email;
}

}  // namespace

CallbackFlowType callback_flow_type(const std::optional<std::string>& type) {
  if (!type) return CallbackFlowType::unknown;
  if (*type == "email" || *type == "signup" || *type == "email_change") return CallbackFlowType::email;
  if (*type == "recovery") return CallbackFlowType::recovery;
  return CallbackFlowType::unknown;
}

std::string friendly_callback_error(std::string_view text) {
  if (text::to_lower(text).find("getting user email from external provider") != std::string::npos) {
    return "Your Microsoft/Xbox account didn't share an email address, so sign-in couldn't complete. Add a verified "
           "email to your Microsoft account (" +
           std::string(kMicrosoftAccountHost) + ") and try again, or use a different sign-in method.";
  }
  return std::string(text);
}

std::map<std::string, std::string, std::less<>> parse_fragment_params(std::optional<std::string_view> fragment) {
  std::map<std::string, std::string, std::less<>> params;
  if (!fragment) return params;
  std::string_view rest = *fragment;
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    std::string_view piece = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    std::string name(piece.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string() : encoding::percent_decode_text(piece.substr(eq + 1));
    params.insert_or_assign(std::move(name), std::move(value));
  }
  return params;
}

AuthCallbackResult process_auth_callback(AuthService& auth, std::string_view raw_url) {
  if (!auth.configured()) return failed(std::string(kNotConfiguredText), CallbackFlowType::unknown);
  auto url = Url::parse(raw_url);
  if (!url) return failed(std::move(url.error()), CallbackFlowType::unknown);

  const auto fragment = parse_fragment_params(url->fragment());
  const auto query = url->query_pairs();
  auto param = [&](std::string_view name) -> std::optional<std::string> {
    if (auto it = fragment.find(name); it != fragment.end()) return it->second;
    for (const auto& [key, value] : query)
      if (key == name) return value;
    return std::nullopt;
  };

  PendingCallbacks& pending = auth.pending_callbacks();
  const auto type = param("type");
  const auto flow = param("flow");
  auto refused = [&] { return failed(std::string(kUnsolicitedCallbackText), callback_flow_type(type)); };
  auto take_flow = [&] { return flow && pending.take_browser_flow(*flow); };
  // Tokens and token hashes come from a browser flow or an e-mail sent on this user's request.
  auto take_flow_or_email = [&] {
    if (take_flow()) return true;
    return pending.take_email(type == "recovery" ? EmailCallbackKind::recovery : EmailCallbackKind::signup);
  };
  auto succeeded = [&](std::string message, CallbackFlowType flow_type) {
    CloudAuthState state = auth.reload_account_state();
    return AuthCallbackResult{
        .success = true, .message = std::move(message), .flow_type = flow_type, .state = std::move(state)};
  };

  auto error = param("error_description");
  if (!error) error = param("error");
  if (error) {
    // An unsolicited link's own text never reaches a notification.
    const bool expected = take_flow() || pending.has_email(EmailCallbackKind::signup) ||
                          pending.has_email(EmailCallbackKind::recovery);
    if (!expected) return refused();
    return failed(friendly_callback_error(encoding::percent_decode_text(*error)), CallbackFlowType::unknown);
  }

  AuthBackend& backend = *auth.backend();
  if (auto code = param("code")) {
    if (!take_flow()) return refused();
    if (auto exchanged = backend.exchange_code(*code); !exchanged)
      return failed(exchanged.error().message, CallbackFlowType::oauth);
    return succeeded("Signed in successfully.", CallbackFlowType::oauth);
  }

  const auto access_token = param("access_token");
  const auto refresh_token = param("refresh_token");
  if (access_token && refresh_token) {
    if (!take_flow_or_email()) return refused();
    if (auto set = backend.set_session(*access_token, *refresh_token); !set)
      return failed(set.error().message, callback_flow_type(type));
    return succeeded(type == "recovery" ? "Recovery session established. You can now set a new password."
                                        : "Signed in successfully.",
                     callback_flow_type(type));
  }

  const auto token_hash = param("token_hash");
  if (token_hash && type) {
    if (!take_flow_or_email()) return refused();
    if (auto verified = backend.verify_otp({.type = otp_type_of(*type), .token_hash = *token_hash}); !verified)
      return failed(verified.error().message, callback_flow_type(type));
    return succeeded("Verification completed successfully.", callback_flow_type(type));
  }

  return failed("No usable auth payload found in callback URL.", CallbackFlowType::unknown);
}

void AuthCallbackRoute::handle_account_callback(const std::string& url) {
  AuthCallbackResult result = process_auth_callback(*auth_, url);
  if (events_) events_->emit(kAuthCallbackEvent, json::encode(result));
  if (result.success) auth_->emit_auth_state_changed();
}

}  // namespace tessaline
