#pragma once

// What the application's set-up step, its background tasks and its account-state listener need
// of the account service. The account service implements it.

#include <optional>
#include <string>

namespace tessaline::account {

// The account state cached in the account store, as far as the set-up step reads it.
struct CachedAccountState {
  bool authenticated = false;
  std::optional<std::string> profile_id;  // none when the state has no profile
};

class AccountServicePort {
 public:
  virtual ~AccountServicePort() = default;
  // The cached account state of the account store, when it holds one.
  virtual std::optional<CachedAccountState> cached_account_state() = 0;
  // Takes over a session that the other identity back end stored (identity-toolkit mode only);
  // returns at once, the work runs on its own.
  virtual void start_session_carry_over() = 0;
  // Resolves the account state of the stored session with the identity service and keeps it
  // as the cached state; the periodic refresh. Blocks; emits no event itself.
  virtual void refresh_account_state() = 0;
};

}  // namespace tessaline::account
