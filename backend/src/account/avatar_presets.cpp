/*
 * Looks up built-in avatars in the fixed table kAvatarPresets, with each lookup going through
 * normalize_avatar_preset so that ids are trimmed and matched alike, and finds their image files
 * on disk.
 */
#include "account/avatar_presets.hpp"

#include <sys/stat.h>

#include "support/text.hpp"

namespace tessaline {

std::optional<std::string> normalize_avatar_preset(std::optional<std::string_view> preset) {
  if (!preset) return std::nullopt;
  std::string trimmed = text::trim(*preset);
  for (const auto& row : kAvatarPresets)
    if (row.id == trimmed) return trimmed;
  return std::nullopt;
}

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed.
const AvatarPreset* built_in_avatar_entry(std::optional<std::string_view> preset) {
  auto id = normalize_avatar_preset(preset);
  if (!id) return nullptr;
  for (const auto& row : kAvatarPresets)
    if (row.id == *id) return &row;
  return nullptr;
}

std::optional<std::string> built_in_avatar_path(const std::optional<std::filesystem::path>& folder,
                                                std::optional<std::string_view> preset) {
  const AvatarPreset* row = built_in_avatar_entry(preset);
  if (!row || !folder) return std::nullopt;
  std::filesystem::path file = *folder / row->file;
  struct stat st {};
  // This tests existence, not whether the file can be read or decoded.
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return text::to_valid_utf8(file.string());
}

std::vector<BuiltInAvatar> collect_built_in_avatars(const std::optional<std::filesystem::path>& folder) {
  std::vector<BuiltInAvatar> out;
  out.reserve(kAvatarPresets.size());
  // A preset whose image is missing keeps its place with an empty path, so the list has the
  // table's length and order.
  for (const auto& row : kAvatarPresets)
    out.push_back(
        {.id = std::string(row.id), .label = std::string(row.label), .path = built_in_avatar_path(folder, row.id)});
  return out;
}

}  // namespace tessaline
