#pragma once

// The narrow read-side ports every backup operation starts with: who is signed in, and what on
// this PC could be backed up. Plus the two small interfaces through which a change of a backup
// setting reaches the start-up check and the retention prune of the backup run.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "backup/backup_items.hpp"
#include "records/account_records.hpp"
#include "records/settings_records.hpp"
#include "support/result.hpp"

namespace tessaline {
class AuthService;
}

namespace tessaline::backup {

class ByosService;

// ------------------------------------------------------------------ the account session

struct CloudSessionAccount {
  std::string user_id;
  std::string email;  // empty when the profile has none
  bool operator==(const CloudSessionAccount&) const = default;
};

struct CloudSession {
  std::optional<CloudSessionAccount> account;  // none while nobody is signed in
  // A token valid for at least a minute more; none without an account or when it could not be
  // refreshed.
  std::optional<std::string> access_token;
  bool configured = false;     // an account back end exists
  bool authenticated = false;  // the account state says signed in
  bool operator==(const CloudSession&) const = default;
};

// Where the backup service learns who is signed in.
class CloudSessionSource {
 public:
  virtual ~CloudSessionSource() = default;
  // Never fails; may block while the account service resolves the account or refreshes a token.
  virtual CloudSession current_session() = 0;
};

// The account service's view: its account state, and the token only while a profile is there.
std::shared_ptr<CloudSessionSource> account_session_source(std::shared_ptr<AuthService> account);
// Always the same session (a service that runs without the application).
std::shared_ptr<CloudSessionSource> fixed_session_source(CloudSession session);

// The service's session source asked now; a service without one has nobody signed in and no
// account back end. Holds no service lock while it waits.
CloudSession current_cloud_session(const ByosService& service);

// ------------------------------------------------------------------ candidates

// The roots equal to `root` and the others, each in input order. Both sides are normalised
// and then compared exactly: disk paths differ by letter case here.
std::pair<std::vector<std::string>, std::vector<std::string>> partition_by_root(const std::vector<std::string>& roots,
                                                                                const std::string& root);

// The keys of the records found in `keys` and those not found, each in input order.
std::pair<std::vector<std::string>, std::vector<std::string>> partition_by_set_membership(
    const std::vector<KeyedBackupItem>& records, const std::unordered_set<std::string>& keys);

// The service's preset list when it holds one; otherwise the game roots of `path` (with the
// settings' overrides) scanned afresh: the roots equal to `path` with the custom skins folder
// first, then every other root with other_root set. Never fails.
std::vector<BackupScanItem> list_backup_candidates(const ByosService& service, const std::string& path);
// The same with the custom skins folder given (none: no custom skins).
std::vector<BackupScanItem> list_backup_candidates(const ByosService& service, const std::string& path,
                                                   const std::optional<std::filesystem::path>& custom_skins_folder);

// ------------------------------------------------------------------ the backup run's part

// The start-up backup check, run after each change of a backup setting.
class StartupCheckPort {
 public:
  virtual ~StartupCheckPort() = default;
  virtual void run_startup_backup_check() = 0;
};

struct RetentionOutcome {
  ByosProvider provider = ByosProvider::google_drive;
  std::uint32_t remaining = 0;  // snapshots left in the repository
};

// Prunes the active provider's repository to the newest `count` snapshots. The caller holds the
// operation slot. An error (no provider connected, an unreadable index, a failed prune) ends the
// retention step silently.
class RetentionPort {
 public:
  virtual ~RetentionPort() = default;
  virtual Result<RetentionOutcome> prune_to_retention(std::uint32_t count) = 0;
};

}  // namespace tessaline::backup
