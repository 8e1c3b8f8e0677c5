// Check, download and install through the application's commands, against the loopback release
// host, with a temporary install folder.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

#include "app/app.hpp"
#include "fakes/release_host_fake.hpp"
#include "support/app_fixture.hpp"
#include "support/eventually.hpp"
#include "support/failing_store_fs.hpp"
#include "support/files.hpp"
#include "support/killed_process.hpp"
#include "support/temp_dir.hpp"
#include "updater/restart.hpp"
#include "updater/update_package.hpp"
#include "updater/updater_state.hpp"

namespace tessaline::updater {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ReleaseHostFake;
using testing::Reply;

class RecordingRestart final : public RestartPort {
 public:
  void restart(const fs::path& program, const std::vector<std::string>& arguments) override {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(program, arguments);
  }
  std::vector<std::pair<fs::path, std::vector<std::string>>> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<fs::path, std::vector<std::string>>> calls_;
};

class RefusingExchange final : public InstallSteps {
 public:
  Status exchange(const fs::path&, const fs::path& b) override {
    return fail("the file system of " + b.string() + " cannot exchange folders in one step");
  }
};

// Every file below a folder with its mode and content.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file())
      entries[fs::relative(it->path(), folder).string()] =
          std::to_string(testing::mode_of(it->path())) + " " + testing::read_file(it->path());
  return entries;
}

struct FlowSetup {
  bool enabled = true;
  bool endpoint = true;
  bool auto_download = true;
  std::shared_ptr<StoreFileSystem> files;
  std::shared_ptr<InstallSteps> steps;
  std::optional<std::string> installer;
};

class UpdateFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = temp.path() / "opt" / "tessaline";
    testing::write_file(root / ".tessaline-install", "release\n");
    testing::write_file(root / "bin" / "tessaline", "#!/bin/sh\necho tessaline 2.2.1\n");
    fs::permissions(root / "bin" / "tessaline", fs::perms(0755));
    testing::write_file(root / "lib" / "old.txt", "old");
    package = testing::zip_package(testing::script_package_files("2.3.0"));
  }

  void start(FlowSetup setup = {}) {
    AppOptions options;
    Endpoints endpoints;
    if (setup.endpoint) {
      ASSERT_TRUE(endpoints.set(endpoint::kReleaseManifest, host.manifest_url()));
    }
    ASSERT_TRUE(endpoints.set(endpoint::kReleasePublicKey, host.keys().public_key_text()));
    options.endpoints = std::move(endpoints);
    options.updater.enabled = setup.enabled;
    options.updater.install_root = root;
    options.updater.arguments = {"--serve", "--port", "4321"};
    options.updater.restart = restart;
    options.updater.files = setup.files;
    options.updater.install_steps = setup.steps;
    options.updater.installer_command = setup.installer;
    auto created = testing::create_simulated_app(temp.path(), std::move(options));
    ASSERT_TRUE(created) << created.error();
    app = std::move(*created);
    app.services().events->subscribe([this](std::string_view event, const Json& payload) {
      if (event != "updater:status") return;
      std::lock_guard lock(mutex);
      statuses.push_back(payload);
      changed.notify_all();
    });
    if (!setup.auto_download) call("settings_set", {{"key", "autoDownloadUpdates"}, {"value", false}});
  }

  Json call(std::string_view name, Json args = Json::object()) {
    auto reply = app.app->commands().call(name, std::move(args));
    return reply ? *reply : Json("error: " + reply.error());
  }
  std::string call_text(std::string_view name) { return json::to_compact(call(name)); }
  // Waits for a status of that name among those sent so far.
  bool wait_for(std::string_view status) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 20s, [&] {
      for (const auto& payload : statuses)
        if (payload["status"] == status) return true;
      return false;
    });
  }
  bool wait_for_version(std::string_view status, std::string_view version) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 20s, [&] {
      for (const auto& payload : statuses)
        if (payload["status"] == status && payload.value("version", std::string()) == version) return true;
      return false;
    });
  }
  std::vector<Json> seen() {
    std::lock_guard lock(mutex);
    return statuses;
  }
  std::vector<std::string> seen_names() {
    std::vector<std::string> names;
    for (const auto& payload : seen()) {
      std::string name = payload["status"].get<std::string>();
      if (names.empty() || names.back() != name || name != "downloading") names.push_back(name);
    }
    return names;
  }
  void publish(std::string_view version = "2.3.0", std::optional<std::string> notes = "Fixes",
               std::optional<std::string> signature = std::nullopt) {
    host.publish({.version = std::string(version), .notes = notes, .package = package, .signature = signature});
  }
  fs::path data_dir() const { return temp.path() / "appdata" / "com.tessaline.app"; }
  fs::path pending(std::string_view version) const {
    return data_dir() / ("pending_update_" + std::string(version) + ".bin");
  }
  void put_pending(std::string_view version, std::string_view bytes, std::optional<std::string> signature) {
    testing::write_file(pending(version), bytes);
    if (signature) testing::write_file(pending(version).string() + ".sig", *signature);
    else fs::remove(pending(version).string() + ".sig");
  }
  // Downloads 2.3.0 by the automatic download of a check.
  void download() {
    publish();
    call("updater_check");
    ASSERT_TRUE(wait_for("downloaded"));
  }

  TempDir temp;
  ReleaseHostFake host;
  std::shared_ptr<RecordingRestart> restart = std::make_shared<RecordingRestart>();
  fs::path root;
  std::string package;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Json> statuses;
  testing::SimulatedApp app;
};

