#pragma once

// The session carry-over: with the identity-toolkit back end active, a session that the hosted
// back end left in "cloud-auth.json" is refreshed there, traded at the web API for a custom
// token and signed in with it, so the user need not type the password again. It runs once per
// start in the background and keeps trying at later starts for 14 days after its first attempt.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "account/auth_store.hpp"
#include "config/app_env.hpp"
#include "support/time.hpp"

namespace tessaline {

class AuthService;
class FirebaseAuthBackend;
class HostedAuthBackend;

enum class CarryOverOutcome { nothing, moved, later, dropped };
// "Nothing", "Moved", "Later", "Dropped".
std::string_view carry_over_outcome_name(CarryOverOutcome outcome);

// How long after the first attempt an old session is still carried over.
inline constexpr std::chrono::seconds kCarryOverWindow{1'209'600};

// "+12", "-3", "7": an optional sign and digits only, within 64 bits.
std::optional<std::int64_t> parse_signed_decimal(std::string_view text);

struct CarryOverTask {
  std::shared_ptr<AuthStorage> old_store;
  std::shared_ptr<HostedAuthBackend> old_backend;
  std::shared_ptr<FirebaseAuthBackend> new_backend;
  // Told to forget its cached state and announce the new one after a move; may be none.
  std::shared_ptr<AuthService> account;
  std::shared_ptr<Clock> clock;
  // Where the one outcome line goes (standard error when none).
  std::function<void(std::string_view line)> report;
};

// One run: the outcome, its line written and, after a move, the new state announced.
CarryOverOutcome session_carry_over_task(const CarryOverTask& task);

struct CarryOverStart {
  std::shared_ptr<FirebaseAuthBackend> backend;
  AppEnvConfig config;
  std::filesystem::path data_dir;
  std::shared_ptr<AuthService> account;
  AuthStoreOptions store_options;  // the keyring and file operations of the old store
  std::shared_ptr<Clock> clock;
  // Runs the task on its own; false when it could not be started.
  std::function<bool(std::function<void()>)> spawn;
  std::function<void(std::string_view line)> report;
};

// Starts the task when the hosted back end is configured and its store holds a session; true
// when a task was started. Returns at once.
bool start_session_carry_over(CarryOverStart start);

}  // namespace tessaline
