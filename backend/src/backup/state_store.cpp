#include "backup/state_store.hpp"

#include "support/log.hpp"

namespace tessaline::backup {
namespace fs = std::filesystem;

namespace {

// Reader errors may quote a value of the file, and the file holds tokens: the log line that
// goes with the kept copy names the place of the fault, not the text found there.
std::string without_quoted_values(std::string_view error) {
  std::string out;
  out.reserve(error.size());
  bool quoted = false;
  for (std::size_t i = 0; i < error.size(); ++i) {
    char c = error[i];
    if (quoted) {
      if (c == '\\') ++i;
      else if (c == '"') {
        quoted = false;
        out += "…\"";
      }
      continue;
    }
    out += c;
    if (c == '"') quoted = true;
  }
  return out;
}

std::string secret_text(std::string_view access_token, std::string_view refresh_token) {
  Json value = Json::object();
  value["accessToken"] = std::string(access_token);
  value["refreshToken"] = std::string(refresh_token);
  return json::to_compact(value);
}

std::string_view provider_text(ByosProvider provider) { return json::enum_text(provider); }

}  // namespace

std::string provider_token_secret_key(ByosProvider provider) {
  return "byos-tokens-" + std::string(provider_text(provider));
}

ByosStateStore::ByosStateStore(BackupStoreState state, std::shared_ptr<JsonFileStore> file,
                               std::shared_ptr<platform::SecretStore> secrets)
    : state_(std::move(state)), file_(std::move(file)), secrets_(std::move(secrets)) {}

std::optional<fs::path> ByosStateStore::file() const {
  if (!file_) return std::nullopt;
  return file_->file();
}

BackupStoreState ByosStateStore::snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

ByosStateStore::TokenMap ByosStateStore::tokens_of(const BackupStoreState& state) {
  TokenMap out;
  for (const auto& [provider, set] : state.tokens_by_provider) out[provider] = {set.access_token, set.refresh_token};
  return out;
}

Status ByosStateStore::store_secrets(const TokenMap& wanted, TokenMap& previous_values,
                                     std::map<ByosProvider, bool>& touched) {
  auto remember = [&](ByosProvider provider) {
    auto known = stored_tokens_.find(provider);
    touched[provider] = true;
    if (known != stored_tokens_.end()) previous_values[provider] = known->second;
  };
  Status status = ok();
  for (const auto& [provider, tokens] : wanted) {
    auto known = stored_tokens_.find(provider);
    if (known != stored_tokens_.end() && known->second == tokens) continue;
    remember(provider);
    status = secrets_->set(provider_token_secret_key(provider), secret_text(tokens.access_token, tokens.refresh_token));
    if (!status) break;
  }
  if (status) {
    for (const auto& [provider, tokens] : stored_tokens_) {
      if (wanted.contains(provider)) continue;
      remember(provider);
      status = secrets_->remove(provider_token_secret_key(provider));
      if (!status) break;
    }
  }
  if (!status) {
    logf("[BYOS] failed to store provider access in the secret store: {}", status.error());
    restore_secrets(touched, previous_values);
  }
  return status;
}

void ByosStateStore::restore_secrets(const std::map<ByosProvider, bool>& touched, const TokenMap& previous_values) {
  for (const auto& [provider, _] : touched) {
    const std::string key = provider_token_secret_key(provider);
    auto previous = previous_values.find(provider);
    Status status = previous == previous_values.end()
                        ? secrets_->remove(key)
                        : secrets_->set(key, secret_text(previous->second.access_token, previous->second.refresh_token));
    if (!status) logf("[BYOS] failed to restore provider access in the secret store: {}", status.error());
  }
}

Json ByosStateStore::file_image(const BackupStoreState& state) const {
  Json image = json::encode(state);
  if (secrets_) {
    // The file keeps each token set's shape; the token texts live in the secret store.
    for (auto& [provider, set] : image["tokensByProvider"].items()) {
      set["accessToken"] = "";
      set["refreshToken"] = "";
    }
  }
  return image;
}

Status ByosStateStore::update(const std::function<void(BackupStoreState&)>& change) {
  std::lock_guard lock(mutex_);
  BackupStoreState copy = state_;
  change(copy);
  if (file_) {
    TokenMap wanted;
    TokenMap previous_values;
    std::map<ByosProvider, bool> touched;
    if (secrets_) {
      wanted = tokens_of(copy);
      if (!store_secrets(wanted, previous_values, touched)) return fail(std::string(kSaveFailedText));
    }
    if (!file_->save(file_image(copy))) {
      if (secrets_) restore_secrets(touched, previous_values);
      return fail(std::string(kSaveFailedText));
    }
    if (secrets_) stored_tokens_ = std::move(wanted);
  }
  state_ = std::move(copy);
  return ok();
}

void ByosStateStore::update_unsaved(const std::function<void(BackupStoreState&)>& change) {
  std::lock_guard lock(mutex_);
  change(state_);
}

std::shared_ptr<ByosStateStore> load_byos_state(const std::optional<fs::path>& file,
                                                std::shared_ptr<platform::SecretStore> secrets,
                                                std::shared_ptr<StoreFileSystem> fs) {
  if (!file) return std::make_shared<ByosStateStore>(BackupStoreState{}, nullptr, std::move(secrets));
  auto json_file = std::make_shared<JsonFileStore>(
      *file, JsonFileStoreOptions{.log_tag = "[BYOS]", .layout = json::Layout::indented}, std::move(fs));
  BackupStoreState state = json_file->load_or<BackupStoreState>(
      BackupStoreState{}, [](std::string_view bytes) -> Result<BackupStoreState> {
        auto read = deserialize_backup_store_state(bytes);
        if (!read) return fail(without_quoted_values(read.error()));
        return read;
      });
  auto store = std::make_shared<ByosStateStore>(std::move(state), json_file, secrets);
  if (!secrets) return store;

  for (auto& [provider, set] : store->state_.tokens_by_provider) {
    if (!set.access_token.empty() || !set.refresh_token.empty()) {
      // Tokens written in the clear by an older copy: the next save moves them to the secret
      // store and empties them in the file.
      continue;
    }
    // Until this provider's tokens change, nothing is written over what the secret store holds,
    // even when it could not be read now.
    store->stored_tokens_[provider] = {};
    auto stored = secrets->get(provider_token_secret_key(provider));
    if (!stored) {
      logf("[BYOS] could not read the stored access of {}: {}", provider_text(provider), stored.error());
      continue;
    }
    if (!*stored) continue;
    auto value = json::parse_text(**stored);
    if (!value || !value->is_object() || !(*value)["accessToken"].is_string() ||
        !(*value)["refreshToken"].is_string()) {
      logf("[BYOS] the stored access of {} is damaged and was not used", provider_text(provider));
      continue;
    }
    set.access_token = (*value)["accessToken"].get<std::string>();
    set.refresh_token = (*value)["refreshToken"].get<std::string>();
    store->stored_tokens_[provider] = {set.access_token, set.refresh_token};
  }
  return store;
}

Status update_byos_state(ByosStateStore& store, const std::function<void(BackupStoreState&)>& change) {
  return store.update(change);
}

}  // namespace tessaline::backup
