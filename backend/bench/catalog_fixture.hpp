#pragma once

// A seeded marketplace catalogue for the catalogue benchmarks: names of 2-5 words, descriptions
// of 10-60, some words outside ASCII, dates, categories and classes spread like the real host's.

#include <zlib.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "marketplace/catalog_records.hpp"

namespace tessaline::bench {

inline const std::vector<std::string>& catalog_words() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> out = {
        "craft", "mine", "block", "world", "texture", "pack", "shader", "adventure", "survival", "city",
        "castle", "dragon", "magic", "sword", "forest", "ocean", "island", "sky", "cave", "village",
        "tools", "armor", "mob", "biome", "redstone", "farm", "house", "modern", "medieval", "pixel",
        "realistic", "furniture", "vehicle", "gun", "zombie", "parkour", "puzzle", "horror", "school", "space",
        "Österreich", "Ñandú", "Øresund", "Ärger", "ΣΟΦΊΑ", "Москва", "Ёлка", "İstanbul", "Ωmega", "ÀLAMODE",
    };
    // Rarer words, so that searches range from common to rare.
    for (int i = 0; i < 400; ++i) out.push_back(fmt::format("zx{}q{}", i * 7919 % 1000, i));
    return out;
  }();
  return words;
}

inline std::vector<marketplace::CatalogProject> generate_catalog(std::size_t count, std::uint32_t seed = 2024) {
  std::mt19937 rng(seed);
  const auto& words = catalog_words();
  auto word = [&] {
    // Common words far more often than the rare ones.
    std::uniform_int_distribution<std::size_t> pick(0, rng() % 4 == 0 ? words.size() - 1 : 49);
    return words[pick(rng)];
  };
  auto text = [&](int low, int high) {
    int n = std::uniform_int_distribution<int>(low, high)(rng);
    std::string out;
    for (int i = 0; i < n; ++i) {
      if (i) out += ' ';
      std::string w = word();
      if (i == 0 && !w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
      out += w;
    }
    return out;
  };
  static const std::vector<std::string> classes = {"Addons", "Maps", "Texture Packs", "Skins", "Scripts"};
  static const std::vector<std::int64_t> class_ids = {4984, 6913, 6929, 0, 0};
  static const std::vector<std::string> categories = {"Adventure", "Map", "Shader", "Skin Pack", "Script",
                                                      "Utility", "Texture Packs", "Worlds", "Fantasy"};
  std::vector<marketplace::CatalogProject> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    marketplace::CatalogProject p;
    p.id = std::to_string(100000 + (i * 7) % (count * 7));
    p.name = text(2, 5);
    p.description = text(10, 60);
    p.creator_name = "Creator " + std::to_string(rng() % 5000);
    std::size_t kind = rng() % classes.size();
    p.class_name = classes[kind];
    if (class_ids[kind]) p.class_id = class_ids[kind];
    for (int c = 0, n = static_cast<int>(rng() % 3); c < n; ++c) p.categories.push_back(categories[rng() % categories.size()]);
    p.latest_version = fmt::format("{}.{}.{}", rng() % 5, rng() % 20, rng() % 10);
    const std::int64_t day = 1'600'000'000 + static_cast<std::int64_t>(rng() % 130'000'000);
    p.latest_date = fmt::format("2023-{:02}-{:02}T{:02}:{:02}:{:02}Z", 1 + day % 12, 1 + day % 28, day % 24,
                                day % 60, (day / 7) % 60);
    if (rng() % 3) p.date_created = fmt::format("2021-{:02}-{:02}T10:00:00.{:03}+02:00", 1 + day % 12, 1 + day % 28, day % 1000);
    p.downloads_count = rng() % 3 == 0 ? rng() % 100 : rng() % 10'000'000;
    p.thumbnail_url = "https://media.example.org/thumbnails/" + p.id + ".png";
    if (rng() % 2) p.media_revision = "r" + std::to_string(rng() % 100);
    out.push_back(std::move(p));
  }
  return out;
}

inline std::string gzip_text(const std::string& text, int level = Z_DEFAULT_COMPRESSION) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  std::string out(deflateBound(&z, text.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace tessaline::bench
