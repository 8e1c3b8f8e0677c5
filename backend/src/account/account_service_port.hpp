#pragma once

// What the application's set-up step and its background tasks need of the account service.
// The account service implements it.

namespace tessaline::account {

class AccountServicePort {
 public:
  virtual ~AccountServicePort() = default;
  // Takes over a session that the other identity back end stored (identity-toolkit mode only);
  // returns at once, the work runs on its own.
  virtual void start_session_carry_over() = 0;
  // Resolves the account state of the stored session with the identity service and keeps it
  // as the store's cached state; the periodic refresh. Blocks; emits no event itself.
  virtual void refresh_account_state() = 0;
};

}  // namespace tessaline::account
