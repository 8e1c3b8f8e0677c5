#pragma once

// The seven built-in avatars: preset id, the name shown, and the image file in the resource
// folder "inbuilt_avatars".

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/library_records.hpp"

namespace tessaline {

struct AvatarPreset {
  std::string_view id;
  std::string_view label;
  std::string_view file;
};

// In the order of every list built from it.
inline constexpr std::array<AvatarPreset, 7> kAvatarPresets{{
    {"steve", "Diamond Knight", "diamond_knight.webp"},
    {"alex", "Emerald Vagabond", "emerald_vagabond.webp"},
    {"sunset", "Crimson Sun", "crimson_sun.webp"},
    {"ocean", "Prismarine Deep", "prismarine_deep.webp"},
    {"purple", "Void Walker", "void_walker.webp"},
    {"fire", "Nether Flare", "nether_flare.webp"},
    {"ice", "Glacial Peak", "glacial_peak.webp"},
}};

// Used where a preset is required and none valid was given.
inline constexpr std::string_view kDefaultAvatarPreset = "steve";

// The trimmed text when it is one of the seven ids exactly (letter case counts), else nothing.
std::optional<std::string> normalize_avatar_preset(std::optional<std::string_view> preset);
const AvatarPreset* built_in_avatar_entry(std::optional<std::string_view> preset);

// The image of a preset in `folder` when that file exists; nothing without a folder, for a
// preset outside the table, or when the file is missing.
std::optional<std::string> built_in_avatar_path(const std::optional<std::filesystem::path>& folder,
                                                std::optional<std::string_view> preset);
// The seven in table order, each with its image path or none.
std::vector<BuiltInAvatar> collect_built_in_avatars(const std::optional<std::filesystem::path>& folder);

}  // namespace tessaline
