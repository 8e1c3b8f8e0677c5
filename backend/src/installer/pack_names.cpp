/*
 * Turns a pack root into a display string by trying its possible names in order and cleaning them
 * for use as a file name. Language files are picked out of the entries in memory, parsed into maps
 * by the localization code, and consulted only when the manifest name looks like a language key.
 * Nothing is kept between calls, so each lookup of such a key scans the entries again.
 */
#include "installer/pack_names.hpp"

#include "installer/naming.hpp"
#include "support/text.hpp"

namespace tessaline::installer {

std::map<std::string, std::string> root_lang_files(const PackInstallRoot& root) {
  std::map<std::string, std::string> files;
  if (!root.entries) return files;
  const std::string prefix = root.root.empty() ? std::string() : text::to_lower(root.root) + "/";
  for (const SourceEntry& entry : *root.entries) {
    if (entry.is_dir) continue;
    std::string_view rest = entry.path_key;
    if (!prefix.empty()) {
      if (!rest.starts_with(prefix)) continue;
      rest.remove_prefix(prefix.size());
    }
    if (!rest.starts_with("texts/") || !rest.ends_with(".lang")) continue;
    // Position 6 is just past "texts/", so a further slash means a subfolder: "texts/en_us.lang"
    // is taken, "texts/old/en_us.lang" is not.
    if (rest.find('/', 6) != std::string_view::npos) continue;
    files.insert_or_assign("texts/" + entry.components.back(), entry.content);
  }
  return files;
}

std::optional<std::vector<LanguageMap>> root_lang_maps(const PackInstallRoot& root,
                                                       const std::vector<std::string>& lang_candidates) {
  const auto files = root_lang_files(root);
  if (files.empty()) return std::nullopt;
  return load_pack_lang_maps_from_files(files, lang_candidates);
}

std::string pack_display_name(const PackInstallRoot& root, const std::vector<std::string>& lang_candidates) {
  std::string name;
  if (root.name && !root.name->empty()) {
    name = *root.name;
    if (looks_like_lang_key(name)) {
      // Without language maps the key itself stays as the name and is still cleaned below.
      if (auto maps = root_lang_maps(root, lang_candidates)) name = resolve_lang_text(name, *maps);
    }
  }
  if (std::string safe = text::trim(replace_invalid_file_name_chars(name)); !safe.empty()) return safe;
  if (std::string uuid = safe_folder_name(root.uuid); !uuid.empty()) return uuid;
  return source_display_label(root.root, root.source_file, "Pack");
}

std::string pack_display_name(const PackInstallRoot& root) {
  return pack_display_name(root, pack_lang_file_candidates(std::nullopt));
}

}  // namespace tessaline::installer
