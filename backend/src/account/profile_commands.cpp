#include "account/profile_commands.hpp"

#include "account/auth_service.hpp"
#include "account/auth_validation.hpp"
#include "account/avatar_presets.hpp"
#include "account/profile_rows.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace {

// Keeps the profile the back end answered as the account state and replies with it.
AuthActionReply keep_profile(AuthService& auth, const AuthUser& user, const Json& row, std::string message) {
  CloudAccountProfile profile = profile_from_row(user, row);
  auth.store_account_state(CloudAuthState{.configured = true, .authenticated = true, .profile = profile});
  AuthActionReply reply = AuthActionReply::ok(std::move(message));
  reply.profile = std::move(profile);
  return reply;
}

}  // namespace

std::string avatar_object_path(std::string_view user_id) { return std::string(user_id) + "/avatar.png"; }

AuthActionReply update_account_profile(AuthService& auth, const CloudProfileUpdates& updates) {
  if (!auth.configured()) return AuthActionReply::failure(std::string(kNotConfiguredText));
  auto user = auth.current_user();
  if (!user) return AuthActionReply::failure(user.error().message);
  if (!*user) return AuthActionReply::failure("You must be signed in to update your profile.");

  Json changes = Json::object();
  if (updates.username) {
    if (auto invalid = validate_username(*updates.username)) return AuthActionReply::failure(*invalid);
    changes["username"] = text::trim(*updates.username);
  }
  if (updates.display_name) {
    if (auto invalid = validate_display_name(*updates.display_name)) return AuthActionReply::failure(*invalid);
    changes["display_name"] = text::trim(*updates.display_name);
  }
  if (updates.avatar_preset.is_cleared()) {
    changes["avatar_preset"] = nullptr;
  } else if (const std::string* preset = updates.avatar_preset.value()) {
    auto accepted = normalize_avatar_preset(*preset);
    if (!accepted) return AuthActionReply::failure("Invalid avatar preset selected.");
    // A preset replaces an uploaded picture.
    changes["avatar_preset"] = *accepted;
    changes["avatar_url"] = nullptr;
  }
  if (updates.avatar_url.is_cleared()) {
    changes["avatar_url"] = nullptr;
  } else if (const std::string* url = updates.avatar_url.value()) {
    std::string trimmed = text::trim(*url);
    if (trimmed.empty()) return AuthActionReply::failure("Avatar URL cannot be empty.");
    if (!is_safe_avatar_url(trimmed)) return AuthActionReply::failure("Avatar URL must be an https address.");
    // Given together with a preset, the picture wins.
    changes["avatar_url"] = std::move(trimmed);
    changes["avatar_preset"] = nullptr;
  }
  if (updates.is_private) changes["is_private"] = *updates.is_private;
  if (changes.empty()) return AuthActionReply::failure("No profile changes provided.");

  AuthBackend& backend = *auth.backend();
  const AuthUser& who = **user;
  if (auto preset = changes.find("avatar_preset"); preset != changes.end() && preset->is_string()) {
    // A stale or missing object never stops the update.
    (void)backend.delete_avatar(auth.config().avatar_bucket, {avatar_object_path(who.id)});
  }
  auto row = backend.update_profile(who.id, changes);
  if (!row) return AuthActionReply::failure(is_username_conflict(row.error()) ? "That username is already taken." : row.error().message);
  return keep_profile(auth, who, *row, "Profile updated successfully.");
}

AuthActionReply upload_account_avatar(AuthService& auth, std::string png, std::string_view content_type,
                                      std::string_view version) {
  if (!auth.configured()) return AuthActionReply::failure(std::string(kNotConfiguredText));
  auto user = auth.current_user();
  if (!user) return AuthActionReply::failure(user.error().message);
  if (!*user) return AuthActionReply::failure("You must be signed in to upload an avatar.");
  if (png.empty()) return AuthActionReply::failure("Avatar image payload is empty.");

  AuthBackend& backend = *auth.backend();
  const AuthUser& who = **user;
  const std::string& bucket = auth.config().avatar_bucket;
  const std::string path = avatar_object_path(who.id);
  AvatarUploadOptions options{.content_type = std::string(content_type), .cache_control = "3600", .upsert = true};
  if (auto uploaded = backend.upload_avatar(bucket, path, std::move(png), options); !uploaded)
    return AuthActionReply::failure(uploaded.error().message);

  std::string url = backend.avatar_public_url(bucket, path);
  url += url.find('?') == std::string::npos ? "?v=" : "&v=";
  url += version;
  auto row = backend.update_profile(who.id, Json{{"avatar_url", url}, {"avatar_preset", nullptr}});
  if (!row) return AuthActionReply::failure(row.error().message);
  return keep_profile(auth, who, *row, "Custom avatar uploaded successfully.");
}

std::optional<ActiveIdentity> identity_get_active(AuthService& auth,
                                                  const std::optional<std::filesystem::path>& avatar_dir) {
  CloudAuthState state = auth.get_auth_state();
  if (!state.authenticated || !state.profile) return std::nullopt;
  const CloudAccountProfile& profile = *state.profile;
  ActiveIdentity identity;
  identity.username = profile.display_name.empty() ? profile.username : profile.display_name;
  identity.subtitle = profile.username.empty() ? "My Account" : "@" + profile.username;
  identity.avatar_path = built_in_avatar_path(avatar_dir, profile.avatar_preset);
  identity.avatar_preset = profile.avatar_preset;
  // A cached state from before the check may still hold another scheme.
  if (profile.avatar_url && is_safe_avatar_url(*profile.avatar_url)) identity.avatar_url = profile.avatar_url;
  return identity;
}

}  // namespace tessaline
