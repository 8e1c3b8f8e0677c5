#pragma once

// Signing in with a Google or Xbox account in the system browser, and adding such an identity to
// the signed-in account. The commands only hand out the address to open. With the
// identity-toolkit back end the browser returns to a loopback listener, whose outcome a waiter
// thread turns into "auth:callback" (and "auth:state-changed" after a success); with the hosted
// back end it returns as a deep link carrying this start's "flow" value.

#include <string>
#include <string_view>
#include <vector>

#include "account/auth_backend.hpp"
#include "records/account_records.hpp"

namespace tessaline {

class AuthService;

// One row per command: the provider name the back end takes and the words of its texts.
struct BrowserAuthAction {
  std::string_view provider;        // "google" or "azure"
  std::string_view label;           // "Google" or "Xbox"
  std::string_view not_signed_in;   // links only
  std::string_view success;         // the text of "auth:callback" after a successful flow
};

inline constexpr BrowserAuthAction kGoogleSignIn{kGoogleProvider, "Google", "", "Signed in with Google."};
inline constexpr BrowserAuthAction kXboxSignIn{kXboxProvider, "Xbox", "", "Signed in with Xbox."};
inline constexpr BrowserAuthAction kGoogleLink{kGoogleProvider, "Google",
                                               "You must be signed in to connect a Google account.",
                                               "Google account connected."};
inline constexpr BrowserAuthAction kXboxLink{kXboxProvider, "Xbox", "You must be signed in to connect an Xbox account.",
                                             "Xbox account connected."};

// The redirect handed to the back end: the browser redirect address (by default
// "tessaline://auth/callback") with `flow` appended as a query parameter.
std::string browser_redirect_with_flow(std::string_view redirect, std::string_view flow);

AuthActionReply start_browser_sign_in(AuthService& auth, const BrowserAuthAction& action);
AuthActionReply start_identity_link(AuthService& auth, const BrowserAuthAction& action);

// Takes the back end's pending browser sign-in, if any, and waits for its outcome on a thread of
// its own (it may wait minutes: no pool worker is held). A flow that ends without an outcome
// (timed out, replaced, signed out) ends the waiter without an event.
void spawn_browser_sign_in_waiter(AuthService& auth, std::string success_text);

std::vector<LinkedIdentitySummary> collect_linked_identities(const std::vector<LinkedIdentity>& identities);
LinkedIdentitiesReply get_linked_identities(AuthService& auth);

}  // namespace tessaline
