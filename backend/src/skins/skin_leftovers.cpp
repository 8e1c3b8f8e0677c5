#include "skins/skin_leftovers.hpp"

#include <algorithm>
#include <system_error>

#include "skins/app_skin_pack.hpp"
#include "skins/skin_places.hpp"

namespace tessaline::skins {

namespace fs = std::filesystem;

bool is_replacing_temporary_name(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  constexpr std::size_t kHex = 8;
  // "." + at least one character of the name + "." + 8 hex + ".tmp"
  if (name.size() < 1 + 1 + 1 + kHex + kSuffix.size() || name.front() != '.' || !name.ends_with(kSuffix))
    return false;
  const std::string_view hex = name.substr(name.size() - kSuffix.size() - kHex, kHex);
  if (name[name.size() - kSuffix.size() - kHex - 1] != '.') return false;
  return std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::vector<fs::path> skin_write_folders(const fs::path& game_folder) {
  const fs::path pack = app_skin_pack_dir(game_folder);
  std::vector<fs::path> folders = {pack, pack / "texts", custom_skins_dir(), skin_drafts_dir()};
  std::error_code error;
  for (fs::directory_iterator it(skin_sessions_dir(), error), end; !error && it != end; it.increment(error)) {
    std::error_code entry_error;
    if (it->is_directory(entry_error) && !it->is_symlink(entry_error)) folders.push_back(it->path());
  }
  return folders;
}

void remove_stale_skin_temporaries(const std::vector<fs::path>& folders, fs::file_time_type started) {
  for (const fs::path& folder : folders) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (!is_replacing_temporary_name(it->path().filename().string())) continue;
      std::error_code file_error;
      const auto status = fs::symlink_status(it->path(), file_error);
      // No write of ours makes a link: one by a temporary's name goes, whenever it was made.
      if (!file_error && fs::is_symlink(status)) {
        fs::remove(it->path(), file_error);
        continue;
      }
      if (file_error || !fs::is_regular_file(status)) continue;
      const auto changed = fs::last_write_time(it->path(), file_error);
      if (!file_error && changed < started) fs::remove(it->path(), file_error);
    }
  }
}

}  // namespace tessaline::skins
