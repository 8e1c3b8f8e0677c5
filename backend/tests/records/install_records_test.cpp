/*
 * Pins the JSON that install results, pack details, sound banks and updater states are encoded to,
 * and the rules for collecting install issues. Most tests fill a record, encode it and compare the
 * compact text, so key order and the choice between null and a left-out key are part of what is
 * checked. That choice differs from field to field, even within one record. The install options
 * are the one record tested here in the reading direction.
 */
#include <gtest/gtest.h>

#include <limits>

#include "records/install_records.hpp"

namespace tessaline {
namespace {

std::string compact_json(const Json& value) { return json::to_compact(value); }

// An unset `problem` is written as null and empty lists are written as `[]`, but an empty list of
// pending downgrades drops its key altogether. `success` is not set here and comes out as false.
TEST(InstallResultRecord, FailedSourceAndResultWithoutDowngrades) {
  AddonsInstallResult result;
  result.message = "Nothing installed";
  result.files.push_back(AddonInstallReport{
      .source_file = "/in/a.mcpack",
      .source_name = "a.mcpack",
      .detected_kind = DetectedKind::java_shader,
      .status = InstallStatus::failed,
      .issues = {{.severity = "error", .code = "unsupported-content", .message = "Java shader"}},
      .problem = std::nullopt,
      .details = {"line"},
  });
  EXPECT_EQ(compact_json(json::encode(result)),
            R"({"success":false,"message":"Nothing installed","installedPacks":[],"files":[{"sourceFile":"/in/a.mcpack",)"
            R"("sourceName":"a.mcpack","detectedKind":"java_shader","status":"failed","installedTargets":[],)"
            R"("installedItems":[],"issues":[{"severity":"error","code":"unsupported-content","message":"Java shader"}],)"
            R"("repairsApplied":[],"problem":null,"details":["line"]}]})");
}

TEST(InstallResultRecord, PendingDowngradesAppearOnlyWhenThereAreSome) {
  // Designated initializers must follow the order in which the members are declared, so moving a
  // member in the record also breaks the tests that build it this way.
  AddonsInstallResult result{.success = true, .message = "ok", .installed_packs = {"A"}};
  // Once the list has an entry its key appears last. Inside the entry an unset version is written
  // as null, not left out.
  result.pending_downgrades.push_back({.source_file = "/in/b.mcpack",
                                       .source_name = "b.mcpack",
                                       .uuid = "u",
                                       .pack_type = "behavior",
                                       .incoming_version = VersionList{1, 0, 0},
                                       .installed_version = std::nullopt});
  EXPECT_EQ(compact_json(json::encode(result)),
            R"({"success":true,"message":"ok","installedPacks":["A"],"files":[],"pendingDowngrades":[{"sourceFile":)"
            R"("/in/b.mcpack","sourceName":"b.mcpack","uuid":"u","packType":"behavior","incomingVersion":[1,0,0],)"
            R"("installedVersion":null}]})");
}

// A target leaves out `action`, `type`, `packPath` and `hasIcon` while they are unset, but keeps
// `uuid` as null. In the pack below, `has_icon` is set to false, which counts as set and is
// therefore written.
TEST(InstallResultRecord, InstalledTargetKeysAndNulls) {
  AddonInstalledTarget world{.name = "W", .folder_name = "W", .install_path = "/w/W", .kind = InstalledKind::world};
  EXPECT_EQ(compact_json(json::encode(world)), R"({"name":"W","folderName":"W","installPath":"/w/W","kind":"world","uuid":null})");

  AddonInstalledTarget pack{.name = "P",
                            .folder_name = "P_1",
                            .install_path = "/r/P_1",
                            .kind = InstalledKind::pack,
                            .action = InstallAction::downgraded,
                            .type = "resource",
                            .uuid = "u",
                            .pack_path = "/r/P_1",
                            .has_icon = false};
  EXPECT_EQ(compact_json(json::encode(pack)),
            R"({"name":"P","folderName":"P_1","installPath":"/r/P_1","kind":"pack","action":"downgraded",)"
            R"("type":"resource","uuid":"u","packPath":"/r/P_1","hasIcon":false})");
}

TEST(InstallIssues, LineUniquenessAndErrorTest) {
  struct Case {
    std::string severity;
    std::string line;
  };
  // Only the exact text `warning` gives the label Warning. Other severities, even `Warning` with a
  // capital, fall to Error, so a misspelled severity is shown as the graver one.
  const Case lines[] = {
      {"warning", "Warning [missing-pack-dependency] Needs B"},
      {"Warning", "Error [missing-pack-dependency] Needs B"},
      {"warn", "Error [missing-pack-dependency] Needs B"},
      {"error", "Error [missing-pack-dependency] Needs B"},
  };
  for (const auto& c : lines)
    EXPECT_EQ(format_issue_line({.severity = c.severity, .code = "missing-pack-dependency", .message = "Needs B"}), c.line);

  // Two issues are the same only when severity, code and message agree. The second push repeats
  // the first and is dropped, while the third differs in its message and stays, which leaves 2.
  std::vector<AddonInstallProblem> issues;
  push_unique_issue(issues, {"warning", "c", "m"});
  push_unique_issue(issues, {"warning", "c", "m"});
  push_unique_issue(issues, {"warning", "c", "other"});
  EXPECT_EQ(issues.size(), 2u);
  EXPECT_FALSE(has_error_issue(issues));
  push_unique_issue(issues, {"Error", "c", "m"});
  EXPECT_FALSE(has_error_issue(issues));  // only the exact text counts
  // The same code and message are already stored as a warning. The check below passes only if this
  // one is added beside it, so severity takes part in the comparison.
  push_unique_issue(issues, {"error", "c", "m"});
  EXPECT_TRUE(has_error_issue(issues));

  std::vector<std::string> texts;
  // Empty text is skipped as well as repeats, and the first occurrence fixes the position: four
  // pushes leave `a`, `b`.
  for (const char* text : {"a", "", "a", "b"}) push_unique_text(texts, text);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
}

// A missing key gives false and an unknown key is ignored. The array form takes the value by
// position, so `[true]` sets the flag.
TEST(InstallOptionsRecord, ReadsWithItsDefault) {
  EXPECT_FALSE(json::decode<AddonsInstallOptions>(Json::object())->allow_downgrades);
  EXPECT_FALSE(json::decode<AddonsInstallOptions>(Json::parse(R"({"other":1})"))->allow_downgrades);
  EXPECT_TRUE(json::decode<AddonsInstallOptions>(Json::parse(R"({"allowDowngrades":true})"))->allow_downgrades);
  EXPECT_TRUE(json::decode<AddonsInstallOptions>(Json::parse("[true]"))->allow_downgrades);
  // The text "true" is not converted to a boolean; a present value must have the right type.
  EXPECT_EQ(json::decode<AddonsInstallOptions>(Json::parse(R"({"allowDowngrades":"true"})")).error(),
            "invalid type: string \"true\", expected a boolean");
}

// The `modules` and `authors` lists stay as `[]` when empty, while unset optional fields lose
// their keys. The same holds one level down: the second module of the full record has no version
// and is written with its type alone.
TEST(PackDetailsRecord, OptionalKeysAreLeftOut) {
  PackDetailsExtra bare{.format_version = 2};
  EXPECT_EQ(compact_json(json::encode(bare)), R"({"formatVersion":2,"modules":[],"authors":[]})");

  PackDetailsExtra full{.format_version = 3,
                        .min_engine_version = VersionList{1, 21, 0},
                        .pack_scope = "world",
                        .modules = {{.type = "resources", .version = VersionList{1, 0, 0}}, {.type = "data"}},
                        .authors = {"A", "B"},
                        .license = "MIT",
                        .url = "https://example.org",
                        .generated_with = "tool 1.0"};
  EXPECT_EQ(compact_json(json::encode(full)),
            R"({"formatVersion":3,"minEngineVersion":[1,21,0],"packScope":"world","modules":[{"type":"resources",)"
            R"("version":[1,0,0]},{"type":"data"}],"authors":["A","B"],"license":"MIT","url":"https://example.org",)"
            R"("generatedWith":"tool 1.0"})");
  // No details at all: the reply is null.
  EXPECT_EQ(compact_json(json::encode(std::optional<PackDetailsExtra>())), "null");
}

TEST(SoundBankRecord, KeysSortedAndUnnamedStreamsNull) {
  // No count is set here: `num_streams` is worked out from the list, so two streams give 2 and the
  // empty bank below gives 0.
  FsbBankInfo bank{.format = FsbFormat::fadpcm, .streams = {{.index = 0}, {.index = 1, .name = "step_2"}}};
  const Json value = json::encode(bank);
  const std::string expected =
      R"({"format":"FAdpcm","num_streams":2,"streams":[{"index":0,"name":null},{"index":1,"name":"step_2"}]})";
  EXPECT_EQ(compact_json(value), expected);
  // The declared key order is already alphabetical at both levels, so sorted and unsorted output
  // must be the same text. A new or renamed key that breaks this order would make the two differ.
  EXPECT_EQ(json::write(value, json::Layout::compact, json::KeyOrder::sorted), expected);
  EXPECT_EQ(compact_json(json::encode(FsbBankInfo{.format = FsbFormat::pcm_float})),
            R"({"format":"PcmFloat","num_streams":0,"streams":[]})");
}

TEST(UpdaterStatusRecord, AbsentFieldsAreLeftOut) {
  struct Case {
    UpdaterStatus status;
    std::string text;
  };
  // Absent and zero are kept apart: a progress of 0.0 is set and gets written, with its decimal
  // point. JSON has no infinity, so an infinite progress keeps its key and becomes null. An empty
  // status still writes its state, `idle`.
  const Case cases[] = {
      {{}, R"({"status":"idle"})"},
      {{.status = UpdaterState::not_available, .version = "2.2.1"}, R"({"status":"not-available","version":"2.2.1"})"},
      {{.status = UpdaterState::downloading, .version = "2.3.0", .release_notes = "Fixes", .progress = 0.0},
       R"({"status":"downloading","version":"2.3.0","releaseNotes":"Fixes","progress":0.0})"},
      {{.status = UpdaterState::downloading, .progress = 42.5}, R"({"status":"downloading","progress":42.5})"},
      {{.status = UpdaterState::downloading, .progress = std::numeric_limits<double>::infinity()},
       R"({"status":"downloading","progress":null})"},
      {{.status = UpdaterState::error, .error = "Signature mismatch"}, R"({"status":"error","error":"Signature mismatch"})"},
      {{.status = UpdaterState::update_pending, .version = "2.3.0"}, R"({"status":"update-pending","version":"2.3.0"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(compact_json(json::encode(c.status)), c.text);
}

}  // namespace
}  // namespace tessaline
