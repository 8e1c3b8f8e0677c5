#include "installer/inspection/world_root.hpp"

#include "packs/manifest.hpp"

#include "installer/inspection/entry_lookup.hpp"
#include "installer/naming.hpp"
#include "support/game_json.hpp"
#include "support/text.hpp"
#include "worlds/world.hpp"

namespace tessaline::installer {

namespace {

constexpr std::string_view kTemplate = "World template (.mctemplate) ";

// Three whole non-negative numbers; any size, since the game reads these as plain numbers.
bool is_whole_number_triple(const Json& value) {
  if (!value.is_array() || value.size() != 3) return false;
  for (const Json& part : value)
    if (!part.is_number_unsigned() && !(part.is_number_integer() && part.get<std::int64_t>() >= 0)) return false;
  return true;
}

}  // namespace

WorldRootInspection inspect_world_root(const std::vector<SourceEntry>& entries, std::string_view root,
                                       const SourceEntry& level_dat) {
  return inspect_world_root(EntryLookup(entries), root, level_dat);
}

WorldRootInspection inspect_world_root(const EntryLookup& lookup, std::string_view root, const SourceEntry& level_dat) {
  WorldRootInspection inspection{std::string(root), std::nullopt, std::nullopt};
  const std::string label = root.empty() ? "/" : std::string(root);

  auto level = decode_level_dat(level_dat.content);
  if (!level) {
    inspection.error = level.error().problem == LevelDatProblem::too_large
                           ? "World at " + label + " has a level.dat too large to read"
                           : "World at " + label + " contains an unreadable level.dat";
    return inspection;
  }
  if (!has_required_level_tags(level->root)) {
    inspection.error = "World at " + label + " is missing required world metadata in level.dat";
    return inspection;
  }

  if (const SourceEntry* file = lookup.find(root, kLevelNameTxt)) {
    if (auto text = entry_text(*file)) {
      std::string name = safe_folder_name(text::trim(*text));
      if (!name.empty()) {
        inspection.name = std::move(name);
        return inspection;
      }
    }
  }
  if (auto stored = read_level_name(level->root)) {
    std::string name = safe_folder_name(*stored);
    if (!name.empty()) inspection.name = std::move(name);
  }
  return inspection;
}

std::vector<std::string> inspect_template_manifest(const std::vector<SourceEntry>& entries, std::string_view root) {
  const SourceEntry* file = find_archive_entry(entries, root, "manifest.json");
  if (!file) return {std::string(kTemplate) + "is missing manifest.json"};
  auto text = entry_text(*file);
  if (!text) return {std::string(kTemplate) + "has an unreadable manifest.json"};
  auto manifest = parse_json_lenient(*text);
  if (!manifest) return {std::string(kTemplate) + "has an invalid manifest.json"};
  const auto header = manifest->find("header");  // end() for anything but an object
  if (header == manifest->end() || !header->is_object())
    return {std::string(kTemplate) + "manifest is missing a valid header object"};

  std::vector<std::string> problems;
  if (auto lock = header->find("lock_template_options"); lock == header->end())
    problems.push_back(std::string(kTemplate) + "manifest is missing header.lock_template_options");
  else if (!lock->is_boolean())
    problems.push_back(std::string(kTemplate) + "manifest has an invalid header.lock_template_options");
  if (auto base = header->find("base_game_version"); base == header->end())
    problems.push_back(std::string(kTemplate) + "manifest is missing header.base_game_version");
  else if (!is_whole_number_triple(*base) && !parse_version_text(*base))
    problems.push_back(std::string(kTemplate) + "manifest has an invalid header.base_game_version");
  return problems;
}

}  // namespace tessaline::installer
