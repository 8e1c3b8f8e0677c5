#include "installer/install_batch.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <system_error>

#include "installer/archive.hpp"
#include "installer/inspection/manifest_repair.hpp"
#include "installer/naming.hpp"
#include "installer/pack_names.hpp"
#include "installer/planning.hpp"
#include "installer/staging.hpp"
#include "installer/verification.hpp"
#include "packs/manifest.hpp"
#include "platform/recycle_bin.hpp"
#include "support/game_json.hpp"
#include "support/log.hpp"
#include "support/text.hpp"
#include "worlds/nbt.hpp"
#include "worlds/world.hpp"

namespace tessaline::installer {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPackFolderWords[] = {"resource_packs", "behavior_packs", "skin_packs"};
constexpr std::string_view kBuiltinDependencies[] = {
    "b26a4d4c-afdf-4690-88f8-931f68f6b422",
    "6f4b6893-1bb6-42fd-b458-7fa3d0c89616",
    "77ec12b4-1b2b-4c98-8d34-d1cd63f849d5",
};
constexpr std::string_view kIconFiles[] = {"pack_icon.png", "pack_icon.tga", "pack_icon.jpg", "pack_icon.jpeg"};
constexpr std::string_view kWorldTimedFiles[] = {"level.dat", "level.dat_old", "levelname.txt", "db"};

// The canonical form when it can be resolved, else the path as given.
fs::path canonical_or_given(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec || resolved.empty() ? path : resolved;
}

std::string lower_extension(std::string_view path) { return text::to_lower(path_extension(path)); }

// ------------------------------------------------------------------ intake

InstallPlan failed_intake(std::string source, std::string extension, std::string code, std::string message) {
  return failed_source_plan(std::move(source), std::move(extension),
                            new_install_issue("error", std::move(code), std::move(message)));
}

InstallPlan intake_folder(const std::string& cleaned, const InstallDestinations& destinations) {
  const fs::path source = canonical_or_given(cleaned);
  if (path_within(source, canonical_or_given(destinations.pack_root)) ||
      path_within(source, canonical_or_given(destinations.world_root)))
    return failed_intake(cleaned, "", "unsafe-source-folder",
                         "Cannot install from a folder that contains the Minecraft data directory");

  ScanBudget budget;
  InstallPlan plan = plan_install_source(scan_folder_limits(fs::path(cleaned), budget), cleaned, "", 0, budget);
  logf("[Installer] inspected folder {}: roots={} embedded={} entries={} declaredBytes={} repairs={}",
       path_file_name(cleaned), plan.roots.size(), budget.embedded, budget.entries, budget.bytes, plan.repairs.size());
  return plan;
}

InstallPlan intake_archive(const std::string& cleaned, const std::string& extension) {
  auto archive = ZipArchive::open_file(fs::path(cleaned));
  if (!archive) return failed_intake(cleaned, extension, "archive-read-failed", "Failed to read archive: " + archive.error());

  ScanBudget budget;
  auto scan = scan_archive_limits(*archive, budget, true);
  InstallPlan plan = plan_install_source(std::move(scan), cleaned, extension, 0, budget, archive_prefix_reader(*archive));
  logf("[Installer] inspected {}: archives={} embedded={} entries={} declaredBytes={} repairs={}",
       path_file_name(cleaned), budget.archives, budget.embedded, budget.entries, budget.bytes, plan.repairs.size());
  return plan;
}

// ------------------------------------------------------------------ batch decisions

PackInstallRoot* pack_root_of(InstallRoot& root) { return std::get_if<PackInstallRoot>(&root); }
const PackInstallRoot* pack_root_of(const InstallRoot& root) { return std::get_if<PackInstallRoot>(&root); }

std::vector<AddonInstallProblem>& root_issues(InstallRoot& root) {
  return std::visit([](auto& r) -> std::vector<AddonInstallProblem>& { return r.issues; }, root);
}

// An issue that belongs to a root and, so that the report shows it, to its plan.
void add_root_issue(InstallPlan& plan, InstallRoot& root, const AddonInstallProblem& issue) {
  push_unique_issue(root_issues(root), issue);
  push_unique_issue(plan.issues, issue);
}

struct RootRef {
  std::size_t plan;
  std::size_t root;
};

std::optional<VersionList> header_version(const Json& manifest) {
  if (!manifest.is_object()) return std::nullopt;
  auto header = manifest.find("header");
  if (header == manifest.end() || !header->is_object()) return std::nullopt;
  auto version = header->find("version");
  if (version == header->end()) return std::nullopt;
  return pack_version_from_json(*version);
}

std::string relation_text(int comparison) { return comparison == 0 ? "same version" : "older version"; }

void decide_duplicates(std::vector<InstallPlan>& plans) {
  std::map<std::string, std::vector<RootRef>> groups;
  for (std::size_t p = 0; p < plans.size(); ++p)
    for (std::size_t r = 0; r < plans[p].roots.size(); ++r)
      if (const auto* pack = pack_root_of(plans[p].roots[r])) groups[pack_identity_key(*pack)].push_back({p, r});

  for (const auto& [key, members] : groups) {
    if (members.size() < 2) continue;
    std::vector<std::optional<VersionList>> versions;
    for (const RootRef& ref : members)
      versions.push_back(source_manifest_version(*pack_root_of(plans[ref.plan].roots[ref.root])));
    std::size_t winner = 0;
    for (std::size_t i = 1; i < members.size(); ++i)
      if (compare_pack_versions(versions[i], versions[winner]) > 0) winner = i;

    const auto& best = *pack_root_of(plans[members[winner].plan].roots[members[winner].root]);
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i == winner) continue;
      InstallPlan& plan = plans[members[i].plan];
      InstallRoot& root = plan.roots[members[i].root];
      const auto& pack = *pack_root_of(root);
      const std::string message = "Skipped duplicate pack UUID " + pack.uuid + " (" +
                                  relation_text(compare_pack_versions(versions[i], versions[winner])) + " " +
                                  version_display_text(versions[i]) + ") from " + pack.source_name + "; selected " +
                                  best.source_name + " (version " + version_display_text(versions[winner]) +
                                  ") for installation";
      add_root_issue(plan, root, new_install_issue("error", "duplicate-pack-uuid-in-batch", message));
    }
  }
}

