/*
 * Decides what a source holds by looking at its entries: one world, one pack, several packs, Java
 * Edition content or nothing usable. Manifests become pack candidates, which are thinned out in
 * two steps: those below a valid pack go first, then those that belong to a world. The counts of
 * what remains choose the kind, and the Java tests run only when no valid pack or world was found.
 * A conflict or failure is reported through the detection's message, problems and issues, which
 * classification later turns into a plan.
 */
#include "installer/inspection/direct.hpp"

#include <algorithm>
#include <unordered_set>

#include "installer/inspection/entry_lookup.hpp"
#include "support/text.hpp"

namespace tessaline::installer {

namespace {

// Names without their ending; is_shader_pack accepts each with .fsh or .vsh.
constexpr std::string_view kShaderPrograms[] = {"composite", "deferred", "final", "gbuffers_terrain", "shadow"};

// The folders a path lies below: "" and every prefix ending before a "/".
template <class F>
bool any_ancestor(std::string_view path, F&& test) {
  // The top folder has nothing above it, so it is not its own ancestor.
  if (path.empty()) return false;
  if (test(std::string_view())) return true;
  // The path itself is never tested: "a/b/c" tries "", "a" and "a/b". Callers that care about an
  // equal path check it themselves.
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1))
    if (test(path.substr(0, slash))) return true;
  return false;
}

// A non-empty remainder whose first folder is a world's own pack folder.
bool starts_in_pack_folder(std::string_view remainder) {
  if (remainder.empty()) return false;
  // Without a slash the whole remainder is the first folder. Case is ignored, so
  // "Resource_Packs/x" matches.
  const std::string first = text::to_lower(remainder.substr(0, remainder.find('/')));
  return first == "resource_packs" || first == "behavior_packs";
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += separator;
    out += texts[i];
  }
  return out;
}

// Needs a shaders.properties and at least two program files, both below a folder named shaders.
// The two stages of one program are enough: composite.fsh and composite.vsh count as 2.
bool is_shader_pack(const std::vector<SourceEntry>& entries) {
  bool properties = false;
  std::size_t programs = 0;
  for (const SourceEntry& entry : entries) {
    if (entry.is_dir) continue;
    if (std::find(entry.component_keys.begin(), entry.component_keys.end(), "shaders") == entry.component_keys.end())
      continue;
    const std::string& key = entry.path_key;
    if (key.ends_with("/shaders.properties")) {
      properties = true;
      continue;
    }
    for (std::string_view program : kShaderPrograms) {
      // The leading slash ties the match to the whole file name, so "shaders/myfinal.fsh" is not
      // taken for "final".
      const std::string stem = "/" + std::string(program);
      if (key.ends_with(stem + ".fsh") || key.ends_with(stem + ".vsh")) {
        ++programs;
        break;
      }
    }
  }
  return properties && programs >= 2;
}

// A pack.mcmeta whose folder also holds files under assets/.
bool is_java_resource_pack(const std::vector<SourceEntry>& entries) {
  // Every folder F (lower-cased) with some file below F/assets/, gathered in one pass.
  std::unordered_set<std::string> asset_parents;
  for (const SourceEntry& entry : entries) {
    if (entry.is_dir) continue;
    const std::string& key = entry.path_key;
    // The search goes on after each hit because one may be only the tail of a longer name, as in
    // "myassets/". For "pack/assets/x.png" the hit at 5 follows a slash, so "pack" is recorded; a
    // hit at 0 records the top folder as "".
    for (std::size_t at = key.find("assets/"); at != std::string::npos; at = key.find("assets/", at + 1)) {
      if (at == 0) asset_parents.insert("");
      else if (key[at - 1] == '/' && at >= 2) asset_parents.insert(key.substr(0, at - 1));
    }
  }
  for (const SourceEntry& entry : entries) {
    if (entry.is_dir || entry.path.empty() || entry.component_keys.back() != "pack.mcmeta") continue;
    // The parent is lower-cased to match the gathered folders, which were cut from path keys.
    if (asset_parents.contains(text::to_lower(entry_parent_dir(entry.path)))) return true;
  }
  return false;
}

// Records Java Edition content as the source's refusal.
void refuse_java_content(SourceDetection& detection, DetectedKind kind, std::string_view code, std::string_view message) {
  AddonInstallProblem issue = new_install_issue("error", std::string(code), std::string(message));
  // The line is formatted before the issue is moved into the list below.
  push_unique_text(detection.problems, format_issue_line(issue));
  push_unique_issue(detection.issues, std::move(issue));
  detection.kind = kind;
  detection.message = std::string(message);
}

}  // namespace

// The world root itself does not count, only folders beneath it. For world "w" and pack
// "w/behavior_packs/x" the cut skips "w/" and leaves "behavior_packs/x"; an empty world root has
// no slash to skip.
bool lies_in_world_pack_folder(std::string_view world_root, std::string_view pack_root) {
  if (!path_has_prefix(world_root, pack_root) || pack_root == world_root) return false;
  return starts_in_pack_folder(world_root.empty() ? pack_root : pack_root.substr(world_root.size() + 1));
}

std::vector<std::string> valid_candidate_roots(const std::vector<PackCandidate>& candidates) {
  std::vector<std::string> roots;
  for (const PackCandidate& candidate : candidates)
    if (candidate.valid()) roots.push_back(candidate.root);
  return roots;
}

// Only a valid pack hides what lies below it, whether that is valid or not; an invalid outer
// manifest leaves inner packs standing. A candidate is not dropped for its own root, since
// any_ancestor tests just the folders above.
std::vector<PackCandidate> drop_nested_candidates(std::vector<PackCandidate> candidates,
                                                  const std::vector<std::string>& valid_roots) {
  std::unordered_set<std::string> valid;
  for (const std::string& root : valid_roots) valid.insert(text::to_lower(root));
  std::erase_if(candidates, [&](const PackCandidate& candidate) {
    const std::string key = text::to_lower(candidate.root);
    return any_ancestor(key, [&](std::string_view folder) { return valid.contains(std::string(folder)); });
  });
  return candidates;
}

