/*
 * Checks the texts an InstallPlan gives about one source: the fields of a plan that failed
 * outright, the line for an issue, and the summary of an embedded archive. The plans are built in
 * memory, so the expected texts follow from the record fields alone, and the pack and world
 * helpers fill in just the fields that the summary takes its names from.
 */
#include <gtest/gtest.h>

#include "installer/records.hpp"

namespace tessaline::installer {
namespace {

TEST(InstallPlanRecord, FailedSourcePlanCarriesItsOneIssue) {
  const AddonInstallProblem issue = new_install_issue(
      "error", "invalid-file-entry", "Skipped an invalid file entry because no file path was provided.");
  InstallPlan plan = failed_source_plan(std::string(kInvalidFileEntryLabel), "", issue);
  EXPECT_EQ(plan.source_file, "Invalid file entry");
  EXPECT_EQ(plan.source_name, "Invalid file entry");
  EXPECT_EQ(plan.extension, "");
  EXPECT_EQ(plan.detected_kind, DetectedKind::unknown);
  EXPECT_EQ(plan.status, InstallStatus::failed);
  EXPECT_TRUE(plan.roots.empty());
  EXPECT_EQ(plan.issues, std::vector<AddonInstallProblem>{issue});
  // details holds the formatted line with severity and code, while problem holds the bare message.
  EXPECT_EQ(plan.details, (std::vector<std::string>{
                              "Error [invalid-file-entry] Skipped an invalid file entry because no file path was provided."}));
  EXPECT_EQ(plan.problem, issue.message);

  // source_name is what follows the last backslash and keeps its letter case, although the
  // extension passed beside it is in lower case.
  InstallPlan from_path = failed_source_plan("C:\\dl\\notes.TXT", ".txt",
                                             new_install_issue("error", "unsupported-file-type", "Unsupported file type: .txt"));
  EXPECT_EQ(from_path.source_file, "C:\\dl\\notes.TXT");
  EXPECT_EQ(from_path.source_name, "notes.TXT");
}

// The comparison is exact: "Warning" and "warn" both come out as Error, so a caller has to pass
// "warning" letter for letter.
TEST(InstallPlanRecord, IssueLinesNameOnlyExactWarningsAsWarnings) {
  struct Case {
    std::string severity, line;
  };
  const Case cases[] = {
      {"warning", "Warning [missing-pack-dependency] Needs X"},
      {"Warning", "Error [missing-pack-dependency] Needs X"},
      {"warn", "Error [missing-pack-dependency] Needs X"},
      {"error", "Error [missing-pack-dependency] Needs X"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_issue_line(new_install_issue(c.severity, "missing-pack-dependency", "Needs X")), c.line);
}

PackInstallRoot pack(std::optional<std::string> name, std::string uuid) {
  PackInstallRoot root;
  root.name = std::move(name);
  root.uuid = std::move(uuid);
  return root;
}

WorldInstallRoot world(std::optional<std::string> name, std::string source_name) {
  WorldInstallRoot root;
  root.name = std::move(name);
  root.source_name = std::move(source_name);
  return root;
}

TEST(InstallPlanRecord, EmbeddedArchiveSummaryLines) {
  InstallPlan plan;
  plan.source_name = "outer.mcaddon :: packs\\Forest.mcpack";
  plan.status = InstallStatus::success;
  // Each root shows a different source for its name: the colon in "Forest: RP" becomes an
  // underscore, a blank or absent pack name gives way to the UUID, and an unnamed world takes the
  // part of source_name after " :: ".
  plan.roots = {pack("Forest: RP", "u-1"), pack("   ", "u-2"), pack(std::nullopt, "u-3"),
                world(std::nullopt, "outer.mcaddon :: w.mcworld"), world("Home", "x")};
  EXPECT_EQ(install_summary_text(plan), "Installed embedded archive Forest.mcpack - Forest_ RP, u-2, u-3, w.mcworld, Home");

  // A partial plan shows its problem text in place of the names, though the five roots are still
  // set.
  plan.status = InstallStatus::partial;
  plan.problem = "Installed 1 target(s), but 1 embedded archive(s) had problems";
  EXPECT_EQ(install_summary_text(plan),
            "Partially installed embedded archive Forest.mcpack - Installed 1 target(s), but 1 embedded archive(s) had problems");

  // No status is set here, so this also pins down that a default plan reads as failed; with no
  // problem text, the dash is left out too.
  InstallPlan failed;
  failed.source_name = "bad.zip";
  EXPECT_EQ(install_summary_text(failed), "Failed embedded archive bad.zip");
}

}  // namespace
}  // namespace tessaline::installer
