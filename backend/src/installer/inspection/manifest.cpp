/*
 * Decides whether a manifest.json describes an installable pack and gathers what later steps need
 * of it. Control runs through inspect_manifest from top to bottom: UTF-8 and JSON, format version,
 * header, modules, then the optional members, skins.json for a skin pack, and the format_version 3
 * repair last. The first failing check leaves through reject, which keeps the dependencies, name
 * and UUID read so far and clears the rest, so the order of the checks decides which message is
 * shown. Skin textures are resolved through an EntryLookup, which the overloads taking an entry
 * list build for one call.
 */
#include "installer/inspection/manifest.hpp"

#include <cmath>
#include <limits>
#include <set>

#include "packs/manifest.hpp"

#include "installer/inspection/entry_lookup.hpp"
#include "installer/inspection/manifest_repair.hpp"
#include "support/game_json.hpp"
#include "support/text.hpp"

namespace tessaline::installer {

namespace {

using text::kByteOrderMark;

bool is_text(const Json* value) { return value && value->is_string(); }
bool is_non_blank_text(const Json* value) {
  return is_text(value) && !text::trim(value->get_ref<const std::string&>()).empty();
}
bool is_absent_or_null(const Json* value) { return !value || value->is_null(); }

using json::member;

// Absent, null, or an array of texts only.
bool is_optional_text_list(const Json* value) {
  if (is_absent_or_null(value)) return true;
  if (!value->is_array()) return false;
  for (const Json& element : *value)
    if (!element.is_string()) return false;
  return true;
}

// The integer part of a number: fraction dropped toward zero, saturated to the signed 64-bit
// range; nothing for non-numbers and non-finite values.
std::optional<std::int64_t> integer_part(const Json& value) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Unsigned values are tested first because is_number_integer is also true for them, and reading
  // one above the signed maximum as int64 would turn it negative.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    return v > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int64_t>(v);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (!value.is_number_float()) return std::nullopt;
  const double d = value.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  const double t = std::trunc(d);
  // As a double this literal is 2^63, one above the largest int64, so the test must include
  // equality: casting 2^63 itself would be undefined. The lower bound is exactly representable.
  if (t >= 9223372036854775807.0) return kMax;
  if (t <= -9223372036854775808.0) return kMin;
  return static_cast<std::int64_t>(t);
}

std::string trimmed_text_or_empty(const Json* value) {
  return is_text(value) ? json_text_value(value->get_ref<const std::string&>()) : std::string();
}

std::string join(const std::set<std::string>& texts, std::string_view separator) {
  std::string out;
  for (const std::string& text : texts) {
    // The separator depends on the output so far being non-empty, which holds because blank module
    // types are rejected before they reach the set.
    if (!out.empty()) out += separator;
    out += text;
  }
  return out;
}

// The rule of header.min_engine_version for a manifest format version.
bool min_engine_version_allowed(const Json* value, std::int64_t format_version) {
  // Format 1 may omit the version and format 2 must have it, both as an array only. Format 3 also
  // takes text and may omit it, because the later repair fills in a missing or too low version
  // when format_version is the integer 3.
  switch (format_version) {
    case 1: return is_absent_or_null(value) || (value->is_array() && is_valid_version_triple(*value));
    case 2: return value && value->is_array() && is_valid_version_triple(*value);
    default: return is_absent_or_null(value) || is_valid_version_triple(*value);
  }
}

bool is_valid_settings_element(const Json& element) {
  const Json* type = member(element, "type");
  const Json* text = member(element, "text");
  // A label may have an empty text, while every other type, or none at all, needs one that is not
  // blank. The comparison is exact, so "Label" counts as another type.
  if (is_text(type) && type->get_ref<const std::string&>() == "label") return is_text(text);
  return is_non_blank_text(text);
}

// Builds the rejection: what was read of the header stays, everything gathered later goes.
ManifestInspection reject(ManifestInspection inspection, std::string message) {
  inspection.error = std::move(message);
  inspection.issues.clear();
  inspection.repair_notes.clear();
  inspection.skin_textures.clear();
  inspection.repaired_manifest.reset();
  inspection.pack_folder.reset();
  inspection.pack_kind.reset();
  return inspection;
}

}  // namespace

std::string manifest_path_label(std::string_view path) { return path.empty() ? "manifest.json" : std::string(path); }

bool is_valid_version_triple(const Json& value) {
  auto version = parse_version_text(value);
  if (!version) return false;
  // 65535 passes and 65536 fails. In this file the cap is applied to min_engine_version; header,
  // module and dependency versions go through parse_version_text directly.
  for (std::int32_t part : *version)
    if (part >= 65536) return false;
  return true;
}