// ------------------------------------------------------------------ check

TEST_F(UpdateFlowTest, ADevelopmentBuildReportsNotAvailableAtOnceWithoutAsking) {
  start({.enabled = false});
  publish();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(call_text("updater_check"), R"({"status":"not-available","version":"2.2.1"})");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Updater] Running in development mode, auto-updater disabled\n");
  EXPECT_EQ(seen_names(), std::vector<std::string>{"not-available"});
  EXPECT_TRUE(host.server().requests().empty());
}

TEST_F(UpdateFlowTest, TheRunningVersionIsNotAnUpdate) {
  start();
  publish("2.2.1");
  EXPECT_EQ(call_text("updater_check"), R"({"status":"not-available","version":"2.2.1"})");
  EXPECT_EQ(seen_names(), (std::vector<std::string>{"checking", "not-available"}));
  EXPECT_FALSE(app.updater()->available_update());
  // The manifest was asked for as JSON.
  ASSERT_EQ(host.manifest_requests(), 1u);
  EXPECT_EQ(host.server().requests("GET", ReleaseHostFake::kManifestPath)[0].header("accept"), "application/json");
}

TEST_F(UpdateFlowTest, ANewerReleaseIsDownloadedVerifiedAndKeptWithItsSignature) {
  start();
  publish("2.3.0", "Fixes");
  call("updater_check");
  ASSERT_TRUE(wait_for("downloaded"));
  EXPECT_EQ(seen_names(), (std::vector<std::string>{"checking", "available", "downloading", "downloaded"}));
  const auto statuses = seen();
  EXPECT_EQ(json::to_compact(statuses[1]), R"({"status":"available","version":"2.3.0","releaseNotes":"Fixes"})");
  EXPECT_EQ(json::to_compact(statuses.back()), R"({"status":"downloaded","version":"2.3.0"})");
  // Each chunk: status and progress only, rising to 100.
  double last = -1;
  for (std::size_t i = 2; i + 1 < statuses.size(); ++i) {
    EXPECT_EQ(statuses[i].size(), 2u) << statuses[i];
    EXPECT_GE(statuses[i]["progress"].get<double>(), last);
    last = statuses[i]["progress"].get<double>();
  }
  EXPECT_DOUBLE_EQ(last, 100.0);

  auto requests = host.server().requests("GET", "/releases/tessaline-2.3.0.zip");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("accept"), "application/octet-stream");
  EXPECT_EQ(testing::read_file(pending("2.3.0")), package);
  EXPECT_EQ(testing::read_file(pending("2.3.0").string() + ".sig"), host.keys().sign(package));
  EXPECT_EQ(testing::mode_of(pending("2.3.0")), 0600u);
  EXPECT_EQ(testing::mode_of(pending("2.3.0").string() + ".sig"), 0600u);
  EXPECT_EQ(testing::read_file(data_dir() / "updater-state.json"),
            "{\n  \"pendingChangelog\": {\n    \"version\": \"2.3.0\"\n  }\n}");
  EXPECT_TRUE(app.updater()->downloaded_update());
  EXPECT_EQ(call_text("updater_status"), R"({"status":"downloaded","version":"2.3.0"})");
}

