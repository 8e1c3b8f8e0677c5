#pragma once

// The profile row of the hosted tables as the account service reads and creates it: the
// profile shown to the interface, the display name and username a new row gets, and the
// recognition of a username that another profile holds already.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "account/auth_backend.hpp"
#include "records/account_records.hpp"
#include "support/json.hpp"

namespace tessaline {

// Members of the row that are missing or of another type take their defaults; a blank stored
// display name gives way to `display_name_from_metadata`.
CloudAccountProfile profile_from_row(const AuthUser& user, const Json& row);

// The row's non-blank display name as stored, else the first non-blank of the metadata's
// "display_name", "full_name" and "name" (trimmed), else the trimmed part of the e-mail address
// before "@", else "Player".
std::string display_name_from_metadata(const AuthUser& user, const Json* row = nullptr);

// The username to try for a new profile: on attempt 0 a usable metadata username, else the
// address's local part reduced to ASCII letters, digits, "_" and "-" ("user" when 2 or fewer
// remain); attempts from 1 append "-n". Never more than 24 characters.
std::string username_with_suffix(const AuthUser& user, std::uint32_t attempt);

// An avatar address the interface may show: an https URL. Anything else (a "javascript:" or
// "data:" address, plain text) is no picture.
bool is_safe_avatar_url(std::string_view url);

// A failed insert or update clashed on the unique username.
bool is_username_conflict(const AuthError& error);

}  // namespace tessaline
