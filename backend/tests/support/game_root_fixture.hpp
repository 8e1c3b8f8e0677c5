#pragma once

// A game data folder for library tests: packs with their manifests and language files, worlds
// with level.dat, and folder times set to known instants.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/world_fixture.hpp"

namespace tessaline::testing {

class GameRootFixture {
 public:
  explicit GameRootFixture(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& root() const { return root_; }
  std::string text() const { return root_.string(); }

  // <root>/<content folder>/<name> with manifest.json holding `manifest`; returns the folder.
  std::filesystem::path pack(std::string_view content_folder, std::string_view name, const Json& manifest) const;
  // The same with the manifest's bytes as given.
  std::filesystem::path pack_text(std::string_view content_folder, std::string_view name,
                                  std::string_view manifest) const;
  // <root>/minecraftWorlds/<name> with a valid level.dat and, when given, levelname.txt.
  std::filesystem::path world(std::string_view name, std::optional<std::string> level_name = std::nullopt,
                              std::optional<Json> level_root = std::nullopt) const;

  // The item path the library lists for a folder below the root.
  std::string item_path(std::string_view content_folder, std::string_view name) const;

 private:
  std::filesystem::path root_;
};

// A manifest with a header of the given name and UUID, and the dependencies' UUIDs.
Json pack_manifest(std::string_view name, std::string_view uuid, std::initializer_list<std::string_view> depends = {});

// Sets the modification time of a file or folder (links not followed).
void set_mtime_ms(const std::filesystem::path& path, std::int64_t millis);

}  // namespace tessaline::testing
