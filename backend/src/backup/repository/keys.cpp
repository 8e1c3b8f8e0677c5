#include "backup/repository/keys.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include <fmt/format.h>

#include "skins/skin_places.hpp"
#include "support/encoding.hpp"
#include "support/text.hpp"

namespace tessaline::backup {

namespace {

constexpr std::array<std::string_view, 9> kContentFolders = {
    "skins",          "versions",        "skin_packs", "resource_packs", "behavior_packs", "minecraftWorlds",
    "development_skin_packs", "development_resource_packs", "development_behavior_packs"};

// The game's own content folders, in the order a local path is tested against them.
constexpr std::array<std::string_view, 7> kGameFolders = {
    "resource_packs",           "behavior_packs",           "skin_packs",           "minecraftWorlds",
    "development_resource_packs", "development_behavior_packs", "development_skin_packs"};

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find(separator, start);
    out.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

std::string with_slashes(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The last path component ("/" and "\" both separate; trailing separators ignored).
std::optional<std::string_view> file_name_of(std::string_view path) {
  while (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
  if (path.empty()) return std::nullopt;
  const auto cut = path.find_last_of("/\\");
  const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (name == "..") return std::nullopt;
  return name;
}

// The text after the last "." of a file name; none for "..", no dot, or a leading dot only.
std::optional<std::string_view> extension_of(std::string_view name) {
  if (name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

bool has_dot_segment(std::string_view key) {
  for (auto segment : split(key, '/'))
    if (segment == "." || segment == "..") return true;
  return false;
}

bool is_plain_name(std::string_view text) {
  return !text.empty() && text != "." && text != ".." && text.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

std::string normalize_remote_key(std::string_view key) {
  std::string out = with_slashes(key);
  const auto first = out.find_first_not_of('/');
  out.erase(0, first == std::string::npos ? out.size() : first);
  return out;
}

std::string version_object_key(std::string_view hash, std::string_view relative_path) {
  std::string key = "versions/" + std::string(hash);
  auto name = file_name_of(relative_path);
  if (!name) return key;
  auto extension = extension_of(*name);
  if (!extension || !text::is_valid_utf8(*extension)) return key;
  return key + "." + text::ascii_lower(*extension);
}

std::optional<std::string> entry_object_key(const BackupFileEntry& entry) {
  if (entry.version_key) return *entry.version_key;
  if (entry.hash.size() != 64 || entry.hash.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return std::nullopt;
  return version_object_key(entry.hash, entry.relative_path);
}

std::string item_archive_file_name(std::string_view category, std::string_view name, BackupItemType type) {
  const std::string_view extension = category == "skins"               ? ".png"
                                     : type == BackupItemType::world ? ".mcworld"
                                                                     : ".mcpack";
  const std::string lower = text::to_lower(name);
  if (lower.ends_with(extension)) return std::string(name);
  // Only ".zip" in some letter case lower-cases to ".zip", so these are the name's last four bytes.
  if (lower.ends_with(".zip") && name.size() >= 4 && text::ascii_lower(name.substr(name.size() - 4)) == ".zip")
    return std::string(name.substr(0, name.size() - 4)) + std::string(extension);
  return std::string(name) + std::string(extension);
}

std::string storable_file_name(std::string_view name) {
  constexpr std::string_view kRefused = "\"*:<>?\\|";
  std::size_t first = 0;
  while (first < name.size() && name[first] == ' ') ++first;
  std::size_t last = name.size();
  while (last > first && name[last - 1] == ' ') --last;
  std::string out;
  out.reserve(name.size());
  auto escape = [&out](std::string_view bytes) {
    for (unsigned char c : bytes) out += fmt::format("%{:02X}", c);
  };
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    const std::size_t length = text::utf8_sequence_length(name.substr(i));
    const std::string_view part = name.substr(i, std::max<std::size_t>(length, 1));
    const bool at_an_end = i < first || i >= last;
    // "~$" opens the names of lock files and "_vti_" is kept for the service's own folders.
    const bool reserved = (i == 0 && name.starts_with("~$")) || name.substr(i).starts_with("_vti_");
    // A "%" that reads as the start of an escape is escaped itself, so that no name's key is the
    // key of another name written with escapes; any other "%" stays, as stored keys have it.
    const bool reads_as_escape = c == '%' && i + 2 < name.size() && is_hex_digit(name[i + 1]) &&
                                 is_hex_digit(name[i + 2]);
    if (length == 0 || length == 4 || c < 0x20 || c == 0x7F || at_an_end || reserved || reads_as_escape ||
        (length == 1 && kRefused.find(static_cast<char>(c)) != std::string_view::npos))
      escape(part);
    else
      out += part;
    i += part.size();
  }
  return out;
}

std::string item_archive_object_key(std::string_view category, std::string_view name, BackupItemType type) {
  return text::trim(category) + "/" + storable_file_name(item_archive_file_name(category, name, type));
}

std::string item_archive_key(std::string_view category, std::string_view folder_name, std::string_view relative_path) {
  const std::string a = text::trim(category);
  const std::string b = text::trim(folder_name);
  const std::string n = normalize_remote_key(relative_path);
  if (n.empty()) return a + "/" + b;
  const bool archive = n == b || n == b + ".png" || n == b + ".mcworld" || n == b + ".mcpack" ||
                       n.ends_with(".mcpack") || n.ends_with(".mcworld") || (a == "skins" && n.ends_with(".png"));
  // An archive lies where the backup stores it: under the name every storage accepts.
  if (archive) return a + "/" + storable_file_name(n);
  return a + "/" + b + "/" + n;
}

bool is_backup_content_key(std::string_view key) {
  const std::string n = normalize_remote_key(key);
  if (has_dot_segment(n)) return false;
  const auto slash = n.find('/');
  if (slash == std::string::npos || slash + 1 == n.size()) return false;
  const std::string_view first = std::string_view(n).substr(0, slash);
  for (auto folder : kContentFolders)
    if (first == folder) return true;
  return false;
}

std::string category_folder_for_path(std::string_view path, BackupItemType type) {
  const std::string slashed = with_slashes(path);
  for (auto folder : kGameFolders)
    if (slashed.find("/" + std::string(folder) + "/") != std::string::npos) return std::string(folder);
  switch (type) {
    case BackupItemType::resource: return "resource_packs";
    case BackupItemType::behavior: return "behavior_packs";
    case BackupItemType::skin: return "skin_packs";
    case BackupItemType::world: return "minecraftWorlds";
  }
  return "resource_packs";
}

bool is_windows_absolute_path(std::string_view text) {
  if (text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' && is_separator(text[2]))
    return true;
  // "\\server\share", "\\?\…" and "\\.\…" all open with two separators.
  return text.size() >= 2 && is_separator(text[0]) && is_separator(text[1]);
}

std::optional<std::string> safe_path_segment(std::string_view text) {
  std::string trimmed = text::trim(text);
  if (trimmed.empty() || trimmed == "." || trimmed == "..") return std::nullopt;
  if (trimmed.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos) return std::nullopt;
  if (is_windows_absolute_path(trimmed)) return std::nullopt;
  return trimmed;
}

std::optional<std::vector<std::string>> safe_relative_segments(std::string_view path) {
  const std::string trimmed = text::trim(with_slashes(path));
  if (trimmed.empty() || is_windows_absolute_path(trimmed)) return std::nullopt;
  std::vector<std::string> segments;
  for (auto segment : split(trimmed, '/')) {
    if (segment.empty()) continue;
    if (segment == "." || segment == ".." || segment.find_first_of(std::string_view(":\0", 2)) != std::string_view::npos)
      return std::nullopt;
    segments.emplace_back(segment);
  }
  if (segments.empty()) return std::nullopt;
  return segments;
}

std::optional<std::filesystem::path> safe_join(const std::filesystem::path& base, std::string_view relative_path) {
  auto segments = safe_relative_segments(relative_path);
  if (!segments) return std::nullopt;
  std::filesystem::path joined = base;
  for (const auto& segment : *segments) joined /= segment;
  // Component by component, the result must still begin with the base.
  auto b = base.begin();
  auto j = joined.begin();
  for (; b != base.end(); ++b, ++j) {
    if (b->empty() && std::next(b) == base.end()) break;  // a base ending in "/"
    if (j == joined.end() || *b != *j) return std::nullopt;
  }
  return joined;
}

std::optional<std::filesystem::path> local_target_for_item(const std::filesystem::path& root,
                                                          const SnapshotItemMetadata& item) {
  auto category = safe_path_segment(item.container_folder);
  auto folder = safe_path_segment(item.folder_name);
  if (!category || !folder) return std::nullopt;
  // Custom skins lie directly in the skin folder; the folder name plays no part.
  if (*category == "skins") return skins::custom_skins_dir();
  for (auto known : kGameFolders)
    if (*category == known) return root / *category / *folder;
  return std::nullopt;
}

std::optional<std::filesystem::path> find_entry_by_key(const std::filesystem::path& root,
                                                      const SnapshotItemMetadata& item,
                                                      std::string_view relative_path, const ItemOverrides& overrides) {
  std::filesystem::path base;
  if (auto found = overrides.find(item.item_key); found != overrides.end()) {
    base = found->second;
  } else {
    auto target = local_target_for_item(root, item);
    if (!target) return std::nullopt;
    base = *target;
  }
  return safe_join(base, relative_path);
}

std::string google_flat_file_name(std::string_view key) {
  return encoding::base64_encode(normalize_remote_key(key), encoding::Base64::url_unpadded) + ".tsl";
}

std::string onedrive_encode_path(std::string_view key) {
  std::string out;
  for (auto segment : split(key, '/')) {
    if (segment.empty()) continue;
    if (!out.empty()) out += '/';
    out += encoding::percent_encode(segment);
  }
  return out;
}

bool is_content_hash(std::string_view text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool is_plain_pack_id(std::string_view text) { return is_plain_name(text); }
bool is_plain_snapshot_id(std::string_view text) { return is_plain_name(text); }

// ------------------------------------------------------------------ lookups of a snapshot

std::unordered_map<std::string, SnapshotItemMetadata> item_metadata_by_key(
    const std::vector<SnapshotItemMetadata>& items) {
  std::unordered_map<std::string, SnapshotItemMetadata> out;
  for (const auto& item : items) out.insert_or_assign(item.item_key, item);
  return out;
}

std::unordered_map<std::string, BackupFileEntry> entries_by_file_key(const std::vector<BackupFileEntry>& entries) {
  std::unordered_map<std::string, BackupFileEntry> out;
  for (const auto& entry : entries) out.insert_or_assign(entry.file_key, entry);
  return out;
}

std::unordered_map<std::string, std::string> hashes_by_file_key(const std::vector<BackupFileEntry>& entries) {
  std::unordered_map<std::string, std::string> out;
  for (const auto& entry : entries) out.insert_or_assign(entry.file_key, entry.hash);
  return out;
}

std::unordered_map<std::string, BackupFileEntry> archive_entries_by_object_key(
    const std::vector<BackupFileEntry>& entries) {
  std::unordered_map<std::string, BackupFileEntry> out;
  for (const auto& entry : entries)
    if (!entry.version_key && is_backup_content_key(entry.object_key)) out.insert_or_assign(entry.object_key, entry);
  return out;
}

std::vector<BackupFileEntry> entries_outside_items(const std::vector<BackupFileEntry>& entries,
                                                   const ItemKeySet& keys) {
  std::vector<BackupFileEntry> out;
  for (const auto& entry : entries)
    if (!keys.contains(entry.item_key)) out.push_back(entry);
  return out;
}

std::vector<SnapshotItemMetadata> items_outside_set(const std::vector<SnapshotItemMetadata>& items,
                                                    const ItemKeySet& keys) {
  std::vector<SnapshotItemMetadata> out;
  for (const auto& item : items)
    if (!keys.contains(item.item_key)) out.push_back(item);
  return out;
}

}  // namespace tessaline::backup