// A build that looks for no updates does so for a run whose endpoints file names the release
// manifest; without one it asks nobody.
TEST_F(UpdateFlowTest, AnEndpointsFileNamingTheReleaseManifestSwitchesTheUpdaterOn) {
  publish();
  const fs::path file = temp.path() / "endpoints.json";
  testing::write_file(file, json::to_compact(Json{{"release-manifest", host.manifest_url()},
                                                  {"release-public-key", host.keys().public_key_text()}}));
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "built in");
    AppOptions options;
    options.endpoints = named ? Endpoints::from_file(file).value() : Endpoints();
    options.updater.install_root = root;
    TempDir folder;
    auto created = testing::create_simulated_app(folder.path(), std::move(options));
    ASSERT_TRUE(created) << created.error();
    const std::string status = created->app->commands().call("updater_check").value()["status"];
    // Found: "available", or already the first chunk of the automatic download.
    if (named) EXPECT_TRUE(status == "available" || status == "downloading") << status;
    else EXPECT_EQ(status, "not-available");
    EXPECT_EQ(host.manifest_requests(), named ? 1u : 0u);
  }
}

TEST_F(UpdateFlowTest, WithoutAutomaticDownloadsACheckOnlyReportsTheRelease) {
  start({.auto_download = false});
  publish("2.3.0", std::nullopt);
  EXPECT_EQ(call_text("updater_check"), R"({"status":"available","version":"2.3.0"})");
  EXPECT_EQ(seen_names(), (std::vector<std::string>{"checking", "available"}));
  EXPECT_EQ(host.package_requests(), 0u);
}

TEST_F(UpdateFlowTest, AVerifiedPackageFileIsReadyWithoutARequest) {
  start();
  publish();
  put_pending("2.3.0", package, host.keys().sign(package));
  put_pending("2.2.9", "older", host.keys().sign("older"));
  EXPECT_EQ(call_text("updater_check"), R"({"status":"downloaded","version":"2.3.0"})");
  EXPECT_EQ(seen_names(), (std::vector<std::string>{"checking", "available", "downloaded"}));
  EXPECT_EQ(host.package_requests(), 0u);
  EXPECT_FALSE(fs::exists(pending("2.2.9")));
  EXPECT_TRUE(fs::exists(pending("2.3.0")));
  EXPECT_EQ(call("updater_install"), Json());
  EXPECT_EQ(testing::read_file(root / "share" / "tessaline" / "notes.txt"), "Tessaline 2.3.0\n");
}

// A kept package found by a check is not held in memory: the install reads it again and checks
// it again, so a file changed after the check never reaches the install folder.
TEST_F(UpdateFlowTest, AKeptPackageChangedAfterTheCheckIsRefusedAtInstall) {
  start();
  publish();
  put_pending("2.3.0", package, host.keys().sign(package));
  EXPECT_EQ(call_text("updater_check"), R"({"status":"downloaded","version":"2.3.0"})");
  const auto before = snapshot(root);
  std::string changed = package;
  changed[changed.size() / 2] ^= 0x20;
  testing::write_file(pending("2.3.0"), changed);
  const Json reply = call("updater_install");
  ASSERT_TRUE(reply.is_string()) << reply;
  EXPECT_NE(reply.get<std::string>().find("does not match its contents"), std::string::npos) << reply;
  EXPECT_EQ(snapshot(root), before);
  EXPECT_TRUE(restart->calls().empty());
}

TEST_F(UpdateFlowTest, AnUntrustworthyPackageFileIsDeletedAndDownloadedAgain) {
  const auto other = testing::MinisignKeyPair::generate();
  std::string changed = package;
  changed[changed.size() / 2] ^= 0x20;
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> signature;
  } cases[] = {
      {"a byte changed", changed, host.keys().sign(package)},
      {"cut short", package.substr(0, package.size() - 10), host.keys().sign(package)},
      {"unsigned", package, std::nullopt},
      {"signed by another key", package, other.sign(package)},
  };
  start();
  publish();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard lock(mutex);
      statuses.clear();
    }
    const std::size_t requests = host.package_requests();
    app.updater()->take_downloaded_update();
    put_pending("2.3.0", c.bytes, c.signature);
    call("updater_check");
    ASSERT_TRUE(wait_for("downloaded"));
    EXPECT_EQ(host.package_requests(), requests + 1);
    EXPECT_EQ(testing::read_file(pending("2.3.0")), package);
    EXPECT_EQ(testing::read_file(app.updater()->downloaded_update()->file), package);
  }
}

