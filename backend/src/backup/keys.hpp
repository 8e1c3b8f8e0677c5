#pragma once

// Keys of the remote backup repository: "/"-separated texts relative to the root folder
// "TessalineBackups" of the user's storage, and how each storage client spells them.

#include <string>
#include <string_view>

namespace tessaline::backup {

// The repository's root folder in the user's storage.
inline constexpr std::string_view kBackupRootFolder = "TessalineBackups";

// Every "\" becomes "/", then leading "/" characters go; nothing else changes (empty middle
// segments and a trailing "/" stay).
std::string normalize_remote_key(std::string_view key);

// The older flat name of a key in the Drive root folder: URL-safe base64 without padding of the
// normalized key's bytes, then ".tsl".
std::string google_flat_file_name(std::string_view key);

// A Graph drive path: split at "/", empty segments dropped, each segment percent-encoded byte by
// byte (A-Z a-z 0-9 - . _ ~ stay), joined with "/".
std::string onedrive_encode_path(std::string_view key);

}  // namespace tessaline::backup
