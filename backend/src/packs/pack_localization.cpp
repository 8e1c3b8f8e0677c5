#include "packs/pack_localization.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <system_error>
#include <unordered_set>

#include "platform/known_folders.hpp"
#include "support/file_store.hpp"
#include "support/game_json.hpp"
#include "support/json.hpp"
#include "support/text.hpp"

namespace tessaline {

namespace fs = std::filesystem;

namespace {

const std::vector<std::string>& english_fallbacks() {
  static const std::vector<std::string> paths = {"texts/en_US.lang", "texts/en_GB.lang", "texts/en.lang"};
  return paths;
}

struct DefaultRegions {
  std::string_view language;
  std::vector<std::string_view> regions;
};

const std::vector<DefaultRegions>& default_regions() {
  static const std::vector<DefaultRegions> table = {
      {"ar", {"SA"}},       {"de", {"DE"}}, {"en", {"US", "GB"}}, {"es", {"ES", "MX"}},
      {"fr", {"FR"}},       {"id", {"ID"}}, {"it", {"IT"}},       {"ja", {"JP"}},
      {"ko", {"KR"}},       {"pt", {"BR", "PT"}},                 {"ru", {"RU"}},
      {"zh", {"CN", "TW"}},
  };
  return table;
}

using text::is_ascii_letter;
using text::is_ascii_digit;

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

void push_unique(std::vector<std::string>& list, std::string value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
}

// A usable language text: not blank and not "system".
std::optional<std::string> usable_language(std::string_view text) {
  std::string trimmed = text::trim(text);
  if (trimmed.empty() || text::ascii_iequals(trimmed, "system")) return std::nullopt;
  return trimmed;
}

std::optional<std::string> read_utf8_file(const fs::path& path) {
  auto file = read_regular_file(path, kGameFileLimit);
  if (file.error != 0 || !text::is_valid_utf8(file.bytes)) return std::nullopt;
  return std::move(file.bytes);
}

std::optional<std::string> configured_language(const fs::path& config_file) {
  auto text = read_utf8_file(config_file);
  if (!text) return std::nullopt;
  auto value = json::parse_text(*text);
  if (!value || !value->is_object()) return std::nullopt;
  auto it = value->find("language");
  if (it == value->end() || !it->is_string()) return std::nullopt;
  return usable_language(it->get_ref<const std::string&>());
}

// "de_AT.UTF-8@euro" -> "de_AT"; nothing for the C locale.
std::optional<std::string> locale_tag(std::string_view value) {
  value = value.substr(0, value.find_first_of(".@"));
  if (value.empty() || value == "C" || value == "POSIX") return std::nullopt;
  return std::string(value);
}

std::string env_text(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string lower_normalized(std::string_view path) { return text::to_lower(normalize_pack_relative_path(path)); }

}  // namespace

// ------------------------------------------------------------------ language file candidates

std::vector<std::string> system_preferred_languages() {
  // gettext's rule: the messages locale decides, and LANGUAGE refines it unless that is C.
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = env_text(name);
    if (!locale.empty()) break;
  }
  auto main_tag = locale_tag(locale);
  if (!main_tag) return {};
  std::vector<std::string> languages;
  const std::string list = env_text("LANGUAGE");
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t colon = list.find(':', start);
    if (colon == std::string::npos) colon = list.size();
    if (auto tag = locale_tag(std::string_view(list).substr(start, colon - start))) push_unique(languages, *tag);
    start = colon + 1;
  }
  push_unique(languages, *main_tag);
  return languages;
}

LanguageSources default_language_sources() {
  return LanguageSources{platform::app_data_dir() / "config.json", system_preferred_languages()};
}

std::vector<std::string> pack_lang_file_candidates(std::optional<std::string_view> language) {
  // The data folder is only looked up (and created) when the file is needed.
  if (language)
    if (auto tag = usable_language(*language)) return lang_file_candidates_for_tag(*tag);
  return pack_lang_file_candidates(language, default_language_sources());
}

std::vector<std::string> pack_lang_file_candidates(std::optional<std::string_view> language,
                                                   const LanguageSources& sources) {
  std::optional<std::string> tag;
  bool follow_system = false;
  if (language) {
    const std::string trimmed = text::trim(*language);
    if (text::ascii_iequals(trimmed, "system")) follow_system = true;
    else if (!trimmed.empty()) tag = trimmed;
  }
  if (!tag && !follow_system && sources.config_file) tag = configured_language(*sources.config_file);
  if (!tag && !sources.system_languages.empty()) tag = sources.system_languages.front();
  return lang_file_candidates_for_tag(tag ? *tag : "en-US");
}

