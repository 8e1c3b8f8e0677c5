#include "support/game_root_fixture.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <stdexcept>

#include "support/world_fixture.hpp"

namespace tessaline::testing {
namespace fs = std::filesystem;

void set_mtime_ms(const fs::path& path, std::int64_t millis) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = millis / 1000;
  times[0].tv_nsec = times[1].tv_nsec = (millis % 1000) * 1'000'000;
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw std::runtime_error("cannot set the time of " + path.string());
}

fs::path GameRootFixture::pack(std::string_view content_folder, std::string_view name, const Json& manifest) const {
  return pack_text(content_folder, name, manifest.dump(2));
}

fs::path GameRootFixture::pack_text(std::string_view content_folder, std::string_view name,
                                    std::string_view manifest) const {
  const fs::path folder = root_ / content_folder / name;
  write_file(folder / "manifest.json", manifest);
  return folder;
}

fs::path GameRootFixture::world(std::string_view name, std::optional<std::string> level_name,
                                std::optional<Json> level_root) const {
  return write_world(root_ / "minecraftWorlds" / name, level_root ? *level_root : fixture_level_root(),
                     std::move(level_name));
}

std::string GameRootFixture::item_path(std::string_view content_folder, std::string_view name) const {
  return (root_ / content_folder / name).string();
}

Json pack_manifest(std::string_view name, std::string_view uuid, std::initializer_list<std::string_view> depends) {
  Json manifest = {{"format_version", 2},
                   {"header", {{"name", name}, {"uuid", uuid}, {"version", {1, 0, 0}}}},
                   {"modules", Json::array({{{"type", "resources"}, {"uuid", std::string(uuid) + "-m"}}})}};
  Json deps = Json::array();
  for (auto dep : depends) deps.push_back({{"uuid", dep}, {"version", {1, 0, 0}}});
  if (!deps.empty()) manifest["dependencies"] = deps;
  return manifest;
}

}  // namespace tessaline::testing
