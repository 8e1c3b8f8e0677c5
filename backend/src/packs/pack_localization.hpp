#pragma once

// Localised pack texts. A manifest often names its pack by a key (pack.name) whose text lives in
// the pack's texts/<locale>.lang files; this module lists the language files to try for the
// application's language, reads a pack's files in that order and resolves keys through them.
// Nothing here reports errors: unreadable files are skipped and unknown keys come back as given.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaline {

// ------------------------------------------------------------------ language file candidates

// Where the language comes from when the caller gives none.
struct LanguageSources {
  // config.json of the application, read for its "language" key; none skips that step.
  std::optional<std::filesystem::path> config_file;
  // The system's preferred interface languages, most preferred first.
  std::vector<std::string> system_languages;
};

// The system's preferred interface languages from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, as
// tags without codeset or modifier ("de_AT"); empty for the C locale or when nothing is set.
std::vector<std::string> system_preferred_languages();

// config.json in the application's data folder and the system's languages.
LanguageSources default_language_sources();

// The relative language files to try inside a pack, most preferred first, always ending with
// texts/en_US.lang, texts/en_GB.lang and texts/en.lang. The language is the given text unless it
// is blank or "system"; without one, config.json's "language" (unless blank or "system"); then
// the system's first preferred language; then en-US.
std::vector<std::string> pack_lang_file_candidates(std::optional<std::string_view> language);
std::vector<std::string> pack_lang_file_candidates(std::optional<std::string_view> language,
                                                   const LanguageSources& sources);

// The candidate list for one language tag such as fr_CA, zh-Hant-TW or es-419.
std::vector<std::string> lang_file_candidates_for_tag(std::string_view tag);

// ------------------------------------------------------------------ .lang files

// One .lang file: key to text, keys compared exactly.
using LanguageMap = std::unordered_map<std::string, std::string>;

// The most keys kept of one .lang file: far above the game's own (some tens of thousands), while
// a file of short lines within the game file limit would hold millions, each a map entry.
inline constexpr std::size_t kLangKeyLimit = 200'000;

// What reading a .lang file of `size` bytes and its map hold at their peak, taken from the game
// file budget (game_file_budget()) while the map is held.
std::uint64_t lang_file_read_memory(std::uint64_t size);

// key=value lines; comment lines (#, ;, //), blank lines and lines without a key or value are
// skipped; a later key replaces an earlier one. New keys past kLangKeyLimit are ignored.
LanguageMap parse_lang_file(std::string_view text);

// Backslashes to "/", leading "./" removed, outer white space trimmed.
std::string normalize_pack_relative_path(std::string_view path);

// A .lang file directly inside texts/ (letter case ignored).
bool is_lang_entry_path(std::string_view normalized_path);

// The pack's language files that hold at least one pair, most preferred first: those matching
// the candidates of the language (letter case ignored), then every other one of the pack as a
// last resort. Absent when none yields a pair.
std::optional<std::vector<LanguageMap>> load_pack_lang_maps(const std::filesystem::path& pack_folder,
                                                            std::optional<std::string_view> language);
std::optional<std::vector<LanguageMap>> load_pack_lang_maps_for(const std::filesystem::path& pack_folder,
                                                                const std::vector<std::string>& candidates);
// The same for a pack whose files are still in memory (relative path -> bytes, paths such as
// "texts/en_US.lang"); only those files are read.
std::optional<std::vector<LanguageMap>> load_pack_lang_maps_from_files(const std::map<std::string, std::string>& files,
                                                                       const std::vector<std::string>& candidates);

// The texts as resolve_lang_text gives them over the maps load_pack_lang_maps_for reads, with
// only one language file read and held at a time, and none after every text is found by its own
// key: a pack may hold many large ones.
std::vector<std::string> resolve_pack_lang_texts(const std::filesystem::path& pack_folder,
                                                 const std::vector<std::string>& candidates,
                                                 const std::vector<std::string>& texts);

// One way a text may be found in a pack's language files: by `text` as it is, or by the keys
// resolve_lang_text tries for it.
struct PackLangLookup {
  std::string text;
  bool exact = false;
};

// Which lookup of a request found its text, and the text.
struct PackLangFound {
  std::size_t lookup = 0;
  std::string text;
};

// For each request (its lookups, the preferred first), the first lookup found in the maps
// load_pack_lang_maps_for reads, each found as resolve_lang_text (or, exact, the first map holding
// the key) would over all of them; nothing when none is. The files are read one at a time, and
// none after the first lookup of every request that has a key is found by its own key: the later
// lookups of a request count only when that one is found in no file.
std::vector<std::optional<PackLangFound>> find_pack_lang_texts(
    const std::filesystem::path& pack_folder, const std::vector<std::string>& candidates,
    const std::vector<std::vector<PackLangLookup>>& requests);

// Whether a manifest text is to be looked up as a key rather than shown as it is: trimmed, not
// empty and without a space, and either holding a "." or starting with "%", or made only of ASCII
// letters, digits, "-", "_" and "." (a single word such as MyPack counts).
bool looks_like_lang_key(std::string_view text);

// The text of a key such as "pack.name" or "%pack.name%"; the text unchanged when no map holds it.
std::string resolve_lang_text(std::string_view text, const std::vector<LanguageMap>& maps);
std::vector<std::string> resolve_lang_texts(const std::vector<std::string>& texts, const std::vector<LanguageMap>& maps);

}  // namespace tessaline
