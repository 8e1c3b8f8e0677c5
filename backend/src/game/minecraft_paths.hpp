#pragma once

// The game's data folders ("game roots"): the shared com.mojang folder under the roaming
// application data, the per-user com.mojang folders beside it, or the folders the user chose;
// and how folder paths given as text are compared. Free functions without state: they read the
// environment and the file system, never write, and never fail.

#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

// <APPDATA>/Minecraft Bedrock/Users/Shared/games/com.mojang; the relative form when no
// application-data folder can be formed.
std::string default_minecraft_root();

// Trimmed, made absolute against the current folder, "." and ".." resolved lexically, repeated
// and trailing separators dropped. Links are not resolved. Blank gives the empty text.
std::string normalize_path(std::string_view path);

// Normalised, blanks dropped, repeats dropped (the first spelling kept). Comparison is exact:
// folders differing only in letter case are different folders here.
std::vector<std::string> dedupe_paths(const std::vector<std::string>& paths);

// The roots that listings and watchers cover: the de-duplicated overrides when any remain (not
// checked on disk); otherwise `root` itself followed by every other <Users>/<name>/games/com.mojang
// beside it that exists, skipping linked entries, in name order.
std::vector<std::string> scanned_minecraft_roots(const std::string& root, const std::vector<std::string>& overrides);

// The root that installs write into and new worlds are made in: the first scanned root other
// than `path` itself, else the first root, else `path` (normalised).
std::string pick_install_root(std::string_view path, const std::vector<std::string>& roots);

}  // namespace tessaline
