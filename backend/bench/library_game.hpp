#pragma once

// A user's game folder of generated packs and worlds, shaped as the library listing meets them,
// for the benchmarks of the listing and of the folder sizes measured after it.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "serve_program.hpp"
#include "packs/images.hpp"
#include "support/json.hpp"
#include "worlds/nbt.hpp"
#include "worlds/world.hpp"

namespace tessaline::bench {

inline void write_game_file(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string uuid_of(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", n, n * 7);
  return text;
}

inline std::string level_dat(int n) {
  auto entry = [](const char* type, Json value) { return nbt_typed(type, std::move(value)); };
  const Json root = {{"name", ""},
                     {"type", "compound"},
                     {"value",
                      {{"LevelName", entry("string", "World " + std::to_string(n))},
                       {"Generator", entry("int", 1)},
                       {"GameType", entry("int", n % 3)},
                       {"Difficulty", entry("int", 2)},
                       {"RandomSeed", entry("long", long_to_json(123456789LL * n))},
                       {"LastPlayed", entry("long", long_to_json(1700000000))},
                       {"StorageVersion", entry("int", 10)},
                       {"Time", entry("long", long_to_json(24000LL * n))}}}};
  return encode_level_dat(10, *nbt_serialize(root));
}

// A user's game folder of `packs` packs (three in five resource packs, every fifth of them named
// by a language key; three in ten behaviour packs depending on a resource pack each; one in ten
// skin packs) and `worlds` worlds applying two packs each. A pack holds what users' packs hold: its
// manifest, a PNG icon, texts/en_US.lang and languages.json, and a few JSON definitions; a world
// its level.dat, name, icon, pack lists and a LevelDB folder. Made once per size.
struct Game {
  std::filesystem::path base;  // the home of the program started on it is base / "home"
  std::filesystem::path root;
  int items = 0;
};

inline std::string pack_icon_png() {
  RgbaImage image{128, 128, std::vector<std::uint8_t>(128 * 128 * 4)};
  std::mt19937 random(5);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : (i / 512) * 2 + random() % 16);
  return encode_png(image).value_or(std::string());
}

inline Game make_game(int packs, int worlds) {
  Game g;
  g.base = work_folder() / ("items-" + std::to_string(packs + worlds));
  g.root = game_folder_in(g.base / "home" / "appdata");
  g.items = packs + worlds;
  const std::string icon = pack_icon_png();
  std::mt19937_64 random(3);
  std::string table(256 * 1024, '\0');
  for (int i = 0; i < packs; ++i) {
    const int slot = i % 10;
    const char* folder = slot < 6 ? "resource_packs" : slot < 9 ? "behavior_packs" : "skin_packs";
    const std::filesystem::path pack = g.root / folder / ("pack" + std::to_string(i));
    const bool keyed = slot < 6 && i % 5 == 0;
    const std::string module = slot < 6 ? "resources" : slot < 9 ? "data" : "skin_pack";
    Json manifest = {{"format_version", 2},
                     {"header",
                      {{"name", keyed ? "pack.name" : "Pack " + std::to_string(i)},
                       {"description", keyed ? "pack.description" : "A generated pack"},
                       {"uuid", uuid_of(i)},
                       {"version", {1, 0, i % 10}},
                       {"min_engine_version", {1, 20, 0}}}},
                     {"modules", Json::array({{{"type", module}, {"uuid", uuid_of(i + 1000000)}, {"version", {1, 0, 0}}}})}};
    if (slot >= 6 && slot < 9) manifest["dependencies"] = Json::array({{{"uuid", uuid_of(i - slot)}, {"version", {1, 0, 0}}}});
    write_game_file(pack / "manifest.json", manifest.dump(2));
    write_game_file(pack / "pack_icon.png", icon);
    write_game_file(pack / "texts/en_US.lang",
          (keyed ? "pack.name=Localised " + std::to_string(i) + "\npack.description=Text\n" : std::string()) +
              "item.generated.name=Generated Item\ntile.generated.name=Generated Block\n");
    write_game_file(pack / "texts/languages.json", R"(["en_US"])");
    for (int file = 0; file < 3; ++file) {
      Json definition = {{"format_version", "1.20.0"},
                         {"resource_pack_name", "pack" + std::to_string(i)},
                         {"texture_data", Json::object()}};
      for (int entry = 0; entry < 20; ++entry)
        definition["texture_data"]["entry_" + std::to_string(entry)] = {
            {"textures", "textures/blocks/block_" + std::to_string(file * 20 + entry)}};
      write_game_file(pack / (slot < 6 ? "textures" : "entities") / ("definitions_" + std::to_string(file) + ".json"),
            definition.dump(2));
    }
  }
  for (int w = 0; w < worlds; ++w) {
    const std::filesystem::path world = g.root / "minecraftWorlds" / ("world" + std::to_string(w));
    write_game_file(world / "level.dat", level_dat(w));
    write_game_file(world / "levelname.txt", "World " + std::to_string(w));
    write_game_file(world / "world_icon.jpeg", icon);
    write_game_file(world / "world_resource_packs.json", Json::array({{{"pack_id", uuid_of(w * 10)}, {"version", {1, 0, 0}}}}).dump());
    write_game_file(world / "world_behavior_packs.json", Json::array({{{"pack_id", uuid_of(w * 10 + 6)}, {"version", {1, 0, 0}}}}).dump());
    write_game_file(world / "db/CURRENT", "MANIFEST-000002\n");
    write_game_file(world / "db/MANIFEST-000002", std::string(200, 'm'));
    fill_game_bytes(table, random, w);
    write_game_file(world / "db/000005.ldb", table);
    write_game_file(world / "db/000006.log", table.substr(0, 16 * 1024));
  }
  return g;
}

}  // namespace tessaline::bench
