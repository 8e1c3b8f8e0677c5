/*
 * Follows an install report from the file on disk to the request that leaves the machine. Source
 * facts and manifests are read from a path, joined with the user's input in
 * build_install_report_body, which trims, limits and redacts them, and
 * InstallReportService::submit sends the result to a web route or a hosted function. The earlier
 * tests call those free functions directly; the later ones run the service against fakes. Services
 * built from one fixture share its settings and its fake clock, so a cooldown left by one
 * submission affects the next until the clock is moved on.
 */
#include "feedback/install_report_service.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "feedback/report_fixture.hpp"
#include "support/hostile_input.hpp"
#include "support/app_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/text.hpp"
#include "support/zip_fixture.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Reply;
using testing::repeated_to;
using testing::ZipFixtureEntry;

// Expected in two situations: inside the cooldown after a sent report, and while another report is
// still waiting for its answer.
constexpr const char* kTooQuickly = "You're sending reports too quickly. Please wait a moment and try again.";
constexpr const char* kSent = "Thanks! Your report was sent. It helps fix install problems.";

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  testing::write_bytes(path, text);
}

// The name is pasted in without JSON escaping, so pass names that hold no quotes or backslashes.
std::string manifest(const std::string& name) { return R"({"header":{"name":")" + name + R"("}})"; }

// Keeps the order of the collector, so a test can compare it directly when the order matters and
// sort it when it does not.
std::vector<std::string> paths(const std::vector<ReportManifest>& found) {
  std::vector<std::string> result;
  for (const auto& m : found) result.push_back(m.path);
  return result;
}

// A complete report that submit accepts. Tests start from it and spoil one field at a time, so a
// refusal can be traced to that field.
InstallReportInput report(std::string source) {
  InstallReportInput input;
  input.source_file = std::move(source);
  input.source_name = "pack.mcpack";
  input.detected_kind = "resource_pack";
  input.status = "failed";
  input.problem = "The archive is broken.";
  input.issues = {{"error", "invalid-archive", "Broken"}};
  input.app_version = "2.2.1";
  input.platform = "Linux x86_64";
  input.language = "en";
  return input;
}

class InstallReportTest : public ::testing::Test {
 protected:
  testing::ReportFixture f;
  // With no value here the service calls submit-install-report, the name the hold test scripts. A
  // value from the developer's own shell would send its calls elsewhere.
  ScopedEnv env{{"MAIN_VITE_SUPABASE_INSTALL_REPORT_FUNCTION", std::nullopt}};
  TempDir sources;
};

// Facts must come back for whatever the path turns out to be: missing file, folder, odd name.
// Absence shows as available being false or as an empty optional, not as an error.
TEST_F(InstallReportTest, SourceFactsNeverFailAndKeepOnlyTheExtension) {
  write_text(sources.path() / "real.McAddon", "12345");
  fs::create_directories(sources.path() / "folder.mcpack");
  struct Case {
    fs::path path;
    bool available;
    std::optional<std::uint64_t> size;
    std::optional<std::string> ext;
  };
  // The extension is lowercased and read from the name, so a missing file still has one. A folder
  // gives none even when named like a pack, and neither does a bare trailing dot or a leading-dot
  // name. Long ones are cut to 16 characters: the dot, 14 letters and the ellipsis.
  const Case cases[] = {
      {sources.path() / "gone" / "X.MCPACK", false, std::nullopt, ".mcpack"},
      {sources.path() / "real.McAddon", true, 5, ".mcaddon"},
      {sources.path() / "folder.mcpack", true, std::nullopt, std::nullopt},
      {sources.path() / "pack.", false, std::nullopt, std::nullopt},
      {sources.path() / ".hidden", false, std::nullopt, std::nullopt},
      {sources.path() / "a.abcdefghijklmnopqrst", false, std::nullopt, ".abcdefghijklmn…"},
  };
  for (const auto& c : cases) {
    auto facts = report_source_facts(c.path);
    EXPECT_EQ(facts.available, c.available) << c.path;
    EXPECT_EQ(facts.size_bytes, c.size) << c.path;
    EXPECT_EQ(facts.ext, c.ext) << c.path;
    // real.McAddon has a pack's extension but holds five bytes that are no archive, so the
    // collector has to give an empty list instead of failing.
    EXPECT_TRUE(collect_report_manifests(c.path).empty() || fs::is_directory(c.path));
  }
}

