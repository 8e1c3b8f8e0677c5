#pragma once

// Optional ".env" files with KEY=VALUE lines; a variable already set in the environment
// keeps its value.

#include <filesystem>
#include <vector>

#include "support/result.hpp"

namespace tessaline {

// Loads one file, setting each key not yet in the environment. Keys set before a
// faulty line stay set.
Status load_dotenv_file(const std::filesystem::path& path);

// The two fixed candidates: ".env" in the back end's project folder and in its parent.
std::vector<std::filesystem::path> default_env_candidates();

// The start-up search: the candidates in order, else the first ".env" from the working
// folder upwards. Writes the "[dotenv] ..." lines; never fails.
void load_env_files(const std::vector<std::filesystem::path>& candidates, const std::filesystem::path& working_dir);

}  // namespace tessaline