TEST_F(UpdateFlowTest, AManifestWithoutAnAddressIsAnErrorWithTwoLogLines) {
  start();
  host.put_manifest({{"version", "2.3.0"}, {"signature", "s"}});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(call_text("updater_check"),
            R"({"status":"error","error":"the `url` field was not set on the updater response"})");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Updater] Error checking for updates: the `url` field was not set on the updater response\n"
            "[Updater] Error: the `url` field was not set on the updater response\n");
  EXPECT_FALSE(app.updater()->available_update());
}

TEST_F(UpdateFlowTest, ACheckWithoutAReplyTellsTheUserInASentence) {
  start();
  host.reply(std::string(ReleaseHostFake::kManifestPath), Reply::dropped());
  EXPECT_EQ(call_text("updater_check"),
            R"({"status":"error","error":"Tessaline could not reach the update service. Check your connection and try again."})");
}

TEST_F(UpdateFlowTest, WithoutAnEndpointTheUpdaterIsUnavailableAndKeepsWhatItFound) {
  start({.endpoint = false});
  app.updater()->set_available_update(UpdateDescription{.version = "2.3.0", .url = "https://h/p", .signature = "s"});
  EXPECT_EQ(call_text("updater_check"),
            R"({"status":"error","error":"Updater unavailable: Updater does not have any endpoints set."})");
  EXPECT_EQ(seen_names(), (std::vector<std::string>{"checking", "error"}));
  ASSERT_TRUE(app.updater()->available_update());
  EXPECT_EQ(app.updater()->available_update()->version, "2.3.0");
}

// ------------------------------------------------------------------ download

TEST_F(UpdateFlowTest, ARequestedDownloadRepliesAtOnceAndLaterStatusesCarryOnlyProgress) {
  start({.auto_download = false});
  publish("2.3.0", "Fixes");
  call("updater_check");
  EXPECT_EQ(call_text("updater_download"),
            R"({"status":"downloading","version":"2.3.0","releaseNotes":"Fixes","progress":0.0})");
  ASSERT_TRUE(wait_for("downloaded"));
  auto statuses = seen();
  for (std::size_t i = 3; i + 1 < statuses.size(); ++i) EXPECT_EQ(statuses[i].size(), 2u) << statuses[i];
  // Nothing is started from "downloaded".
  EXPECT_EQ(call_text("updater_download"), R"({"status":"downloaded","version":"2.3.0"})");
  EXPECT_EQ(host.package_requests(), 1u);
}

TEST_F(UpdateFlowTest, WithoutALengthEveryProgressIsZero) {
  start();
  publish();
  host.reply("/releases/tessaline-2.3.0.zip", Reply{.body = package, .content_type = "application/zip", .chunked = true});
  call("updater_check");
  ASSERT_TRUE(wait_for("downloaded"));
  std::size_t chunks = 0;
  for (const auto& status : seen())
    if (status["status"] == "downloading") {
      ++chunks;
      EXPECT_EQ(json::to_compact(status), R"({"status":"downloading","progress":0.0})");
    }
  EXPECT_GT(chunks, 0u);
}

TEST_F(UpdateFlowTest, AFailedOrRefusedDownloadStoresNothing) {
  const auto other = testing::MinisignKeyPair::generate();
  struct Case {
    const char* name;
    std::optional<Reply> reply;
    std::optional<std::string> signature;
    std::string error;
  } cases[] = {
      {"another key", std::nullopt, other.sign(package), "the update was signed with another key"},
      {"not found", Reply::text(404, "Not Found"), std::nullopt, "`Download request failed with status: 404 Not Found`"},
      {"server error", Reply::text(503, "busy"), std::nullopt,
       "`Download request failed with status: 503 Service Unavailable`"},
      {"declared too large", Reply{.headers = {{"Content-Length", "268435457"}}, .body = "x", .drop = true},
       std::nullopt, "Update package is larger than allowed"},
  };
  start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard lock(mutex);
      statuses.clear();
    }
    publish("2.3.0", "Fixes", c.signature);
    if (c.reply) host.reply("/releases/tessaline-2.3.0.zip", *c.reply);
    call("updater_check");
    ASSERT_TRUE(wait_for("error"));
    EXPECT_EQ(seen().back()["error"].get<std::string>().substr(0, c.error.size()), c.error);
    EXPECT_FALSE(fs::exists(pending("2.3.0")));
    EXPECT_FALSE(fs::exists(pending("2.3.0").string() + ".sig"));
    EXPECT_FALSE(app.updater()->downloaded_update());
  }
}

