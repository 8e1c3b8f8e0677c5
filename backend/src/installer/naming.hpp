#pragma once

// Names the installer shows and writes: file names, stems and extensions of source paths,
// folder-safe names, destination folder names that do not collide, and the texts of a batch.
// Both "/" and "\" separate path components here; nothing resolves "." or "..".

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/install_records.hpp"

namespace tessaline::installer {

// Separates the outer archive from an entry inside it: "a.mcaddon :: inner.zip :: pack.mcpack".
inline constexpr std::string_view kVirtualPathSeparator = " :: ";

// The text after the last separator; "" when the path ends with one.
std::string path_file_name(std::string_view path);
// ".mcpack" of "x/Ocean.mcpack"; "" when the name has no dot or only a leading one.
std::string path_extension(std::string_view path);
std::string path_file_stem(std::string_view path);

// Every character that file names may not hold (" * / : < > ? \ | and controls) becomes "_".
std::string replace_invalid_file_name_chars(std::string_view name);
// The same, trimmed of white space; may be empty.
std::string safe_folder_name(std::string_view name);
// Colour and style codes ("§l", "§6") removed, then made folder-safe.
std::string folder_name_from_display_name(std::string_view display_name);

// The path of the outermost archive of a virtual path, trimmed.
std::string virtual_path_outer(std::string_view path);
// The part after the last " :: ", or the whole text.
std::string virtual_path_tail(std::string_view path);

// The base of a pack's destination folder: its folder inside the source, else the source's name
// (without the archive extension), else `fallback`.
std::string pack_folder_base_name(std::string_view root, std::string_view source, bool source_is_archive,
                                  std::string_view fallback);
// A label for a root: the last folder of `root`, else the innermost part of `source_name`, else
// `fallback`; folder-safe.
std::string source_display_label(std::string_view root, std::string_view source_name, std::string_view fallback);

// `base`, or "base (n)" for the first n that names nothing in `parent`. A reinstall passes the
// installed folder as `reusable`, whose name is kept when it matches ignoring ASCII case.
std::string unique_folder_name(const std::filesystem::path& parent, std::string_view base,
                               const std::optional<std::filesystem::path>& reusable = std::nullopt);

// Trimmed, trailing separators removed; a drive root ("C:/") or a lone separator stays.
std::string normalize_dir_path(std::string_view path);
// An existing folder, or a path with an installable archive extension (the file need not exist).
bool is_installable_path(std::string_view path);
// ".zip", ".mcpack", ".mcaddon", ".mcworld" and ".mctemplate", lower-case.
bool is_supported_archive_extension(std::string_view extension);

// The top-level language files (texts/*.lang) among a pack's file paths, normalised.
std::vector<std::string> lang_file_paths(const std::map<std::string, std::string>& files);

// ------------------------------------------------------------------ numbers and messages

// A count with the digit grouping of a language tag ("en-US", "fr_FR", "rm-CH").
std::string format_grouped_count(std::uint64_t count, std::string_view language_tag);
// The same with the user's preferred interface language, read at each call.
std::string format_grouped_count(std::uint64_t count);

// The reply message of a batch: one line per source with its label, problem or targets.
std::string install_batch_message(const std::vector<AddonInstallReport>& reports);

}  // namespace tessaline::installer
