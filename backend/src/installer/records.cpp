/*
 * Builds the small records and sentences that the installer's steps hand on: issues, plans for
 * sources that failed early, and the lines that describe them. The functions work on their
 * arguments alone and keep no state. install_summary_text relies on root_summary_name to name each
 * root when the plan has no problem to show.
 */
#include "installer/records.hpp"

#include "installer/naming.hpp"

namespace tessaline::installer {

AddonInstallProblem new_install_issue(std::string severity, std::string code, std::string message) {
  return AddonInstallProblem{std::move(severity), std::move(code), std::move(message)};
}

InstallPlan failed_source_plan(std::string source_path, std::string extension, AddonInstallProblem issue) {
  InstallPlan plan;
  // The file name is taken before the path is moved away; the issue below is likewise formatted
  // and its message copied before it is moved into the list.
  plan.source_name = path_file_name(source_path);
  plan.source_file = std::move(source_path);
  plan.extension = std::move(extension);
  plan.detected_kind = DetectedKind::unknown;
  plan.status = InstallStatus::failed;
  plan.details.push_back(format_issue_line(issue));
  plan.problem = issue.message;
  plan.issues.push_back(std::move(issue));
  return plan;
}

std::string root_summary_name(const InstallRoot& root) {
  if (const auto* pack = std::get_if<PackInstallRoot>(&root)) {
    std::string name = pack->name ? safe_folder_name(*pack->name) : std::string();
    return name.empty() ? pack->uuid : name;
  }
  // With the pack case handled, a world is the only alternative left in the variant.
  const auto& world = std::get<WorldInstallRoot>(root);
  std::string name = world.name ? safe_folder_name(*world.name) : std::string();
  return name.empty() ? virtual_path_tail(world.source_name) : name;
}

std::string install_summary_text(const InstallPlan& plan) {
  std::string line;
  switch (plan.status) {
    case InstallStatus::success: line = "Installed"; break;
    case InstallStatus::partial: line = "Partially installed"; break;
    default: line = "Failed"; break;
  }
  line += " embedded archive " + path_file_name(plan.source_name);
  // A problem takes the place of the root names, so a partial plan that has both shows just the
  // problem. With neither, the line ends after the archive name.
  if (plan.problem) {
    line += " - " + *plan.problem;
  } else if (!plan.roots.empty()) {
    line += " - ";
    for (std::size_t i = 0; i < plan.roots.size(); ++i) {
      if (i > 0) line += ", ";
      line += root_summary_name(plan.roots[i]);
    }
  }
  return line;
}

std::string format_install_message(std::string_view path, std::string_view error) {
  return "Failed to read folder entry \"" + std::string(path) + "\": " + std::string(error);
}

std::string format_install_message_record(std::string_view path, std::string_view error) {
  return "Failed to open source file \"" + std::string(path) + "\" for staging: " + std::string(error);
}

std::string open_archive_file_error(std::string_view error) {
  return "Failed to open archive file for streaming: " + std::string(error);
}

std::string read_archive_error(std::string_view error) {
  return "Failed to read archive for streaming: " + std::string(error);
}

// Counts nothing despite its name: it words the failure to find a zip entry, and unlike the two
// path messages above it puts no quotes around the entry.
std::string format_install_count(std::string_view entry, std::string_view error) {
  return "Failed to locate zip entry " + std::string(entry) + " for streaming: " + std::string(error);
}

std::string skins_json_lost_error() { return "Installed skin pack lost skins.json during staging"; }

}  // namespace tessaline::installer
