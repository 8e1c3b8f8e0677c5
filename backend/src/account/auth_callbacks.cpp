#include "account/auth_callbacks.hpp"

#include "account/auth_service.hpp"
#include "config/event_sink.hpp"
#include "account/auth_store.hpp"
#include "account/session_tokens.hpp"
#include "support/encoding.hpp"
#include "support/text.hpp"
#include "support/url.hpp"

namespace tessaline {
namespace {

constexpr std::string_view kMicrosoftAccountHost = "account.microsoft.com";

AuthCallbackResult failed(std::string message, CallbackFlowType flow) {
  return AuthCallbackResult{.success = false, .message = std::move(message), .flow_type = flow};
}

bool has_control_bytes(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

bool same_address(const std::optional<std::string>& email, std::string_view address) {
  return email && text::to_lower(text::trim(*email)) == address;
}

bool stored_session_is_for(const std::optional<std::string>& stored, std::string_view address) {
  if (!stored) return true;  // no session was opened
  auto tokens = read_stored_session(*stored);
  if (!tokens || !tokens->access_token) return false;
  auto claims = access_token_claims(*tokens->access_token);
  if (!claims || !claims->is_object()) return false;
  auto email = claims->find("email");
  return email != claims->end() && email->is_string() && same_address(email->get<std::string>(), address);
}

// Puts back the session held before a refused callback, or none.
void restore_session(AuthBackend& backend, const std::optional<std::string>& before) {
  auto tokens = before ? read_stored_session(*before) : std::nullopt;
  if (tokens && tokens->access_token) {
    const auto& refresh = tokens->refresh_token;
    (void)backend.set_session(*tokens->access_token,
                              refresh ? std::optional<std::string_view>(*refresh) : std::nullopt);
  } else {
    (void)backend.sign_out();
  }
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
  // Nothing a link carries may smuggle line breaks or other control bytes into the store or a header.
  for (std::string_view name : {"code", "access_token", "refresh_token", "token_hash", "type", "flow"}) {
    if (auto value = param(name); value && has_control_bytes(*value))
      return failed(std::string(kMalformedCallbackText), callback_flow_type(type));
  }
  auto take_flow = [&] { return flow && pending.take_browser_flow(*flow); };
  const EmailCallbackKind email_kind = type == "recovery" ? EmailCallbackKind::recovery : EmailCallbackKind::signup;
  auto succeeded = [&](std::string message, CallbackFlowType flow_type) {
    CloudAuthState state = auth.reload_account_state();
    return AuthCallbackResult{
        .success = true, .message = std::move(message), .flow_type = flow_type, .state = std::move(state)};
  };
  auto other_account = [&] { return failed(std::string(kOtherAccountCallbackText), callback_flow_type(type)); };

  auto error = param("error_description");
  if (!error) error = param("error");
  if (error) {
    // A browser flow's errors come back from the service it was sent to. Anyone can write an
    // e-mail link's: while one waits, a sentence of ours; an unsolicited link's text never
    // reaches a notification.
    if (take_flow()) return failed(friendly_callback_error(encoding::percent_decode_text(*error)), CallbackFlowType::unknown);
    if (pending.has_email(EmailCallbackKind::signup) || pending.has_email(EmailCallbackKind::recovery))
      return failed(std::string(kFailedEmailLinkText), CallbackFlowType::unknown);
    return refused();
  }
  auto damaged = [&] { return failed(std::string(kMalformedCallbackText), callback_flow_type(type)); };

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
    // A browser flow signs in whoever the user chose there; an e-mailed link only the address
    // it was sent to. Either way the tokens count only once the service has said whose they
    // are: a token's own claims are anyone's to write.
    std::optional<std::string> address;
    const bool browser_flow = take_flow();
    if (!browser_flow) {
      address = pending.email_address(email_kind);
      if (!address) return refused();
      if (address->empty()) return damaged();  // kept before entries named their address
    }
    auto owner = backend.token_user(*access_token);
    if (!owner) {
      if (is_network_auth_error(owner.error())) return failed(owner.error().message, callback_flow_type(type));
      return damaged();
    }
    if (address && !same_address(owner->email, *address)) return other_account();
    if (!browser_flow && !pending.take_email(email_kind)) return refused();
    const auto before = auth.store().get_item(kSessionKey);
    if (auto set = backend.set_session(*access_token, *refresh_token); !set)
      return failed(set.error().message, callback_flow_type(type));
    AuthCallbackResult result =
        succeeded(type == "recovery" ? "Recovery session established. You can now set a new password."
                                     : "Signed in successfully.",
                  callback_flow_type(type));
    // A refresh on the way (a token about to expire) must still land in the vouched account:
    // a refresh token of someone else's beside it would switch accounts.
    const bool same_account = result.state && result.state->authenticated && result.state->profile &&
                              result.state->profile->id == owner->id;
    if (!same_account) {
      restore_session(backend, before);
      auth.reload_account_state();
      return other_account();
    }
    return result;
  }

  const auto token_hash = param("token_hash");
  if (token_hash && type) {
    const bool browser_flow = take_flow();
    std::optional<std::string> address;
    if (!browser_flow) {
      address = pending.email_address(email_kind);
      if (!address) return refused();
      // Checked before the hash is used up at the service.
      if (address->empty()) return damaged();
    }
    const auto before = auth.store().get_item(kSessionKey);
    if (auto verified = backend.verify_otp({.type = otp_type_of(*type), .token_hash = *token_hash}); !verified)
      return failed(verified.error().message, callback_flow_type(type));
    if (!browser_flow) {
      // The hash names its account only to the service: a session it opened for anyone else
      // than the address the e-mail went to is undone.
      const auto after = auth.store().get_item(kSessionKey);
      const bool foreign = after != before && !stored_session_is_for(after, *address);
      if (foreign || !pending.take_email(email_kind)) {
        restore_session(backend, before);
        return foreign ? other_account() : refused();
      }
    }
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
