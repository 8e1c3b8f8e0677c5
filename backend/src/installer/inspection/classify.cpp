// Classification of a detected source into its install plan, the install roots of that plan,
// and the embedded add-on bundle test (declared in direct.hpp).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "installer/inspection/direct.hpp"
#include "installer/inspection/entry_lookup.hpp"
#include "installer/naming.hpp"
#include "support/text.hpp"

namespace tessaline::installer {

namespace {

// The view takes its length from the terminating zero, which works because none of the eight
// signature bytes is itself zero.
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// The first 8 bytes of a file entry: from memory, else from its file on disk, else through the
// reader (files of an archive on disk are not loaded by the scan).
std::optional<std::string> signature_bytes(const SourceEntry& entry, const EntryPrefixReader& read_prefix) {
  constexpr std::size_t kCount = kPngSignature.size();
  // Shorter content falls through: a disk entry is then read from its file, while an archive entry
  // with one to seven bytes in memory ends without a value, since the reader is asked only when
  // nothing was loaded.
  if (entry.content.size() >= kCount) return entry.content.substr(0, kCount);
  if (entry.disk_path) {
    // The folder may have changed since its scan: a link or a pipe now standing there is not
    // followed or waited on.
    const int fd = ::open(entry.disk_path->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string bytes(kCount, '\0');
    std::size_t filled = 0;
    struct stat status {};
    // The type is checked on the open descriptor rather than by path, so the file tested and the
    // file read are the same one even if the folder changes meanwhile.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
      // One read may return fewer bytes than asked, say 3 and then 5, so reading goes on until 8
      // are there. An interrupted call is repeated; end of file or another error ends the loop.
      while (filled < kCount) {
        const ssize_t got = ::read(fd, bytes.data() + filled, kCount - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
      }
    }
    ::close(fd);
    if (filled < kCount) return std::nullopt;
    return bytes;
  }
  // The reader may be an empty function, which must not be called. The size test spares a read of
  // an entry too small to hold the signature.
  if (read_prefix && entry.content.empty() && entry.size >= kCount) {
    auto bytes = read_prefix(entry, kCount);
    if (bytes && bytes->size() == kCount) return bytes;
  }
  return std::nullopt;
}

// Whether the skin pack at `root` should be warned about: its skins.json parses but names no
// texture that is a real PNG. A missing or unreadable skins.json was reported by its inspection.
bool lacks_png_texture(const EntryLookup& lookup, std::string_view root, const EntryPrefixReader& read_prefix) {
  const SourceEntry* file = lookup.find(root, "skins.json");
  if (!file) return false;
  const std::optional<std::string> text = entry_text(*file);
  if (!text) return false;
  const std::optional<Json> parsed = parse_skins_json(*text);
  if (!parsed) return false;
  // From here on the file has parsed, so finding nothing usable in it gives the warning. The
  // earlier returns stay quiet.
  if (!parsed->is_object() || parsed->empty()) return true;
  const auto skins = parsed->find("skins");
  if (skins == parsed->end() || !skins->is_array()) return true;
  for (const Json& skin : *skins) {
    // A malformed skin is passed over rather than ending the search, because a later one may still
    // name a real image.
    if (!skin.is_object() || skin.empty()) continue;
    const auto texture = skin.find("texture");
    if (texture == skin.end() || !texture->is_string()) continue;
    auto path = normalize_archive_path(texture->get_ref<const std::string&>());
    if (!path || path->empty()) continue;
    const SourceEntry* image = lookup.find(root, *path);
    if (!image) continue;
    // An empty optional never equals the signature, so an unreadable image counts like one that is
    // not a PNG. The first match settles the answer and later images are not read.
    if (signature_bytes(*image, read_prefix) == kPngSignature) return false;
  }
  return true;
}

// The kinds an extension may hold, and the wording for the mismatch message.
struct Expectation {
  std::vector<DetectedKind> accepted;
  std::string_view label;
};

// The comparison is exact, so the extension must come in lower case with its dot. No value means
// no restriction, which is also what an empty extension gets.
std::optional<Expectation> extension_expectation(std::string_view extension) {
  if (extension == ".mcpack") return Expectation{{DetectedKind::pack}, "single pack"};
  if (extension == ".mcaddon") return Expectation{{DetectedKind::pack, DetectedKind::addon_bundle}, "pack or addon bundle"};
  if (extension == ".mcworld" || extension == ".mctemplate") return Expectation{{DetectedKind::world}, "world"};
  return std::nullopt;
}

// Counts the non-empty parts between slashes: "a/b" gives 2 and "" gives 0. Doubled or trailing
// slashes add nothing, so "a//b/" also gives 2.
std::size_t folder_depth(std::string_view root) {
  std::size_t count = 0;
  std::size_t start = 0;
  while (start <= root.size()) {
    const std::size_t slash = std::min(root.find('/', start), root.size());
    if (slash > start) ++count;
    start = slash + 1;
  }
  return count;
}

}  // namespace

// The returned reader holds a reference, so the archive must outlive it. The cause of a failed
// read is dropped and the caller sees just a missing value.
EntryPrefixReader archive_prefix_reader(ZipArchive& archive) {
  return [&archive](const SourceEntry& entry, std::size_t count) -> std::optional<std::string> {
    auto bytes = archive.read_entry_prefix(entry.archive_index, count);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
  };
}

// ------------------------------------------------------------------ install roots

std::vector<InstallRoot> build_pack_roots(const std::vector<PackCandidate>& candidates, const SharedEntries& entries,
                                          std::string_view source_path, std::string_view extension,
                                          const EntryPrefixReader& read_prefix) {
  std::vector<InstallRoot> roots;
  std::optional<EntryLookup> lookup;  // built on the first skin pack
  for (const PackCandidate& candidate : candidates) {
    const ManifestInspection& inspection = candidate.inspection;
    // The three values are dereferenced below, so a candidate lacking one is left out. The result
    // can be shorter than the candidate list, or empty, which classify_source_content checks for.
    if (!inspection.uuid || !inspection.pack_folder || !inspection.pack_kind) continue;
    PackInstallRoot root;
    root.root = candidate.root;
    root.source_file = std::string(source_path);
    root.source_name = path_file_name(source_path);
    root.extension = std::string(extension);
    root.uuid = *inspection.uuid;
    root.dependencies = inspection.dependencies;
    root.issues = inspection.issues;
    // The notes hold the same issues as text lines, so an issue added later has to go into both
    // lists, as the skin warning below does.
    for (const AddonInstallProblem& issue : inspection.issues) root.notes.push_back(format_issue_line(issue));
    root.entries = entries;
    root.repair_notes = inspection.repair_notes;
    root.name = inspection.name;
    root.repaired_manifest = inspection.repaired_manifest;
    root.pack_folder = *inspection.pack_folder;
    root.pack_kind = *inspection.pack_kind;
    root.skin_textures = inspection.skin_textures;

    // Without entries there is nowhere to look textures up, so the check is skipped.
    if (root.pack_kind == "skin" && entries) {
      if (!lookup) lookup.emplace(*entries);
      if (lacks_png_texture(*lookup, root.root, read_prefix)) {
        std::string message =
            "Skin pack \"" + root.name.value_or("Unknown") + "\" does not contain any valid skin PNG textures.";
        // The issue is built first because the next line moves the message away.
        root.issues.push_back(new_install_issue("warning", "missing-valid-skins", message));
        root.notes.push_back(std::move(message));
      }
    }
    roots.emplace_back(std::move(root));
  }
  return roots;
}

// Unlike a pack root, this one gets no issues or notes; classify_source_content puts a world's
// issues on the plan.
WorldInstallRoot build_world_root(const WorldRootInspection& world, const SharedEntries& entries,
                                  std::string_view source_path, std::string_view extension) {
  WorldInstallRoot root;
  root.root = world.root;
  root.source_file = std::string(source_path);
  root.source_name = path_file_name(source_path);
  root.extension = std::string(extension);
  root.entries = entries;
  root.name = world.name;
  return root;
}

// ------------------------------------------------------------------ classification

std::string describe_content_kind(DetectedKind kind) {
  // The texts carry their own article because they are set straight after "contains" in the
  // mismatch message.
  switch (kind) {
    case DetectedKind::pack: return "a pack";
    case DetectedKind::world: return "a world";
    case DetectedKind::addon_bundle: return "an addon bundle";
    case DetectedKind::java_resource_pack: return "a Minecraft Java Edition resource pack";
    case DetectedKind::java_shader: return "a Minecraft Java Edition shader pack";
    default: return "unknown content";
  }
}

std::string with_indefinite_article(std::string_view text) {
  // The lower-cased copy serves only the test; text that already has an article comes back in its
  // own spelling, while "world" becomes "a world".
  const std::string lower = text::to_lower(text);
  if (lower.starts_with("a ") || lower.starts_with("an ")) return std::string(text);
  return "a " + std::string(text);
}

std::string no_content_found_message(const std::optional<std::string>& message, std::string_view extension) {
  std::string text = message.value_or(std::string(kNoContentFoundMessage));
  // Only the general message is swapped for the folder wording. A specific one, such as several
  // world roots, passes through unchanged.
  if (extension.empty() && text == kNoContentFoundMessage) return "No world or pack content was found in this folder";
  return text;
}

// Even a lone warning makes the result partial. Pack plans ask has_error_issue instead.
InstallStatus inspection_overall_status(const std::vector<AddonInstallProblem>& issues) {
  return issues.empty() ? InstallStatus::success : InstallStatus::partial;
}

// The order of the branches is their precedence: Java content, then a mismatch of extension and
// content, then worlds, packs and the rest. The plan begins as failed, so a refusing branch only
// has to give its reasons. `entries` must not be null for a .mctemplate world, whose manifest is
// read from it.
InstallPlan classify_source_content(SharedEntries entries, SourceDetection detection, std::string source_path,
                                    std::string extension, std::vector<AddonInstallProblem> issues,
                                    std::vector<std::string> repairs, const EntryPrefixReader& read_prefix) {
  InstallPlan plan;
  // Must come before the next line, which moves source_path away.
  plan.source_name = path_file_name(source_path);
  plan.source_file = std::move(source_path);
  plan.extension = std::move(extension);
  plan.detected_kind = detection.kind;
  plan.status = InstallStatus::failed;
  plan.repairs = std::move(repairs);

  auto merged_issues = [&] {
    // Works on a copy, so `issues` stays usable; the caller's issues come first, then those of the
    // detection that are not yet listed.
    std::vector<AddonInstallProblem> list = issues;
    for (const AddonInstallProblem& issue : detection.issues) push_unique_issue(list, issue);
    return list;
  };
  // The detection's problem lines, then the line of every issue of the plan.
  auto fill_details = [&] {
    // The assignment replaces earlier details, and the loop reads plan.issues, so a branch has to
    // finish its issues before calling this.
    plan.details = detection.problems;
    for (const AddonInstallProblem& issue : plan.issues) push_unique_text(plan.details, format_issue_line(issue));
  };

  const DetectedKind kind = detection.kind;
  if (kind == DetectedKind::java_resource_pack || kind == DetectedKind::java_shader) {
    plan.issues = merged_issues();
    fill_details();
    plan.problem = detection.message;
    return plan;
  }

  // Unknown content is let through so that it ends with the no-content message instead of a
  // mismatch. A pack in a .mcworld file gives "This .mcworld file contains a pack, not a world".
  if (auto expected = extension_expectation(plan.extension);
      expected && kind != DetectedKind::unknown &&
      std::find(expected->accepted.begin(), expected->accepted.end(), kind) == expected->accepted.end()) {
    std::string message = "This " + plan.extension + " file contains " + describe_content_kind(kind) + ", not " +
                          with_indefinite_article(expected->label);
    // The detection's issues are left out here, though its problem lines still reach the details
    // through fill_details.
    plan.issues = issues;
    plan.issues.push_back(new_install_issue("error", "extension-content-mismatch", message));
    fill_details();
    plan.problem = std::move(message);
    return plan;
  }

  if (kind == DetectedKind::world) {
    // detect_source_content sets the world kind only with one valid world, but front() below must
    // not meet an empty list whatever built the detection.
    if (detection.valid_worlds.empty()) {
      plan.issues = merged_issues();
      fill_details();
      plan.problem = detection.message.value_or("No valid world content was found in this archive");
      return plan;
    }
    const WorldRootInspection& world = detection.valid_worlds.front();
    if (plan.extension == ".mctemplate") {
      std::vector<std::string> problems = inspect_template_manifest(*entries, world.root);
      if (!problems.empty()) {
        plan.issues = issues;
        for (const std::string& problem : problems)
          push_unique_issue(plan.issues, new_install_issue("error", "invalid-template-manifest", problem));
        fill_details();
        // The first problem becomes the headline; the issues hold the others too.
        plan.problem = problems.front();
        return plan;
      }
    }
    plan.roots.emplace_back(build_world_root(world, entries, plan.source_file, plan.extension));
    // `issues` is spent after this, so merged_issues must not be called again on this path.
    plan.issues = std::move(issues);
    plan.status = inspection_overall_status(plan.issues);
    return plan;
  }

  if (kind == DetectedKind::pack || kind == DetectedKind::addon_bundle) {
    plan.roots = build_pack_roots(detection.valid_packs, entries, plan.source_file, plan.extension, read_prefix);
    plan.issues = merged_issues();
    for (const InstallRoot& root : plan.roots)
      for (const AddonInstallProblem& issue : std::get<PackInstallRoot>(root).issues) push_unique_issue(plan.issues, issue);
    if (plan.roots.empty()) {
      plan.problem = detection.message.value_or("No valid packs could be installed");
    } else {
      // The pack roots' own issues were merged above, so an error on one pack makes the whole plan
      // partial.
      plan.status = has_error_issue(plan.issues) ? InstallStatus::partial : InstallStatus::success;
      if (!detection.invalid_packs.empty())
        plan.problem = "Installed " + std::to_string(plan.roots.size()) + " pack(s), but " +
                       std::to_string(detection.invalid_packs.size()) + " pack candidate(s) were invalid";
    }
    for (const PackCandidate& candidate : detection.valid_packs) {
      const std::size_t depth = folder_depth(candidate.root);
      // A root of "bundle/a" has depth 2 and is noted, while "a" or the archive root is not. Two
      // packs at the same depth share one line.
      if (depth >= 2)
        push_unique_text(plan.repairs, "Recovered a pack manifest buried " + std::to_string(depth) +
                                           " folders deep; Minecraft only imports packs from the archive root or a "
                                           "single wrapper folder");
    }
    fill_details();
    return plan;
  }

  // Also reached when the detection stopped at a conflict, such as worlds mixed with packs; its
  // message is then kept as the problem.
  plan.detected_kind = DetectedKind::unknown;
  plan.issues = merged_issues();
  fill_details();
  plan.problem = no_content_found_message(detection.message, plan.extension);
  return plan;
}

// ------------------------------------------------------------------ embedded bundles

bool looks_like_addon_bundle(const std::vector<SourceEntry>& outer_entries, const SourceDetection& detection,
                             const std::vector<SourceEntry>& embedded_archives,
                             const std::vector<InstallPlan>& embedded_plans) {
  // The two lists belong together one to one, so differing lengths mean that some archive has no
  // plan to judge it by.
  if (embedded_archives.size() < 2 || embedded_plans.size() != embedded_archives.size()) return false;
  if (!detection.valid_packs.empty() || !detection.invalid_packs.empty() || !detection.valid_worlds.empty() ||
      !detection.failed_worlds.empty() || !detection.world_roots.empty())
    return false;
  const auto files = std::count_if(outer_entries.begin(), outer_entries.end(),
                                   [](const SourceEntry& entry) { return !entry.is_dir; });
  // Loose files rule a bundle out: two packs beside a readme make 3 files against 2 archives.
  // Folders are not counted.
  if (static_cast<std::size_t>(files) != embedded_archives.size()) return false;
  std::set<std::string> keys;
  for (const SourceEntry& archive : embedded_archives) {
    if (text::to_lower(path_extension(archive.path)) != ".mcpack") return false;
    // Two archives with the same path key would be the same file to a lookup by key, so a repeat
    // is refused.
    if (!keys.insert(archive.path_key).second) return false;
  }
  for (const InstallPlan& plan : embedded_plans) {
    if (plan.detected_kind != DetectedKind::pack || plan.status == InstallStatus::failed || has_error_issue(plan.issues))
      return false;
    // An embedded archive must yield exactly one root and it must be a pack, so one holding
    // several packs does not qualify.
    if (plan.roots.size() != 1 || !std::holds_alternative<PackInstallRoot>(plan.roots.front())) return false;
  }
  return true;
}

}  // namespace tessaline::installer
