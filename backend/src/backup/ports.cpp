#include "backup/ports.hpp"

#include "account/auth_service.hpp"
#include "backup/run/candidates.hpp"
#include "backup/service.hpp"
#include "game/minecraft_paths.hpp"
#include "skins/skin_places.hpp"

namespace tessaline::backup {

namespace {

class AccountSessionSource final : public CloudSessionSource {
 public:
  explicit AccountSessionSource(std::shared_ptr<AuthService> account) : account_(std::move(account)) {}

  CloudSession current_session() override {
    CloudSession session;
    if (!account_) return session;
    const CloudAuthState state = account_->get_auth_state();
    session.configured = state.configured;
    session.authenticated = state.authenticated;
    if (state.profile) {
      session.account = CloudSessionAccount{state.profile->id, state.profile->email.value_or("")};
      // Only asked for a signed-in account, so that nobody signed in costs no refresh.
      session.access_token = account_->valid_access_token();
    }
    return session;
  }

 private:
  std::shared_ptr<AuthService> account_;
};

class FixedSessionSource final : public CloudSessionSource {
 public:
  explicit FixedSessionSource(CloudSession session) : session_(std::move(session)) {}
  CloudSession current_session() override { return session_; }

 private:
  const CloudSession session_;
};

}  // namespace

std::shared_ptr<CloudSessionSource> account_session_source(std::shared_ptr<AuthService> account) {
  return std::make_shared<AccountSessionSource>(std::move(account));
}

std::shared_ptr<CloudSessionSource> fixed_session_source(CloudSession session) {
  return std::make_shared<FixedSessionSource>(std::move(session));
}

CloudSession current_cloud_session(const ByosService& service) {
  // The source is set at creation and never replaced, so no lock guards it.
  const auto& source = service.session_source();
  return source ? source->current_session() : CloudSession{};
}

std::pair<std::vector<std::string>, std::vector<std::string>> partition_by_root(const std::vector<std::string>& roots,
                                                                                const std::string& root) {
  const std::string wanted = normalize_path(root);
  std::pair<std::vector<std::string>, std::vector<std::string>> out;
  for (const auto& candidate : roots)
    (normalize_path(candidate) == wanted ? out.first : out.second).push_back(candidate);
  return out;
}

std::pair<std::vector<std::string>, std::vector<std::string>> partition_by_set_membership(
    const std::vector<KeyedBackupItem>& records, const std::unordered_set<std::string>& keys) {
  std::pair<std::vector<std::string>, std::vector<std::string>> out;
  for (const auto& record : records)
    (keys.contains(record.scope_key) ? out.first : out.second).push_back(record.scope_key);
  return out;
}

std::vector<BackupScanItem> list_backup_candidates(const ByosService& service, const std::string& path) {
  return list_backup_candidates(service, path, skins::custom_skins_dir());
}

std::vector<BackupScanItem> list_backup_candidates(const ByosService& service, const std::string& path,
                                                   const std::optional<std::filesystem::path>& custom_skins_folder) {
  if (auto preset = service.preset_candidates()) return *preset;
  const std::string normalized = normalize_path(path);
  auto [main_roots, other_roots] = partition_by_root(service.minecraft_roots_for(normalized), normalized);
  std::vector<BackupScanItem> items = build_backup_candidates(main_roots, custom_skins_folder);
  if (!other_roots.empty()) {
    auto others = build_backup_candidates(other_roots, std::nullopt);
    for (auto& item : others) item.other_root = true;
    items.insert(items.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
  }
  return items;
}

}  // namespace tessaline::backup