std::vector<std::string> lang_file_candidates_for_tag(std::string_view tag) {
  std::string spelled = text::trim(tag);
  std::replace(spelled.begin(), spelled.end(), '_', '-');
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= spelled.size()) {
    std::size_t dash = spelled.find('-', start);
    if (dash == std::string::npos) dash = spelled.size();
    std::string part = text::trim(std::string_view(spelled).substr(start, dash - start));
    if (!part.empty()) parts.push_back(std::move(part));
    start = dash + 1;
  }

  std::vector<std::string> paths;
  const bool usable_code = !parts.empty() && (parts[0].size() == 2 || parts[0].size() == 3) &&
                           std::all_of(parts[0].begin(), parts[0].end(), is_ascii_letter);
  if (usable_code) {
    const std::string code = text::ascii_lower(parts[0]);
    std::optional<std::string> region;
    for (std::size_t i = 1; i < parts.size() && !region; ++i) {
      const std::string& p = parts[i];
      if ((p.size() == 2 && std::all_of(p.begin(), p.end(), is_ascii_letter)) ||
          (p.size() == 3 && std::all_of(p.begin(), p.end(), is_ascii_digit)))
        region = ascii_upper(p);
    }

    std::vector<std::string> regions;
    if (region) regions.push_back(*region);
    if (code.size() == 2)
      for (const auto& entry : default_regions())
        if (entry.language == code)
          for (auto r : entry.regions)
            if (!region || r != *region) regions.emplace_back(r);

    std::vector<std::string> locales;
    for (const auto& r : regions) push_unique(locales, code + "_" + r);
    push_unique(locales, code);

    for (const auto& locale : locales) {
      const std::string candidate = text::trim(locale);
      if (candidate.empty()) continue;
      const std::size_t underscore = candidate.find('_');
      if (underscore == std::string::npos) {
        push_unique(paths, "texts/" + text::ascii_lower(candidate) + ".lang");
        continue;
      }
      if (underscore == 0 || underscore + 1 == candidate.size()) continue;
      const std::string lang = text::ascii_lower(candidate.substr(0, underscore));
      const std::string upper = ascii_upper(candidate.substr(underscore + 1));
      const std::string lower = text::ascii_lower(candidate.substr(underscore + 1));
      push_unique(paths, "texts/" + lang + "_" + upper + ".lang");
      push_unique(paths, "texts/" + lang + "_" + lower + ".lang");
      push_unique(paths, "texts/" + lang + "-" + upper + ".lang");
      push_unique(paths, "texts/" + lang + "-" + lower + ".lang");
    }
  }
  for (const auto& fallback : english_fallbacks()) push_unique(paths, fallback);
  return paths;
}

// ------------------------------------------------------------------ .lang files

std::uint64_t lang_file_read_memory(std::uint64_t size) {
  // The text, a line at a time beside it, and a map entry for each key kept.
  return 2 * size + 192 * std::min<std::uint64_t>(size / 4, kLangKeyLimit) + 4096;
}

LanguageMap parse_lang_file(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  LanguageMap map;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string line = text::trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';' || line.starts_with("//")) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = text::trim(std::string_view(line).substr(0, equals));
    std::string value = text::trim(std::string_view(line).substr(equals + 1));
    if (key.empty() || value.empty()) continue;
    if (map.size() >= kLangKeyLimit && !map.contains(key)) continue;
    map.insert_or_assign(std::move(key), std::move(value));
  }
  return map;
}

std::string normalize_pack_relative_path(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  std::string_view rest(out);
  while (rest.starts_with("./")) rest.remove_prefix(2);
  return text::trim(rest);
}

bool is_lang_entry_path(std::string_view normalized_path) {
  const std::string lower = text::to_lower(normalized_path);
  if (!lower.starts_with("texts/") || !lower.ends_with(".lang")) return false;
  return lower.find('/', 6) == std::string::npos;
}

std::optional<std::vector<LanguageMap>> load_pack_lang_maps(const fs::path& pack_folder,
                                                            std::optional<std::string_view> language) {
  return load_pack_lang_maps_for(pack_folder, pack_lang_file_candidates(language));
}

