#include "game/minecraft_paths.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_set>

#include "platform/known_folders.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace fs = std::filesystem;

namespace {

// The path's parent by its text, as the ancestor walk counts them: "/a/b" → "/a" → "/" → none;
// "a/b" → "a" → "" → none.
std::optional<std::string> lexical_parent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty() || path == "/") return std::nullopt;
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  std::string_view parent = path.substr(0, slash);
  while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
  if (parent.empty()) return std::string("/");
  return std::string(parent);
}

fs::path canonical_or_self(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  return ec ? path : canonical;
}

}  // namespace

std::string default_minecraft_root() {
  fs::path root;
  if (auto appdata = platform::appdata_dir()) root = *appdata;
  root /= "Minecraft Bedrock";
  root /= "Users";
  root /= "Shared";
  root /= "games";
  root /= "com.mojang";
  return root.string();
}

std::string normalize_path(std::string_view path) {
  std::string trimmed = text::trim(path);
  if (trimmed.empty()) return {};
  std::string full = trimmed;
  if (full.front() != '/') {
    std::error_code ec;
    fs::path current = fs::current_path(ec);
    if (!ec) full = current.string() + "/" + full;
  }
  const bool absolute = full.front() == '/';
  std::vector<std::string_view> kept;
  std::string_view rest = full;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  return out;
}

std::vector<std::string> dedupe_paths(const std::vector<std::string>& paths) {
  std::vector<std::string> kept;
  std::unordered_set<std::string> seen;
  for (const auto& path : paths) {
    std::string normalized = normalize_path(path);
    if (normalized.empty()) continue;
    if (seen.insert(normalized).second) kept.push_back(std::move(normalized));
  }
  return kept;
}

std::vector<std::string> scanned_minecraft_roots(const std::string& root, const std::vector<std::string>& overrides) {
  if (auto chosen = dedupe_paths(overrides); !chosen.empty()) return chosen;

  std::vector<std::string> roots{root};
  std::optional<std::string> users = lexical_parent(root);
  for (int i = 0; i < 2 && users; ++i) users = lexical_parent(*users);
  if (!users) return roots;
  std::error_code ec;
  if (!fs::exists(*users, ec) || ec) return roots;

  const fs::path canonical_root = canonical_or_self(root);
  std::vector<fs::directory_entry> entries;
  fs::directory_iterator listing(*users, ec);
  if (ec) return roots;
  for (auto it = listing; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    entries.push_back(*it);
  }
  // Listing order on Linux is arbitrary; name order keeps the install target stable.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename().string() < b.path().filename().string(); });

  for (const auto& entry : entries) {
    std::error_code entry_ec;
    if (entry.is_symlink(entry_ec) || entry_ec) continue;
    if (!entry.is_directory(entry_ec) || entry_ec) continue;
    const fs::path candidate = entry.path() / "games" / "com.mojang";
    if (canonical_or_self(candidate) == canonical_root) continue;
    if (!fs::exists(candidate, entry_ec) || entry_ec) continue;
    roots.push_back(candidate.string());
  }
  return roots;
}

std::string pick_install_root(std::string_view path, const std::vector<std::string>& roots) {
  const std::string normalized = normalize_path(path);
  const std::vector<std::string> unique = dedupe_paths(roots);
  for (const auto& root : unique)
    if (root != normalized) return root;
  if (!unique.empty()) return unique.front();
  return normalized;
}

}  // namespace tessaline
