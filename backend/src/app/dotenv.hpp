#pragma once

// Optional ".env" files with KEY=VALUE lines; a variable already set in the environment
// keeps its value. Such a file may be found in any folder above the working folder, so it may set
// only the hosted-service variables (MAIN_VITE_*): anything else (the endpoints file, the
// updater's hosts and key, library search paths) comes from the real environment alone.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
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

// Whether a .env file may set the variable.
bool dotenv_may_set(std::string_view key);

// Why a file may not be loaded, as ssh judges its configuration: it must be a regular file owned
// by `user` or by root that neither group nor others can write. Nothing when it may.
std::optional<std::string> dotenv_refusal(const struct stat& st, uid_t user);
// The same for each folder above it: a folder owned by `user` or by root that neither group nor
// others can write (sticky or not).
std::optional<std::string> dotenv_folder_refusal(const struct stat& st, uid_t user);

// Loads one file, setting each allowed key not yet in the environment; the names of the others
// are logged as ignored. $NAME reads names the file defined before and MAIN_VITE_* variables
// only. Keys set before a faulty line stay set. A file that is a link, that dotenv_refusal
// refuses, or whose folders up to the home folder ($HOME; the root for a file outside it) one
// of them dotenv_folder_refusal refuses, is not read: the reason goes to `refused` as well as
// into the error. Links among the folders are resolved first, and the real folders checked.
Status load_dotenv_file(const std::filesystem::path& path, std::string* refused = nullptr);

// The two fixed candidates: ".env" in the back end's project folder and in its parent.
std::vector<std::filesystem::path> default_env_candidates();

// The start-up search: the candidates in order, else the first ".env" from the working
// folder upwards. Writes the "[dotenv] ..." lines (a refused file as "skipped <path>: <reason>");
// never fails.
void load_env_files(const std::vector<std::filesystem::path>& candidates, const std::filesystem::path& working_dir);

}  // namespace tessaline
