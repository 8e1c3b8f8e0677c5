#pragma once

// The name an installed pack is shown under (target records, detail lines, the report). A
// manifest often names its pack by a language key whose text lives in the pack's texts/*.lang
// files; those are read from the source's entries before anything is written.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "installer/records.hpp"
#include "packs/pack_localization.hpp"

namespace tessaline::installer {

// The root's top-level language files, keyed "texts/<file name as stored>"; a later entry of the
// same key wins.
std::map<std::string, std::string> root_lang_files(const PackInstallRoot& root);

// The root's language maps, most preferred first, for the given language file candidates
// (`pack_lang_file_candidates`); absent when no file yields a pair.
std::optional<std::vector<LanguageMap>> root_lang_maps(const PackInstallRoot& root,
                                                       const std::vector<std::string>& lang_candidates);

// Never empty and safe as a file name: the manifest name (a language key resolved), else the
// UUID, else the root's folder or the source's name, else "Pack". The one-argument form uses the
// application's language.
std::string pack_display_name(const PackInstallRoot& root, const std::vector<std::string>& lang_candidates);
std::string pack_display_name(const PackInstallRoot& root);

}  // namespace tessaline::installer
