#pragma once

// The profile side of the account: changing the profile row, pointing it at an uploaded
// avatar, and the compact identity the sidebar shows.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "records/account_records.hpp"

namespace tessaline {

class AuthService;

// The object every user's uploaded avatar is stored under.
std::string avatar_object_path(std::string_view user_id);

// Validates the updates, builds the change set of profile columns and sends it; a chosen
// preset deletes the uploaded picture first. Success keeps the new profile as the account state.
AuthActionReply update_account_profile(AuthService& auth, const CloudProfileUpdates& updates);

// Stores the PNG as the user's avatar and points the profile at its public address with
// "v=<version>" appended, so no cached copy of an older picture is shown.
AuthActionReply upload_account_avatar(AuthService& auth, std::string png, std::string_view content_type,
                                      std::string_view version);

// Who is signed in, for the sidebar; none when nobody is.
std::optional<ActiveIdentity> identity_get_active(AuthService& auth,
                                                  const std::optional<std::filesystem::path>& avatar_dir);

}  // namespace tessaline
