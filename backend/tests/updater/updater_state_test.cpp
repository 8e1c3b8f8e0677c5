// The updater's state: the status and its JSON, updater-state.json, the package files and their
// scans, and the notice after an installed update.

#include <gtest/gtest.h>

#include <mutex>

#include "config/event_sink.hpp"
#include "support/files.hpp"
#include "support/sleeper.hpp"
#include "support/temp_dir.hpp"
#include "support/time.hpp"
#include "updater/updater_state.hpp"

namespace tessaline::updater {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Builds the updater state on a temporary data folder, with recorded events and a fake sleeper in
// place of real ones.
class UpdaterStateTest : public ::testing::Test {
 protected:
  // Each call replaces the event sink, clock and sleeper, so the members show only what the latest
  // state did. The store is opened here, so a test that needs a prepared state file must write it
  // first.
  std::shared_ptr<AppUpdaterState> make_state(std::string version = "2.2.1") {
    events = std::make_shared<RecordingEventSink>();
    auto service = std::make_shared<UpdaterService>(version, open_updater_state_store(state_file()),
                                                    std::make_shared<EventStatusSink>(events), true);
    clock = std::make_shared<FakeClock>();
    sleeper = std::make_shared<FakeSleeper>(clock);
    return std::make_shared<AppUpdaterState>(
        service, UpdaterEnvironment{.data_dir = temp.path(), .settings = {.running_version = version}, .sleeper = sleeper});
  }
  fs::path state_file() const { return temp.path() / "updater-state.json"; }
  // Returns the payloads in the order they were sent and leaves out the event names. It needs an
  // earlier make_state, because events is null until then.
  std::vector<std::string> statuses() const {
    std::vector<std::string> texts;
    for (const auto& [name, payload] : events->events()) texts.push_back(json::to_compact(payload));
    return texts;
  }

