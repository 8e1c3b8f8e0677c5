#pragma once

// Where secrets (account and storage tokens) are kept: the Secret Service when one answers on
// the session bus, else owner-only files in the application's data folder.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "support/result.hpp"

namespace tessaline::platform {

enum class SecretStoreKind { Keyring, OwnerOnlyFiles, Memory };

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual SecretStoreKind kind() const = 0;
  // Nothing when no secret is stored under the key.
  virtual Result<std::optional<std::string>> get(const std::string& key) = 0;
  virtual Status set(const std::string& key, const std::string& value) = 0;
  // Removing a key that is not stored succeeds.
  virtual Status remove(const std::string& key) = 0;
};

// The Secret Service through libsecret, items labelled with the application identifier.
class KeyringSecretStore final : public SecretStore {
 public:
  SecretStoreKind kind() const override { return SecretStoreKind::Keyring; }
  Result<std::optional<std::string>> get(const std::string& key) override;
  Status set(const std::string& key, const std::string& value) override;
  Status remove(const std::string& key) override;
};

// One file per key in a folder of mode 0700, each written 0600 through a temporary sibling.
class FileSecretStore final : public SecretStore {
 public:
  explicit FileSecretStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
  SecretStoreKind kind() const override { return SecretStoreKind::OwnerOnlyFiles; }
  Result<std::optional<std::string>> get(const std::string& key) override;
  Status set(const std::string& key, const std::string& value) override;
  Status remove(const std::string& key) override;
  std::filesystem::path path_for(const std::string& key) const;

 private:
  std::filesystem::path folder_;
  std::mutex mutex_;
};

// Keeps secrets in memory; for tests.
class MemorySecretStore final : public SecretStore {
 public:
  SecretStoreKind kind() const override { return SecretStoreKind::Memory; }
  Result<std::optional<std::string>> get(const std::string& key) override;
  Status set(const std::string& key, const std::string& value) override;
  Status remove(const std::string& key) override;
  std::map<std::string, std::string> contents() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> values_;
};

// Whether a Secret Service answers on the session bus (never starts a bus of its own).
bool secret_service_available();

// The keyring when a Secret Service answers and takes a trial item, else files in
// <data folder>/secrets.
std::shared_ptr<SecretStore> open_secret_store(const std::filesystem::path& data_dir);

}  // namespace tessaline::platform