std::string json_text_value(std::string_view value) { return text::trim(value); }

std::string uuid_match_key(std::string_view uuid) {
  // " AB-12 " becomes "ab12", so a UUID written with other letter case or dashes still compares
  // equal.
  std::string key = text::trim(uuid);
  std::erase(key, '-');
  return text::to_lower(key);
}

std::optional<PackTarget> pack_kind_of_module_type(std::string_view type) {
  const std::string key = text::to_lower(text::trim(type));
  if (key == "resources") return PackTarget{"resource_packs", "resource"};
  // Both types give the same folder and kind, so a manifest with a data and a script module still
  // counts as one pack type in inspect_manifest.
  if (key == "data" || key == "script") return PackTarget{"behavior_packs", "behavior"};
  if (key == "skin_pack") return PackTarget{"skin_packs", "skin"};
  return std::nullopt;
}

bool is_valid_dependency_entry(const Json& element) {
  if (!element.is_object()) return false;
  const Json* version = member(element, "version");
  if (!version) return false;
  const Json* module_name = member(element, "module_name");
  const Json* uuid = member(element, "uuid");
  // A module dependency may leave out the UUID but not give a bad one, and its version may be
  // "beta" in any letter case. Without a module name the UUID is required and the version must be
  // one parse_version_text can read.
  if (is_non_blank_text(module_name)) {
    const bool uuid_ok = is_absent_or_null(uuid) || (is_text(uuid) && is_uuid_text(uuid->get_ref<const std::string&>()));
    const bool beta = is_text(version) && text::ascii_iequals(text::trim(version->get_ref<const std::string&>()), "beta");
    return uuid_ok && (parse_version_text(*version).has_value() || beta);
  }
  if (!is_absent_or_null(module_name)) return false;
  return is_text(uuid) && is_uuid_text(uuid->get_ref<const std::string&>()) && parse_version_text(*version).has_value();
}

std::vector<PackDependency> manifest_dependencies(const Json& root) {
  std::vector<PackDependency> dependencies;
  const Json* list = member(root, "dependencies");
  if (!list || !list->is_array()) return dependencies;
  for (const Json& element : *list) {
    const Json* uuid = member(element, "uuid");
    // This runs before inspect_manifest validates the list, so elements without a usable UUID are
    // skipped, not reported. An unreadable version still keeps the dependency, with its version
    // left unset.
    if (!is_non_blank_text(uuid)) continue;
    PackDependency dependency{json_text_value(uuid->get_ref<const std::string&>()), std::nullopt};
    if (const Json* version = member(element, "version")) dependency.version = parse_version_list(*version);
    dependencies.push_back(std::move(dependency));
  }
  return dependencies;
}

ManifestInspection inspect_manifest(const std::vector<SourceEntry>& entries, std::string_view pack_root,
                                    const SourceEntry& manifest) {
  return inspect_manifest(EntryLookup(entries), pack_root, manifest);
}