std::vector<PackCandidate> drop_world_owned_candidates(std::vector<PackCandidate> candidates,
                                                       const std::vector<std::string>& world_roots) {
  const std::unordered_set<std::string> worlds(world_roots.begin(), world_roots.end());
  std::erase_if(candidates, [&](const PackCandidate& candidate) {
    const std::string_view root = candidate.root;
    // A manifest in the world's own root describes the world, not a separate pack. any_ancestor
    // would miss this equal path.
    if (worlds.contains(candidate.root)) return true;
    // A pack elsewhere inside the world, such as "w/extra/x", is kept and later counts as
    // standalone content.
    return any_ancestor(root, [&](std::string_view world) {
      return worlds.contains(std::string(world)) && lies_in_world_pack_folder(world, root);
    });
  });
  return candidates;
}

SplitCandidates split_valid_invalid(std::vector<PackCandidate> candidates) {
  SplitCandidates split;
  // Both lists keep the candidates' order, on which the choice of the first error as message
  // depends.
  for (PackCandidate& candidate : candidates)
    (candidate.valid() ? split.valid : split.invalid).push_back(std::move(candidate));
  return split;
}

SourceDetection detect_source_content(const std::vector<SourceEntry>& entries) {
  SourceDetection detection;
  const EntryLookup lookup(entries);

  std::vector<PackCandidate> candidates;
  for (const SourceEntry* manifest : manifest_entries(entries)) {
    std::string root = entry_parent_dir(manifest->path);
    ManifestInspection inspection = inspect_manifest(lookup, root, *manifest);
    candidates.push_back(PackCandidate{std::move(root), std::move(inspection)});
  }
  // Gathered beforehand because the next line moves the candidates away.
  const std::vector<std::string> valid_roots = valid_candidate_roots(candidates);
  candidates = drop_nested_candidates(std::move(candidates), valid_roots);

  detection.world_roots = outermost_roots(world_root_folders(entries));
  for (const std::string& root : detection.world_roots) {
    const SourceEntry* level_dat = lookup.find(root, "level.dat");
    // Such a root lands in neither world list but still counts in world_roots.
    if (!level_dat) continue;
    WorldRootInspection world = inspect_world_root(lookup, root, *level_dat);
    (world.error ? detection.failed_worlds : detection.valid_worlds).push_back(std::move(world));
  }

  // Needs world_roots filled in, and has to precede the counting below, or a world's own packs
  // would make it look like mixed content.
  SplitCandidates split = split_valid_invalid(drop_world_owned_candidates(std::move(candidates), detection.world_roots));
  detection.valid_packs = std::move(split.valid);
  detection.invalid_packs = std::move(split.invalid);

  for (const PackCandidate& pack : detection.invalid_packs)
    detection.problems.push_back(pack.inspection.error.value_or("Unknown manifest problem"));
  for (const WorldRootInspection& world : detection.failed_worlds)
    detection.problems.push_back(world.error.value_or("Unknown world problem"));
  // Covers the problems so far; refuse_java_content later adds its own to both lists.
  detection.issues = problem_issues(detection.problems);

  const std::size_t worlds = detection.world_roots.size();
  const std::size_t valid = detection.valid_packs.size();
  const std::size_t invalid = detection.invalid_packs.size();
  const std::size_t packs = valid + invalid;
  // The conflicts come first and return without setting a kind, so neither can be installed by
  // picking one part. Roots "a" and "b" are listed as "a, b".
  if (worlds >= 2) {
    detection.message = "Archive contains multiple world roots (" + joined(detection.world_roots, ", ") + ")";
    return detection;
  }
  if (worlds == 1 && packs >= 1) {
    detection.message = "Archive contains both world content and standalone pack content";
    return detection;
  }
  if (detection.valid_worlds.size() == 1 && detection.failed_worlds.empty()) {
    detection.kind = DetectedKind::world;
    return detection;
  }
  if (worlds == 1 && !detection.failed_worlds.empty()) {
    detection.message = detection.failed_worlds.front().error.value_or("World content failed validation");
    return detection;
  }
  if (packs == 1 && valid == 1) {
    detection.kind = DetectedKind::pack;
    return detection;
  }
  // One valid pack is enough: 1 valid and 2 invalid still make a bundle, with a message about the
  // bad ones. A single invalid pack falls through to the tests below.
  if (packs >= 2 && valid >= 1) {
    detection.kind = DetectedKind::addon_bundle;
    if (invalid >= 1) detection.message = "One or more packs in this bundle are invalid";
    return detection;
  }

  // The shader test goes first, so content that meets both Java tests is reported as a shader
  // pack.
  if (is_shader_pack(entries)) {
    refuse_java_content(detection, DetectedKind::java_shader, "java-edition-shader-pack", kJavaShaderPackMessage);
    return detection;
  }
  if (is_java_resource_pack(entries)) {
    refuse_java_content(detection, DetectedKind::java_resource_pack, "java-edition-resource-pack",
                        kJavaResourcePackMessage);
    return detection;
  }
  if (!detection.invalid_packs.empty()) detection.message = detection.invalid_packs.front().inspection.error;
  else if (!detection.failed_worlds.empty()) detection.message = detection.failed_worlds.front().error;
  // Fills in when no earlier error gave a text, so a source without usable content still leaves
  // with a message.
  if (!detection.message) detection.message = std::string(kNoContentFoundMessage);
  return detection;
}

}  // namespace tessaline::installer