struct Conflict {
  AddonVersionConflict record;
  RootRef where;
};

// ------------------------------------------------------------------ execution

std::int64_t now_seconds(const InstallEnvironment& environment) {
  const SystemTime now = environment.clock ? environment.clock->now() : std::chrono::system_clock::now();
  return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
}

void touch(const fs::path& path, std::int64_t seconds) {
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A game folder the game has not filled yet may lack its content folders; a failure here shows
// up as the staging error of the write.
void ensure_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
}

// The source file, with the root's folder inside it when the root is not the whole source.
std::string root_path_label(std::string_view source_name, std::string_view root) {
  if (root.empty()) return std::string(source_name);
  return std::string(source_name) + "/" + std::string(root);
}

template <class Root>
void stage_failed(std::string_view word, const Root& root, const std::string& text, PlanExecution& out) {
  push_unique_issue(out.issues, new_install_issue("error", "post-install-verification-failed",
                                                  "Failed to install " + std::string(word) + " from " +
                                                      root_path_label(root.source_name, root.root) + ": " + text));
}

void install_pack(const PackInstallRoot& root, StagedContent staged, const InstallDestinations& destinations,
                  InstalledPackIndex& installed, PlanExecution& out) {
  const fs::path destination = destinations.pack_root / root.pack_folder;
  const std::string key = pack_identity_key(root);
  std::optional<fs::path> existing;
  if (auto found = installed.find(key); found != installed.end()) existing = found->second;

  const std::string base = pack_folder_base_name(root.root, root.source_file, !root.extension.empty(), "Pack");
  const std::string folder_name = unique_folder_name(destination, base, existing);
  const fs::path target = destination / folder_name;
  const std::string name = pack_display_name(root);

  InstallAction action = InstallAction::installed;
  if (existing) {
    const int order = compare_pack_versions(source_manifest_version(root), installed_pack_version(*existing));
    action = order > 0 ? InstallAction::updated : order == 0 ? InstallAction::reinstalled : InstallAction::downgraded;
  }

  if (Status placed = place_staged(std::move(staged), existing.value_or(target), target,
                                   [&](const fs::path& folder) { return verify_installed_pack(folder, root); });
      !placed) {
    stage_failed("pack", root, placed.error(), out);
    return;
  }
  installed[key] = target;

  bool has_icon = false;
  for (std::string_view icon : kIconFiles) {
    std::error_code ec;
    if (fs::exists(target / icon, ec)) {
      has_icon = true;
      break;
    }
  }
  out.targets.push_back(AddonInstalledTarget{
      .name = name,
      .folder_name = folder_name,
      .install_path = target.string(),
      .kind = InstalledKind::pack,
      .action = action,
      .type = root.pack_kind,
      .uuid = root.uuid,
      .pack_path = target.string(),
      .has_icon = has_icon,
  });
  std::string_view word = action == InstallAction::updated       ? "Updated"
                          : action == InstallAction::reinstalled ? "Reinstalled"
                          : action == InstallAction::downgraded  ? "Downgraded"
                                                                 : "Installed";
  push_unique_text(out.lines, std::string(word) + " pack \"" + name + "\" into " + folder_name);
}

