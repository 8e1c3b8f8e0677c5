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

std::string hostile_level_dat_bytes(std::size_t count) {
  auto body = nbt_serialize(fixture_level_root());
  if (!body) throw std::runtime_error("fixture document does not serialise: " + body.error());
  // In place of the root compound's closing byte: tag 9, name, element tag 10, count, items.
  body->pop_back();
  const std::string_view name = "Padding";
  body->push_back('\x09');
  body->push_back(static_cast<char>(name.size()));
  body->push_back('\0');
  body->append(name);
  body->push_back('\x0A');
  for (int i = 0; i < 4; ++i) body->push_back(static_cast<char>((count >> (8 * i)) & 0xFF));
  body->append(count, '\0');
  body->push_back('\0');
  return encode_level_dat(10, *body);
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
