#pragma once

// World folders for tests, built from the typed-JSON level.dat in fixtures/worlds/level_dat.json
// (a settings document like the game writes, about 2.5 KB as NBT).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/files.hpp"
#include "support/json.hpp"

namespace tessaline::testing {

// The fixture document: {name, type: "compound", value} with a world's usual settings.
Json fixture_level_root();

// The bytes of a level.dat holding the document behind the 8-byte header.
std::string level_dat_bytes(const Json& root, std::int32_t storage_version = 10);

// The fixture's settings with one more entry, "Padding": a list of `count` empty compounds. Each
// takes one byte of the file and a JSON object when read, so a small file goes far beyond the
// reading budget.
std::string hostile_level_dat_bytes(std::size_t count = 200'000);

// Creates the folder (and its parents) with a level.dat of the document and, when given, a
// levelname.txt; returns the folder.
std::filesystem::path write_world(const std::filesystem::path& folder, const Json& root,
                                  std::optional<std::string> level_name = std::nullopt,
                                  std::int32_t storage_version = 10);

// The typed entry of one level.dat setting ({"type", "value"}).
Json level_entry(std::string_view type, Json value);

}  // namespace tessaline::testing
