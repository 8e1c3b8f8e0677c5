/*
 * Turns source paths, display names and counts into the texts the installer shows and the folder
 * names it uses. pack_folder_base_name tries one candidate after another through
 * folder_name_from_display_name, which strips style codes and ends in safe_folder_name; an empty
 * result moves on to the next candidate. unique_folder_name can then turn such a base into a name
 * that is free in a given folder. Most helpers work on the text alone, while unique_folder_name
 * and is_installable_path also look at the disk.
 */
#include "installer/naming.hpp"

#include <algorithm>
#include <array>
#include <system_error>

#include "packs/pack_localization.hpp"
#include "support/text.hpp"

namespace tessaline::installer {

namespace fs = std::filesystem;

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

using text::is_ascii_letter;

// Takes an unsigned char because bytes of multi-byte characters would be negative in a signed char
// and pass for control characters in the test against 0x20.
bool is_invalid_file_name_char(unsigned char c) {
  switch (c) {
    case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
      return true;
    default:
      return c < 0x20;
  }
}

// A style code letter after "§": 0-9, a-g, k-o, r, x in either case.
bool is_formatting_code(char c) {
  const char lower = text::ascii_lower(c);
  return (lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'g') || (lower >= 'k' && lower <= 'o') ||
         lower == 'r' || lower == 'x';
}

// The result is a view into `path`, so the caller's text must outlive it.
std::string_view last_virtual_segment(std::string_view path) {
  const std::size_t at = path.rfind(kVirtualPathSeparator);
  return at == std::string_view::npos ? path : path.substr(at + kVirtualPathSeparator.size());
}

}  // namespace

