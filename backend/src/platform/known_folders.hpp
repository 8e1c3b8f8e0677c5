#pragma once

// Where the system keeps things on this machine: the roaming and local application-data
// folders, the temporary folder and the application's own data folder.

#include <filesystem>
#include <optional>

namespace tessaline::platform {

inline constexpr const char* kAppIdentifier = "com.tessaline.app";

// APPDATA when set and not empty, else $XDG_DATA_HOME, else ~/.local/share.
// Nothing when none of them can be formed (no HOME either).
std::optional<std::filesystem::path> appdata_dir();
// LOCALAPPDATA when set and not empty, else the same folder as appdata_dir().
std::optional<std::filesystem::path> local_appdata_dir();
// $XDG_DATA_HOME, else ~/.local/share (where desktop entries and the trash live).
std::optional<std::filesystem::path> xdg_data_home();
// $XDG_CONFIG_HOME, else ~/.config.
std::optional<std::filesystem::path> xdg_config_home();
// The system's temporary folder (TMPDIR, else /tmp).
std::filesystem::path temp_dir();
// <appdata>/com.tessaline.app, created owner-only (0700); <temp>/tessaline when the
// application-data folder cannot be resolved or created.
std::filesystem::path app_data_dir();
// $XDG_RUNTIME_DIR when it names a folder, else <temp>/tessaline-<uid> created 0700 and
// owned by this user; nothing when neither can be had safely.
std::optional<std::filesystem::path> runtime_dir();

}  // namespace tessaline::platform