TEST_F(UpdateFlowTest, ADownloadRequestDuringATransferStartsNoneAndAStopLeavesNoFile) {
  start({.auto_download = false});
  publish();
  host.reply("/releases/tessaline-2.3.0.zip",
             Reply{.body = package, .content_type = "application/zip", .stall_after = package.size() / 2});
  call("updater_check");
  call("updater_download");
  // The first half has come; the rest never does.
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 20s, [&] {
      return !statuses.empty() && statuses.back().value("progress", 0.0) > 0.0;
    }));
  }
  const Json during = call("updater_download");
  EXPECT_EQ(during["status"], "downloading");
  EXPECT_GT(during["progress"].get<double>(), 0.0);
  // What came is on disk beside the package file, not held in memory.
  const fs::path arriving = pending("2.3.0").string() + ".tmp";
  EXPECT_TRUE(testing::eventually([&] {
    std::error_code error;
    return fs::file_size(arriving, error) == package.size() / 2;
  }));
  EXPECT_FALSE(fs::exists(pending("2.3.0")));
  // The application stops mid-transfer: the transfer ends, and no package file was written.
  app.app->shutdown();
  EXPECT_EQ(host.package_requests(), 1u);
  for (const auto& entry : fs::directory_iterator(data_dir()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("pending_update_")) << entry.path();
  EXPECT_EQ(seen().back()["status"], "downloading") << "a stop is no failure to show";
}

TEST_F(UpdateFlowTest, APackageThatCannotBeKeptIsStillInstalledFromWhereItArrived) {
  auto files = std::make_shared<testing::FailingFileSystem>();
  files->fail_rename = true;
  start({.files = files});
  ::testing::internal::CaptureStderr();
  download();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[Updater] Failed to write downloaded update to disk: cannot replace"), std::string::npos) << log;
  EXPECT_LT(log.find("Failed to write"), log.find("[Updater] Update downloaded: 2.3.0"));
  EXPECT_EQ(seen().back()["status"], "downloaded");
  // Neither package file nor signature: only the file the package arrived in, which the next
  // start removes.
  for (const auto& entry : fs::directory_iterator(data_dir())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("pending_update_")) EXPECT_EQ(name, "pending_update_2.3.0.bin.tmp");
  }

  EXPECT_EQ(call("updater_install"), Json());
  EXPECT_EQ(testing::read_file(root / "share" / "tessaline" / "notes.txt"), "Tessaline 2.3.0\n");
}

// ------------------------------------------------------------------ install

TEST_F(UpdateFlowTest, InstallDoesNothingUnlessAnUpdateIsDownloaded) {
  start({.auto_download = false});
  const auto before = snapshot(root);
  EXPECT_EQ(call("updater_install"), Json(false));
  publish();
  call("updater_check");
  EXPECT_EQ(call("updater_install"), Json(false)) << "available";
  EXPECT_EQ(snapshot(root), before);
  EXPECT_TRUE(restart->calls().empty());
}

TEST_F(UpdateFlowTest, TheDownloadedPackageReplacesTheFolderAndTheProgramRestartsWithItsArguments) {
  start();
  download();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(call("updater_install"), Json());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Updater] Installing update immediately...\n");
  const auto after = snapshot(root);
  EXPECT_EQ(after.count("lib/old.txt"), 0u);
  EXPECT_EQ(after.at("share/tessaline/notes.txt"), "420 Tessaline 2.3.0\n");  // 0644
  EXPECT_EQ(after.at("bin/tessaline").substr(0, 4), "493 ");                 // 0755
  EXPECT_EQ(restart->calls(), (std::vector<std::pair<fs::path, std::vector<std::string>>>{
                                  {root / "bin" / "tessaline", {"--serve", "--port", "4321"}}}));
}

TEST_F(UpdateFlowTest, InstallReadsTheKeptUpdatesFileAndRefusesWhatFailsItsCheck) {
  start();
  download();
  const auto before = snapshot(root);
  auto take = [&] { app.updater()->take_downloaded_update(); };
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::string error;
  } cases[] = {
      {"no file", [&] { fs::remove(pending("2.3.0")); }, "Failed to read pending update file from disk"},
      {"tampered", [&] { put_pending("2.3.0", package + "x", host.keys().sign(package)); },
       "Failed to read pending update file from disk"},
      {"empty", [&] { put_pending("2.3.0", "", host.keys().sign(package)); }, "Pending update file is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    take();
    c.damage();
    EXPECT_EQ(call_text("updater_install"), "\"error: " + c.error + "\"");
    EXPECT_EQ(app.updater()->service()->current_updater_status().status, UpdaterState::downloaded);
    EXPECT_EQ(snapshot(root), before);
  }
  EXPECT_EQ(testing::read_file(pending("2.3.0")), "") << "an empty file stays";

  // Without a kept update, a fresh check finds 2.4.0, whose file is not there.
  app.updater()->set_available_update(std::nullopt);
  publish("2.4.0");
  EXPECT_EQ(call_text("updater_install"), "\"error: No pending update file found on disk\"");

  // A fresh check that finds 2.3.0 installs its verified file.
  put_pending("2.3.0", package, host.keys().sign(package));
  publish("2.3.0");
  EXPECT_EQ(call("updater_install"), Json());
  EXPECT_EQ(testing::read_file(root / "share" / "tessaline" / "notes.txt"), "Tessaline 2.3.0\n");
}

