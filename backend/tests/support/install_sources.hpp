#pragma once

// Packs as install tests hand them to the installer: manifests with chosen UUIDs, versions and
// dependencies, and archives of them written into a test folder.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/json.hpp"

namespace tessaline::testing {

// "0000000n-0000-4000-8000-00000000000n" in hexadecimal: a distinct valid UUID per number.
std::string numbered_uuid(int n);

// A manifest of one module (`type` "resources", "data" or "skin_pack") whose header UUID is
// numbered_uuid(id) and whose module UUID is numbered_uuid(id + 1000).
std::string numbered_manifest(const std::string& name, const std::string& type, int id, Json version = {1, 0, 0},
                              const std::vector<std::string>& depends = {});

// Writes a ZIP archive of the files into `folder`/`name` and returns its path.
std::string write_zip(const std::filesystem::path& folder, const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace tessaline::testing
