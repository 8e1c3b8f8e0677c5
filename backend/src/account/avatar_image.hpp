#pragma once

// The picture of an uploaded avatar: the file the user picks, checked by extension and size,
// decoded by its content (PNG, JPEG with its EXIF orientation, WebP; the first frame of an
// animated one), cropped to its centred square and resized with a Lanczos-3 filter to a
// 512 × 512 PNG.
//
// Decoders read the picture's dimensions from its header and refuse a large picture before any
// pixel buffer is made. Hostile bytes give an error, never a crash.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "packs/images.hpp"
#include "support/json.hpp"
#include "support/result.hpp"
#include "support/time.hpp"

namespace tessaline {

namespace platform {
class FileDialogs;
}

inline constexpr std::uint32_t kAvatarSide = 512;
inline constexpr std::uint64_t kAvatarFileLimit = 2 * 1024 * 1024;
// Larger pictures are refused from their header. The decoded picture (4 bytes a pixel) stays
// within a fixed memory budget, whatever the file's size.
inline constexpr std::uint32_t kAvatarMaxSide = 16384;
inline constexpr std::uint64_t kAvatarDecodeBudget = 64ULL * 1024 * 1024;
inline constexpr std::uint64_t kAvatarMaxPixels = kAvatarDecodeBudget / 4;  // 4096 × 4096

inline constexpr std::string_view kAvatarProcessingFailed =
    "Failed to process the selected image. Please ensure it is a valid, uncorrupted image.";

// The file a dialog answer names: a path, or a "file:" URL without host or with "localhost".
std::optional<std::filesystem::path> picked_file_path(std::string_view pick);

// The EXIF orientation (1 to 8) of a JPEG, read from its APP1 segment; none without one.
std::optional<int> jpeg_exif_orientation(std::span<const std::uint8_t> bytes);

// PNG, JPEG or WebP, told apart by their first bytes; a JPEG comes out as it is meant to be
// shown.
Result<RgbaImage> decode_avatar_image(std::span<const std::uint8_t> bytes);

// The centred square of the image (the remainders of odd margins dropped) resized to side ×
// side with a separable Lanczos-3 filter on premultiplied colour.
RgbaImage crop_and_resize_square(const RgbaImage& image, std::uint32_t side = kAvatarSide);

// Decode, crop, resize and encode: the PNG bytes of the avatar.
Result<std::string> convert_avatar_image(std::span<const std::uint8_t> bytes);

struct AvatarPng {
  std::string png;
  std::string version;  // Unix milliseconds when it was converted
};

// The command half of an avatar upload: the file dialog (one filter "Images"), the checks and
// the conversion. A failure is the local failure reply to send as it is ({"success": false,
// "message": ...}, with "cancelled": true when the dialog was closed without a choice).
std::variant<AvatarPng, Json> prepare_avatar_png(platform::FileDialogs& dialogs, const Clock& clock);

}  // namespace tessaline