std::string world_display_name(const WorldInstallRoot& root) {
  if (root.name) {
    if (std::string name = safe_folder_name(*root.name); !name.empty()) return name;
  }
  if (std::string name = safe_folder_name(path_file_name(virtual_path_tail(root.source_name))); !name.empty())
    return name;
  return "World";
}

void install_world(const WorldInstallRoot& root, StagedContent staged, const InstallDestinations& destinations,
                   const InstallEnvironment& environment, PlanExecution& out) {
  const fs::path destination = destinations.world_root / "minecraftWorlds";
  const std::string base = pack_folder_base_name(root.root, root.source_file, !root.extension.empty(), "World");
  const std::string folder_name = unique_folder_name(destination, base);
  const fs::path target = destination / folder_name;
  const std::string name = world_display_name(root);

  if (Status placed = place_staged(std::move(staged), target, target,
                                   [](const fs::path& folder) { return verify_installed_world(folder); });
      !placed) {
    stage_failed("world", root, placed.error(), out);
    return;
  }

  // The game lists worlds by when they were last played: a fresh install belongs on top.
  const std::int64_t now = now_seconds(environment);
  refresh_world_last_played(target, now);
  touch(target, now);
  for (std::string_view file : kWorldTimedFiles) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target / file, ec))) touch(target / file, now);
  }

  out.targets.push_back(AddonInstalledTarget{
      .name = name,
      .folder_name = folder_name,
      .install_path = target.string(),
      .kind = InstalledKind::world,
      .action = InstallAction::installed,
      .type = std::string("world"),
  });
  push_unique_text(out.lines, "Installed world \"" + name + "\" into " + folder_name);
}

void recycle_source(const InstallPlan& plan, const InstallEnvironment& environment, PlanExecution& out) {
  if (out.targets.empty() || !environment.trash) return;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(plan.source_file, ec))) return;

  // A pack reinstalled from its own installed folder must not be thrown away with its source.
  const fs::path source = canonical_or_given(plan.source_file);
  for (const AddonInstalledTarget& target : out.targets) {
    const fs::path installed = canonical_or_given(target.install_path);
    if (path_within(installed, source) || path_within(source, installed)) return;
  }

  const std::string word = plan.extension.empty() ? "folder" : "file";
  const std::string name = path_file_name(plan.source_file);
  if (environment.trash->recycle(plan.source_file)) {
    push_unique_text(out.lines, "Moved source " + word + " " + name + " to the system trash");
  } else {
    push_unique_issue(out.issues, new_install_issue("warning", "move-source-to-trash-failed",
                                                    "Install completed, but the source " + word + " " + name +
                                                        " could not be moved to the system trash"));
  }
}

}  // namespace

// ------------------------------------------------------------------ intake

bool path_within(const fs::path& outer, const fs::path& inner) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
    if (i == inner.end() || *o != *i) return false;
  }
  return true;
}

InstallPlan intake_source(std::string_view path, const InstallDestinations& destinations) {
  const std::string cleaned = normalize_dir_path(path);
  if (cleaned.empty()) {
    return failed_intake(std::string(kInvalidFileEntryLabel), "", "invalid-file-entry",
                         "Skipped an invalid file entry because no file path was provided.");
  }
  std::error_code ec;
  const fs::file_status status = fs::status(cleaned, ec);
  if (ec || status.type() == fs::file_type::not_found)
    return failed_intake(cleaned, lower_extension(cleaned), "file-not-found", "File not found: " + cleaned);

  if (fs::is_directory(status)) return intake_folder(cleaned, destinations);

  const std::string extension = lower_extension(cleaned);
  if (is_supported_archive_extension(extension)) return intake_archive(cleaned, extension);
  return failed_intake(cleaned, extension, "unsupported-file-type",
                       "Unsupported file type: " + (extension.empty() ? std::string("(no extension)") : extension));
}

