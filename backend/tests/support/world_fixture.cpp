#include "support/world_fixture.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "worlds/nbt.hpp"
#include "worlds/world.hpp"

namespace tessaline::testing {
namespace fs = std::filesystem;

Json fixture_level_root() {
  const fs::path file = fs::path(TESSALINE_SOURCE_DIR) / "backend/tests/fixtures/worlds/level_dat.json";
  auto root = json::parse_text(read_file(file));
  if (!root) throw std::runtime_error("unreadable fixture " + file.string() + ": " + root.error());
  return *root;
}

std::string level_dat_bytes(const Json& root, std::int32_t storage_version) {
  auto body = nbt_serialize(root);
  if (!body) throw std::runtime_error("fixture document does not serialise: " + body.error());
  return encode_level_dat(storage_version, *body);
}

fs::path write_world(const fs::path& folder, const Json& root, std::optional<std::string> level_name,
                     std::int32_t storage_version) {
  fs::create_directories(folder);
  write_file(folder / "level.dat", level_dat_bytes(root, storage_version));
  if (level_name) write_file(folder / "levelname.txt", *level_name);
  return folder;
}

Json level_entry(std::string_view type, Json value) { return nbt_typed(type, std::move(value)); }

}  // namespace tessaline::testing
