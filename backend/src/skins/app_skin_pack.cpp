#include "skins/app_skin_pack.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <sys/stat.h>

#include <fmt/format.h>

#include "skins/skin_files.hpp"
#include "skins/skin_library.hpp"
#include "skins/skin_places.hpp"
#include "skins/skin_png.hpp"
#include "support/game_json.hpp"
#include "support/text.hpp"

namespace tessaline::skins {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSavedSkinName = "Saved Skin";
constexpr std::string_view kPackKeyPrefix = "skinpack.";

bool exists_no_follow(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool metadata_readable(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

std::string pack_line_key() { return std::string(kPackKeyPrefix) + std::string(kAppPackSerializeName); }

Json fixed_manifest() {
  Json manifest = Json::object();
  manifest["format_version"] = 1;
  manifest["header"] = Json{{"name", std::string(kAppPackFolderName)},
                            {"uuid", std::string(kAppPackHeaderUuid)},
                            {"version", Json::array({1, 0, 0})}};
  manifest["modules"] = Json::array({Json{{"type", "skin_pack"},
                                          {"uuid", std::string(kAppPackModuleUuid)},
                                          {"version", Json::array({1, 0, 0})}}});
  return manifest;
}

std::string cannot_read_text(std::string_view what, const fs::path& path) {
  return fmt::format("The {} at \"{}\" cannot be read. Fix or remove it before saving Tessaline skins.", what,
                     path_text(path));
}

using json::text_ref;

// A comma right before "}" or "]" (outside strings) dropped.
std::string drop_trailing_commas(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) out += text[++i];
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    if (c == ',') {
      const std::size_t next = text.find_first_not_of(" \t\r\n", i + 1);
      if (next != std::string_view::npos && (text[next] == '}' || text[next] == ']')) continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

std::optional<Json> read_pack_json(const fs::path& path) {
  if (auto value = read_json_file(path)) return value;
  auto bytes = read_whole_file(path);
  if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
  std::string_view body = *bytes;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  auto without_comments = strip_json_comments(body);
  if (!without_comments) return std::nullopt;
  return parse_json_lenient_bytes(drop_trailing_commas(*without_comments));
}

namespace {

std::string last_component(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::mutex& app_skin_pack_mutex() {
  static std::mutex mutex;
  return mutex;
}

fs::path app_skin_pack_dir(const fs::path& game_folder) {
  return game_folder / "skin_packs" / std::string(kAppPackFolderName);
}

std::string_view geometry_for_model(std::string_view model_type) {
  return model_type == "slim" ? kSlimGeometry : kClassicGeometry;
}

Json app_skin_pack_skins_json(const Json& skins) {
  return Json{{"localization_name", std::string(kAppPackSerializeName)},
              {"serialize_name", std::string(kAppPackSerializeName)},
              {"skins", skins}};
}

Result<AppSkinPackState> read_app_skin_pack(const fs::path& game_folder, bool with_language) {
  AppSkinPackState state;
  state.folder = app_skin_pack_dir(game_folder);

  // The manifest is read as leniently as skins.json, so that another pack's hand-edited manifest
  // is never mistaken for a broken one of ours and replaced.
  const fs::path manifest_path = state.folder / "manifest.json";
  if (auto manifest = read_pack_json(manifest_path)) {
    if (const auto header = manifest->is_object() ? manifest->find("header") : manifest->end();
        manifest->is_object() && header != manifest->end() && header->is_object()) {
      const std::string* uuid = text_ref(*header, "uuid");
      if (uuid && !uuid->empty() && *uuid != kAppPackHeaderUuid)
        return fail(fmt::format(
            "A different skin pack already exists at \"{}\". Move or rename it before saving Tessaline skins.",
            path_text(state.folder)));
    }
  }

  const fs::path skins_path = state.folder / "skins.json";
  if (exists_no_follow(skins_path)) {
    auto skins_doc = read_pack_json(skins_path);
    if (!skins_doc || !skins_doc->is_object()) return fail(cannot_read_text("skin list", skins_path));
    if (auto it = skins_doc->find("skins"); it != skins_doc->end() && it->is_array()) state.skins = *it;
  }

  if (with_language) {
    const fs::path lang_path = state.folder / "texts" / "en_US.lang";
    if (exists_no_follow(lang_path)) {
      auto lang = read_whole_file(lang_path);
      if (!lang || !text::is_valid_utf8(*lang)) return fail(cannot_read_text("language file", lang_path));
      state.language_text = std::move(*lang);
    }
  }
  return state;
}

Status refresh_app_skin_pack(const AppSkinPackState& state) {
  std::error_code ec;
  fs::create_directories(state.folder / "texts", ec);
  if (ec) return fail(io_error_text(ec));
  if (auto status = write_json_file(state.folder / "manifest.json", fixed_manifest()); !status) return status;
  if (auto status = write_json_file(state.folder / "skins.json", app_skin_pack_skins_json(state.skins)); !status)
    return status;
  if (auto status = write_json_file(state.folder / "texts" / "languages.json", Json::array({"en_US"})); !status)
    return status;
  const fs::path lang_path = state.folder / "texts" / "en_US.lang";
  if (!metadata_readable(lang_path))
    if (auto status = write_file_replacing(lang_path, pack_line_key() + "=" + std::string(kAppPackFolderName) + "\n");
        !status)
      return status;
  return ok();
}

Result<AppSkinPackState> write_app_skin_pack_manifest(const fs::path& game_folder) {
  auto state = read_app_skin_pack(game_folder, false);
  if (!state) return state;
  if (auto status = refresh_app_skin_pack(*state); !status) return fail(std::move(status.error()));
  return state;
}

std::string app_skin_label(std::string_view name) {
  std::string trimmed = text::trim(name);
  if (trimmed.empty()) trimmed = kSavedSkinName;
  return skin_file_stem(trimmed);
}

std::string app_skin_base_name(std::string_view label) {
  const std::string stem = skin_file_stem(label);
  std::string out;
  std::size_t at = 0;
  while (at < stem.size()) {
    const std::size_t length = std::max<std::size_t>(1, text::utf8_sequence_length(std::string_view(stem).substr(at)));
    const char c = stem[at];
    const bool kept = length == 1 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                      c == '-' || c == '_');
    const char next = kept ? c : '_';
    if (!(next == '_' && !out.empty() && out.back() == '_')) out += next;
    at += length;
  }
  const std::size_t first = out.find_first_not_of('_');
  if (first == std::string::npos) return "skin";
  const std::size_t last = out.find_last_not_of('_');
  return out.substr(first, last - first + 1);
}

std::string merge_app_skin_language(std::string_view old_text, const std::string& skin_key, const std::string& label) {
  std::vector<std::string> order;
  std::map<std::string, std::string> values;
  auto set = [&](const std::string& key, std::string value) {
    if (!values.contains(key)) order.push_back(key);
    values[key] = std::move(value);
  };
  std::size_t start = 0;
  while (start <= old_text.size()) {
    std::size_t end = old_text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = old_text.size();
    const std::string piece = text::trim(old_text.substr(start, end - start));
    start = end + 1;
    if (piece.empty() || piece.starts_with('#')) continue;
    const std::size_t equals = piece.find('=');
    if (equals == std::string::npos) continue;
    set(piece.substr(0, equals), piece.substr(equals + 1));
  }
  set(skin_key, label);
  set(pack_line_key(), std::string(kAppPackFolderName));
  std::stable_sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
    const bool pack_a = a.starts_with(kPackKeyPrefix);
    const bool pack_b = b.starts_with(kPackKeyPrefix);
    if (pack_a != pack_b) return pack_a;
    return a < b;
  });
  std::string out;
  for (const auto& key : order) out += key + "=" + values[key] + "\n";
  return out;
}

Result<SkinLibraryEntry> write_app_skin_pack(const fs::path& game_folder, std::string_view png, std::string_view name,
                                             std::string_view model_type) {
  std::lock_guard lock(app_skin_pack_mutex());
  auto state = read_app_skin_pack(game_folder, true);
  if (!state) return fail(std::move(state.error()));
  if (auto status = refresh_app_skin_pack(*state); !status) return fail(std::move(status.error()));

  const std::string label = app_skin_label(name);
  std::set<std::string> names_in_use;
  std::set<std::string> textures_in_use;
  for (const auto& entry : state->skins) {
    if (const std::string* key = text_ref(entry, "localization_name")) names_in_use.insert(text::to_lower(*key));
    if (const std::string* texture = text_ref(entry, "texture")) textures_in_use.insert(text::to_lower(*texture));
  }
  const std::string base = app_skin_base_name(label);
  std::string candidate = base;
  std::string texture = candidate + ".png";
  while (names_in_use.contains(text::to_lower(candidate)) || textures_in_use.contains(text::to_lower(texture)) ||
         exists_no_follow(state->folder / texture)) {
    candidate = base + "_" + random_hex8();
    texture = candidate + ".png";
  }

  if (auto status = write_file_replacing(state->folder / texture, png); !status) return fail(std::move(status.error()));
  state->skins.push_back(Json{{"geometry", std::string(geometry_for_model(model_type))},
                              {"localization_name", candidate},
                              {"texture", texture},
                              {"type", "free"}});
  if (auto status = write_json_file(state->folder / "skins.json", app_skin_pack_skins_json(state->skins)); !status)
    return fail(std::move(status.error()));

  const std::string skin_key = fmt::format("skin.{}.{}", kAppPackSerializeName, candidate);
  const std::string language = merge_app_skin_language(state->language_text.value_or(""), skin_key, label);
  if (auto status = write_file_replacing(state->folder / "texts" / "en_US.lang", language); !status)
    return fail(std::move(status.error()));
  return find_app_skin_pack_entry(game_folder, texture);
}

Result<SkinLibraryEntry> find_app_skin_pack_entry(const fs::path& game_folder, std::string_view texture) {
  const fs::path folder = app_skin_pack_dir(game_folder);
  const std::string wanted = comparable_path_text(folder);
  bool pack_found = false;
  for (const auto& [root, development] : {std::pair{"skin_packs", false}, std::pair{"development_skin_packs", true}}) {
    std::error_code ec;
    for (fs::directory_iterator it(game_folder / root, ec), end; !pack_found && !ec && it != end; it.increment(ec)) {
      if (comparable_path_text(it->path()) != wanted) continue;
      auto pack = read_skin_pack(it->path(), development);
      if (!pack) continue;
      pack_found = true;
      for (const auto& skin : pack->skins)
        if (text::ascii_iequals(last_component(skin.path), texture)) return skin;
    }
    if (pack_found) break;
  }

  const fs::path file = folder / std::string(texture);
  struct stat info;
  if (::stat(file.c_str(), &info) != 0) return fail(io_error_text(errno));
  const std::string stem = file_name_stem(texture);
  SkinLibraryEntry entry;
  entry.id = std::string(kAppPackHeaderUuid) + ":" + std::string(texture);
  entry.minecraft_skin_id = std::string(kAppPackHeaderUuid) + "." + stem;
  entry.name = stem;
  entry.path = path_text(file);
  entry.source = SkinSource::pack;
  entry.pack_name = std::string(kAppPackFolderName);
  entry.pack_path = path_text(folder);
  entry.model_type = detect_skin_model_type(file);
  entry.geometry = std::string(geometry_for_model(entry.model_type));
  entry.size = static_cast<std::uint64_t>(info.st_size);
  entry.last_modified = file_modified_time(file);
  return entry;
}

}  // namespace tessaline::skins