// ------------------------------------------------------------------ batch decisions

int compare_pack_versions(const std::optional<VersionList>& a, const std::optional<VersionList>& b) {
  static const VersionList kNone;
  const VersionList& left = a ? *a : kNone;
  const VersionList& right = b ? *b : kNone;
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    const std::int64_t l = i < left.size() ? left[i] : 0;
    const std::int64_t r = i < right.size() ? right[i] : 0;
    if (l != r) return l < r ? -1 : 1;
  }
  return 0;
}

std::string pack_identity_key(const PackInstallRoot& root) { return root.pack_folder + ":" + root.uuid; }

bool is_builtin_dependency(std::string_view uuid) {
  return std::ranges::find(kBuiltinDependencies, uuid) != std::end(kBuiltinDependencies);
}

std::optional<VersionList> installed_pack_version(const fs::path& pack_folder) {
  auto manifest_path = find_child_ignoring_case(pack_folder, "manifest.json");
  if (!manifest_path) return std::nullopt;
  auto manifest = read_json_file(*manifest_path);
  if (!manifest) return std::nullopt;
  return header_version(*manifest);
}

InstalledPackIndex index_installed_packs(const fs::path& pack_root) {
  InstalledPackIndex index;
  for (std::string_view word : kPackFolderWords) {
    std::error_code ec;
    fs::directory_iterator it(pack_root / word, ec);
    if (ec) continue;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      std::error_code type_ec;
      if (!it->is_directory(type_ec)) continue;
      auto manifest_path = find_child_ignoring_case(it->path(), "manifest.json");
      if (!manifest_path) continue;
      auto manifest = read_json_file(*manifest_path);
      if (!manifest || !manifest->is_object()) continue;
      auto header = manifest->find("header");
      if (header == manifest->end() || !header->is_object()) continue;
      auto uuid = header->find("uuid");
      if (uuid == header->end() || !uuid->is_string()) continue;
      index[std::string(word) + ":" + text::trim(uuid->get<std::string>())] = it->path();
    }
  }
  return index;
}

BatchDecisions decide_batch(std::vector<InstallPlan>& plans, const fs::path& pack_root,
                            const std::optional<DowngradeDecision>& decision) {
  decide_duplicates(plans);

  std::set<std::string> batch_uuids;
  for (const InstallPlan& plan : plans)
    for (const InstallRoot& root : plan.roots)
      if (const auto* pack = pack_root_of(root); pack && !has_error_issue(pack->issues)) batch_uuids.insert(pack->uuid);

  BatchDecisions decisions;
  decisions.installed = index_installed_packs(pack_root);
  std::set<std::string> installed_uuids;
  for (const auto& [key, folder] : decisions.installed) installed_uuids.insert(key.substr(key.find(':') + 1));

  std::vector<Conflict> conflicts;
  for (std::size_t p = 0; p < plans.size(); ++p) {
    for (std::size_t r = 0; r < plans[p].roots.size(); ++r) {
      const auto* pack = pack_root_of(plans[p].roots[r]);
      if (!pack || has_error_issue(pack->issues)) continue;
      auto found = decisions.installed.find(pack_identity_key(*pack));
      if (found == decisions.installed.end()) continue;
      auto incoming = source_manifest_version(*pack);
      auto current = installed_pack_version(found->second);
      if (!incoming || !current || compare_pack_versions(incoming, current) >= 0) continue;
      conflicts.push_back({AddonVersionConflict{
                               .source_file = pack->source_file,
                               .source_name = pack->source_name,
                               .uuid = pack->uuid,
                               .pack_type = pack->pack_kind,
                               .incoming_version = incoming,
                               .installed_version = current,
                           },
                           {p, r}});
    }
  }

  if (!conflicts.empty()) {
    std::vector<AddonVersionConflict> records;
    for (const Conflict& c : conflicts) records.push_back(c.record);
    const bool held_back = !decision || (*decision)(records);
    for (const Conflict& c : conflicts) {
      InstallPlan& plan = plans[c.where.plan];
      InstallRoot& root = plan.roots[c.where.root];
      const std::string incoming = version_display_text(c.record.incoming_version);
      const std::string current = version_display_text(c.record.installed_version);
      if (held_back) {
        add_root_issue(plan, root,
              new_install_issue("error", decision ? "downgrade-install-cancelled" : "downgrade-confirmation-required",
                                "Skipped older pack version " + incoming + " for UUID " + c.record.uuid +
                                    " because installed version " + current + " is newer"));
      } else {
        push_unique_text(pack_root_of(root)->notes,
                         "Downgrade confirmed by user: " + c.record.uuid + " " + current + " -> " + incoming);
      }
    }
    if (held_back) decisions.pending_downgrades = std::move(records);
  }

  for (InstallPlan& plan : plans) {
    for (InstallRoot& root : plan.roots) {
      auto* pack = pack_root_of(root);
      if (!pack || has_error_issue(pack->issues)) continue;
      for (const PackDependency& dependency : pack->dependencies) {
        if (is_builtin_dependency(dependency.uuid) || batch_uuids.contains(dependency.uuid) ||
            installed_uuids.contains(dependency.uuid))
          continue;
        add_root_issue(plan, root,
              new_install_issue("warning", "missing-pack-dependency",
                                "Pack " + pack->uuid + " depends on " + dependency.uuid +
                                    ", which is not installed locally and is not included in this import batch"));
      }
    }
  }
  return decisions;
}

