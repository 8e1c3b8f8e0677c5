#pragma once

// Where skins live: the game folder (skin packs), the application's own "Tessaline" folder
// (custom skins, editor sessions) and the temporary folder (drafts). Resolved afresh on every
// call from the settings and the environment; nothing here creates a folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::skins {

// The game folder for skins: minecraftPath trimmed when not blank, else the shared com.mojang
// folder under the roaming application data. The per-user folders and overrides play no part.
std::filesystem::path game_com_mojang_dir(std::optional<std::string_view> minecraft_path);
// <APPDATA>/Tessaline (not the data folder named by the application identifier); the relative
// "Tessaline" when no application-data folder can be formed.
std::filesystem::path roaming_app_dir();
std::filesystem::path custom_skins_dir();
std::filesystem::path skin_sessions_dir();
// <temp>/tessaline/skin-editor-drafts.
std::filesystem::path skin_drafts_dir();
// The three folders the local-file scheme serves skin images from: custom skins, editor
// sessions, drafts.
std::vector<std::filesystem::path> skin_editor_folders();

// A path as the records carry it: ill-formed bytes replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace tessaline::skins
