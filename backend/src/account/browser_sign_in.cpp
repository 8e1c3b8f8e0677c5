#include "account/browser_sign_in.hpp"

#include <fmt/format.h>

#include <memory>
#include <thread>

#include "account/auth_backend_firebase.hpp"
#include "account/auth_callbacks.hpp"
#include "account/auth_service.hpp"
#include "config/event_sink.hpp"

namespace tessaline {
namespace {

constexpr std::string_view kDefaultBrowserRedirect = "tessaline://auth/callback";

// The address the back end gave, or the failure text; an empty address counts as none.
AuthActionReply url_reply(AuthResult<std::string> url, std::string_view missing, std::string_view opened) {
  if (!url) return AuthActionReply::failure(std::move(url.error().message));
  if (url->empty()) return AuthActionReply::failure(std::string(missing));
  AuthActionReply reply = AuthActionReply::ok(std::string(opened));
  reply.url = std::move(*url);
  return reply;
}

// A fresh flow value bound into the redirect; kept as pending only once the back end has given
// an address, so a failed start leaves nothing that a callback could match.
struct FlowRedirect {
  std::string flow = random_url_token();
  std::string redirect;
};

FlowRedirect flow_redirect(const AuthService& auth) {
  FlowRedirect out;
  const std::string& configured = auth.config().browser_redirect_url;
  out.redirect = browser_redirect_with_flow(configured.empty() ? kDefaultBrowserRedirect : configured, out.flow);
  return out;
}

void await_browser_sign_in(BrowserSignInReceiver receiver, std::weak_ptr<AuthService> service,
                           std::string success_text) {
  auto outcome = receiver.wait();
  // Timed out, replaced by a newer flow, cancelled by a sign-out or the back end is gone.
  if (!outcome) return;
  auto auth = service.lock();
  if (!auth) return;
  auto events = auth->events();
  if (!*outcome) {
    AuthCallbackResult result{.success = false, .message = outcome->error().message, .flow_type = CallbackFlowType::oauth};
    if (events) events->emit(kAuthCallbackEvent, json::encode(result));
    return;
  }
  CloudAuthState state = auth->reload_account_state();
  AuthCallbackResult result{
      .success = true, .message = std::move(success_text), .flow_type = CallbackFlowType::oauth, .state = state};
  if (events) events->emit(kAuthCallbackEvent, json::encode(result));
  auth->emit_auth_state_changed();
}

}  // namespace

std::string browser_redirect_with_flow(std::string_view redirect, std::string_view flow) {
  std::string out(redirect);
  out += out.find('?') == std::string::npos ? '?' : '&';
  out += "flow=";
  out += flow;
  return out;
}

AuthActionReply start_browser_sign_in(AuthService& auth, const BrowserAuthAction& action) {
  if (!auth.configured()) return AuthActionReply::failure(std::string(kNotConfiguredText));
  FlowRedirect flow = flow_redirect(auth);
  AuthActionReply reply =
      url_reply(auth.backend()->sign_in_url(action.provider, flow.redirect),
                fmt::format("Failed to generate {} sign-in URL.", action.label),
                fmt::format("Open the browser to sign in with {}.", action.label));
  if (reply.success) auth.pending_callbacks().register_browser_flow(flow.flow);
  return reply;
}

AuthActionReply start_identity_link(AuthService& auth, const BrowserAuthAction& action) {
  if (!auth.configured()) return AuthActionReply::failure(std::string(kNotConfiguredText));
  auto user = auth.current_user();
  if (!user) return AuthActionReply::failure(std::move(user.error().message));
  if (!*user) return AuthActionReply::failure(std::string(action.not_signed_in));
  FlowRedirect flow = flow_redirect(auth);
  AuthActionReply reply =
      url_reply(auth.backend()->link_identity_url(action.provider, flow.redirect),
                fmt::format("Failed to generate {} link URL.", action.label),
                fmt::format("Open the browser to connect your {} account.", action.label));
  if (reply.success) auth.pending_callbacks().register_browser_flow(flow.flow);
  return reply;
}

void spawn_browser_sign_in_waiter(AuthService& auth, std::string success_text) {
  if (!auth.backend()) return;
  auto receiver = auth.backend()->take_browser_sign_in();
  if (!receiver) return;
  // Held weakly: a waiter must not keep the service (and through it the listener) alive.
  std::thread(await_browser_sign_in, std::move(*receiver), auth.weak_from_this(), std::move(success_text)).detach();
}

std::vector<LinkedIdentitySummary> collect_linked_identities(const std::vector<LinkedIdentity>& identities) {
  std::vector<LinkedIdentitySummary> out;
  out.reserve(identities.size());
  for (const auto& identity : identities) {
    std::optional<std::string> email;
    if (identity.identity_data.is_object()) {
      auto it = identity.identity_data.find("email");
      if (it != identity.identity_data.end() && it->is_string()) email = it->get<std::string>();
    }
    out.push_back({.provider = identity.provider,
                   .identity_id = identity.id,
                   .email = std::move(email),
                   .created_at = identity.created_at});
  }
  return out;
}

LinkedIdentitiesReply get_linked_identities(AuthService& auth) {
  auto failed = [](std::string message) { return LinkedIdentitiesReply{.success = false, .message = std::move(message)}; };
  if (!auth.configured()) return failed(std::string(kNotConfiguredText));
  auto user = auth.current_user();
  if (!user) return failed(std::move(user.error().message));
  if (!*user) return failed("You must be signed in.");
  auto identities = auth.backend()->linked_identities();
  if (!identities) return failed(std::move(identities.error().message));
  return LinkedIdentitiesReply{.success = true, .identities = collect_linked_identities(*identities)};
}

}  // namespace tessaline
