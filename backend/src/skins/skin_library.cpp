#include "skins/skin_library.hpp"

#include <algorithm>

#include <sys/stat.h>

#include "packs/pack_localization.hpp"
#include "skins/app_skin_pack.hpp"
#include "skins/skin_files.hpp"
#include "skins/skin_places.hpp"
#include "skins/skin_png.hpp"
#include "support/game_json.hpp"
#include "support/text.hpp"

namespace tessaline::skins {

namespace fs = std::filesystem;

namespace {

struct FileFacts {
  std::uint64_t size = 0;
  SystemTime modified;
};

// Metadata of the path, links followed.
std::optional<FileFacts> file_facts(const fs::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  const auto since_epoch = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
  return FileFacts{static_cast<std::uint64_t>(info.st_size),
                   SystemTime(std::chrono::duration_cast<SystemTime::duration>(since_epoch))};
}

using json::text_ref;

std::string cut_at_last_dot(std::string_view text) { return file_name_stem(text); }

std::string underscores_to_blanks(std::string text) {
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

// A plain file (no folder, no link) whose name ends in ".png" in any letter case.
bool is_plain_png(const fs::directory_entry& entry, const std::string& name) {
  std::error_code ec;
  const auto status = entry.symlink_status(ec);
  if (ec || !fs::is_regular_file(status)) return false;
  return text::to_lower(name).ends_with(".png");
}

// The language files to try, worked out once per library read (they depend on config.json).
class LanguageCandidates {
 public:
  const std::vector<std::string>& get() {
    if (!candidates_) candidates_ = pack_lang_file_candidates(std::nullopt);
    return *candidates_;
  }

 private:
  std::optional<std::vector<std::string>> candidates_;
};

SkinLibraryEntry pack_skin_entry(const std::string& uuid, const fs::path& pack_folder, const std::string& pack_name,
                                 const fs::path& skin_path, const FileFacts& facts) {
  SkinLibraryEntry entry;
  entry.path = path_text(skin_path);
  entry.source = SkinSource::pack;
  entry.pack_name = pack_name;
  entry.pack_path = path_text(pack_folder);
  entry.size = facts.size;
  entry.last_modified = facts.modified;
  return entry;
}

std::optional<SkinPackEntry> read_pack(const fs::path& pack_folder, bool is_development, LanguageCandidates& languages) {
  const fs::path manifest_path = pack_folder / "manifest.json";
  std::error_code ec;
  if (!fs::exists(manifest_path, ec)) return std::nullopt;
  auto manifest = read_pack_json(manifest_path);
  if (!manifest || !manifest->is_object() || manifest->empty()) return std::nullopt;
  auto header = manifest->find("header");
  if (header == manifest->end() || !header->is_object() || header->empty()) return std::nullopt;
  const std::string* uuid_text = text_ref(*header, "uuid");
  if (!uuid_text) return std::nullopt;
  const std::string uuid = *uuid_text;
  const std::string* manifest_name = text_ref(*header, "name");

  const std::optional<Json> skins_json = read_pack_json(pack_folder / "skins.json");
  const Json empty = Json::object();
  const Json& skins_doc = skins_json ? *skins_json : empty;
  const std::string* serialize_name = text_ref(skins_doc, "serialize_name");
  const std::string* localization_name = text_ref(skins_doc, "localization_name");

  const Json* skins_list = nullptr;
  if (skins_doc.is_object() && !skins_doc.empty())
    if (auto it = skins_doc.find("skins"); it != skins_doc.end() && it->is_array()) skins_list = &*it;

  // The skins listed, and every text the pack's names need, gathered before any language file
  // is read: a pack may hold many large ones, and they are read one at a time until all are found.
  struct ListedSkin {
    const Json* element;
    const std::string* texture;
    fs::path path;
    FileFacts facts;
    const std::string* key;
  };
  std::vector<ListedSkin> listed;
  // The pack's line first, then its manifest name resolved.
  std::vector<std::vector<PackLangLookup>> requests(1);
  if (localization_name) requests[0].push_back({"skinpack." + *localization_name, true});
  if (manifest_name) requests[0].push_back({*manifest_name});
  if (skins_list) {
    for (const auto& element : *skins_list) {
      if (!element.is_object() || element.empty()) continue;
      const std::string* texture = text_ref(element, "texture");
      if (!texture) continue;
      fs::path skin_path = pack_folder / *texture;
      auto facts = file_facts(skin_path);
      if (!facts) continue;
      const std::string* skin_key = text_ref(element, "localization_name");
      listed.push_back({&element, texture, std::move(skin_path), *facts, skin_key});
      // The skin's own line first, then its key resolved.
      if (!skin_key) continue;
      auto& request = requests.emplace_back();
      if (serialize_name) request.push_back({"skin." + *serialize_name + "." + *skin_key, true});
      request.push_back({*skin_key});
    }
  }
  auto found = find_pack_lang_texts(pack_folder, languages.get(), requests);

  std::string folder_name = pack_folder.filename().native();
  if (!text::is_valid_utf8(folder_name)) folder_name.clear();

  std::string pack_name;
  if (found[0]) pack_name = std::move(found[0]->text);
  else if (manifest_name) pack_name = *manifest_name;
  else pack_name = folder_name;

  SkinPackEntry pack;
  pack.name = pack_name;
  pack.path = path_text(pack_folder);
  pack.uuid = uuid;
  pack.is_development = is_development;

  if (skins_list) {
    std::size_t next_request = 1;
    for (const auto& skin : listed) {
      SkinLibraryEntry entry = pack_skin_entry(uuid, pack_folder, pack_name, skin.path, skin.facts);
      if (skin.key) {
        // Without a language file, or with a key found nowhere (or naming itself), the key
        // with blanks for underscores; the skin's own line is taken as it is.
        const auto& named = found[next_request++];
        const bool own_line = named && serialize_name && named->lookup == 0;
        entry.name = named && (own_line || named->text != *skin.key) ? named->text : underscores_to_blanks(*skin.key);
      } else {
        entry.name = cut_at_last_dot(*skin.texture);
      }
      entry.model_type = model_type_from_entry(*skin.element);
      entry.minecraft_skin_id =
          uuid + "." + (skin.key && !skin.key->empty() ? *skin.key : cut_at_last_dot(*skin.texture));
      entry.id = uuid + ":" + *skin.texture;
      if (const std::string* geometry = text_ref(*skin.element, "geometry")) entry.geometry = *geometry;
      pack.skins.push_back(std::move(entry));
    }
    return pack;
  }

  // No usable skins.json: the pack's loose PNGs, except its icon.
  for (fs::directory_iterator it(pack_folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = text::to_valid_utf8(it->path().filename().native());
    if (!is_plain_png(*it, name) || text::to_lower(name) == "pack_icon.png") continue;
    auto facts = file_facts(it->path());
    if (!facts) continue;
    SkinLibraryEntry entry = pack_skin_entry(uuid, pack_folder, pack_name, it->path(), *facts);
    entry.id = uuid + ":" + name;
    entry.minecraft_skin_id = uuid + "." + cut_at_last_dot(name);
    entry.name = cut_at_last_dot(name);
    entry.model_type = detect_skin_model_type(it->path());
    pack.skins.push_back(std::move(entry));
  }
  return pack;
}

std::vector<SkinPackEntry> read_packs_root(const fs::path& game_folder, std::string_view folder_name,
                                           bool is_development, LanguageCandidates& languages) {
  std::vector<SkinPackEntry> packs;
  std::error_code ec;
  for (fs::directory_iterator it(game_folder / folder_name, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_error;
    const auto link_status = it->symlink_status(type_error);
    if (type_error) continue;
    bool folder = fs::is_directory(link_status);
    if (fs::is_symlink(link_status)) folder = fs::is_directory(it->status(type_error)) && !type_error;
    if (!folder) continue;
    if (auto pack = read_pack(it->path(), is_development, languages)) packs.push_back(std::move(*pack));
  }
  return packs;
}

}  // namespace

std::optional<Json> parse_json_strict(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  auto value = json::parse_text(bytes, json::ReadOptions{.duplicates = json::Duplicates::last_wins});
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::optional<Json> read_json_strict(const fs::path& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return std::nullopt;
  return parse_json_strict(*bytes);
}

SystemTime file_modified_time(const fs::path& path) {
  if (auto facts = file_facts(path)) return facts->modified;
  return std::chrono::system_clock::now();
}

std::string file_modified_rfc3339(const fs::path& path) { return format_rfc3339_offset(file_modified_time(path)); }

std::string model_type_from_entry(const Json& entry) {
  if (const std::string* geometry = text_ref(entry, "geometry"))
    if (text::to_lower(*geometry).find("slim") != std::string::npos) return "slim";
  if (const std::string* type = text_ref(entry, "type")) {
    const std::string lower = text::to_lower(*type);
    if (lower.find("slim") != std::string::npos || text::ascii_iequals(*type, "alex")) return "slim";
  }
  return "classic";
}

std::optional<SkinPackEntry> read_skin_pack(const fs::path& pack_folder, bool is_development) {
  LanguageCandidates languages;
  return read_pack(pack_folder, is_development, languages);
}

std::vector<SkinPackEntry> read_skin_packs_root(const fs::path& game_folder, std::string_view folder_name,
                                                bool is_development) {
  LanguageCandidates languages;
  return read_packs_root(game_folder, folder_name, is_development, languages);
}

std::vector<SkinLibraryEntry> read_custom_skins() {
  const fs::path folder = custom_skins_dir();
  std::vector<std::pair<std::string, SkinLibraryEntry>> listed;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = text::to_valid_utf8(it->path().filename().native());
    if (!is_plain_png(*it, name)) continue;
    const fs::path path = folder / it->path().filename();
    auto facts = file_facts(path);
    if (!facts) continue;
    SkinLibraryEntry entry;
    entry.id = "custom:" + name;
    entry.name = cut_at_last_dot(name);
    entry.path = path_text(path);
    entry.source = SkinSource::custom;
    entry.model_type = detect_skin_model_type(path);
    entry.size = facts->size;
    entry.last_modified = facts->modified;
    listed.emplace_back(format_rfc3339_offset(facts->modified), std::move(entry));
  }
  std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<SkinLibraryEntry> out;
  out.reserve(listed.size());
  for (auto& [text, entry] : listed) out.push_back(std::move(entry));
  return out;
}

SkinLibrary read_skin_library_at(const fs::path& game_folder) {
  LanguageCandidates languages;
  SkinLibrary library;
  library.packs = read_packs_root(game_folder, "skin_packs", false, languages);
  auto development = read_packs_root(game_folder, "development_skin_packs", true, languages);
  std::move(development.begin(), development.end(), std::back_inserter(library.packs));
  library.custom_skins = read_custom_skins();
  return library;
}

SkinLibrary read_skin_library(std::optional<std::string_view> minecraft_path) {
  return read_skin_library_at(game_com_mojang_dir(minecraft_path));
}

}  // namespace tessaline::skins
