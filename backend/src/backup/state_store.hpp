#pragma once

// The backup service's one live copy of its persisted state, and the single routine through
// which every change passes: lock, change a copy, write the copy, and only then make the copy the
// live state.
//
// What grows with the library and with a run (the recorded items, the keys of uploads and
// deletes not yet committed, the backed-up keys) lives in byos-cloud-backup.journal: each change
// appends only what changed, and the journal is written whole again, through a temporary file,
// once it has grown to twice what it holds. The rest is written whole each time through
// byos-cloud-backup.json.tmp and a rename, after the journal; it names the sequence number of
// the journal's last record it goes with, so a journal record whose state file never landed is
// not read back.
//
// Provider tokens go to the secret store when the store is given one: the file keeps the shape of
// each token set with empty token texts, and loading fills them back in. Secrets are written
// only when a provider's tokens change, so the many small changes of a run touch the file alone.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>
#include <utility>

#include "backup/state_records.hpp"
#include "platform/secret_store.hpp"
#include "support/file_store.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

inline constexpr std::string_view kStateFileName = "byos-cloud-backup.json";
inline constexpr std::string_view kStateJournalFileName = "byos-cloud-backup.journal";
inline constexpr std::string_view kSaveFailedText = "Could not save backup state.";
// What the status says while the file holds an older outcome than the live state would.
inline constexpr std::string_view kStateNotSavedText =
    "This device could not save its backup state. Check that its data folder has free space, then try again.";

// The secret store's key for one provider's tokens.
std::string provider_token_secret_key(ByosProvider provider);

// The journal beside the state file (state_store.cpp).
class StateJournal;

class ByosStateStore {
 public:
  // A store without a file keeps its state in memory only; without a secret store the tokens
  // stay in the file.
  ByosStateStore(BackupStoreState state, std::shared_ptr<JsonFileStore> file,
                 std::shared_ptr<platform::SecretStore> secrets);
  ~ByosStateStore();

  // The file, when the store has one.
  std::optional<std::filesystem::path> file() const;

  // A copy of the live state.
  BackupStoreState snapshot() const;

  // Runs `read` on the live state under the lock; `read` must not call back into the store.
  template <class F>
  auto read(F&& read) const {
    std::lock_guard lock(mutex_);
    return std::forward<F>(read)(state_);
  }

  // Applies `change` to a copy and saves it; the copy becomes the live state only when the save
  // worked. Fails with "Could not save backup state." and leaves everything as it was.
  Status update(const std::function<void(BackupStoreState&)>& change);
  // Applies `change` to the live state without writing: for what may be lost in a cut (the
  // progress between the points a restart must find); the next update writes it with the rest.
  // It must leave what the journal holds as it is: changes there are told apart from the live state.
  void update_unsaved(const std::function<void(BackupStoreState&)>& change);

 private:
  struct Tokens {
    std::string access_token;
    std::string refresh_token;
    bool operator==(const Tokens&) const = default;
  };
  using TokenMap = std::map<ByosProvider, Tokens>;

  static TokenMap tokens_of(const BackupStoreState& state);
  Status store_secrets(const TokenMap& wanted, TokenMap& previous_values, std::map<ByosProvider, bool>& touched);
  void restore_secrets(const std::map<ByosProvider, bool>& touched, const TokenMap& previous_values);
  Json file_image(BackupStoreState& state, std::uint64_t sequence) const;

  friend std::shared_ptr<ByosStateStore> load_byos_state(const std::optional<std::filesystem::path>&,
                                                         std::shared_ptr<platform::SecretStore>,
                                                         std::shared_ptr<StoreFileSystem>);

  mutable std::mutex mutex_;
  BackupStoreState state_;
  std::shared_ptr<JsonFileStore> file_;
  std::shared_ptr<platform::SecretStore> secrets_;
  // What the secret store holds for each provider, as far as this store knows.
  TokenMap stored_tokens_;
  std::unique_ptr<StateJournal> journal_;  // with the file
};

// Reads the state file once: a missing file gives the default state silently; a file that does
// not read gives the default state and is kept as "<name>.corrupt" before the first save
// overwrites it (one log line then). Never fails.
std::shared_ptr<ByosStateStore> load_byos_state(const std::optional<std::filesystem::path>& file,
                                                std::shared_ptr<platform::SecretStore> secrets = nullptr,
                                                std::shared_ptr<StoreFileSystem> fs = nullptr);

// The one routine for every change of the backup state; see ByosStateStore::update.
Status update_byos_state(ByosStateStore& store, const std::function<void(BackupStoreState&)>& change);

}  // namespace tessaline::backup
