// NBT and level.dat round trips: a realistic world settings file (about 2.5 KB) and a 1 MB
// synthetic document of nested lists and compounds. The JSON text parse of the same typed
// document is measured beside them as a reference point.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

#include "worlds/nbt.hpp"
#include "worlds/world.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

Json fixture_root() {
  std::ifstream in(fs::path(TESSALINE_SOURCE_DIR) / "backend/tests/fixtures/worlds/level_dat.json");
  std::ostringstream text;
  text << in.rdbuf();
  auto root = json::parse_text(text.str());
  if (!root) std::abort();
  return *root;
}

std::string level_dat_file() {
  auto body = nbt_serialize(fixture_root());
  if (!body) std::abort();
  return encode_level_dat(10, *body);
}

// Entities-like data: a list of compounds with positions, ids, names, arrays and nested lists,
// grown until the encoded document passes 1 MB.
Json synthetic_root(std::size_t target_bytes) {
  std::mt19937 rng(42);
  auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Json entities = Json::array();
  Json root = Json{{"name", ""}, {"type", "compound"}, {"value", Json::object()}};
  for (std::size_t i = 0;; ++i) {
    Json pos = Json::array({number(-30000, 30000) + 0.5, number(-64, 320) + 0.25, number(-30000, 30000) + 0.5});
    Json tags = Json::array();
    for (int t = 0; t < 3; ++t) tags.push_back("tag_" + std::to_string(number(0, 999)));
    Json armor = Json::array();
    for (int a = 0; a < 4; ++a)
      armor.push_back(Json{{"Count", nbt_typed("byte", number(0, 1))},
                           {"Damage", nbt_typed("short", number(0, 300))},
                           {"Name", nbt_typed("string", "minecraft:iron_helmet")}});
    Json ints = Json::array();
    for (int k = 0; k < 16; ++k) ints.push_back(number(-1000000, 1000000));
    entities.push_back(Json{
        {"Armor", nbt_typed("list", Json{{"type", "compound"}, {"value", armor}})},
        {"Health", nbt_typed("float", 20.0)},
        {"Pos", nbt_typed("list", Json{{"type", "double"}, {"value", pos}})},
        {"Tags", nbt_typed("list", Json{{"type", "string"}, {"value", tags}})},
        {"UniqueID", nbt_typed("long", long_to_json((static_cast<std::int64_t>(number(0, 1 << 30)) << 20) + i))},
        {"Variant", nbt_typed("int", number(0, 10))},
        {"identifier", nbt_typed("string", "minecraft:zombie")},
        {"properties", nbt_typed("intArray", ints)},
    });
    if (i % 256 == 255) {
      root["value"]["entities"] = nbt_typed("list", Json{{"type", "compound"}, {"value", entities}});
      auto bytes = nbt_serialize(root);
      if (!bytes) std::abort();
      if (bytes->size() >= target_bytes) return root;
    }
  }
}

void level_dat_codec_round_trip(benchmark::State& state) {
  const std::string file = level_dat_file();
  for (auto _ : state) {
    auto level = decode_level_dat(file);
    auto body = nbt_serialize(level->root);
    std::string again = encode_level_dat(level->version, *body);
    benchmark::DoNotOptimize(again);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size() * 2));
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(level_dat_codec_round_trip);

// Through the disk: read_level_dat then save_level_dat (flushed and renamed) with level.dat_old.
void level_dat_file_round_trip(benchmark::State& state) {
  const fs::path world = fs::temp_directory_path() / ("tessaline-nbt-bench-" + std::to_string(::getpid()));
  fs::create_directories(world);
  {
    std::ofstream(world / "level.dat", std::ios::binary) << level_dat_file();
    std::ofstream(world / "level.dat_old", std::ios::binary) << "old";
  }
  for (auto _ : state) {
    auto level = read_level_dat(world);
    auto reply = save_level_dat(world, level->root, level->version);
    if (!reply.success) state.SkipWithError(reply.message.c_str());
  }
  state.SetItemsProcessed(state.iterations());
  fs::remove_all(world);
}
BENCHMARK(level_dat_file_round_trip)->Unit(benchmark::kMicrosecond);

void synthetic_round_trip(benchmark::State& state) {
  const auto bytes = *nbt_serialize(synthetic_root(1 << 20));
  for (auto _ : state) {
    auto root = nbt_parse(bytes);
    auto again = nbt_serialize(*root);
    benchmark::DoNotOptimize(again);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size() * 2));
  state.counters["nbt_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(synthetic_round_trip)->Unit(benchmark::kMillisecond);

void synthetic_parse(benchmark::State& state) {
  const auto bytes = *nbt_serialize(synthetic_root(1 << 20));
  for (auto _ : state) benchmark::DoNotOptimize(nbt_parse(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(synthetic_parse)->Unit(benchmark::kMillisecond);

// Reference: the compact JSON text of the same typed document through the JSON parser.
void synthetic_reference_json_text_parse(benchmark::State& state) {
  const std::string text = json::to_compact(synthetic_root(1 << 20));
  for (auto _ : state) benchmark::DoNotOptimize(json::parse_text(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(synthetic_reference_json_text_parse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline

BENCHMARK_MAIN();
