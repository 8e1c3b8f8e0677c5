/*
 * Rewrites a manifest whose format_version is the integer 3 into one form: versions as text, a
 * high enough min_engine_version and a memory_performance_tier in each subpack object.
 * repair_format_v3_manifest works on a copy and records a note for every change, so the notes also
 * tell whether a rewrite is needed. Settings are not repaired; check_format_v3_settings refuses
 * the whole manifest at the first bad one.
 */
#include "installer/inspection/manifest_repair.hpp"

#include <algorithm>

#include "support/text.hpp"

namespace tessaline::installer {

namespace {

constexpr std::string_view kPrefix = "format_version 3 ";

std::string indexed(std::string_view name, std::size_t index) {
  return std::string(name) + "[" + std::to_string(index) + "]";
}

// Part by part, a missing part counting as 0.
bool at_least_min_engine(const VersionList& version) {
  // The longer list sets the count, so with a minimum of, say, 1.2.0 the version 1.2 compares as
  // equal and passes, while 1.1.9 fails at its second part.
  const std::size_t count = std::max(version.size(), kFormatV3MinEngineVersion.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t have = i < version.size() ? version[i] : 0;
    const std::int32_t want = i < kFormatV3MinEngineVersion.size() ? kFormatV3MinEngineVersion[i] : 0;
    if (have != want) return have > want;
  }
  return true;
}

bool is_blank_text(const Json& value) { return !value.is_string() || text::trim(value.get_ref<const std::string&>()).empty(); }

// namespace:setting_name, with letters, digits, "-", "." and "_" on both sides.
bool is_namespaced_setting_name(std::string_view name) {
  // The colon must be the only one and have text on both sides: "pack:speed" passes, while
  // ":speed", "pack:" and "a:b:c" do not. The character test below can therefore allow a colon.
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == name.size()) return false;
  if (name.find(':', colon + 1) != std::string_view::npos) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return c == ':' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
  });
}

void convert_versions_of(Json& root, std::string_view list, std::vector<std::string>& notes) {
  auto it = root.find(list);
  if (it == root.end() || !it->is_array()) return;
  for (std::size_t i = 0; i < it->size(); ++i) {
    // Elements are changed in place through a reference; those that are not objects or have no
    // version are left alone. The label reads like "modules[0].version".
    Json& element = (*it)[i];
    if (!element.is_object()) continue;
    auto version = element.find("version");
    if (version == element.end()) continue;
    convert_version_to_text(*version, indexed(list, i) + ".version", notes);
  }
}

}  // namespace

std::string version_display_text(const std::optional<VersionList>& version) {
  // Both no version and an empty one give "unknown"; the parts 1, 2, 3 give "1.2.3".
  if (!version || version->empty()) return "unknown";
  std::string out;
  for (std::size_t i = 0; i < version->size(); ++i) {
    if (i > 0) out += '.';
    out += std::to_string((*version)[i]);
  }
  return out;
}

void convert_version_to_text(Json& value, std::string_view label, std::vector<std::string>& notes) {
  if (value.is_string()) return;
  auto parts = parse_version_list(value);
  if (!parts) return;
  std::string text = version_display_text(parts);
  notes.push_back("Converted format_version 3 " + std::string(label) + " to string form \"" +
                  text + "\"");
  // The move gives up the text, so the note must be built first.
  value = std::move(text);
}

std::optional<std::string> check_format_v3_settings(const Json& root) {
  auto settings = root.find("settings");
  if (settings == root.end()) return std::nullopt;
  if (!settings->is_array()) return std::string(kPrefix) + "settings must be an array";
  std::vector<std::string> names;
  for (std::size_t i = 0; i < settings->size(); ++i) {
    const Json& element = (*settings)[i];
    const std::string at = std::string(kPrefix) + indexed("settings", i);
    if (!element.is_object()) return at + " must be an object";
    auto type = element.find("type");
    auto text_member = element.find("text");
    // A label needs only a text, which may be empty, and skips the type, name and duplicate rules.
    if (type != element.end() && type->is_string() && type->get_ref<const std::string&>() == "label") {
      if (text_member == element.end() || !text_member->is_string()) return at + ".text is missing";
      continue;
    }
    if (text_member == element.end() || is_blank_text(*text_member)) return at + ".text is missing";
    static constexpr std::string_view kTypes[] = {"multiselect", "dropdown", "toggle", "slider"};
    if (type == element.end() || !type->is_string() ||
        std::find(std::begin(kTypes), std::end(kTypes), type->get_ref<const std::string&>()) == std::end(kTypes))
      return at + " has unsupported or missing type";
    auto name = element.find("name");
    if (name == element.end()) return at + ".name is missing";
    if (!name->is_string()) return at + ".name must be a string";
    std::string trimmed = text::trim(name->get_ref<const std::string&>());
    if (trimmed.empty()) return at + ".name must not be empty";
    if (!is_namespaced_setting_name(trimmed))
      return at + ".name \"" + trimmed +
             "\" must use the form namespace:setting_name; the namespace cannot be inferred safely";
    // Names are compared trimmed and with letter case kept, so "a:b" and " a:b " collide but "a:B"
    // does not.
    if (std::find(names.begin(), names.end(), trimmed) != names.end())
      return at + ".name \"" + trimmed + "\" duplicates another setting";
    names.push_back(std::move(trimmed));
  }
  return std::nullopt;
}

