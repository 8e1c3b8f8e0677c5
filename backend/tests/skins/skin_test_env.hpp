#pragma once

// The folders a skin test works in: the roaming application data (custom skins, sessions), the
// temporary folder (drafts) and a game folder, all below one test folder.

#include <filesystem>
#include <string>

#include "skins/png_builder.hpp"
#include "skins/skin_png.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::testing {

class SkinTestFolders {
 public:
  SkinTestFolders() {
    std::filesystem::create_directories(dir_.path() / "tmp");
    env_.set("APPDATA", (dir_.path() / "appdata").string());
    env_.set("TMPDIR", (dir_.path() / "tmp").string());
  }
  const std::filesystem::path& root() const { return dir_.path(); }
  std::filesystem::path game() const { return dir_.path() / "game"; }
  std::string game_text() const { return game().string(); }
  std::filesystem::path app_pack() const { return game() / "skin_packs" / "Tessaline Skins"; }

 private:
  TempDir dir_;
  ScopedEnv env_;
};

// A 64x64 skin whose pixels differ from those of `seed` + 1.
inline std::string skin_png(int seed = 0) {
  auto rgba = pattern_rgba(64, 64);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i + 1] = static_cast<std::uint8_t>(rgba[i + 1] + seed);
  return skins::encode_skin_png(rgba);
}

}  // namespace tessaline::testing
