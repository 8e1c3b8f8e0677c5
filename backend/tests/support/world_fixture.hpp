#pragma once

// World folders for tests, built from the typed-JSON level.dat in fixtures/worlds/level_dat.json
// (a settings document like the game writes, about 2.5 KB as NBT).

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

// Creates the folder (and its parents) with a level.dat of the document and, when given, a
// levelname.txt; returns the folder.
std::filesystem::path write_world(const std::filesystem::path& folder, const Json& root,
                                  std::optional<std::string> level_name = std::nullopt,
                                  std::int32_t storage_version = 10);

// The typed entry of one level.dat setting ({"type", "value"}).
Json level_entry(std::string_view type, Json value);

}  // namespace tessaline::testing
