#pragma once

// The installer's own records: the pack and world roots found in a source and the plan that
// carries one source from inspection to its report, with the issue helpers and fixed texts that
// every step shares. The records that reach the interface live in records/install_records.hpp.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "installer/archive.hpp"
#include "records/install_records.hpp"

namespace tessaline::installer {

AddonInstallProblem new_install_issue(std::string severity, std::string code, std::string message);

// A source's entries, shared by every root of the source instead of copied into each.
using SharedEntries = std::shared_ptr<const std::vector<SourceEntry>>;

// A dependency named by a pack manifest.
struct PackDependency {
  std::string uuid;
  std::optional<VersionList> version;
  bool operator==(const PackDependency&) const = default;
};

struct PackInstallRoot {
  std::string root;  // the pack's folder inside the source; "" at the top
  std::string source_file;
  std::string source_name;
  std::string extension;
  std::string uuid;
  std::vector<PackDependency> dependencies;
  std::vector<AddonInstallProblem> issues;
  std::vector<std::string> notes;
  SharedEntries entries;
  std::vector<std::string> repair_notes;
  std::optional<std::string> name;  // the manifest's header name as written
  std::optional<std::string> repaired_manifest;
  std::string pack_folder;  // "resource_packs", "behavior_packs" or "skin_packs"
  std::string pack_kind;    // "resource", "behavior" or "skin"
  std::map<std::string, std::string> skin_textures;
};

struct WorldInstallRoot {
  std::string root;  // the world's folder inside the source
  std::string source_file;
  std::string source_name;
  std::string extension;
  std::vector<AddonInstallProblem> issues;
  std::vector<std::string> notes;
  SharedEntries entries;
  std::optional<std::string> name;
};

using InstallRoot = std::variant<PackInstallRoot, WorldInstallRoot>;

// One source on its way through the install.
struct InstallPlan {
  std::string source_file;
  std::string source_name;
  std::string extension;  // lower-case with its dot; "" for folders
  DetectedKind detected_kind = DetectedKind::unknown;
  InstallStatus status = InstallStatus::failed;
  std::vector<InstallRoot> roots;
  std::vector<AddonInstallProblem> issues;
  std::vector<std::string> repairs;
  std::vector<std::string> details;
  std::optional<std::string> problem;
};

// Label of a source whose path was empty.
inline constexpr std::string_view kInvalidFileEntryLabel = "Invalid file entry";

// The plan of a source that failed before it could be planned.
InstallPlan failed_source_plan(std::string source_path, std::string extension, AddonInstallProblem issue);

// "Installed embedded archive x.mcpack - Pack A, Pack B", the detail line of a nested archive.
std::string install_summary_text(const InstallPlan& plan);
// How a root is named in summary lines: its name made folder-safe, else its UUID (packs) or the
// innermost part of its source name (worlds).
std::string root_summary_name(const InstallRoot& root);

// ------------------------------------------------------------------ fixed texts

inline constexpr std::string_view kNoContentFoundMessage = "No world or pack content was found in this archive";

std::string format_install_message(std::string_view path, std::string_view error);
std::string format_install_message_record(std::string_view path, std::string_view error);
std::string open_archive_file_error(std::string_view error);
std::string read_archive_error(std::string_view error);
std::string format_install_count(std::string_view entry, std::string_view error);
std::string skins_json_lost_error();

}  // namespace tessaline::installer