TEST_F(UpdateFlowTest, AFailedInstallIsReportedOnceAndLeavesTheFolder) {
  start({.steps = std::make_shared<RefusingExchange>()});
  download();
  const auto before = snapshot(root);
  ::testing::internal::CaptureStderr();
  const Json reply = call("updater_install");
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::string error = "the installed program cannot be replaced: the file system of " + root.string() +
                            " cannot exchange folders in one step";
  EXPECT_EQ(reply, Json("error: " + error));
  EXPECT_EQ(log, "[Updater] Installing update immediately...\n[Updater] Error installing update immediately: " + error +
                     "\n[Updater] Error: " + error + "\n");
  EXPECT_EQ(json::to_compact(seen().back()),
            json::to_compact(Json{{"status", "error"}, {"version", "2.3.0"}, {"error", error}}));
  EXPECT_EQ(call("updater_install"), Json(false));
  EXPECT_EQ(snapshot(root), before);
  EXPECT_TRUE(restart->calls().empty());
}

TEST_F(UpdateFlowTest, AConfiguredInstallerTakesThePackageInsteadOfTheSwap) {
  const fs::path record = temp.path() / "installer-args.txt";
  const fs::path installer = temp.path() / "installer.sh";
  testing::write_file(installer, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " + record.string() +
                                     "\ncmp -s \"$1\" " + (temp.path() / "expected.zip").string() + "\n");
  fs::permissions(installer, fs::perms(0755));
  testing::write_file(temp.path() / "expected.zip", package);
  start({.installer = installer.string()});
  download();
  const auto before = snapshot(root);
  EXPECT_EQ(call("updater_install"), Json());
  const std::string args = testing::read_file(record);
  EXPECT_NE(args.find("tessaline-update-"), std::string::npos) << args;
  EXPECT_TRUE(args.ends_with(root.string() + "\n")) << args;
  EXPECT_FALSE(fs::exists(args.substr(0, args.find('\n')))) << "the handed package is removed afterwards";
  EXPECT_EQ(snapshot(root), before);
  EXPECT_EQ(restart->calls().size(), 1u);
}

TEST_F(UpdateFlowTest, AConfiguredInstallerIsNeverHandedAnOlderPackageNowOrAtExit) {
  const fs::path record = temp.path() / "installer-ran.txt";
  const fs::path installer = temp.path() / "installer.sh";
  testing::write_file(installer, "#!/bin/sh\necho ran >> " + record.string() + "\n");
  fs::permissions(installer, fs::perms(0755));
  // A validly signed package of an older release, offered as the newer one.
  package = testing::zip_package(testing::script_package_files("2.0.0"));
  start({.installer = installer.string()});
  download();
  const auto before = snapshot(root);
  const Json reply = call("updater_install");
  ASSERT_TRUE(reply.is_string()) << reply;
  EXPECT_NE(reply.get<std::string>().find("reports version \"tessaline 2.0.0\" instead of 2.3.0"), std::string::npos)
      << reply;
  app.updater()->install_update_at_exit();
  EXPECT_FALSE(fs::exists(record)) << "the installer never ran";
  EXPECT_EQ(snapshot(root), before);
  EXPECT_TRUE(restart->calls().empty());
}

// ------------------------------------------------------------------ at exit

TEST_F(UpdateFlowTest, AtExitADownloadedUpdateIsInstalledWithoutALineBefore) {
  start();
  download();
  ::testing::internal::CaptureStderr();
  app.updater()->install_update_at_exit();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::read_file(root / "share" / "tessaline" / "notes.txt"), "Tessaline 2.3.0\n");
  EXPECT_TRUE(restart->calls().empty()) << "the swap alone";
}

