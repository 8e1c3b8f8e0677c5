#include "support/install_sources.hpp"

#include <cstdio>

#include "support/zip_fixture.hpp"

namespace tessaline::testing {

std::string numbered_uuid(int n) {
  char text[37];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", n, n);
  return text;
}

std::string numbered_manifest(const std::string& name, const std::string& type, int id, Json version,
                              const std::vector<std::string>& depends) {
  Json manifest = {
      {"format_version", 2},
      {"header",
       {{"name", name}, {"uuid", numbered_uuid(id)}, {"version", std::move(version)}, {"min_engine_version", {1, 20, 0}}}},
      {"modules", Json::array({{{"type", type}, {"uuid", numbered_uuid(id + 1000)}, {"version", {1, 0, 0}}}})},
  };
  Json deps = Json::array();
  for (const std::string& dep : depends) deps.push_back({{"uuid", dep}, {"version", {1, 0, 0}}});
  if (!deps.empty()) manifest["dependencies"] = std::move(deps);
  return json::to_compact(manifest);
}

std::string write_zip(const std::filesystem::path& folder, const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& files) {
  const std::filesystem::path path = folder / name;
  std::filesystem::create_directories(folder);
  write_bytes(path, libzip_zip(files));
  return path.string();
}

}  // namespace tessaline::testing