ManifestInspection inspect_manifest(const EntryLookup& lookup, std::string_view pack_root,
                                    const SourceEntry& manifest) {
  const std::string label = manifest_path_label(manifest.path);
  auto at = [&](std::string_view rest) { return "Manifest at " + label + " " + std::string(rest); };
  ManifestInspection inspection;

  if (!text::is_valid_utf8(manifest.content)) return reject(std::move(inspection), "Invalid manifest JSON at " + label);
  const std::optional<Json> parsed = parse_json_lenient(manifest.content);
  if (!parsed) return reject(std::move(inspection), "Invalid manifest JSON at " + label);
  const Json& root = *parsed;
  inspection.dependencies = manifest_dependencies(root);

  std::optional<std::int64_t> format_version;
  if (const Json* format = member(root, "format_version")) format_version = integer_part(*format);
  // Only the integer part is compared: 2.9 counts as 2 and 3.5 as 3, while 0.5 becomes 0 and is
  // rejected. Later steps can rely on a value from 1 to 3.
  if (!root.is_object() || root.empty() || !format_version || *format_version < 1 || *format_version > 3)
    return reject(std::move(inspection), at("is missing or has an invalid format_version"));

  const Json* header = member(root, "header");
  if (!header || !header->is_object()) return reject(std::move(inspection), at("is missing a valid header object"));

  // Name and UUID are stored before they are checked, so that a rejection still carries them. A
  // UUID that is malformed but not blank is stored as well.
  const Json* name = member(*header, "name");
  if (is_text(name)) inspection.name = name->get<std::string>();
  const std::string uuid = trimmed_text_or_empty(member(*header, "uuid"));
  if (!uuid.empty()) inspection.uuid = uuid;

  if (!is_non_blank_text(name)) return reject(std::move(inspection), at("is missing or has an invalid header.name"));
  if (const Json* description = member(*header, "description"); description && !description->is_string() && !description->is_null())
    return reject(std::move(inspection), at("has an invalid header.description"));
  if (!is_uuid_text(uuid)) return reject(std::move(inspection), at("is missing or has an invalid header.uuid"));
  if (const Json* version = member(*header, "version"); !version || !parse_version_text(*version))
    return reject(std::move(inspection), at("has an invalid header.version"));

  const Json* modules = member(root, "modules");
  if (!modules || !modules->is_array() || modules->empty())
    return reject(std::move(inspection), at("is missing a valid modules array"));
  // Sets drop duplicates, so several modules of one type count once, and the unsupported types are
  // listed in byte order in the messages.
  std::set<std::string> folders, kinds, unsupported;
  std::vector<std::string> module_keys;
  for (const Json& module : *modules) {
    const Json* type = member(module, "type");
    if (!module.is_object() || !is_non_blank_text(type))
      return reject(std::move(inspection), at("has a module entry without a valid type"));
    const std::string module_uuid = trimmed_text_or_empty(member(module, "uuid"));
    if (!is_uuid_text(module_uuid)) return reject(std::move(inspection), at("has a module entry without a valid UUID"));
    if (const Json* version = member(module, "version"); !version || !parse_version_text(*version))
      return reject(std::move(inspection), at("has a module entry without a valid version"));
    module_keys.push_back(uuid_match_key(module_uuid));
    const std::string& type_text = type->get_ref<const std::string&>();
    if (auto target = pack_kind_of_module_type(type_text)) {
      folders.emplace(target->folder);
      kinds.emplace(target->kind);
    } else {
      unsupported.insert(text::trim(type_text));
    }
  }
  // The order picks the message: nothing supported, then two pack types, then a supported type
  // beside an unsupported one. With "resources", "data" and an unknown type together, the mix of
  // pack types is what gets reported.
  if (folders.empty())
    return reject(std::move(inspection), at("only contains unsupported module type(s): " + join(unsupported, ", ")));
  if (folders.size() > 1 || kinds.size() > 1) return reject(std::move(inspection), at("mixes multiple pack types"));
  if (!unsupported.empty())
    return reject(std::move(inspection),
                  at("mixes supported and unsupported module type(s): " + join(unsupported, ", ")));
  const std::string pack_folder = *folders.begin();
  const std::string pack_kind = *kinds.begin();

  const std::string header_key = uuid_match_key(uuid);
  for (const std::string& key : module_keys)
    if (key == header_key) return reject(std::move(inspection), at("reuses the header UUID in a module entry"));

  // Skin packs are not held to this rule; in a skin pack with the integer format 3, the repair
  // below replaces a value it cannot read or finds too low.
  if ((pack_kind == "resource" || pack_kind == "behavior") &&
      !min_engine_version_allowed(member(*header, "min_engine_version"), *format_version))
    return reject(std::move(inspection), at("is missing or has an invalid header.min_engine_version"));

  if (!is_optional_text_list(member(root, "capabilities")))
    return reject(std::move(inspection), at("has an invalid capabilities list"));

  if (const Json* metadata = member(root, "metadata"); !is_absent_or_null(metadata)) {
    if (!metadata->is_object()) return reject(std::move(inspection), at("has an invalid metadata object"));
    if (!is_optional_text_list(member(*metadata, "authors")))
      return reject(std::move(inspection), at("has an invalid metadata.authors list"));
  }

  for (std::string_view flag : {"platform_locked", "allow_random_seed", "lock_template_options"}) {
    // A null counts as absent; texts such as "true" and numbers are rejected.
    const Json* value = member(*header, flag);
    if (!is_absent_or_null(value) && !value->is_boolean())
      return reject(std::move(inspection), at("has an invalid header." + std::string(flag)));
  }

  if (const Json* dependencies = member(root, "dependencies"); !is_absent_or_null(dependencies)) {
    if (!dependencies->is_array()) return reject(std::move(inspection), at("has an invalid dependencies list"));
    for (std::size_t i = 0; i < dependencies->size(); ++i)
      if (!is_valid_dependency_entry((*dependencies)[i]))
        return reject(std::move(inspection), at("has an invalid dependencies[" + std::to_string(i) + "] entry"));
  }

  if (pack_kind == "skin") {
    // The name was checked above, so "Unknown" is not used here. A failure is passed on without
    // the manifest's path, and the warnings stored here are cleared again if a later rule rejects
    // the pack.
    auto skins = inspect_skins_json(lookup, pack_root, inspection.name.value_or("Unknown"));
    if (!skins) return reject(std::move(inspection), std::move(skins.error()));
    inspection.issues = std::move(skins->issues);
    inspection.skin_textures = std::move(skins->skin_textures);
  }

  if (const Json* subpacks = member(root, "subpacks"); !is_absent_or_null(subpacks)) {
    bool valid = subpacks->is_array();
    if (valid)
      for (const Json& subpack : *subpacks) valid = valid && is_non_blank_text(member(subpack, "folder_name"));
    if (!valid) return reject(std::move(inspection), at("has an invalid subpacks list"));
  }

  // A settings member that is not an array passes here; for an integer format_version 3 the repair
  // step refuses it and applies stricter rules to each element.
  if (const Json* settings = member(root, "settings"); settings && settings->is_array()) {
    for (std::size_t i = 0; i < settings->size(); ++i) {
      const Json& element = (*settings)[i];
      const std::string index = "[" + std::to_string(i) + "]";
      if (!element.is_object()) return reject(std::move(inspection), at("has an invalid settings" + index + " entry"));
      if (!is_valid_settings_element(element))
        return reject(std::move(inspection), at("has an invalid settings" + index + " entry (missing text)"));
    }
  }

  // Run last, on a manifest that has passed the other rules. An error rejects the pack, an empty
  // optional means there is nothing to rewrite, and a filled one carries the new text with its
  // notes.
  auto repair = repair_format_v3_manifest(root);
  if (!repair) return reject(std::move(inspection), at("is invalid: " + repair.error()));
  if (*repair) {
    inspection.repaired_manifest = std::move((*repair)->text);
    inspection.repair_notes = std::move((*repair)->notes);
  }
  // Set only after the last rule, so an accepted manifest has both and a rejected one has neither.
  inspection.pack_folder = pack_folder;
  inspection.pack_kind = pack_kind;
  return inspection;
}