namespace {

// A language file's text, and the share of the game file budget its reading and map hold (none
// for files already in memory).
struct LangFileRead {
  MemoryBudget::Lease lease;
  std::optional<std::string> text;
};
using LangFileReader = std::function<LangFileRead(const std::string& normalized_path)>;

// The walk shared by packs on disk and packs still inside an install source: the files matching
// the candidates first, then every other one in path order, each once. `visit` gets the map of
// each file that holds a pair, one at a time, and says whether the walk goes on.
void walk_lang_maps(const std::vector<std::string>& found, const std::vector<std::string>& candidates,
                    const LangFileReader& read, const std::function<bool(LanguageMap&&)>& visit) {
  std::vector<std::string> order;
  if (found.empty()) {
    order = candidates;
  } else {
    for (const auto& candidate : candidates) {
      const std::string wanted = lower_normalized(candidate);
      for (const auto& file : found)
        if (text::to_lower(file) == wanted) {
          order.push_back(file);
          break;
        }
    }
    std::vector<std::string> sorted = found;
    std::sort(sorted.begin(), sorted.end());
    order.insert(order.end(), sorted.begin(), sorted.end());
  }

  std::unordered_set<std::string> walked;
  for (const auto& path : order) {
    if (!walked.insert(lower_normalized(path)).second) continue;
    LangFileRead file = read(normalize_pack_relative_path(path));
    if (!file.text) continue;
    LanguageMap map = parse_lang_file(*file.text);
    file.text.reset();
    if (!map.empty() && !visit(std::move(map))) return;
  }
}

std::optional<std::vector<LanguageMap>> collect_lang_maps(const std::vector<std::string>& found,
                                                          const std::vector<std::string>& candidates,
                                                          const LangFileReader& read) {
  std::vector<LanguageMap> maps;
  walk_lang_maps(found, candidates, read, [&](LanguageMap&& map) {
    maps.push_back(std::move(map));
    return true;
  });
  if (maps.empty()) return std::nullopt;
  return maps;
}

// The language files directly in the pack's texts folder, and how to read one of them.
std::vector<std::string> pack_lang_files(const fs::path& pack_folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (fs::directory_iterator it(pack_folder / "texts", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_error;
    if (it->is_directory(type_error)) continue;
    const std::string name = text::to_valid_utf8(it->path().filename().native());
    if (!text::to_lower(name).ends_with(".lang")) continue;
    std::string path = normalize_pack_relative_path("texts/" + name);
    if (is_lang_entry_path(path)) found.push_back(std::move(path));
  }
  return found;
}

LangFileReader pack_file_reader(const fs::path& pack_folder) {
  return [pack_folder](const std::string& normalized) {
    fs::path file = pack_folder;
    std::size_t start = 0;
    while (start <= normalized.size()) {
      std::size_t slash = normalized.find('/', start);
      if (slash == std::string::npos) slash = normalized.size();
      if (slash > start) file /= normalized.substr(start, slash - start);
      start = slash + 1;
    }
    LangFileRead read;
    read.lease = game_file_budget().take(lang_file_read_memory(game_file_size(file)));
    read.text = read_utf8_file(file);
    return read;
  };
}

// The keys a text is looked up by, in the order they count: the trimmed text, then without a
// leading, a trailing and both "%".
std::vector<std::string> lang_lookup_keys(std::string_view input) {
  const std::string t = text::trim(input);
  std::vector<std::string> keys = {t};
  const bool leading = t.starts_with('%');
  const bool trailing = t.ends_with('%');
  if (leading) keys.push_back(t.substr(1));
  if (trailing) keys.push_back(t.substr(0, t.size() - 1));
  if (leading && trailing && t.size() > 2) keys.push_back(t.substr(1, t.size() - 2));
  std::vector<std::string> unique;
  for (auto& key : keys)
    if (!key.empty()) push_unique(unique, std::move(key));
  return unique;
}

}  // namespace

std::optional<std::vector<LanguageMap>> load_pack_lang_maps_for(const fs::path& pack_folder,
                                                                const std::vector<std::string>& candidates) {
  return collect_lang_maps(pack_lang_files(pack_folder), candidates, pack_file_reader(pack_folder));
}

std::vector<std::optional<PackLangFound>> find_pack_lang_texts(
    const fs::path& pack_folder, const std::vector<std::string>& candidates,
    const std::vector<std::vector<PackLangLookup>>& requests) {
  // A lookup's earliest key found so far, in the earliest map holding it: a later map only
  // counts for an earlier key, so the outcome is resolve_lang_text's over all the maps.
  struct Lookup {
    std::vector<std::string> keys;
    std::size_t found = SIZE_MAX;
    std::string value;
  };
  std::vector<std::vector<Lookup>> lookups;
  lookups.reserve(requests.size());
  for (const auto& request : requests) {
    auto& request_lookups = lookups.emplace_back();
    for (const auto& lookup : request) {
      std::vector<std::string> keys;
      if (lookup.exact) keys = {lookup.text};
      else if (!lookup.text.empty()) keys = lang_lookup_keys(lookup.text);
      std::erase(keys, std::string());
      request_lookups.push_back({std::move(keys)});
    }
  }
  // A request is answered once its first lookup that can be found is found by its first key.
  auto answered = [](const std::vector<Lookup>& request) {
    for (const auto& lookup : request)
      if (!lookup.keys.empty()) return lookup.found == 0;
    return true;
  };
  auto all_answered = [&] { return std::ranges::all_of(lookups, answered); };
  if (!all_answered()) {
    walk_lang_maps(pack_lang_files(pack_folder), candidates, pack_file_reader(pack_folder), [&](LanguageMap&& map) {
      for (auto& request : lookups) {
        if (answered(request)) continue;
        for (auto& lookup : request)
          for (std::size_t k = 0; k < std::min(lookup.found, lookup.keys.size()); ++k)
            if (auto it = map.find(lookup.keys[k]); it != map.end()) {
              lookup.found = k;
              lookup.value = it->second;
              break;
            }
      }
      return !all_answered();
    });
  }
  std::vector<std::optional<PackLangFound>> out(requests.size());
  for (std::size_t r = 0; r < lookups.size(); ++r)
    for (std::size_t l = 0; l < lookups[r].size(); ++l)
      if (lookups[r][l].found != SIZE_MAX) {
        out[r] = PackLangFound{l, std::move(lookups[r][l].value)};
        break;
      }
  return out;
}

std::vector<std::string> resolve_pack_lang_texts(const fs::path& pack_folder,
                                                 const std::vector<std::string>& candidates,
                                                 const std::vector<std::string>& texts) {
  std::vector<std::vector<PackLangLookup>> requests;
  requests.reserve(texts.size());
  for (const auto& text : texts) requests.push_back({PackLangLookup{text}});
  auto found = find_pack_lang_texts(pack_folder, candidates, requests);
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) out.push_back(found[i] ? std::move(found[i]->text) : texts[i]);
  return out;
}