// ------------------------------------------------------------------ execution

void refresh_world_last_played(const fs::path& world, std::int64_t now) {
  auto level = read_level_dat(world);
  if (!level) return;
  if (level->root.is_object()) {
    auto type = level->root.find("type");
    auto value = level->root.find("value");
    if (type != level->root.end() && *type == "compound" && value != level->root.end() && value->is_object())
      (*value)["LastPlayed"] = nbt_typed("long", long_to_json(now));
  }
  (void)save_level_dat(world, level->root, level->version);
}

PlanExecution execute_plan(const InstallPlan& plan, const InstallDestinations& destinations, bool delete_source,
                           InstalledPackIndex& installed, const InstallEnvironment& environment) {
  // Every root of the source is written to its staging folder before any is placed: a source
  // whose data turns out bad (an entry larger than it declares) is then refused whole, as if
  // its scan had read that entry, and nothing of it reaches the game's folders. Each entry is
  // still inflated once, straight to its staging folder.
  std::vector<std::expected<StagedContent, ExtractFailure>> staged;
  staged.reserve(plan.roots.size());
  std::vector<std::string> repairs;
  for (const InstallRoot& root : plan.roots) {
    if (has_error_issue(std::visit([](const auto& r) -> const auto& { return r.issues; }, root))) {
      staged.push_back(std::unexpected(ExtractFailure{}));
      continue;
    }
    const auto* pack = pack_root_of(root);
    const fs::path destination =
        pack ? destinations.pack_root / pack->pack_folder : destinations.world_root / "minecraftWorlds";
    ensure_folder(destination);
    staged.push_back(pack ? stage_pack_root(destination, *pack, repairs)
                          : stage_world_root(destination, std::get<WorldInstallRoot>(root), repairs));
    if (!staged.back() && staged.back().error().source_fault) {
      PlanExecution refused;
      refused.source_failure = staged.back().error().text;
      return refused;  // the staged roots are discarded with `staged`
    }
  }

  PlanExecution out;
  out.repairs = std::move(repairs);
  for (std::size_t i = 0; i < plan.roots.size(); ++i) {
    const InstallRoot& root = plan.roots[i];
    std::visit(
        [&](const auto& r) {
          for (const AddonInstallProblem& issue : r.issues) push_unique_issue(out.issues, issue);
          for (const std::string& note : r.notes) push_unique_text(out.lines, note);
        },
        root);
    if (has_error_issue(std::visit([](const auto& r) -> const auto& { return r.issues; }, root))) continue;
    const auto* pack = pack_root_of(root);
    if (!staged[i]) {
      if (pack) stage_failed("pack", *pack, staged[i].error().text, out);
      else stage_failed("world", std::get<WorldInstallRoot>(root), staged[i].error().text, out);
    } else if (pack) {
      install_pack(*pack, std::move(*staged[i]), destinations, installed, out);
    } else {
      install_world(std::get<WorldInstallRoot>(root), std::move(*staged[i]), destinations, environment, out);
    }
  }
  if (delete_source) recycle_source(plan, environment, out);
  return out;
}

// ------------------------------------------------------------------ result assembly

