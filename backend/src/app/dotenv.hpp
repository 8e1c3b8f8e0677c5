#pragma once

// Optional ".env" files with KEY=VALUE lines; a variable already set in the environment
// keeps its value.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace tessaline {

// The value of ${NAME} and $NAME; empty when unset.
using DotenvLookup = std::function<std::string(const std::string& name)>;
using DotenvAssign = std::function<void(const std::string& key, const std::string& value)>;

// Reads the KEY=VALUE lines of a text (after a byte order mark), handing each pair to `assign`
// in order, until the first faulty line: "error parsing line N".
Status parse_dotenv(std::string_view text, const DotenvLookup& lookup, const DotenvAssign& assign);

// Loads one file, setting each key not yet in the environment. Keys set before a
// faulty line stay set.
Status load_dotenv_file(const std::filesystem::path& path);

// The two fixed candidates: ".env" in the back end's project folder and in its parent.
std::vector<std::filesystem::path> default_env_candidates();

// The start-up search: the candidates in order, else the first ".env" from the working
// folder upwards. Writes the "[dotenv] ..." lines; never fails.
void load_env_files(const std::vector<std::filesystem::path>& candidates, const std::filesystem::path& working_dir);

}  // namespace tessaline
