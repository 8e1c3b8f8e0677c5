#include "platform/known_folders.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tessaline::platform {
namespace fs = std::filesystem;
namespace {

std::optional<fs::path> env_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return fs::path(value);
}

// A folder that exists (or is created) with mode 0700 and belongs to this user.
bool ensure_private_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

std::optional<fs::path> xdg_data_home() {
  if (auto dir = env_path("XDG_DATA_HOME"); dir && dir->is_absolute()) return dir;
  if (auto home = env_path("HOME")) return *home / ".local" / "share";
  return std::nullopt;
}

std::optional<fs::path> xdg_config_home() {
  if (auto dir = env_path("XDG_CONFIG_HOME"); dir && dir->is_absolute()) return dir;
  if (auto home = env_path("HOME")) return *home / ".config";
  return std::nullopt;
}

std::optional<fs::path> appdata_dir() {
  if (auto dir = env_path("APPDATA")) return dir;
  return xdg_data_home();
}

std::optional<fs::path> local_appdata_dir() {
  if (auto dir = env_path("LOCALAPPDATA")) return dir;
  return appdata_dir();
}

fs::path temp_dir() {
  std::error_code ec;
  fs::path dir = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : dir;
}

fs::path app_data_dir() {
  if (auto base = appdata_dir()) {
    fs::path dir = *base / kAppIdentifier;
    if (ensure_private_dir(dir)) return dir;
  }
  fs::path fallback = temp_dir() / "tessaline";
  ensure_private_dir(fallback);
  return fallback;
}

std::optional<fs::path> runtime_dir() {
  if (auto dir = env_path("XDG_RUNTIME_DIR")) {
    std::error_code ec;
    if (fs::is_directory(*dir, ec)) return dir;
  }
  fs::path fallback = temp_dir() / ("tessaline-" + std::to_string(::getuid()));
  if (ensure_private_dir(fallback)) return fallback;
  return std::nullopt;
}

}  // namespace tessaline::platform
