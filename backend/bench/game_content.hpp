#pragma once

// Generated content shaped as the game and pack makers write it, for the benchmarks that move
// whole worlds and packs: a world is a LevelDB folder of 1-2 MiB tables whose blocks hold values
// the game has already compressed (so Deflate gains only a percent or two on a world, as on the
// game's own), a write-ahead log, level.dat and an icon; a pack is textures (PNG), models and
// texts (JSON) and a few sounds.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "worlds/nbt.hpp"
#include "worlds/world.hpp"

namespace tessaline::bench {

inline void random_fill(std::mt19937_64& random, char* at, std::size_t size) {
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t value = random();
    std::memcpy(at + i, &value, std::min<std::size_t>(8, size - i));
  }
}

// A table as LevelDB writes it: 4 KiB blocks of records with sorted keys (chunk coordinates and
// a tag) and compressed values, a restart array closing each block.
inline std::string leveldb_table(std::mt19937_64& random, std::size_t size, int table) {
  std::string bytes(size, '\0');
  std::size_t at = 0;
  std::uint32_t key = static_cast<std::uint32_t>(table) << 16;
  while (at < size) {
    const std::size_t block_end = std::min(size, at + 4096);
    std::vector<std::uint32_t> restarts;
    while (at + 64 < block_end) {
      restarts.push_back(static_cast<std::uint32_t>(at));
      const std::size_t value = std::min<std::size_t>(120 + random() % 300, block_end - at - 32);
      // Shared-prefix length, key length, value length, the key's tail, then the value.
      const unsigned char head[10] = {4, 9, static_cast<unsigned char>(value & 0x7F),
                                      static_cast<unsigned char>(key >> 4), static_cast<unsigned char>(key >> 12),
                                      static_cast<unsigned char>(key & 15), 0, 0, '/',
                                      static_cast<unsigned char>(0x2F + key % 8)};
      std::memcpy(bytes.data() + at, head, sizeof head);
      at += sizeof head;
      random_fill(random, bytes.data() + at, value);
      at += value;
      ++key;
    }
    for (std::size_t i = 0; i < restarts.size() && at + 4 <= block_end; ++i, at += 4)
      std::memcpy(bytes.data() + at, &restarts[i], 4);
    at = block_end;
  }
  return bytes;
}

inline std::string bench_level_dat(const std::string& name) {
  const Json level = {{"name", ""},
                      {"type", "compound"},
                      {"value",
                       {{"LevelName", nbt_typed("string", name)},
                        {"Generator", nbt_typed("int", 1)},
                        {"GameType", nbt_typed("int", 0)},
                        {"Difficulty", nbt_typed("int", 2)},
                        {"RandomSeed", nbt_typed("long", long_to_json(12345))},
                        {"LastPlayed", nbt_typed("long", long_to_json(1700000000))},
                        {"StorageVersion", nbt_typed("int", 10)}}}};
  return encode_level_dat(10, *nbt_serialize(level));
}

// A PNG's signature and chunks around image data that is, like real image data, already Deflate.
inline std::string png_bytes(std::mt19937_64& random, std::size_t size) {
  static const std::string head("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x40\0\0\0\x40\x08\x06\0\0\0\0\0\0\0", 33);
  std::string bytes = head;
  bytes.resize(std::max(size, head.size() + 24));
  random_fill(random, bytes.data() + head.size(), bytes.size() - head.size() - 12);
  std::memcpy(bytes.data() + bytes.size() - 12, "\0\0\0\0IEND\xae\x42\x60\x82", 12);
  return bytes;
}

// Model or text JSON the way packs write it: indented, repetitive, numbers varying.
inline std::string json_bytes(std::mt19937_64& random, std::size_t size) {
  std::string text = "{\n  \"format_version\": \"1.12.0\",\n  \"minecraft:geometry\": [\n";
  while (text.size() + 200 < size)
    text += "    {\"name\": \"bone" + std::to_string(random() % 1000) + "\", \"pivot\": [" +
            std::to_string(random() % 32) + ", " + std::to_string(random() % 32) + ", 0], \"cubes\": [{\"origin\": [" +
            std::to_string(random() % 16) + ", 0, -8], \"size\": [16, 16, 16], \"uv\": [0, " +
            std::to_string(random() % 64) + "]}]},\n";
  text += "    {}\n  ]\n}\n";
  return text;
}

// A folder of generated files, with what was written.
struct GeneratedContent {
  std::filesystem::path folder;
  std::uint64_t bytes = 0;
  std::size_t files = 0;
  void add(const std::filesystem::path& relative, const std::string& data) {
    write_bytes(folder / relative, data);
    bytes += data.size();
    ++files;
  }
};

// A world of about `megabytes` MB (10^6 bytes) in `folder`, named "Bench World".
inline GeneratedContent make_world(const std::filesystem::path& folder, int megabytes) {
  GeneratedContent world{folder};
  std::mt19937_64 random(11);
  world.add("level.dat", bench_level_dat("Bench World"));
  world.add("levelname.txt", "Bench World");
  world.add("world_icon.jpeg", png_bytes(random, 40 * 1024));
  world.add("db/CURRENT", "MANIFEST-000042\n");
  world.add("db/LOCK", "");
  world.add("db/MANIFEST-000042", json_bytes(random, 64 * 1024));
  world.add("db/000043.log", leveldb_table(random, 3 * 1024 * 1024, 0));
  for (int table = 1; world.bytes < static_cast<std::uint64_t>(megabytes) * 1000 * 1000; ++table) {
    char name[32];
    std::snprintf(name, sizeof name, "db/%06d.ldb", 100 + table);
    world.add(name, leveldb_table(random, (1024 + random() % 1024) * 1024, table));
  }
  return world;
}

// A resource pack of about 40 MB in `folder`: 800 textures, 400 models, 20 sounds and a text file.
inline GeneratedContent make_pack(const std::filesystem::path& folder) {
  GeneratedContent pack{folder};
  std::mt19937_64 random(5);
  pack.add("manifest.json",
           R"({"format_version": 2, "header": {"name": "Bench Pack", "description": "Textures and models",
  "uuid": "5c0ffee0-0000-4000-8000-000000000001", "version": [1, 0, 0], "min_engine_version": [1, 20, 0]},
  "modules": [{"type": "resources", "uuid": "5c0ffee0-0000-4000-8000-000000000002", "version": [1, 0, 0]}]})");
  pack.add("pack_icon.png", png_bytes(random, 20 * 1024));
  for (int i = 0; i < 800; ++i)
    pack.add("textures/" + std::string(i % 2 ? "blocks/" : "items/") + "t" + std::to_string(i) + ".png",
             png_bytes(random, 2 * 1024 + random() % (78 * 1024)));
  for (int i = 0; i < 400; ++i)
    pack.add("models/entity/m" + std::to_string(i) + ".geo.json", json_bytes(random, 1024 + random() % (8 * 1024)));
  for (int i = 0; i < 20; ++i) pack.add("sounds/s" + std::to_string(i) + ".ogg", png_bytes(random, 300 * 1024));
  pack.add("texts/en_US.lang", json_bytes(random, 32 * 1024));
  return pack;
}

}  // namespace tessaline::bench