TEST_F(UpdateFlowTest, AtExitNothingIsInstalledAfterALaterFailedDownload) {
  start();
  download();
  publish("2.4.0");
  host.reply("/releases/tessaline-2.4.0.zip", Reply::text(404, "Not Found"));
  call("updater_check");
  ASSERT_TRUE(wait_for("error"));
  const auto before = snapshot(root);
  app.updater()->install_update_at_exit();
  EXPECT_EQ(snapshot(root), before);
  EXPECT_FALSE(app.updater()->downloaded_update()) << "the earlier package was dropped";
}

// ------------------------------------------------------------------ interrupted and failed installs

// The steps of an install whose process dies after a few files.
class DyingSteps final : public InstallSteps {
 public:
  Status write_file(const fs::path& file, std::string_view bytes, bool executable) override {
    if (++written_ > 2) ::kill(::getpid(), SIGKILL);
    return InstallSteps::write_file(file, bytes, executable);
  }

 private:
  int written_ = 0;
};

TEST_F(UpdateFlowTest, TheNextStartRemovesWhatAnInterruptedInstallLeftBesideTheFolder) {
  const auto before = snapshot(root);
  auto leftovers = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root.parent_path()))
      if (entry.path() != root) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto bytes = std::make_shared<const std::string>(package);
  ASSERT_TRUE(testing::killed_in_child([&] {
    DyingSteps steps;
    (void)stage_package(bytes, root, "2.3.0", steps);
  }));
  ASSERT_EQ(leftovers().size(), 1u);
  EXPECT_TRUE(leftovers()[0].starts_with(".tessaline.update-")) << leftovers()[0];
  // Names it did not make stay: another folder, and a link of the staging form.
  testing::write_file(root.parent_path() / ".tessaline.update-notes" / "keep.txt", "mine");
  fs::create_directory_symlink(root / "lib", root.parent_path() / ".tessaline.update-0123456789ab");
  // A package file cut short while it was written.
  testing::write_file(pending("2.3.0").string() + ".tmp", "cut");
  testing::write_file(pending("2.3.0").string() + ".sig.tmp", "cut");

  start();
  EXPECT_EQ(leftovers(), (std::vector<std::string>{".tessaline.update-0123456789ab", ".tessaline.update-notes"}));
  EXPECT_EQ(snapshot(root), before);
  EXPECT_FALSE(fs::exists(pending("2.3.0").string() + ".tmp"));
  EXPECT_FALSE(fs::exists(pending("2.3.0").string() + ".sig.tmp"));
}

// A release whose program answers with another version: its install always fails.
class FailedInstallTest : public UpdateFlowTest {
 protected:
  void SetUp() override {
    UpdateFlowTest::SetUp();
    package = testing::zip_package(testing::script_package_files("2.2.9"));
  }
  void restart_app() {
    app = {};
    {
      std::lock_guard lock(mutex);
      statuses.clear();
    }
    start();
  }
  const std::string reason = "the unpacked update reports version \"tessaline 2.2.9\" instead of 2.3.0";
};

TEST_F(FailedInstallTest, AtExitTheFailureIsToldOnceInTheBackgroundAndOnEveryCheckTheUserStarts) {
  start();
  download();
  const auto before = snapshot(root);
  app.updater()->install_update_at_exit();
  EXPECT_EQ(snapshot(root), before);
  EXPECT_FALSE(fs::exists(pending("2.3.0"))) << "the package that failed is discarded";
  EXPECT_FALSE(fs::exists(pending("2.3.0").string() + ".sig"));

  restart_app();
  const std::size_t downloads = host.package_requests();
  const std::string failure = "This update could not be installed: " + reason;
  ::testing::internal::CaptureStderr();
  app.updater()->check_for_update();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("[Updater] Error: " + failure), std::string::npos);
  EXPECT_EQ(json::to_compact(seen().back()), json::to_compact(Json{{"status", "error"}, {"error", failure}}));
  app.updater()->check_for_update();
  EXPECT_EQ(json::to_compact(seen().back()), R"({"status":"not-available","version":"2.2.1"})")
      << "the background check says it once";
  EXPECT_EQ(host.package_requests(), downloads) << "not downloaded again by itself";

  // The user's own checks keep the failure in sight, with the release it is about.
  const Json shown = {{"status", "error"}, {"version", "2.3.0"}, {"error", failure}};
  EXPECT_EQ(json::to_compact(call("updater_check")), json::to_compact(shown));
  EXPECT_EQ(json::to_compact(call("updater_check")), json::to_compact(shown));
  // A background check then keeps quiet: the failure the user is looking at stays.
  app.updater()->check_for_update();
  EXPECT_EQ(json::to_compact(seen().back()), json::to_compact(shown));
  EXPECT_EQ(host.package_requests(), downloads);

  // From there the user fetches it again; it is offered as usual afterwards.
  call("updater_check");
  EXPECT_EQ(call("updater_download")["status"], "downloading");
  ASSERT_TRUE(wait_for("downloaded"));
  EXPECT_EQ(host.package_requests(), downloads + 1);
  EXPECT_EQ(call("updater_check")["status"], "downloaded");

  // A newer release is offered and downloaded as usual.
  package = testing::zip_package(testing::script_package_files("2.4.0"));
  publish("2.4.0");
  call("updater_check");
  ASSERT_TRUE(wait_for_version("downloaded", "2.4.0"));
  EXPECT_EQ(call("updater_install"), Json());
  EXPECT_EQ(testing::read_file(root / "share" / "tessaline" / "notes.txt"), "Tessaline 2.4.0\n");
}

