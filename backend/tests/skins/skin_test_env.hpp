#pragma once

// The folders a skin test works in: the roaming application data (custom skins, sessions), the
// temporary folder (drafts) and a game folder, all below one test folder.

#include <filesystem>
#include <string>
#include <vector>

#include "skins/png_builder.hpp"
#include "skins/skin_png.hpp"
#include "support/files.hpp"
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

// Old 64x32 skins, shared with the interface's tests, each with the pixels of the 64x64 image the
// game shows for it. The red and green of every old pixel name its column and row, so that a face
// copied to the wrong place or unflipped shows. "partly clear" has a see-through outer head layer
// and keeps it; "opaque" has none, and its outer head layer is dropped.
struct LegacySkinFixture {
  std::string name;
  std::string legacy;                 // the 64x32 PNG
  std::vector<std::uint8_t> upgraded; // the RGBA pixels expected after the upgrade
};

inline std::vector<LegacySkinFixture> legacy_skin_fixtures() {
  const auto folder = std::filesystem::path(TESSALINE_FIXTURES_DIR) / "skins";
  std::vector<LegacySkinFixture> out;
  for (const auto& [name, stem] : {std::pair{"partly clear", "legacy-64x32"}, std::pair{"opaque", "legacy-64x32-opaque"}})
    out.push_back({name, read_file(folder / (std::string(stem) + ".png")),
                   strict_png_rgba(read_file(folder / (std::string(stem) + "-upgraded.png")))});
  return out;
}

}  // namespace tessaline::testing
