#pragma once

// One install batch: the user's sources, in the order given, become plans (intake); the batch
// as a whole decides duplicates, downgrades and missing dependencies before anything is written;
// each plan's packs and worlds are then written through staged replacement, worlds get a fresh
// LastPlayed, sources may go to the trash; and every source ends as one report. A source never
// stops the batch: whatever goes wrong becomes an issue on its report.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/records.hpp"
#include "records/install_records.hpp"
#include "support/time.hpp"

namespace tessaline::platform {
class RecycleBin;
}

namespace tessaline::installer {

// Where a batch writes: packs into the pack root's resource_packs, behavior_packs and
// skin_packs (and installed packs are looked up there), worlds into the world root's
// minecraftWorlds.
struct InstallDestinations {
  std::filesystem::path pack_root;
  std::filesystem::path world_root;
  static InstallDestinations single(const std::filesystem::path& root) { return {root, root}; }
};

// Given the batch's version conflicts: true declines the downgrades, false lets them go ahead.
using DowngradeDecision = std::function<bool(const std::vector<AddonVersionConflict>&)>;

// What the batch needs of the platform.
struct InstallEnvironment {
  platform::RecycleBin* trash = nullptr;  // sources are kept when absent
  std::shared_ptr<Clock> clock;           // the system clock when absent
};

AddonsInstallResult install_batch(const std::vector<std::string>& file_paths, const InstallDestinations& destinations,
                                  bool delete_source, const std::optional<DowngradeDecision>& decision,
                                  const InstallEnvironment& environment = {});

// ------------------------------------------------------------------ intake

// One source path to its plan (a failed plan when it cannot be planned), with its diagnostic line.
InstallPlan intake_source(std::string_view path, const InstallDestinations& destinations);

// Whether `inner` is `outer` or lies below it, comparing whole components of the canonical forms.
bool path_within(const std::filesystem::path& outer, const std::filesystem::path& inner);

// ------------------------------------------------------------------ batch decisions

// Component by component from the first, a missing component as 0, an absent version as all
// zeros. Negative, zero or positive like a three-way comparison.
int compare_pack_versions(const std::optional<VersionList>& a, const std::optional<VersionList>& b);

// "{folder word}:{uuid}": what makes two packs the same installed pack.
std::string pack_identity_key(const PackInstallRoot& root);

// Identity key to the folder of the installed pack, from the pack root's pack folders.
using InstalledPackIndex = std::map<std::string, std::filesystem::path>;
InstalledPackIndex index_installed_packs(const std::filesystem::path& pack_root);

// The header version of an installed pack's manifest.json; absent when unreadable.
std::optional<VersionList> installed_pack_version(const std::filesystem::path& pack_folder);

// The built-in packs of the game that dependencies may always name.
bool is_builtin_dependency(std::string_view uuid);

struct BatchDecisions {
  InstalledPackIndex installed;
  std::vector<AddonVersionConflict> pending_downgrades;
};

// Adds the batch's issues and notes to the plans and their roots; writes nothing.
BatchDecisions decide_batch(std::vector<InstallPlan>& plans, const std::filesystem::path& pack_root,
                            const std::optional<DowngradeDecision>& decision);

// ------------------------------------------------------------------ execution

struct PlanExecution {
  std::vector<AddonInstallProblem> issues;
  std::vector<std::string> lines;
  std::vector<std::string> repairs;
  std::vector<AddonInstalledTarget> targets;
  // Set when the source's own data proved bad while it was written (an entry larger than it
  // declares): nothing of it was placed, and it is reported as a source whose scan failed.
  std::optional<std::string> source_failure;
};

// Writes every root of the plan that carries no error (all of them staged before any is
// placed), then recycles the source when asked.
// `installed` is read and kept up to date as packs are written.
PlanExecution execute_plan(const InstallPlan& plan, const InstallDestinations& destinations, bool delete_source,
                           InstalledPackIndex& installed, const InstallEnvironment& environment);

// Sets the world's LastPlayed to `now_seconds` and writes level.dat back; failures are ignored.
void refresh_world_last_played(const std::filesystem::path& world, std::int64_t now_seconds);

// ------------------------------------------------------------------ result assembly

AddonInstallReport assemble_report(const InstallPlan& plan, const PlanExecution& execution);
AddonsInstallResult assemble_result(std::vector<AddonInstallReport> reports,
                                    std::vector<AddonVersionConflict> pending_downgrades);
// The result of a batch without sources.
AddonsInstallResult empty_batch_result();

// ------------------------------------------------------------------ one batch at a time

// Two batches writing the same folders would race for the same destination names and staging
// folders, so batches take turns: a second caller waits until the first is done.
class InstallBatchQueue {
 public:
  template <class F>
  auto run(F&& body) {
    std::unique_lock lock(mutex_);
    return body();
  }

 private:
  std::mutex mutex_;
};

}  // namespace tessaline::installer
