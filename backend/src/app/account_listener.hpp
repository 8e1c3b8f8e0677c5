#pragma once

// The back end's own listener of "auth:state-changed": cloud sync and the backup service follow
// the signed-in account without the interface. Events are handled one at a time, in the order
// they arrive, so the last event decides the account the services end on.

#include <optional>
#include <string>
#include <string_view>

#include "support/task_pool.hpp"

namespace tessaline {

class ManagedState;

// What the listener reads of an account-state payload.
struct AccountStateChange {
  bool authenticated = false;
  bool has_profile = false;
  // The profile's id when signed in with a profile; none otherwise.
  std::optional<std::string> account_id;
};

// The payload text read as the account state (one object, nothing but white space around it);
// none when it does not read.
std::optional<AccountStateChange> read_account_state_change(std::string_view payload);

class AccountStateListener {
 public:
  explicit AccountStateListener(const ManagedState& managed);
  ~AccountStateListener();
  AccountStateListener(const AccountStateListener&) = delete;
  AccountStateListener& operator=(const AccountStateListener&) = delete;

  // One event: a payload that does not read changes nothing; otherwise the backup service's
  // connection follows the account and the follow-up runs after every earlier event's.
  void on_auth_state_changed(std::string_view payload);
  // Lets queued events finish; later ones are dropped.
  void shutdown();

 private:
  void apply(const AccountStateChange& change);

  const ManagedState& managed_;
  TaskPool queue_{1, 0};
};

}  // namespace tessaline
