#include "account/auth_store.hpp"

#include <array>
#include <map>
#include <mutex>
#include <set>

#include "platform/secret_store.hpp"
#include "support/file_store.hpp"
#include "support/log.hpp"

namespace tessaline {
namespace {

constexpr std::array<std::string_view, 2> kTokenKeys{kSessionKey, kPendingVerificationKey};

struct LoadedAuth {
  std::map<std::string, std::string, std::less<>> values;
  std::optional<CloudAuthState> cached;
  std::optional<std::string> incomplete;  // why the file did not load completely
};

bool has_repeats(const json::detail::Document& document, const Json& object) {
  if (!object.is_object()) return false;
  return document.repeats.contains(&object.get_ref<const Json::object_t&>());
}

// 10.102's reading, noting everything that was not taken over.
LoadedAuth read_store_text(std::string_view text) {
  LoadedAuth out;
  auto document = json::detail::parse_document(text, {.duplicates = json::Duplicates::reject});
  if (!document) {
    out.incomplete = document.error();
    return out;
  }
  const Json& root = document->root;
  if (!root.is_object()) {
    out.incomplete = json::invalid_type(root, "struct AuthStoreFile");
    return out;
  }
  if (has_repeats(*document, root)) out.incomplete = "a member is given twice";
  auto values = root.find("values");
  if (values != root.end()) {
    if (!values->is_object()) {
      out.incomplete = "\"values\" is not an object";
    } else {
      if (has_repeats(*document, *values)) out.incomplete = "a value is given twice";
      for (auto it = values->begin(); it != values->end(); ++it) {
        if (it.value().is_string()) out.values.insert_or_assign(it.key(), it.value().get<std::string>());
        else out.incomplete = "the value of \"" + it.key() + "\" is not a text";
      }
    }
  }
  auto cached = root.find("cachedAuthState");
  if (cached != root.end() && !cached->is_null()) {
    // Read inside the document so that a repeated member of the state fails it.
    json::detail::DecodeScope scope(*document);
    auto state = json::decode<CloudAuthState>(*cached);
    if (state) out.cached = std::move(*state);
    else out.incomplete = "the cached account state does not read";  // its text may quote personal data
  }
  return out;
}

class FileAuthStorage final : public AuthStorage {
 public:
  FileAuthStorage(const std::filesystem::path& file, AuthStoreOptions options)
      : file_name_(file.filename().string()),
        file_(file,
              JsonFileStoreOptions{.log_tag = "[auth]", .layout = json::Layout::indented,
                                   .order = json::KeyOrder::sorted},
              std::move(options.fs)) {
    if (options.secrets && options.secrets->kind() != platform::SecretStoreKind::OwnerOnlyFiles)
      keyring_ = std::move(options.secrets);
  }

  void load() {
    auto raw = file_.read();
    if (raw.state != JsonFileStore::LoadState::loaded) return;
    LoadedAuth loaded = read_store_text(raw.bytes);
    if (loaded.incomplete) file_.mark_incomplete(*loaded.incomplete);
    for (auto token : kTokenKeys) {
      auto it = loaded.values.find(token);
      if (it == loaded.values.end() || !it->second.empty()) continue;
      // The file holds the key; its text lives in the keyring.
      std::optional<std::string> stored;
      if (keyring_) {
        auto item = keyring_->get(item_name(token));
        if (!item) logf("[auth] the keyring did not give {} of {}", token, file_name_);
        else stored = std::move(*item);
      }
      if (stored) {
        in_keyring_[std::string(token)] = *stored;
        it->second = std::move(*stored);
      } else {
        loaded.values.erase(it);  // an empty text without an item reads absent
      }
    }
    values_ = std::move(loaded.values);
    cached_ = std::move(loaded.cached);
  }

  std::optional<std::string> get_item(std::string_view key) override {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

  void set_item(std::string_view key, std::string value) override {
    {
      std::lock_guard lock(mutex_);
      values_.insert_or_assign(std::string(key), std::move(value));
    }
    save();
  }

  void remove_item(std::string_view key) override {
    {
      std::lock_guard lock(mutex_);
      if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    }
    save();
  }

  std::optional<CloudAuthState> cached_auth_state() override {
    std::lock_guard lock(mutex_);
    return cached_;
  }

  void set_cached_auth_state(std::optional<CloudAuthState> state) override {
    {
      std::lock_guard lock(mutex_);
      cached_ = std::move(state);
    }
    save();
  }

 private:
  std::string item_name(std::string_view key) const { return file_name_ + "/" + std::string(key); }

  // Failures are logged by the file store; the values stay in memory.
  void save() {
    (void)file_.save_latest([this] { return snapshot(); });
  }

  // Runs under the file's save lock: the keyring follows the newest state, then the file.
  Json snapshot() {
    std::map<std::string, std::string, std::less<>> values;
    std::optional<CloudAuthState> cached;
    {
      std::lock_guard lock(mutex_);
      values = values_;
      cached = cached_;
    }
    if (keyring_) {
      for (auto token : kTokenKeys) {
        const std::string key(token);
        auto it = values.find(token);
        auto held = in_keyring_.find(key);
        if (it == values.end() || it->second.empty()) {
          if (held != in_keyring_.end()) {
            if (auto removed = keyring_->remove(item_name(token)); !removed)
              logf("[auth] the keyring did not remove {} of {}", token, file_name_);
            in_keyring_.erase(held);
          }
          continue;
        }
        if (held == in_keyring_.end() || held->second != it->second) {
          if (auto stored = keyring_->set(item_name(token), it->second); !stored) {
            if (refused_.insert(key).second)
              logf("[auth] the keyring refused {}; it stays in {}", token, file_name_);
            if (held != in_keyring_.end()) in_keyring_.erase(held);
            continue;  // the token stays in the file
          }
          refused_.erase(key);
          in_keyring_[key] = it->second;
        }
        it->second.clear();
      }
    }
    Json file = Json::object();
    file["cachedAuthState"] = cached ? json::encode(*cached) : Json(nullptr);
    Json stored = Json::object();
    for (const auto& [key, value] : values) stored[key] = value;
    file["values"] = std::move(stored);
    return file;
  }

  const std::string file_name_;
  JsonFileStore file_;
  std::shared_ptr<platform::SecretStore> keyring_;

  std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> values_;
  std::optional<CloudAuthState> cached_;

  // Under the file's save lock.
  std::map<std::string, std::string> in_keyring_;  // what the keyring holds per token key
  std::set<std::string> refused_;                   // logged once until the keyring takes it
};

}  // namespace

std::string_view auth_store_file_name(const AppEnvConfig& config) {
  return config.firebase_mode() ? kFirebaseAuthStoreFile : kHostedAuthStoreFile;
}

std::shared_ptr<AuthStorage> load_auth_store(const std::filesystem::path& file, AuthStoreOptions options) {
  auto store = std::make_shared<FileAuthStorage>(file, std::move(options));
  store->load();
  return store;
}

std::shared_ptr<AuthStorage> open_auth_store(const std::filesystem::path& data_dir, const AppEnvConfig& config,
                                             AuthStoreOptions options) {
  return load_auth_store(data_dir / auth_store_file_name(config), std::move(options));
}

}  // namespace tessaline