// Six places could yield a manifest and two may: the metadata folder, the oversized file, the
// unreadable JSON and the link are passed over without stopping the walk.
TEST_F(InstallReportTest, FolderWalkSkipsMacMetadataAndLinks) {
  const fs::path root = sources.path() / "addon";
  write_text(root / "RP" / "manifest.json", manifest("rp"));
  // The file name matches in any case, its spelling is kept in the reported path, and a leading
  // comment does not stop the parse.
  write_text(root / "BP" / "sub" / "Manifest.JSON", "// comment\n" + manifest("bp"));
  write_text(root / "__MACOSX" / "x" / "manifest.json", manifest("mac"));
  // The padding is blank space before valid JSON, so the size is what rules this file out, not its
  // content.
  write_text(root / "big" / "manifest.json", std::string(600 * 1024, ' ') + manifest("big"));
  write_text(root / "broken" / "manifest.json", "{not json");
  // Points back at the root. Following it would list the same manifests again under RP/loop, or
  // not end at all.
  fs::create_directory_symlink(root, root / "RP" / "loop");

  auto found = collect_report_manifests(root);
  auto sorted = paths(found);
  // Directory iteration has no fixed order, so the result is sorted before it is compared.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"BP/sub/Manifest.JSON", "RP/manifest.json"}));
  for (const auto& m : found) EXPECT_TRUE(m.content.contains("header")) << m.path;
}

TEST_F(InstallReportTest, ArchiveScanTakesTwelveSafeManifestsInOrder) {
  // Of these eight entries just the commented one is taken; its backslash becomes a slash in the
  // result. The others climb out, are absolute, name a drive, hold Mac metadata, are too large,
  // are a folder entry or do not parse.
  std::vector<ZipFixtureEntry> entries = {
      {.name = "../x/manifest.json", .data = manifest("climb")},
      {.name = "/abs/manifest.json", .data = manifest("abs")},
      {.name = "C:/drive/manifest.json", .data = manifest("drive")},
      {.name = "__MACOSX/p/manifest.json", .data = manifest("mac")},
      {.name = "huge/manifest.json", .data = std::string(600 * 1024, ' ') + manifest("huge")},
      {.name = "folder/manifest.json/", .data = ""},
      {.name = "commented\\manifest.json", .data = "/* c */ " + manifest("commented")},
      {.name = "bad/manifest.json", .data = "{nope"},
  };
  for (int i = 0; i < 15; ++i) entries.push_back({.name = "p" + std::to_string(i) + "/manifest.json", .data = manifest("p")});
  const fs::path archive = sources.path() / "all.mcaddon";
  testing::write_bytes(archive, testing::raw_zip(entries));

  auto found = paths(collect_report_manifests(archive));
  // Skipped entries must not use up places. The limit is twelve, so after this one there is room
  // for eleven of the fifteen that follow, p0 to p10, in archive order.
  std::vector<std::string> expected = {"commented/manifest.json"};
  for (int i = 0; i < 11; ++i) expected.push_back("p" + std::to_string(i) + "/manifest.json");
  EXPECT_EQ(found, expected);

  // The extension promises a zip but the content does not open as one: the answer is an empty
  // list.
  const fs::path not_zip = sources.path() / "fake.zip";
  testing::write_bytes(not_zip, "PK but not really");
  EXPECT_TRUE(collect_report_manifests(not_zip).empty());
  // Here the bytes are a real zip with a manifest at its root, so the empty result comes from the
  // extension alone.
  const fs::path other = sources.path() / "pack.tar";
  testing::write_bytes(other, testing::raw_zip({{.name = "manifest.json", .data = manifest("x")}}));
  EXPECT_TRUE(collect_report_manifests(other).empty());
}