std::optional<std::vector<LanguageMap>> load_pack_lang_maps_from_files(const std::map<std::string, std::string>& files,
                                                                       const std::vector<std::string>& candidates) {
  std::map<std::string, const std::string*> by_path;
  std::vector<std::string> found;
  for (const auto& [key, bytes] : files) {
    std::string path = normalize_pack_relative_path(key);
    if (!is_lang_entry_path(path)) continue;
    by_path.emplace(path, &bytes);
    found.push_back(std::move(path));
  }
  if (found.empty()) return std::nullopt;
  return collect_lang_maps(found, candidates, [&](const std::string& normalized) {
    LangFileRead read;
    auto it = by_path.find(normalized);
    if (it != by_path.end() && text::is_valid_utf8(*it->second)) read.text = *it->second;
    return read;
  });
}

bool looks_like_lang_key(std::string_view input) {
  const std::string t = text::trim(input);
  if (t.empty() || t.find(' ') != std::string::npos) return false;
  if (t.find('.') != std::string::npos || t.starts_with('%')) return true;
  return std::ranges::all_of(t, [](char c) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return alnum || c == '-' || c == '_';
  });
}

std::string resolve_lang_text(std::string_view input, const std::vector<LanguageMap>& maps) {
  if (input.empty()) return {};
  for (const auto& key : lang_lookup_keys(input))
    for (const auto& map : maps)
      if (auto it = map.find(key); it != map.end()) return it->second;
  return std::string(input);
}

std::vector<std::string> resolve_lang_texts(const std::vector<std::string>& texts, const std::vector<LanguageMap>& maps) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const auto& text : texts) out.push_back(resolve_lang_text(text, maps));
  return out;
}

}  // namespace tessaline
