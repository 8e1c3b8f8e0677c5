#include "skins/skin_places.hpp"

#include "game/minecraft_paths.hpp"
#include "platform/known_folders.hpp"
#include "support/text.hpp"

namespace tessaline::skins {

namespace fs = std::filesystem;

fs::path game_com_mojang_dir(std::optional<std::string_view> minecraft_path) {
  if (minecraft_path) {
    std::string chosen = text::trim(*minecraft_path);
    if (!chosen.empty()) return fs::path(chosen);
  }
  return fs::path(default_minecraft_root());
}

fs::path roaming_app_dir() {
  if (auto appdata = platform::appdata_dir()) return *appdata / "Tessaline";
  return fs::path("Tessaline");
}

fs::path custom_skins_dir() { return roaming_app_dir() / "skin_editor_skins"; }

fs::path skin_sessions_dir() { return roaming_app_dir() / "skin_editor_sessions"; }

fs::path skin_drafts_dir() { return platform::temp_dir() / "tessaline/skin-editor-drafts"; }

std::vector<fs::path> skin_editor_folders() { return {custom_skins_dir(), skin_sessions_dir(), skin_drafts_dir()}; }
std::string path_text(const fs::path& path) { return text::path_text(path); }

}  // namespace tessaline::skins