std::string path_file_name(std::string_view path) {
  const std::size_t at = path.find_last_of("/\\");
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

// Looks at the file name only, so a dot in a folder name does not count: "a.b/c" has no extension.
// The last dot decides: "a.b.zip" gives ".zip".
std::string path_extension(std::string_view path) {
  const std::string name = path_file_name(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot);
}

// The extension is always a suffix of the name, so the subtraction cannot wrap. A name such as
// ".mcpack" has no extension and stays whole.
std::string path_file_stem(std::string_view path) {
  std::string name = path_file_name(path);
  name.resize(name.size() - path_extension(name).size());
  return name;
}

std::string replace_invalid_file_name_chars(std::string_view name) {
  // Every character to replace is ASCII, so bytes of multi-byte characters are never touched.
  std::string out(name);
  for (char& c : out)
    if (is_invalid_file_name_char(static_cast<unsigned char>(c))) c = '_';
  return out;
}

// Replacement comes before trimming, so a leading tab turns into "_" and is kept, while outer
// spaces are removed.
std::string safe_folder_name(std::string_view name) { return text::trim(replace_invalid_file_name_chars(name)); }

std::string folder_name_from_display_name(std::string_view display_name) {
  static constexpr std::string_view kSection = "\xc2\xa7";  // §
  std::string out;
  out.reserve(display_name.size());
  std::size_t at = 0;
  while (at < display_name.size()) {
    // In UTF-8 the byte 0xC2 only starts a character, so this bytewise search cannot match inside
    // another one.
    if (!display_name.substr(at).starts_with(kSection)) {
      out.push_back(display_name[at++]);
      continue;
    }
    const std::size_t next = at + kSection.size();
    // A "§" at the very end has nothing after it to test, so it is kept and the read below stays
    // within the text.
    if (next >= display_name.size()) {
      out += kSection;
      break;
    }
    if (is_formatting_code(display_name[next])) {
      at = next + 1;
      continue;
    }
    // Not a code: keep "§" and the whole character after it, so a following "§" is not paired.
    const std::size_t length = std::max<std::size_t>(1, text::utf8_sequence_length(display_name.substr(next)));
    out += display_name.substr(at, kSection.size() + length);
    at = next + length;
  }
  return safe_folder_name(out);
}

std::string virtual_path_outer(std::string_view path) {
  const std::size_t at = path.find(kVirtualPathSeparator);
  return text::trim(at == std::string_view::npos ? path : path.substr(0, at));
}

std::string virtual_path_tail(std::string_view path) { return std::string(last_virtual_segment(path)); }

// With an empty root, "a.mcaddon :: Ocean.mcpack" gives "Ocean". A source that is a plain folder
// keeps its dots, so "Ocean.v2" stays "Ocean.v2".
std::string pack_folder_base_name(std::string_view root, std::string_view source, bool source_is_archive,
                                  std::string_view fallback) {
  if (std::string name = folder_name_from_display_name(path_file_name(root)); !name.empty()) return name;
  const std::string segment = text::trim(last_virtual_segment(source));
  // A virtual path names an entry inside an archive, so it loses its extension even when the flag
  // is false.
  const bool archive = source_is_archive || source.find(kVirtualPathSeparator) != std::string_view::npos;
  if (std::string name = folder_name_from_display_name(archive ? path_file_stem(segment) : path_file_name(segment));
      !name.empty())
    return name;
  return std::string(fallback);
}

// Unlike pack_folder_base_name, this keeps style codes and the archive extension: with an empty
// root, "Ocean.mcpack" stays "Ocean.mcpack".
std::string source_display_label(std::string_view root, std::string_view source_name, std::string_view fallback) {
  if (std::string label = safe_folder_name(path_file_name(root)); !label.empty()) return label;
  if (std::string label = safe_folder_name(path_file_name(last_virtual_segment(source_name))); !label.empty())
    return label;
  return std::string(fallback);
}

// Creates nothing, so the name is free only at the moment of the check; the caller must keep
// others from taking it before use.
std::string unique_folder_name(const fs::path& parent, std::string_view base,
                               const std::optional<fs::path>& reusable) {
  std::optional<std::string> reusable_name;
  if (reusable) {
    std::string name = reusable->filename().string();
    if (text::is_valid_utf8(name)) reusable_name = std::move(name);
  }
  for (std::uint64_t n = 0;; ++n) {
    std::string candidate(base);
    if (n > 0) candidate += " (" + std::to_string(n) + ")";
    // Tested before the disk, since the installed folder exists and would otherwise count as
    // taken. If "Ocean" belongs to another pack and the reusable folder is "ocean (1)", n = 1
    // matches and the installed spelling is returned.
    if (reusable_name && reusable_name->size() == candidate.size() && text::ascii_iequals(*reusable_name, candidate))
      return *reusable_name;
    // A dangling link still names something: writing through it must not happen.
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(parent / candidate, ec);
    // An error also ends the search, because a parent that cannot be examined could fail for every
    // n and the loop would not stop.
    if (ec || status.type() == fs::file_type::not_found) return candidate;
  }
}

std::string normalize_dir_path(std::string_view path) {
  const std::string trimmed = text::trim(path);
  if (trimmed.empty()) return {};
  const bool drive_root = trimmed.size() == 3 && is_ascii_letter(trimmed[0]) && trimmed[1] == ':' && is_separator(trimmed[2]);
  // Without this exception "C:/" would shrink to "C:" and "/" to nothing, and neither would name
  // its root any more.
  if (drive_root || (trimmed.size() == 1 && is_separator(trimmed[0]))) return trimmed;
  std::size_t end = trimmed.size();
  while (end > 0 && is_separator(trimmed[end - 1])) --end;
  return trimmed.substr(0, end);
}

bool is_installable_path(std::string_view path) {
  const std::string cleaned = normalize_dir_path(path);
  if (cleaned.empty()) return false;
  std::error_code ec;
  if (fs::is_directory(fs::path(cleaned), ec)) return true;
  // The list holds lower-case extensions and is compared exactly, so "Ocean.MCPACK" has to be
  // lowered first.
  return is_supported_archive_extension(text::to_lower(path_extension(cleaned)));
}

bool is_supported_archive_extension(std::string_view extension) {
  static constexpr std::array<std::string_view, 5> kExtensions = {".zip", ".mcpack", ".mcaddon", ".mcworld",
                                                                  ".mctemplate"};
  return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

// Results follow the order of the map's original keys, and keys that normalise to the same path
// are each listed.
std::vector<std::string> lang_file_paths(const std::map<std::string, std::string>& files) {
  std::vector<std::string> paths;
  for (const auto& [key, content] : files) {
    std::string normalized = normalize_pack_relative_path(key);
    if (is_lang_entry_path(normalized)) paths.push_back(std::move(normalized));
  }
  return paths;
}

// ------------------------------------------------------------------ numbers and messages

std::string format_grouped_count(std::uint64_t count, std::string_view language_tag) {
  static constexpr std::array<std::string_view, 12> kSpaceGrouped = {"fr", "ru", "sv", "fi", "et", "lv",
                                                                     "lt", "pl", "cs", "sk", "hu", "bg"};
  static constexpr std::array<std::string_view, 17> kDotGrouped = {"de", "it", "es", "nl", "pt", "da",
                                                                   "nb", "nn", "is", "ro", "sl", "hr",
                                                                   "sr", "el", "tr", "id", "vi"};
  // "fr_FR" and "fr-FR" both give "fr"; a tag without a separator is taken whole.
  const std::string language = text::ascii_lower(language_tag.substr(0, language_tag.find_first_of("_-")));
  auto listed = [&](const auto& list) {
    return language.size() == 2 && std::find(list.begin(), list.end(), language) != list.end();
  };
  std::string separator;
  // The language lists come before the search for "ch", so "fr-CH" gets the no-break space and
  // "rm-CH" the apostrophe.
  if (listed(kSpaceGrouped)) separator = "\xc2\xa0";  // no-break space
  else if (listed(kDotGrouped)) separator = ".";
  else if (text::ascii_lower(language_tag).find("ch") != std::string::npos) separator = "'";
  else separator = ",";

  const std::string digits = std::to_string(count);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where the digits left are a multiple of three: 1234567 gets one at i = 1
    // (6 left) and i = 4 (3 left), giving "1,234,567" with commas. The i > 0 test keeps "123" from
    // starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out.push_back(digits[i]);
  }
  return out;
}

std::string format_grouped_count(std::uint64_t count) {
  // Held in a variable because the view passed on below points into its first entry.
  const std::vector<std::string> languages = system_preferred_languages();
  return format_grouped_count(count, languages.empty() ? std::string_view("en-US") : std::string_view(languages.front()));
}

std::string install_batch_message(const std::vector<AddonInstallReport>& reports) {
  std::string message;
  for (const AddonInstallReport& report : reports) {
    if (!message.empty()) message += '\n';
    switch (report.status) {
      case InstallStatus::success: message += "Installed"; break;
      case InstallStatus::partial: message += "Partially installed"; break;
      default: message += "Failed"; break;
    }
    message += ": " + report.source_name;
    // A problem takes precedence over the targets, so a partly installed source with a problem
    // shows only the problem. Without one, the targets go on a second line, as in "Installed:
    // Ocean.mcpack - " followed by "Installed A, B".
    if (report.problem) {
      message += " - " + *report.problem;
    } else if (!report.installed_targets.empty()) {
      message += " - \nInstalled ";
      for (std::size_t i = 0; i < report.installed_targets.size(); ++i) {
        if (i > 0) message += ", ";
        message += report.installed_targets[i];
      }
    }
  }
  return message;
}

}  // namespace tessaline::installer