// ------------------------------------------------------------------ skins.json

std::optional<Json> parse_skins_json(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return parse_game_json_strict(text);
}

Result<SkinsInspection> inspect_skins_json(const std::vector<SourceEntry>& entries, std::string_view pack_root,
                                           std::string_view display_name) {
  return inspect_skins_json(EntryLookup(entries), pack_root, display_name);
}

Result<SkinsInspection> inspect_skins_json(const EntryLookup& lookup, std::string_view pack_root,
                                           std::string_view display_name) {
  const std::string pack = "Skin pack \"" + std::string(display_name) + "\" ";
  SkinsInspection result;
  // Ends the inspection with a single warning while the pack stays installable. At the places it
  // is called no issue has been added yet, and it returns a copy of result.
  auto warn_only = [&](std::string code, std::string rest) {
    result.issues.push_back(new_install_issue("warning", std::move(code), pack + rest));
    return result;
  };

  const SourceEntry* file = lookup.find(pack_root, "skins.json");
  if (!file) return warn_only("missing-skins-json", "is missing skins.json; no skins will be available.");
  const std::optional<std::string> text = entry_text(*file);
  if (!text) return warn_only("unreadable-skins-json", "contains an unreadable skins.json; no skins will be available.");
  const std::optional<Json> root = parse_skins_json(*text);
  if (!root) return warn_only("invalid-skins-json", "contains an invalid skins.json; no skins will be available.");
  const Json* skins = member(*root, "skins");
  if (!skins || !skins->is_array() || skins->empty())
    return warn_only("empty-skins-list", "contains skins.json without any skins.");

  // A bad entry costs one warning and is skipped, but a well-formed path to a file that is not in
  // the pack fails the whole inspection, and the warnings gathered so far are lost with it.
  for (const Json& skin : *skins) {
    if (!skin.is_object()) {
      result.issues.push_back(new_install_issue("warning", "invalid-skin-entry",
                                                pack + "contains an invalid skin entry that will be skipped."));
      continue;
    }
    const Json* texture = member(skin, "texture");
    if (!is_non_blank_text(texture)) {
      result.issues.push_back(new_install_issue(
          "warning", "skin-entry-without-texture", pack + "contains a skin entry without a texture that will be skipped."));
      continue;
    }
    const std::string written = text::trim(texture->get_ref<const std::string&>());
    auto path = normalize_archive_path(written);
    if (!path || path->empty()) {
      result.issues.push_back(new_install_issue(
          "warning", "unsafe-skin-texture-path",
          pack + "references an unsafe texture path \"" + written + "\" that will be skipped."));
      continue;
    }
    if (!lookup.find(pack_root, *path)) return fail("skins.json references missing texture \"" + written + "\"");
    // Stored by lookup key, so "Skin.png" and then "skin.png" leave one entry, holding the later
    // spelling.
    result.skin_textures[normalize_entry_key(*path)] = *path;
  }
  return result;
}

}  // namespace tessaline::installer