AddonInstallReport assemble_report(const InstallPlan& plan, const PlanExecution& execution) {
  AddonInstallReport report;
  report.source_file = plan.source_file;
  report.source_name = path_file_name(plan.source_file);
  report.detected_kind = plan.detected_kind;
  report.issues = plan.issues;
  for (const AddonInstallProblem& issue : execution.issues) push_unique_issue(report.issues, issue);
  report.installed_items = execution.targets;
  for (const AddonInstalledTarget& target : execution.targets) report.installed_targets.push_back(target.name);

  const std::size_t installed = execution.targets.size();
  if (installed == 0) {
    report.status = InstallStatus::failed;
    if (plan.problem) {
      report.problem = plan.problem;
    } else {
      auto error = std::ranges::find_if(report.issues, [](const auto& i) { return i.severity == "error"; });
      report.problem = error != report.issues.end() ? error->message : std::string("Installation failed");
    }
  } else {
    report.status = !report.issues.empty() || plan.status == InstallStatus::partial ? InstallStatus::partial
                                                                                   : InstallStatus::success;
    if (!report.issues.empty()) {
      const auto errors = std::ranges::count_if(report.issues, [](const auto& i) { return i.severity == "error"; });
      const auto warnings = std::ranges::count_if(report.issues, [](const auto& i) { return i.severity == "warning"; });
      report.problem = errors > 0 ? fmt::format("Installed {} target(s), but {} error(s) and {} warning(s) need attention",
                                                installed, errors, warnings)
                                  : fmt::format("Installed {} target(s), but {} warning(s) need attention", installed,
                                                warnings);
    }
  }

  report.repairs_applied = plan.repairs;
  for (const std::string& repair : execution.repairs) push_unique_text(report.repairs_applied, repair);
  for (const std::string& line : execution.lines) push_unique_text(report.details, line);
  for (const std::string& line : plan.details) push_unique_text(report.details, line);
  for (const AddonInstallProblem& issue : report.issues) push_unique_text(report.details, format_issue_line(issue));
  return report;
}

AddonsInstallResult assemble_result(std::vector<AddonInstallReport> reports,
                                    std::vector<AddonVersionConflict> pending_downgrades) {
  AddonsInstallResult result;
  for (const AddonInstallReport& report : reports)
    result.installed_packs.insert(result.installed_packs.end(), report.installed_targets.begin(),
                                  report.installed_targets.end());
  result.message = install_batch_message(reports);
  result.files = std::move(reports);
  result.pending_downgrades = std::move(pending_downgrades);
  result.success = !result.installed_packs.empty();
  return result;
}

AddonsInstallResult empty_batch_result() {
  constexpr std::string_view kMessage = "No files were provided for installation.";
  const AddonInstallProblem issue = new_install_issue("error", "no-files", std::string(kMessage));
  AddonInstallReport report{
      .source_file = "No files",
      .source_name = "No files",
      .detected_kind = DetectedKind::unknown,
      .status = InstallStatus::failed,
      .issues = {issue},
      .problem = std::string(kMessage),
      .details = {format_issue_line(issue)},
  };
  AddonsInstallResult result;
  result.message = std::string(kMessage);
  result.files.push_back(std::move(report));
  return result;
}

// ------------------------------------------------------------------ the batch

AddonsInstallResult install_batch(const std::vector<std::string>& file_paths, const InstallDestinations& destinations,
                                  bool delete_source, const std::optional<DowngradeDecision>& decision,
                                  const InstallEnvironment& environment) {
  if (file_paths.empty()) return empty_batch_result();

  std::vector<InstallPlan> plans;
  plans.reserve(file_paths.size());
  for (const std::string& path : file_paths) plans.push_back(intake_source(path, destinations));

  BatchDecisions decisions = decide_batch(plans, destinations.pack_root, decision);

  std::vector<AddonInstallReport> reports;
  reports.reserve(plans.size());
  for (const InstallPlan& plan : plans) {
    const PlanExecution execution = execute_plan(plan, destinations, delete_source, decisions.installed, environment);
    if (execution.source_failure) {
      const InstallPlan refused = failed_source_plan(
          plan.source_file, plan.extension,
          new_install_issue("error", "archive-budget-exceeded", *execution.source_failure));
      reports.push_back(assemble_report(refused, PlanExecution{}));
      continue;
    }
    reports.push_back(assemble_report(plan, execution));
  }
  return assemble_result(std::move(reports), std::move(decisions.pending_downgrades));
}

}  // namespace tessaline::installer
