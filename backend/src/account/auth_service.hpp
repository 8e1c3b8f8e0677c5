#pragma once

// The account service: the one object through which the rest of the system reaches the user's
// online account. It holds the configuration, the account back end, the session store and the
// last resolved account state (the state cell), and answers the account state quickly: from the
// cell for 60 s after a resolution, else from the store while a background refresh asks the
// back end, else by resolving now.
//
// Every operation blocks (commands run on the command pool); the cell's lock is held only to
// copy or replace it, never across a back-end call, a store call or an event.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "account/access_token_source.hpp"
#include "account/auth_backend.hpp"
#include "account/auth_store.hpp"
#include "account/pending_callbacks.hpp"
#include "config/app_env.hpp"
#include "records/account_records.hpp"
#include "support/time.hpp"

namespace tessaline {

class EventSink;

inline constexpr std::string_view kNotConfiguredText = "Cloud auth is not configured.";
inline constexpr std::string_view kAuthStateChangedEvent = "auth:state-changed";
// How long a resolved state answers without asking the back end.
inline constexpr std::chrono::seconds kAuthStateFreshness{60};

// Either pair of the configuration is complete: the own web API with the identity-toolkit key,
// or the hosted back end's address with its publishable key.
bool is_configured(const AppEnvConfig& config);

// Texts of a failure to reach a service: words of time-outs, connections, gateways and
// overloaded servers, or any number from 500 to 599, in any letter case.
bool is_network_error(std::string_view text);
// The error's message, code or details read as a network failure, a code starting with "5", or
// a failure of the transport whatever its text.
bool is_network_auth_error(const AuthError& error);
// The text of an error reply of the application's web API: the body's "message" when it is a
// text, else "HTTP <status>".
std::string reply_error_message(long status, const Json* body);

// The profile of a user whose row may not exist yet: the row is created with the first free
// username of five attempts.
AuthResult<CloudAccountProfile> ensure_profile(AuthBackend& backend, const AuthUser& user);

// Asks the back end who is signed in and builds the state; never fails. Without a back end the
// account is not configured. On a network failure the stored signed-in state (else the stored
// token's claims) stands in; a dead session clears the store's cached state.
CloudAuthState resolve_account(bool configured, AuthBackend* backend, AuthStorage& store);

class AuthService final : public AccessTokenSource, public std::enable_shared_from_this<AuthService> {
 public:
  // Runs a task on its own; false when it could not be started.
  using Spawner = std::function<bool(std::function<void()>)>;

  struct Parts {
    AppEnvConfig config;
    // None until a back end exists for the configuration: the account is then not configured.
    std::shared_ptr<AuthBackend> backend;
    std::shared_ptr<AuthStorage> store;
    // Where "auth:state-changed" goes; none sends no event from the background refresh.
    std::shared_ptr<EventSink> events;
    std::shared_ptr<Clock> clock;
    // Starts the background refresh (the blocking pool in the application).
    Spawner spawn;
  };
  static std::shared_ptr<AuthService> create(Parts parts);

  // A back end exists and the configuration names one.
  bool configured() const { return backend_ != nullptr && is_configured(config_); }
  const AppEnvConfig& config() const { return config_; }
  // Null when not configured; commands pass the guard first.
  AuthBackend* backend() const { return backend_.get(); }
  AuthStorage& store() const { return *store_; }
  PendingCallbacks& pending_callbacks() { return pending_; }
  Clock& clock() const { return *clock_; }
  // Where the service's events go; none in some tests.
  const std::shared_ptr<EventSink>& events() const { return events_; }

  // Where e-mailed links lead: the browser redirect address, else the sign-in redirect address.
  std::string link_redirect_address() const;
  // "link" when the back end confirms addresses and resets passwords by e-mailed links.
  std::optional<VerificationMethod> link_verification_method() const;
  bool uses_email_links() const;

  CloudAuthState get_auth_state();
  // After a change of the sign-in state: forget both cached states, resolve anew with the back
  // end and keep the result.
  CloudAuthState reload_account_state();
  // Sends "auth:state-changed" with the current state.
  void emit_auth_state_changed();
  // After a profile change: the new state in the store and the cell.
  void store_account_state(const CloudAuthState& state);
  // Clears the cell, then the store's cached state.
  void forget_account_state();

  // The back end's user, unchanged.
  AuthResult<std::optional<AuthUser>> current_user();
  std::optional<std::string> valid_access_token() override;
  std::optional<std::string> renewed_access_token(std::string_view refused) override;

  // Starts the background refresh unless one runs.
  void spawn_account_refresh();
  // True while a background refresh runs.
  bool refresh_running() const { return refreshing_.load(); }

 private:
  explicit AuthService(Parts parts);
  void auth_state_task();
  // The back end ended the session on its own: signed out with the reason, now.
  void session_ended(const AuthError& reason);
  // Runs `write` under the cell's lock unless a change came since `generation`; false then.
  bool write_if_unchanged(std::uint64_t generation, const std::function<void()>& write);
  // What the cell holds now, else `fallback`.
  CloudAuthState standing_state(const CloudAuthState& fallback) const;
  void put_in_cell(const CloudAuthState& state, SteadyTime at);

  AppEnvConfig config_;
  std::shared_ptr<AuthBackend> backend_;
  std::shared_ptr<AuthStorage> store_;
  std::shared_ptr<EventSink> events_;
  std::shared_ptr<Clock> clock_;
  Spawner spawn_;
  PendingCallbacks pending_;

  mutable std::mutex cell_mutex_;
  std::optional<CloudAuthState> cell_state_;
  std::optional<SteadyTime> cell_at_;
  // Counts the changes made by sign-in, sign-out, profile edits and sessions the back end ended:
  // a resolution that began before one of them has an older answer and must not write it.
  std::uint64_t state_generation_ = 0;
  std::atomic<bool> refreshing_{false};
};

}  // namespace tessaline
