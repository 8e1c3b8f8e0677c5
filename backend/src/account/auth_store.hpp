#pragma once

// The session store: a small map of named texts and the last known account state, kept in the
// auth store file in the application's data folder ("cloud-auth.json", or
// "cloud-auth-firebase.json" with the identity-toolkit back end).
//
// The file is {"cachedAuthState": state or null, "values": {key: text}}, indented by two
// spaces, members of every object sorted, no final line break. Every change saves the whole
// file through "<file>.tmp" and a rename (owner-only, in an owner-only folder); saves of one file
// run one at a time and write the newest state; a failed save is logged and the store keeps its
// values in memory. A file that does not load completely is kept as "<file>.corrupt" before the
// first save overwrites it.
//
// Tokens at rest: when a keyring is given, the values of "tessaline_cloud_auth" and
// "tessaline_pending_verification" live there, one item per store file and key
// ("<store file>/<key>"), and the file keeps the key with an empty text, filled on load. A keyring
// that refuses an item leaves that token in the file (one log line naming the key). Without a
// keyring the tokens stay in the file.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/app_env.hpp"
#include "records/account_records.hpp"

namespace tessaline {

namespace platform {
class SecretStore;
}
class StoreFileSystem;

// Keys of the store.
inline constexpr std::string_view kSessionKey = "tessaline_cloud_auth";
inline constexpr std::string_view kPendingSignupKey = "tessaline_pending_signup";
inline constexpr std::string_view kPendingVerificationKey = "tessaline_pending_verification";
inline constexpr std::string_view kCarryOverSinceKey = "tessaline_carry_over_since";
inline constexpr std::string_view kPendingCallbacksKey = "tessaline_pending_callbacks";

inline constexpr std::string_view kHostedAuthStoreFile = "cloud-auth.json";
inline constexpr std::string_view kFirebaseAuthStoreFile = "cloud-auth-firebase.json";

// The session store as the account service and the back ends use it. Each operation is atomic;
// changes save the file before they return.
class AuthStorage {
 public:
  virtual ~AuthStorage() = default;
  virtual std::optional<std::string> get_item(std::string_view key) = 0;
  virtual void set_item(std::string_view key, std::string value) = 0;
  // Saves also when the key was absent.
  virtual void remove_item(std::string_view key) = 0;
  virtual std::optional<CloudAuthState> cached_auth_state() = 0;
  // None clears the cached state.
  virtual void set_cached_auth_state(std::optional<CloudAuthState> state) = 0;
};

struct AuthStoreOptions {
  // Where tokens live; used only when it is a keyring (a store of owner-only files is not: the
  // auth file is one already).
  std::shared_ptr<platform::SecretStore> secrets;
  // The state files' operations; the real ones when absent.
  std::shared_ptr<StoreFileSystem> fs;
};

// "cloud-auth-firebase.json" for the identity-toolkit back end, else "cloud-auth.json".
std::string_view auth_store_file_name(const AppEnvConfig& config);

// Never fails: a missing or unusable file gives an empty store. Reading never writes.
std::shared_ptr<AuthStorage> load_auth_store(const std::filesystem::path& file, AuthStoreOptions options = {});
// The store of the back end that the configuration chooses, in the data folder.
std::shared_ptr<AuthStorage> open_auth_store(const std::filesystem::path& data_dir, const AppEnvConfig& config,
                                             AuthStoreOptions options = {});

}  // namespace tessaline