  TempDir temp;
  std::shared_ptr<RecordingEventSink> events;
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<FakeSleeper> sleeper;
};

TEST_F(UpdaterStateTest, StatusesCarryOnlyTheirFieldsAndEveryChangeIsSent) {
  auto state = make_state();
  EXPECT_EQ(json::to_compact(json::encode(state->service()->current_updater_status())), R"({"status":"idle"})");
  EXPECT_TRUE(events->events().empty()) << "a fresh start sends nothing";

  auto& service = *state->service();
  service.set_updater_status({.status = UpdaterState::downloading, .progress = 0.0});
  // The same status again is deliberately expected twice below: repeated statuses are passed on,
  // not merged.
  service.set_updater_status({.status = UpdaterState::downloading, .progress = 0.0});
  // With no value for the second argument, the status carries just the version and no empty field.
  service.report_update_available("2.3.0", std::nullopt);
  service.report_updater_error("no connection");
  service.mark_update_downloaded("2.3.0");
  EXPECT_EQ(statuses(), (std::vector<std::string>{
                            R"({"status":"downloading","progress":0.0})",
                            R"({"status":"downloading","progress":0.0})",
                            R"({"status":"available","version":"2.3.0"})",
                            R"({"status":"error","error":"no connection"})",
                            R"({"status":"downloaded","version":"2.3.0"})",
                        }));
  for (const auto& [name, payload] : events->events()) EXPECT_EQ(name, "updater:status");
  EXPECT_TRUE(service.is_update_downloaded());
}

TEST_F(UpdaterStateTest, TheStateFileIsSortedIndentedAndStartsOverWhenUnusable) {
  // Three ways to be unusable: valid JSON that is not an object, text that is not JSON, and an
  // object that is cut off. Each must act like an empty store rather than an error.
  for (const char* content : {"[]", "not json", "{\"pendingChangelog\":"}) {
    SCOPED_TRACE(content);
    testing::write_file(state_file(), content);
    auto state = make_state();
    EXPECT_FALSE(state->service()->store().get(kPendingChangelogKey));
    // Set before pendingChangelog on purpose: the file must still list pendingChangelog first, so
    // the order comes from sorting and not from insertion.
    state->service()->store().set("zeta", Json(1));
    state->service()->mark_update_downloaded("2.3.0");
    EXPECT_EQ(testing::read_file(state_file()),
              "{\n  \"pendingChangelog\": {\n    \"version\": \"2.3.0\"\n  },\n  \"zeta\": 1\n}");
    // The file already existed before the store saved it, so the private mode must hold for a
    // replaced file too.
    EXPECT_EQ(testing::mode_of(state_file()), 0600u);
    state->service()->store().remove("zeta");
    // Removing a key that does not exist must leave the other entries alone.
    state->service()->store().remove("absent");
    EXPECT_EQ(testing::read_file(state_file()), "{\n  \"pendingChangelog\": {\n    \"version\": \"2.3.0\"\n  }\n}");
  }
}

TEST_F(UpdaterStateTest, PackageFileNamesAndTheirVersions) {
  // No value means the name is not a package file, while an empty string means a package file with
  // an empty version. Repeated prefixes and suffixes are all stripped, so
  // pending_update_2.2.1.bin.bin gives 2.2.1. Matching is case-sensitive, and signatures, .tmp
  // files and names with an invalid UTF-8 byte give no value.
  struct Case {
    const char* name;
    std::optional<std::string> version;
  } cases[] = {
      {"pending_update_2.2.1.bin", "2.2.1"},
      {"pending_update_pending_update_2.2.1.bin", "2.2.1"},
      {"pending_update_2.2.1.bin.bin", "2.2.1"},
      {"pending_update_.bin", ""},
      {"Pending_update_2.2.1.bin", std::nullopt},
      {"pending_update_2.2.1.BIN", std::nullopt},
      {"pending_update_2.2.1.bin.sig", std::nullopt},
      {"pending_update_2.2.1.bin.tmp", std::nullopt},
      {"pending_update", std::nullopt},
      {"pending_update_\xff.bin", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pending_update_version(c.name), c.version) << c.name;
}

TEST_F(UpdaterStateTest, TheScansDeleteOnlyTheirVersionsFilesWithTheirSignatures) {
  auto state = make_state("2.2.1");
  // Each package name here yields 2.2.1, the running version. The .sig file yields no version of
  // its own and goes because it belongs to a deleted package.
  const std::vector<std::string> deleted = {"pending_update_2.2.1.bin", "pending_update_pending_update_2.2.1.bin",
                                            "pending_update_2.2.1.bin.bin", "pending_update_2.2.1.bin.sig"};
  const std::vector<std::string> kept = {"pending_update_2.3.0.bin", "pending_update_2.3.0.bin.sig",
                                         "Pending_update_2.2.1.bin", "pending_update_2.2.1.BIN",
                                         "pending_update_.bin",      "updater-state.json"};
  for (const auto& name : deleted) testing::write_file(temp.path() / name, "x");
  for (const auto& name : kept) testing::write_file(temp.path() / name, "x");
  // Deletes by equality with the running version, so pending_update_.bin survives: its version is
  // empty, not 2.2.1.
  state->remove_installed_pending_updates();
  for (const auto& name : deleted) EXPECT_FALSE(fs::exists(temp.path() / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(temp.path() / name)) << name;

  // A check that found 2.3.0 keeps only that version's files.
  testing::write_file(temp.path() / "pending_update_2.2.9.bin", "x");
  testing::write_file(temp.path() / "pending_update_2.2.9.bin.sig", "x");
  // The rule is now reversed: package files whose version differs from 2.3.0 go. That takes 2.2.9
  // with its signature, and also pending_update_.bin, which the first scan had kept.
  state->remove_stale_pending_updates("2.3.0");
  EXPECT_FALSE(fs::exists(temp.path() / "pending_update_2.2.9.bin"));
  EXPECT_FALSE(fs::exists(temp.path() / "pending_update_2.2.9.bin.sig"));
  EXPECT_FALSE(fs::exists(temp.path() / "pending_update_.bin"));
  EXPECT_TRUE(fs::exists(temp.path() / "pending_update_2.3.0.bin"));
  EXPECT_TRUE(fs::exists(temp.path() / "pending_update_2.3.0.bin.sig"));
}

TEST_F(UpdaterStateTest, TheNoticeOfThisVersionComesOnceTwoSecondsLaterAndOthersAreDropped) {
  // The notice names the version that is now running, which is the sign that the update was really
  // installed.
  testing::write_file(state_file(), R"({"pendingChangelog":{"version":"2.2.1"}})");
  auto state = make_state("2.2.1");
  state->announce_installed_update();
  EXPECT_EQ(sleeper->sleeps(), std::vector<std::chrono::nanoseconds>{2s});
  EXPECT_EQ(statuses(), std::vector<std::string>{R"({"status":"update-pending","version":"2.2.1"})"});
  // The notice is removed from the file once announced, so a later start cannot show it again.
  EXPECT_EQ(testing::read_file(state_file()), "{}");
  state->announce_installed_update();
  EXPECT_EQ(statuses().size(), 1u) << "the notice is gone";

  // An older version, a bare string, an object without a version and a version that is a number.
  // None of them matches the running 2.2.1 as a string in an object, so each is dropped without a
  // wait or an event, yet still removed from the file.
  for (const char* notice : {R"({"version":"2.2.0"})", R"("2.2.1")", R"({})", R"({"version":221})"}) {
    SCOPED_TRACE(notice);
    testing::write_file(state_file(), std::string(R"({"pendingChangelog":)") + notice + "}");
    // Brings a new sleeper and event sink, so the emptiness checks are not disturbed by the notice
    // announced above.
    auto other = make_state("2.2.1");
    other->announce_installed_update();
    EXPECT_TRUE(sleeper->sleeps().empty());
    EXPECT_TRUE(events->events().empty());
    EXPECT_EQ(testing::read_file(state_file()), "{}");
  }
}

TEST_F(UpdaterStateTest, TheFlagsAreSetOnceAtStartAndFollowTheSettingAfterwards) {
  auto state = make_state();
  auto& service = *state->service();
  EXPECT_TRUE(service.auto_download());
  EXPECT_FALSE(service.install_on_exit());
  // The argument sets only auto_download; install_on_exit turns true even though false is passed.
  service.set_app_ready_flags(false);
  EXPECT_FALSE(service.auto_download());
  EXPECT_TRUE(service.install_on_exit());
  service.set_app_ready_flags(true);
  EXPECT_FALSE(service.auto_download()) << "a second call changes nothing";
  // Unlike set_app_ready_flags, this still takes effect after the first call, so a changed setting
  // reaches auto_download at run time.
  service.set_state_flag(true);
  EXPECT_TRUE(service.auto_download());
}

}  // namespace
}  // namespace tessaline::updater