std::string manifest_json_text(const Json& root) {
  // Sorted keys make the output independent of the member order in the source manifest.
  return json::write(root, json::Layout::indented, json::KeyOrder::sorted) + "\n";
}

Result<std::optional<RepairedManifest>> repair_format_v3_manifest(const Json& original) {
  if (!original.is_object()) return std::optional<RepairedManifest>();
  auto format = original.find("format_version");
  // 3.0 written with a fraction is a float and is left as found.
  if (format == original.end() || !format->is_number_integer() || *format != 3) return std::optional<RepairedManifest>();
  auto header_it = original.find("header");
  if (header_it == original.end() || !header_it->is_object())
    return fail(std::string(kPrefix) + "manifest is missing a valid header");

  // Edits go to a copy, so a refusal further down leaves the caller's manifest unchanged. The
  // header reference stays valid because nothing below adds or removes members of root itself.
  Json root = original;
  Json& header = root["header"];
  std::vector<std::string> notes;

  const std::string minimum = version_display_text(VersionList(kFormatV3MinEngineVersion.begin(), kFormatV3MinEngineVersion.end()));
  auto engine = header.find("min_engine_version");
  std::optional<VersionList> engine_parts;
  if (engine != header.end()) engine_parts = parse_version_list(*engine);
  // A version that can be read and is high enough changes only its form, and text is kept as
  // written. Anything else is replaced by the minimum, with "unset" in the note for a missing
  // member and "unknown" for one that cannot be read.
  if (engine_parts && at_least_min_engine(*engine_parts)) {
    if (!engine->is_string()) {
      std::string text = version_display_text(engine_parts);
      notes.push_back("Converted format_version 3 min_engine_version to string form \"" + text + "\"");
      *engine = std::move(text);
    }
  } else {
    const std::string was = engine == header.end() ? "unset" : version_display_text(engine_parts);
    notes.push_back("Raised format_version 3 min_engine_version to " + minimum + " (was " + was + ")");
    header["min_engine_version"] = minimum;
  }

  if (auto version = header.find("version"); version != header.end())
    convert_version_to_text(*version, "header.version", notes);
  convert_versions_of(root, "modules", notes);
  convert_versions_of(root, "dependencies", notes);

  if (auto refusal = check_format_v3_settings(root)) return fail(std::move(*refusal));

  if (auto subpacks = root.find("subpacks"); subpacks != root.end() && subpacks->is_array()) {
    for (std::size_t i = 0; i < subpacks->size(); ++i) {
      Json& subpack = (*subpacks)[i];
      // An existing memory_performance_tier wins, and a memory_tier beside it is left in place.
      if (!subpack.is_object() || subpack.contains("memory_performance_tier")) continue;
      const std::string at = indexed("subpacks", i);
      if (auto tier = subpack.find("memory_tier"); tier != subpack.end()) {
        // The value is moved out before the erase, which invalidates the iterator.
        Json value = std::move(*tier);
        subpack.erase("memory_tier");
        subpack["memory_performance_tier"] = std::move(value);
        notes.push_back("Converted format_version 3 " + at + ".memory_tier to memory_performance_tier");
      } else {
        subpack["memory_performance_tier"] = 0;
        notes.push_back("Added format_version 3 " + at + ".memory_performance_tier with default value 0");
      }
    }
  }

  // Each edit above adds a note, so an empty list means the copy equals the original. A new edit
  // without a note would be dropped here if it were the only one.
  if (notes.empty()) return std::optional<RepairedManifest>();
  return std::optional<RepairedManifest>(RepairedManifest{manifest_json_text(root), std::move(notes)});
}

}  // namespace tessaline::installer
