/*
 * Works out what one source, together with the archives nested in it, would install and what to
 * report about it. plan_install_source first turns away failed scans and unsafe paths, then hands
 * direct content to classification, and looks for embedded archives only when there is none. Each
 * of those goes through plan_embedded_archive, which scans it and calls plan_install_source again
 * one level deeper, drawing on the same ScanBudget. The child plans are then checked against the
 * outer extension and merged, their roots moving into the parent plan.
 */
#include "installer/planning.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "installer/naming.hpp"
#include "support/text.hpp"

namespace tessaline::installer {

namespace {

std::string_view source_word(std::string_view extension) { return extension.empty() ? "Folder" : "Archive"; }

// Starts out failed and of unknown kind, so a path that sets neither reports a failure; the merge
// at the end of plan_install_source overwrites both.
InstallPlan empty_plan(const std::string& source_path, const std::string& extension) {
  InstallPlan plan;
  plan.source_file = source_path;
  plan.source_name = path_file_name(source_path);
  plan.extension = extension;
  plan.detected_kind = DetectedKind::unknown;
  plan.status = InstallStatus::failed;
  return plan;
}

// A failed plan whose problem is the last issue's message.
InstallPlan failed_plan(const std::string& source_path, const std::string& extension,
                        std::vector<AddonInstallProblem> issues, std::vector<std::string> repairs,
                        std::vector<std::string> details, std::string problem) {
  InstallPlan plan = empty_plan(source_path, extension);
  plan.issues = std::move(issues);
  plan.repairs = std::move(repairs);
  plan.details = std::move(details);
  plan.problem = std::move(problem);
  return plan;
}

bool is_embedded_archive(const SourceEntry& entry) {
  return !entry.is_dir && is_supported_archive_extension(text::to_lower(path_extension(entry.path)));
}

InstallPlan plan_embedded_archive(const SourceEntry& entry, const std::string& outer_path, unsigned depth,
                                  ScanBudget& budget) {
  // Counted before the archive is opened, so one that is unreadable or nested too deeply uses up
  // the budget as well.
  ++budget.embedded;
  std::string virtual_path = outer_path + std::string(kVirtualPathSeparator) + entry.path;
  std::string extension = text::to_lower(path_extension(entry.path));

  auto archive = ZipArchive::open_memory(std::make_shared<const std::string>(entry.content));
  if (!archive) {
    return failed_source_plan(std::move(virtual_path), std::move(extension),
                              new_install_issue("error", "embedded-archive-read-failed",
                                                "Failed to read embedded archive " + entry.path + ": " +
                                                    archive.error()));
  }
  // With a limit of 4, an archive found in a source at depth 3 is planned at depth 4, while one
  // found inside that gives 4 + 1 = 5 and is refused before it is scanned.
  if (depth + 1 > kMaxArchiveNesting) {
    return failed_source_plan(std::move(virtual_path), std::move(extension),
                              new_install_issue("error", "nested-archive-depth-limit",
                                                "Archive nesting exceeds the safe limit of " +
                                                    std::to_string(kMaxArchiveNesting)));
  }
  // An archive in memory has every file loaded by its scan, so it needs no reader later on.
  Result<ArchiveScan> scan = scan_archive_limits(*archive, budget);
  return plan_install_source(std::move(scan), std::move(virtual_path), std::move(extension), depth + 1, budget);
}

}  // namespace

InstallPlan plan_install_source(Result<ArchiveScan> scan, std::string source_path, std::string extension,
                                unsigned depth, ScanBudget& budget, const EntryPrefixReader& read_prefix) {
  if (!scan) {
    return failed_source_plan(std::move(source_path), std::move(extension),
                              new_install_issue("error", "archive-budget-exceeded", scan.error()));
  }

  // One unsafe path rejects the whole source, even if the rest could be installed; the paths
  // themselves go into the details ahead of the issue line.
  if (!scan->unsafe_paths.empty()) {
    AddonInstallProblem issue = new_install_issue(
        "error", "unsafe-paths",
        std::string(source_word(extension)) + " contains unsafe path entries and was rejected");
    std::vector<AddonInstallProblem> issues = scan->issues;
    std::vector<std::string> details = scan->unsafe_paths;
    details.push_back(format_issue_line(issue));
    std::string problem = issue.message;
    push_unique_issue(issues, std::move(issue));
    return failed_plan(source_path, extension, std::move(issues), scan->repairs, std::move(details),
                       std::move(problem));
  }

  // The entries leave the scan here, while its issues and repairs are still read further down. The
  // shared vector is const, so the pointers into it collected below stay valid for the rest of the
  // function.
  auto entries = std::make_shared<const std::vector<SourceEntry>>(std::move(scan->entries));
  SourceDetection detection = detect_source_content(*entries);
  if (detection.kind != DetectedKind::unknown) {
    return classify_source_content(entries, std::move(detection), std::move(source_path), std::move(extension),
                                   std::move(scan->issues), std::move(scan->repairs), read_prefix);
  }

  std::vector<const SourceEntry*> embedded;
  for (const SourceEntry& entry : *entries)
    if (is_embedded_archive(entry)) embedded.push_back(&entry);

  // Neither content nor archives: the issues of the scan and of the detection are joined without
  // duplicates, and each also gets a line in the details after the detection's own problems.
  if (embedded.empty()) {
    std::vector<AddonInstallProblem> issues = scan->issues;
    for (const AddonInstallProblem& issue : detection.issues) push_unique_issue(issues, issue);
    std::vector<std::string> details = detection.problems;
    for (const AddonInstallProblem& issue : issues) push_unique_text(details, format_issue_line(issue));
    return failed_plan(source_path, extension, std::move(issues), std::move(scan->repairs), std::move(details),
                       no_content_found_message(detection.message, extension));
  }

  // The budget holds the archives taken up so far on all levels: with 45 counted, 5 more are
  // accepted (50) and 6 are refused (51 > 50), before any of the 6 is opened. The sum is done in
  // 64 bits so that it cannot wrap.
  if (static_cast<std::uint64_t>(budget.embedded) + embedded.size() > kMaxEmbeddedArchives) {
    AddonInstallProblem issue =
        new_install_issue("error", "embedded-archive-limit",
                          std::string(source_word(extension)) + " contains more than " +
                              std::to_string(kMaxEmbeddedArchives) + " embedded archives");
    std::vector<AddonInstallProblem> issues = scan->issues;
    std::vector<std::string> details{format_issue_line(issue)};
    std::string problem = issue.message;
    push_unique_issue(issues, std::move(issue));
    return failed_plan(source_path, extension, std::move(issues), std::move(scan->repairs), std::move(details),
                       std::move(problem));
  }

  std::vector<InstallPlan> children;
  children.reserve(embedded.size());
  for (const SourceEntry* entry : embedded) children.push_back(plan_embedded_archive(*entry, source_path, depth, budget));

  const std::size_t total = children.size();
  // A partial child counts both as usable and as partial. One success, one partial and one failure
  // give total 3, usable 2 and partial 1, and the merged problem text then speaks of (3 - 2) + 1 =
  // 2 archives.
  std::size_t usable = 0;
  std::size_t partial = 0;
  for (const InstallPlan& child : children) {
    if (child.status != InstallStatus::failed) ++usable;
    if (child.status == InstallStatus::partial) ++partial;
  }
  // Only a lone child that did not fail passes its own kind on. A lone failed child makes this an
  // addon_bundle, which the extension check below rejects for a .mcworld.
  const bool single_child = total == 1 && usable == 1;
  const DetectedKind kind = single_child ? children.front().detected_kind : DetectedKind::addon_bundle;

  // Written while the children still own their roots, because the summaries name them and the
  // merge below moves them out.
  std::vector<std::string> summaries;
  summaries.reserve(children.size());
  for (const InstallPlan& child : children) summaries.push_back(install_summary_text(child));

  // The extension promises what the file holds: a .mcpack one pack (or a clean bundle of packs),
  // a .mcworld or .mctemplate one world.
  bool bundle = false;
  std::optional<std::string> mismatch;
  if (extension == ".mcpack") {
    std::vector<SourceEntry> archives;
    archives.reserve(embedded.size());
    for (const SourceEntry* entry : embedded) archives.push_back(*entry);
    bundle = looks_like_addon_bundle(*entries, detection, archives, children);
    if (!(single_child && kind == DetectedKind::pack) && !bundle)
      mismatch = "This .mcpack file contains " + describe_content_kind(kind) + ", not a single pack";
  } else if (extension == ".mcworld" || extension == ".mctemplate") {
    if (!(single_child && kind == DetectedKind::world))
      mismatch = "This " + extension + " file contains " + describe_content_kind(kind) + ", not " +
                 with_indefinite_article("world");
  }
  // A mismatch fails the whole source: the children's roots are dropped with their plans, and only
  // their summary lines survive in the details.
  if (mismatch) {
    AddonInstallProblem issue = new_install_issue("error", "extension-content-mismatch", *mismatch);
    std::vector<AddonInstallProblem> issues = scan->issues;
    std::vector<std::string> details = std::move(summaries);
    details.push_back(format_issue_line(issue));
    push_unique_issue(issues, std::move(issue));
    InstallPlan plan = failed_plan(source_path, extension, std::move(issues), std::move(scan->repairs),
                                   std::move(details), std::move(*mismatch));
    plan.detected_kind = kind;
    return plan;
  }

  InstallPlan plan = empty_plan(source_path, extension);
  plan.detected_kind = kind;
  plan.issues = std::move(scan->issues);
  plan.repairs = std::move(scan->repairs);
  if (bundle)
    push_unique_text(plan.repairs, "Extracted " + std::to_string(embedded.size()) + " packs found inside this file");
  plan.details = std::move(summaries);
  for (InstallPlan& child : children) {
    for (AddonInstallProblem& issue : child.issues) push_unique_issue(plan.issues, std::move(issue));
    for (std::string& repair : child.repairs) push_unique_text(plan.repairs, std::move(repair));
  }
  for (InstallPlan& child : children)
    for (InstallRoot& root : child.roots) plan.roots.push_back(std::move(root));

  if (!plan.roots.empty()) {
    // Success needs every child usable, none partial and no error among the merged issues, which
    // include those of this source's own scan.
    const bool had_problems = usable != total || partial > 0 || has_error_issue(plan.issues);
    if (had_problems) {
      plan.status = InstallStatus::partial;
      plan.problem = "Installed " + std::to_string(plan.roots.size()) + " target(s), but " +
                     std::to_string((total - usable) + partial) + " embedded archive(s) had problems";
    } else {
      plan.status = InstallStatus::success;
    }
  } else {
    plan.status = InstallStatus::failed;
    // There is a first child, since an empty embedded list returned earlier. Its problem stands
    // for the whole plan; those of the others appear in their summary lines.
    plan.problem = children.front().problem ? *children.front().problem
                                            : std::string("No valid embedded archives could be installed");
  }
  return plan;
}

}  // namespace tessaline::installer