// Each list and text is given more than it may hold, with blanks mixed in, to pin down the limits
// and the order in which trimming, dropping and cutting happen.
TEST_F(InstallReportTest, BodyIsLimitedAndRedacted) {
  InstallReportInput input = report("/home/name/Downloads/pack.mcpack");
  input.issues.clear();
  // Issue 1 has a blank message: it stays in the list with an empty text, so the positions of the
  // later issues do not shift.
  for (int i = 0; i < 25; ++i) input.issues.push_back({" warning ", "code-" + std::to_string(i), i == 1 ? "   " : "m"});
  // The blank at index 2 shows whether the list is cut before or after blanks are dropped.
  for (int i = 0; i < 12; ++i) input.repairs_applied.push_back(i == 2 ? " " : "repair " + std::to_string(i));
  input.detected_kind = "   ";
  input.source_name = "  ";
  input.status = std::nullopt;
  // Grows to 651 characters, which takes the problem text past its limit even after the path and
  // address shrink to placeholders.
  std::string filler;
  while (filler.size() < 650) filler += "ab ";
  input.problem = " Could not read /home/name/Downloads/pack.mcpack, ask someone@example.com " + filler;

  const Json body = build_install_report_body(input, {}, ReportSourceFacts{}, "id", "en");
  EXPECT_EQ(body["issues"].size(), 20u);
  EXPECT_EQ(body["issues"][0], Json({{"code", "code-0"}, {"message", "m"}, {"severity", "warning"}}));
  EXPECT_EQ(body["issues"][1]["message"], "");
  // Cut to the first ten, then the blank is dropped: 0 to 9 without 2 leaves nine, ending in
  // repair 9. Dropping first would have given ten, ending in repair 10.
  EXPECT_EQ(body["repairsApplied"].size(), 9u);
  EXPECT_EQ(body["repairsApplied"].back(), "repair 9");
  // A blank kind is sent as an empty string, while a blank source name becomes null. A kind that
  // is absent altogether is null too, as the last check of this test shows.
  EXPECT_EQ(body["detectedKind"], "");
  EXPECT_TRUE(body["sourceName"].is_null());
  EXPECT_TRUE(body["status"].is_null());
  const std::string problem = body["problem"].get<std::string>();
  EXPECT_TRUE(problem.starts_with("Could not read <path>")) << problem;
  EXPECT_NE(problem.find("<email>"), std::string::npos) << problem;
  // The limit counts UTF-16 units and includes the ellipsis, which is one unit: 599 of text and
  // the mark.
  EXPECT_EQ(text::utf16_length(problem), 600u);
  EXPECT_TRUE(problem.ends_with("…"));
  // Searches the whole body, since the path was given both as the source file and inside the
  // problem text.
  EXPECT_EQ(json::to_compact(body).find("/home/name"), std::string::npos);

  input.detected_kind = std::nullopt;
  EXPECT_TRUE(build_install_report_body(input, {}, ReportSourceFacts{}, "id", "en")["detectedKind"].is_null());
}