TEST_F(FailedInstallTest, AFailedInstallOffersTheReleaseAgainFromTheFailureAndAfterARestart) {
  start();
  download();
  EXPECT_EQ(call("updater_install"), Json("error: " + reason));
  const Json failed = {{"status", "error"}, {"version", "2.3.0"}, {"error", reason}};
  EXPECT_EQ(json::to_compact(seen().back()), json::to_compact(failed));
  EXPECT_EQ(call("updater_install"), Json(false));

  restart_app();
  app.updater()->check_for_update();
  EXPECT_EQ(seen_names(), (std::vector<std::string>{"checking", "not-available"})) << "the user saw it already";
  EXPECT_FALSE(fs::exists(pending("2.3.0")));
  EXPECT_EQ(json::to_compact(call("updater_check")),
            json::to_compact(Json{{"status", "error"}, {"version", "2.3.0"}, {"error", "This update could not be installed: " + reason}}));
  EXPECT_EQ(call("updater_download")["status"], "downloading");
  ASSERT_TRUE(wait_for("downloaded"));
}

TEST_F(FailedInstallTest, ABackgroundCheckLeavesTheFailureTheUserIsLookingAt) {
  start();
  download();
  EXPECT_EQ(call("updater_install"), Json("error: " + reason));
  const Json failed = {{"status", "error"}, {"version", "2.3.0"}, {"error", reason}};
  // The start-up check comes due while the failure is shown: it keeps quiet and takes nothing away.
  app.updater()->check_for_update();
  EXPECT_EQ(json::to_compact(seen().back()), json::to_compact(failed));
  EXPECT_EQ(call("updater_download")["status"], "downloading");
  ASSERT_TRUE(wait_for("downloaded"));
}

// A package that never stops coming, or that claims less than it sends, ends at the package limit
// with nothing left on disk.
TEST(UpdateDownload, AnEndlessPackageStopsAtTheLimitAndLeavesNoFile) {
  ReleaseHostFake host;
  const std::string package = testing::zip_package(testing::script_package_files("2.3.0"));
  const std::string path = host.publish({.version = "2.3.0", .package = package});
  TempDir dir;
  UpdaterSettings settings{.endpoints = {host.manifest_url()},
                           .public_key = host.keys().public_key_text(),
                           .running_version = "2.2.1",
                           .max_package_bytes = 1 << 20};
  auto instance = UpdaterInstance::build(settings);
  ASSERT_TRUE(instance) << instance.error();
  auto found = instance->check();
  ASSERT_TRUE(found && *found);
  const fs::path file = dir.path() / "pending_update_2.3.0.bin.tmp";

  std::uint64_t received = 0;
  auto count = [&](std::uint64_t chunk, std::optional<std::uint64_t>) { received += chunk; };
  ASSERT_TRUE(instance->download(**found, file, count));
  EXPECT_EQ(testing::read_file(file), package);

  for (const Reply& reply : {Reply{.content_type = "application/zip", .endless = true},
                             Reply{.headers = {{"Content-Length", "10"}}, .content_type = "application/zip",
                                   .endless = true}}) {
    host.reply(path, reply);
    received = 0;
    auto refused = instance->download(**found, file, count);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Update package is larger than allowed");
    EXPECT_LE(received, settings.max_package_bytes);
    EXPECT_FALSE(fs::exists(file));
  }
}

}  // namespace
}  // namespace tessaline::updater