// Redaction has to reach strings at any depth, in objects and arrays alike, yet leave alone what
// identifies a pack: UUIDs and version numbers pass unchanged.
TEST_F(InstallReportTest, ManifestsLeaveTheMachineRedactedAsTheOtherTexts) {
  const Json manifest = Json::parse(R"({
    "header": {"name": "Pack by jane@mail.example", "uuid": "3f1c2a9e-7b7d-4b8e-9c11-2f3a4b5c6d7e",
               "version": [1, 0, 0]},
    "metadata": {"authors": ["Jane <jane@mail.example>"], "url": "file:///home/jane/packs",
                 "notes": ["built in /root/work with key sk-live-0123456789abcdef"]},
    "modules": [{"type": "resources", "uuid": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "version": [1, 0, 0]}]
  })");
  const std::vector<ReportManifest> manifests = {{"~/p/manifest.json", manifest}};
  const Json body = build_install_report_body(report("/tmp/p.mcpack"), manifests, ReportSourceFacts{}, "id", "en");
  const Json& sent = body["manifests"][0];
  // The manifest's own path goes through the same redaction as its content, and a home-relative
  // path counts as one to hide.
  EXPECT_EQ(sent["path"], "<path>");
  EXPECT_EQ(sent["content"]["header"]["name"], "Pack by <email>");
  EXPECT_EQ(sent["content"]["header"]["uuid"], "3f1c2a9e-7b7d-4b8e-9c11-2f3a4b5c6d7e");
  EXPECT_EQ(sent["content"]["header"]["version"], Json::parse("[1, 0, 0]"));
  EXPECT_EQ(sent["content"]["metadata"]["authors"][0], "Jane <<email>>");
  // The scheme stays and the path after it is replaced, so a reader can still tell what kind of
  // address it was.
  EXPECT_EQ(sent["content"]["metadata"]["url"], "file://<path>");
  EXPECT_EQ(sent["content"]["metadata"]["notes"][0], "built in <path> with key <redacted>");
  EXPECT_EQ(sent["content"]["modules"][0]["uuid"], "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  // The search is case-sensitive. The capitalised display name is kept on purpose by the
  // expectation above; the lowercase form occurs in the addresses and the file URL, which must be
  // gone.
  const std::string text = json::to_compact(body);
  for (const char* secret : {"jane", "/root", "sk-live"}) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

// One long sequence on shared settings. Its steps depend on order: each success starts a cooldown,
// so the clock has to move before the next report can go.
TEST_F(InstallReportTest, SubmissionRefusalsCooldownAndRequest) {
  const fs::path archive = sources.path() / "Pack.MCPACK";
  testing::write_bytes(archive, testing::libzip_zip({{"RP/manifest.json", manifest("rp")}}));

  InstallReportService unconfigured(f.context(AppEnvConfig{}));
  EXPECT_EQ(unconfigured.submit(report(archive.string())).message, "Reporting is not configured right now.");
  // The refusal comes before a client id is made, so nothing about the user is written for a
  // report that cannot be sent.
  EXPECT_TRUE(f.saved("feedbackClientId").is_null() || f.saved("feedbackClientId") == "");
  auto blank = report(archive.string());
  blank.platform = "  ";
  // The same service lacks its configuration as well, so this message shows that the report's
  // fields are checked first.
  EXPECT_EQ(unconfigured.submit(blank).message, "Unable to send report right now. App information is missing.");

  InstallReportService service(f.context(f.web_env()));
  auto sent = service.submit(report(archive.string()));
  EXPECT_TRUE(sent.success);
  EXPECT_EQ(sent.message, kSent);
  auto calls = f.web.requests("POST", "/install-report");
  ASSERT_EQ(calls.size(), 1u);
  // The web route is called without the key the hosted function gets, although web_env carries
  // that key too.
  EXPECT_FALSE(calls[0].header("apikey"));
  EXPECT_FALSE(calls[0].header("user-agent"));
  // The service reads the archive from this path, but the path itself must not travel with the
  // report.
  EXPECT_EQ(calls[0].body.find(archive.string()), std::string::npos);
  const Json body = calls[0].json();
  EXPECT_EQ(body["manifests"], Json::array({{{"content", Json::parse(manifest("rp"))}, {"path", "RP/manifest.json"}}}));
  EXPECT_EQ(body["sourceExt"], ".mcpack");
  EXPECT_EQ(body["sourceSizeBytes"], fs::file_size(archive));
  // The id is saved as well as sent, so what is on disk and what the server saw must agree.
  EXPECT_EQ(body["clientId"], f.saved("feedbackClientId"));

  // Within 30 s even an incomplete report meets the cooldown; the cooldown outlives other writes.
  ASSERT_TRUE(f.settings->set_setting_value("theme", "dark"));
  // An unrelated setting has just been written. A settings save that rewrote the file from stale
  // values would have lost the cooldown.
  EXPECT_TRUE(f.saved("installReportCooldownUntil").is_string());
  // The blank platform would give the missing-information text if fields were checked first, so
  // the cooldown comes before them.
  EXPECT_EQ(service.submit(blank).message, kTooQuickly);
  f.clock->advance(31s);
  EXPECT_TRUE(service.submit(report(archive.string())).success);
  // Two successes and one refusal make two requests: the refused report did not reach the network.
  EXPECT_EQ(f.web.requests("POST", "/install-report").size(), 2u);

  // The hosted function, by the variable's name, with its refusal text.
  f.clock->advance(31s);
  // Takes over from the fixture's empty value until the end of the test, and must be set before
  // the service below submits.
  ScopedEnv function{{"MAIN_VITE_SUPABASE_INSTALL_REPORT_FUNCTION", "reports-v2"}};
  // The HTTP status is 200, so the refusal has to be read from the success field and its message
  // passed on to the user.
  f.hosted.script_function("reports-v2", "", Reply::json(200, {{"success", false}, {"message", "Rejected"}}));
  InstallReportService hosted(f.context(f.hosted_env()));
  EXPECT_EQ(hosted.submit(report(archive.string())).message, "Rejected");
  auto hosted_calls = f.hosted.function_calls("reports-v2");
  ASSERT_EQ(hosted_calls.size(), 1u);
  EXPECT_EQ(hosted_calls[0].header("apikey"), f.hosted.publishable_key());
  // The previous success had saved a cooldown. A report the server rejects ends with none, so the
  // user may try again at once.
  EXPECT_TRUE(f.saved("installReportCooldownUntil").is_null());
}

// Codes are the installer's own words: one of their form goes as it is, anything else is
// redacted as the other texts are.
TEST_F(InstallReportTest, TheInstallersCodesAreSentAsTheyAre) {
  // The 70 letters have the accepted form, so they are cut to 63 and an ellipsis but not redacted.
  // The 32 hex digits and the long code with a doubled hyphen are treated as possible secrets, and
  // the last one as ordinary text holding a path.
  struct Case {
    std::string code;
    std::string sent;
  } cases[] = {
      {"extension-content-mismatch", "extension-content-mismatch"},
      {" post-install-verification-failed ", "post-install-verification-failed"},
      {"downgrade-confirmation-required", "downgrade-confirmation-required"},
      {std::string(70, 'a'), std::string(63, 'a') + "\u2026"},
      {"0123456789abcdef0123456789abcdef", "<redacted>"},
      {"double--hyphen-abcdefghijklmnopqrstuvwxyz", "<redacted>"},
      {"see /home/ann/x", "see <path>"},
  };
  InstallReportInput input = report("/tmp/p.mcpack");
  // Drops the issue that report() puts in, so that issue i in the body belongs to case i.
  input.issues.clear();
  for (const auto& c : cases) input.issues.push_back({"error", c.code, "m"});
  const Json body = build_install_report_body(input, {}, ReportSourceFacts{}, "id", "en");
  // Has to stop the test on a mismatch, because the loop indexes the body by case. Seven cases
  // stay below the limit of twenty issues.
  ASSERT_EQ(body["issues"].size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(body["issues"][i]["code"], cases[i].sent) << cases[i].code;
}

// A manifest's text is cut before it is redacted: the largest manifest a report reads no longer
// costs its redaction's time, and the cut falls between words, so no part of a secret that
// crosses it is sent.
TEST_F(InstallReportTest, AManifestsTextsAreCutBetweenWordsBeforeTheyAreRedacted) {
  // Starts at position 990 of the notes and ends at 1014, so a cut made by length alone would
  // leave its first characters behind.
  const std::string secret = "Zq9Xr7Tp2Lm4Nb6Vc8Kd1Fs3";
  // The description's filler has no space in it, so half a megabyte counts as a single word.
  const Json manifest = {
      {"header",
       {{"name", "Pack"},
        {"description", "key sk-live-0123456789abcdef " + repeated_to("a.", 512 * 1024)},
        {"notes", repeated_to("w ", 990) + secret + " tail"}}}};
  const Json body = build_install_report_body(report("/tmp/p.mcpack"), {{"p/manifest.json", manifest}},
                                              ReportSourceFacts{}, "id", "en");
  const Json& header = body["manifests"][0]["content"]["header"];
  EXPECT_EQ(header["name"], "Pack");
  // A word longer than the cut goes whole.
  EXPECT_EQ(header["description"], "key <redacted>\u2026");
  // The cut moves back to the end of the last whole word: 989 characters without the trailing
  // space, then the ellipsis.
  EXPECT_EQ(header["notes"], repeated_to("w ", 989) + "\u2026");
  // Looks for the first six characters rather than the whole secret, so a piece left by the cut
  // would be noticed.
  EXPECT_EQ(json::to_compact(body).find(secret.substr(0, 6)), std::string::npos);
}

// The lock guards only the cooldown: a report waiting on the network refuses a second one at
// once instead of holding it until the first is answered.
TEST_F(InstallReportTest, AReportUnderWayRefusesAnotherAtOnce) {
  const fs::path archive = sources.path() / "pack.mcpack";
  testing::write_bytes(archive, testing::libzip_zip({{"RP/manifest.json", manifest("rp")}}));
  InstallReportService service(f.context(f.hosted_env()));
  f.hosted.hold_function("submit-install-report", "", 1);
  // Written by the sending thread and read after join, which is what makes the unguarded access
  // correct.
  ReportSubmitResult first;
  std::thread sending([&] { first = service.submit(report(archive.string())); });
  // Waits up to ten seconds for the first report to reach the fake. Starting the second sooner
  // could let it win the race and become the one that is held.
  for (int i = 0; i < 1000 && f.hosted.held_function_calls() == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(f.hosted.held_function_calls(), 1);

  // Runs on its own thread so that a submit that blocks shows up as a timeout here instead of
  // hanging the test.
  auto second = std::async(std::launch::async, [&] { return service.submit(report(archive.string())); });
  // The answer is noted and not asserted yet: leaving the test before join would destroy a running
  // std::thread, which ends the whole process. Releasing the held call first lets that join
  // return.
  const bool answered = second.wait_for(30s) == std::future_status::ready;
  f.hosted.release_held_functions();
  sending.join();
  ASSERT_TRUE(answered) << "the second report waited for the first";
  EXPECT_EQ(second.get().message, kTooQuickly);
  EXPECT_TRUE(first.success) << first.message;
  // The second report was refused before any request was made.
  EXPECT_EQ(f.hosted.function_calls("submit-install-report").size(), 1u);

  // The first one's end frees the service: after the cooldown the next report goes.
  f.clock->advance(31s);
  EXPECT_TRUE(service.submit(report(archive.string())).success);
}

TEST_F(InstallReportTest, CommandsRefuseInputsThatDoNotRead) {
  auto app = testing::create_test_app(f.dir.path());
  ASSERT_TRUE(app) << app.error();
  auto& table = (*app)->commands();
  // The rating has to be a whole JSON number. A fraction is not rounded and a numeric string is
  // not converted; the command itself fails.
  for (Json rating : {Json(2.5), Json("3")}) {
    auto reply = table.call("feedback_submit", {{"input", {{"rating", rating}, {"appVersion", "1"}, {"platform", "p"}}}});
    EXPECT_FALSE(reply) << testing::reply_text(reply);
  }
  // Has a source file, version and platform but none of the other fields, and is refused as input
  // rather than sent with gaps.
  EXPECT_FALSE(table.call("install_report_submit", {{"input", {{"sourceFile", "x"}, {"appVersion", "1"}, {"platform", "p"}}}}));
  auto status = table.call("feedback_get_status");
  // The refused ratings started no cooldown. The reply is compared as text, so the null is checked
  // as well as the values.
  EXPECT_EQ(testing::reply_text(status), R"({"canSubmit":true,"cooldownUntil":null,"remainingDays":0})");
}

}  // namespace
}  // namespace tessaline
