// The set-up step: the services in their order, the back ends the configuration selects, the
// backup service's starting account, the clients' limits, the data folder and the zoom.

#include <gtest/gtest.h>

#include <fstream>
#include <typeindex>

#include "account/auth_service.hpp"
#include "app/app.hpp"
#include "app/backup_adapter.hpp"
#include "backup/backup_service_port.hpp"
#include "backup/connection/connect.hpp"
#include "backup/service.hpp"
#include "feedback/install_report_service.hpp"
#include "game/minecraft_status.hpp"
#include "library/folder_size_cache.hpp"
#include "library/library_cache.hpp"
#include "library/library_watcher.hpp"
#include "marketplace/marketplace_port.hpp"
#include "platform/window_port.hpp"
#include "profiles/profile_store.hpp"
#include "records/account_records.hpp"
#include "settings/settings.hpp"
#include "shell/deep_link.hpp"
#include "shell/window_events.hpp"
#include "support/app_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "sync/cloud_sync_port.hpp"
#include "sync/rest_backend.hpp"
#include "sync/worker_backend.hpp"
#include "updater/updater_port.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::create_simulated_app;

// Creates missing parent folders first, because the tests seed files before the application has
// made its data folder. Binary mode stores the text byte for byte.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The folder the simulated application keeps its data in below the test's own directory. Seeding
// works only while both agree: a file written elsewhere would never be read at start.
fs::path data_dir(const TempDir& temp) { return temp.path() / "appdata" / "com.tessaline.app"; }

// An account store file whose cached state is signed in or not, with a profile or without.
std::string cached_state(bool authenticated, const char* profile_id) {
  CloudAuthState state;
  state.configured = true;
  state.authenticated = authenticated;
  // A null id leaves the profile unset, which gives the state of someone signed in whose account
  // is not known.
  if (profile_id) {
    CloudAccountProfile profile;
    profile.id = profile_id;
    profile.username = profile.display_name = profile_id;
    profile.created_at = profile.updated_at = "2024-05-01T10:00:00Z";
    state.profile = profile;
  }
  // The cached state sits beside an empty "values" object, and the result is the whole text of a
  // store file.
  return json::to_compact(Json{{"cachedAuthState", json::encode(state)}, {"values", Json::object()}});
}

TEST(SetUp, RegistersTheServicesInTheirOrder) {
  TempDir temp;
  auto app = create_simulated_app(temp.path());
  ASSERT_TRUE(app) << app.error();
  // Comparing two vectors checks contents and order at once, so a service that is missing, added
  // or swapped with its neighbour fails the test. The sync and backup services are each listed
  // both as the concrete type and as a port.
  std::vector<std::type_index> expected = {
      typeid(SettingsState),          typeid(MinecraftStatusState),    typeid(LibraryWatcherState),
      typeid(LibraryCache),           typeid(PendingDeepLinkState),    typeid(FolderSizeCache),
      typeid(AuthService),          typeid(FeedbackService), typeid(InstallReportService),
      typeid(ProfileStore),         typeid(sync::CloudSyncService), typeid(sync::CloudSyncPort),
      typeid(backup::ByosService),  typeid(backup::BackupServicePort), typeid(backup::StorageConnection),
      typeid(updater::UpdaterPort),
      typeid(marketplace::MarketplacePort),
  };
  EXPECT_EQ(app->services().managed.order(), expected);
  // The registered values are the ones the commands use.
  EXPECT_EQ(app->services().managed.state<SettingsState>(), app->services().settings);
  // These compare pointers, so an equal but separate instance would not pass.
  EXPECT_EQ(app->services().managed.state<PendingDeepLinkState>(), app->services().deep_links);
}

TEST(SetUp, ARegisteredTypeKeepsItsFirstValueAndAMissingOneStopsTheProgram) {
  ManagedState managed;
  auto first = std::make_shared<LibraryCache>();
  EXPECT_TRUE(managed.manage(first));
  // The second value is turned down by the return value alone, and the lookup below still finds
  // the first one.
  EXPECT_FALSE(managed.manage(std::make_shared<LibraryCache>()));
  EXPECT_EQ(managed.state<LibraryCache>(), first);
  EXPECT_EQ(managed.try_state<SettingsState>(), nullptr);
  // The death test runs the call in a child process, so the abort does not end this one. The
  // expected text is a regular expression, hence the escaped parentheses.
  EXPECT_DEATH((void)managed.state<SettingsState>(), "state\\(\\) called before manage\\(\\) for tessaline::SettingsState");
}

TEST(SetUp, TheConfigurationChoosesTheAccountSyncAndConnectionBackEnds) {
  struct Case {
    const char* api_url;
    const char* firebase_key;
    bool identity_toolkit;
  } cases[] = {
      {"https://api.example.test", "key", true},
      {"", "key", false},
      {"https://api.example.test", "", false},
      {"", "", false},
  };
  // The web back ends need both the address and the key. Either one alone, as in the second and
  // third cases, falls back to the hosted ones just as an empty configuration does.
  for (const auto& c : cases) {
    // A new folder for each case, so that a store file left by the case before cannot satisfy or
    // spoil the file checks.
    TempDir temp;
    AppEnvConfig env;
    env.api_url = c.api_url;
    env.firebase_api_key = c.firebase_key;
    AppOptions options;
    options.env = env;
    auto app = create_simulated_app(temp.path(), std::move(options));
    ASSERT_TRUE(app) << app.error();
    std::string label = std::string(c.api_url) + "|" + c.firebase_key;
    auto account = app->account();
    // The account keeps its state in the store file of the mode.
    (void)account->get_auth_state();
    EXPECT_TRUE(fs::exists(data_dir(temp) / (c.identity_toolkit ? "cloud-auth-firebase.json" : "cloud-auth.json")))
        << label;
    EXPECT_FALSE(fs::exists(data_dir(temp) / (c.identity_toolkit ? "cloud-auth.json" : "cloud-auth-firebase.json")))
        << label;
    EXPECT_EQ(app->services().backends.account_backend, c.identity_toolkit ? "identity-toolkit" : "hosted") << label;
    EXPECT_EQ(app->services().backends.sync_backend, c.identity_toolkit ? "web-api" : "hosted-rest") << label;
    EXPECT_EQ(app->backup()->connection_backend(), c.identity_toolkit ? "web-api" : "hosted") << label;
    // The sync service works over the matching back end; the web API's one client exists only
    // when that back end is chosen.
    auto& sync_backend = app->sync()->service()->backend();
    // A dynamic_cast of a pointer gives null for another type instead of throwing, so this pair of
    // checks proves that the back end is the one class and not the other.
    EXPECT_EQ(dynamic_cast<sync::WorkerSyncBackend*>(&sync_backend) != nullptr, c.identity_toolkit) << label;
    EXPECT_EQ(dynamic_cast<sync::SupabaseSyncBackend*>(&sync_backend) != nullptr, !c.identity_toolkit) << label;
    EXPECT_EQ(app->services().worker_api != nullptr, c.identity_toolkit) << label;
    // The hosted mode has no web client, so its address and token source may be looked at only in
    // the other mode.
    if (c.identity_toolkit) {
      EXPECT_EQ(app->services().worker_api->base_url(), c.api_url) << label;
      // The cast converts the account to its token source base before the addresses are compared.
      // Equality means the client takes its tokens from this very account service and not from a
      // second one.
      EXPECT_EQ(&app->services().worker_api->tokens(), static_cast<AccessTokenSource*>(account.get())) << label;
    }
  }
}

TEST(SetUp, TheBackupServiceStartsOnTheRecordedOwnerElseTheCachedAccount) {
  struct Case {
    const char* name;
    // An empty optional for either store means that the file is not written at all; an empty
    // expected value means that the service starts on no account.
    std::optional<std::string> account_store;
    std::optional<std::string> backup_state;
    std::optional<std::string> expected;
  } cases[] = {
      {"signed in as u1, no owner", cached_state(true, "u1"), R"({"activeProvider":"none"})", "u1"},
      {"signed in as u1, no backup state", cached_state(true, "u1"), std::nullopt, "u1"},
      {"a stored owner wins", cached_state(true, "u1"), R"({"credentialOwnerAccountId":"o9"})", "o9"},
      {"owner without an account", std::nullopt, R"({"credentialOwnerAccountId":"o9"})", "o9"},
      {"not signed in", cached_state(false, "u1"), std::nullopt, std::nullopt},
      {"signed in without a profile", cached_state(true, nullptr), std::nullopt, std::nullopt},
      {"an unreadable store", std::string("{not json"), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir temp;
    // Both files must be in place before the application is created, because the starting account
    // comes out of set-up. These cases run in the mode that reads cloud-auth.json.
    if (c.account_store) write(data_dir(temp) / "cloud-auth.json", *c.account_store);
    if (c.backup_state) write(data_dir(temp) / "byos-cloud-backup.json", *c.backup_state);
    auto app = create_simulated_app(temp.path());
    ASSERT_TRUE(app) << app.error();
    EXPECT_EQ(app->backup()->starting_account(), c.expected) << c.name;
  }

  // The identity-toolkit mode reads its own store file.
  TempDir temp;
  // Both store files are present and name different users, so the answer shows which of them was
  // read.
  write(data_dir(temp) / "cloud-auth.json", cached_state(true, "hosted-user"));
  write(data_dir(temp) / "cloud-auth-firebase.json", cached_state(true, "toolkit-user"));
  AppEnvConfig env;
  env.api_url = "https://api.example.test";
  env.firebase_api_key = "key";
  AppOptions options;
  options.env = env;
  auto app = create_simulated_app(temp.path(), std::move(options));
  ASSERT_TRUE(app) << app.error();
  EXPECT_EQ(app->backup()->starting_account(), "toolkit-user");
}

TEST(SetUp, ARunTheLastProcessWasKilledInIsSettledBeforeAnyStatus) {
  TempDir temp;
  // The record of a run stopped at two of five items: still marked running, with its progress
  // stored.
  write(data_dir(temp) / "byos-cloud-backup.json",
        R"({"running":true,"currentProgress":{"operation":"backup","stage":"uploading","percent":40,"completed":2,"total":5}})");
  auto app = create_simulated_app(temp.path());
  ASSERT_TRUE(app) << app.error();
  // No time has passed: the background tasks have not started their work.
  const auto state = app->backup()->state_snapshot();
  EXPECT_FALSE(state.running);
  EXPECT_EQ(state.current_progress, std::nullopt);
  EXPECT_EQ(state.last_run_message,
            "Previous backup was interrupted because the app was closed. Run backup again to continue.");
}

TEST(SetUp, TheBackupServiceClientsHaveTheirLimits) {
  TempDir temp;
  auto app = create_simulated_app(temp.path());
  ASSERT_TRUE(app) << app.error();
  auto backup = app->backup();
  // The provider client has no overall limit, only the connect time-out and the stall guard.
  const auto& provider = backup->provider_client().options();
  EXPECT_EQ(provider.user_agent, "tessaline/1.0");
  EXPECT_EQ(provider.limits.connect_timeout, 30s);
  EXPECT_EQ(provider.limits.stall_bytes_per_second, 1u);
  EXPECT_EQ(provider.limits.stall_window, 120s);
  // Zero stands for no limit, so a long upload is not cut off by its length, whereas the
  // connection client below gives up after 55 seconds in total.
  EXPECT_EQ(provider.limits.total_timeout, 0ms);
  // A fatal check, because the next line dereferences the client.
  ASSERT_TRUE(backup->connection_client());
  const auto& connection = backup->connection_client()->options();
  EXPECT_EQ(connection.user_agent, std::nullopt);
  EXPECT_EQ(connection.limits.total_timeout, 55s);
  EXPECT_TRUE(backup->has_connection_client());
}

TEST(SetUp, WithoutAnApplicationDataFolderTheStateFilesLiveInTheTemporaryFolder) {
  TempDir temp;
  // With the three variables for data folders unset, only the temporary folder is left. TMPDIR
  // points it into the test's directory, so nothing is written to the real one.
  ScopedEnv env{{"APPDATA", std::nullopt},
                {"XDG_DATA_HOME", std::nullopt},
                {"HOME", std::nullopt},
                {"TMPDIR", temp.path().string()}};
  AppOptions options;
  options.env = AppEnvConfig{};
  options.endpoints = Endpoints();
  // Created directly and without a data folder option, since a folder given here would bypass the
  // fallback under test.
  auto app = App::create(std::move(options));
  ASSERT_TRUE(app) << app.error();
  EXPECT_EQ((*app)->services().data_dir, temp.path() / "tessaline");
  EXPECT_TRUE(fs::exists(temp.path() / "tessaline" / "config.json"));
  (void)(*app)->services().managed.state<AuthService>()->get_auth_state();
  EXPECT_TRUE(fs::exists(temp.path() / "tessaline" / "cloud-auth.json"));
}

TEST(SetUp, AFirstStartReadsNoStateFileAndSaysNothing) {
  TempDir temp;
  ::testing::internal::CaptureStderr();
  auto app = create_simulated_app(temp.path());
  // Ends the capture before the check below can return early, so stderr is restored even when the
  // start failed.
  std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(app) << app.error();
  EXPECT_EQ(said, "");
  EXPECT_EQ(app->backup()->starting_account(), std::nullopt);
  // Equality with a default-constructed state shows that no field was filled in on a first start.
  EXPECT_EQ(app->backup()->state_snapshot(), backup::BackupStoreState{});
}

TEST(SetUp, AConfigurationWithoutAVersionRunsAsTwoTwoOne) {
  TempDir temp;
  AppOptions options;
  AppContext context = generate_context({}, Endpoints());
  // Only the version is emptied; the rest of the generated configuration stays, so the result
  // below can come only from the fallback.
  context.config.version.clear();
  options.context = std::move(context);
  auto app = create_simulated_app(temp.path(), std::move(options));
  ASSERT_TRUE(app) << app.error();
  EXPECT_EQ(app->updater()->service()->current_version(), "2.2.1");
}

TEST(SetUp, AConfigurationWithoutAWindowFailsTheStart) {
  TempDir temp;
  AppOptions options;
  options.env = AppEnvConfig{};
  // The folder is named explicitly so that the test knows where to look for files after the failed
  // start.
  options.data_dir = data_dir(temp);
  options.endpoints = Endpoints();
  AppContext context = generate_context({}, Endpoints());
  // The context is otherwise complete, which leaves the empty window list as the one reason for
  // the failure.
  context.config.windows.clear();
  options.context = std::move(context);
  auto app = App::create(std::move(options));
  ASSERT_FALSE(app);
  EXPECT_FALSE(fs::exists(data_dir(temp) / "config.json")) << "nothing after the window step runs";
}

TEST(SetUp, TheZoomFollowsUiScaleAtSetUpAndOnEveryPageLoad) {
  struct Case {
    const char* stored;
    // The stored value is a percentage: 110 gives 1.1 and 90 gives 0.9. The values 120 and 0 give
    // 1.0, not 1.2 or 0.
    double zoom;
  } cases[] = {{"110", 1.1}, {"90", 0.9}, {"100", 1.0}, {"120", 1.0}, {"0", 1.0}};
  for (const auto& c : cases) {
    TempDir temp;
    // The value is pasted in without quotes, so it is read as a JSON number, and it is written
    // before the start that loads it.
    write(data_dir(temp) / "config.json", std::string(R"({"uiScale":)") + c.stored + "}");
    auto app = create_simulated_app(temp.path());
    ASSERT_TRUE(app) << app.error();
    auto window = std::make_shared<platform::RecordingWindow>();
    // The window starts hidden, and opening it only sets the zoom; it is shown by the first page
    // load.
    window->set_visible(false);
    open_main_window(app->services(), window);
    EXPECT_DOUBLE_EQ(window->zoom(), c.zoom) << c.stored;
    EXPECT_EQ(window->actions(), std::vector<std::string>{"set_zoom"}) << c.stored;
    // A reload zooms and shows the window again.
    on_page_load(app->services());
    on_page_load(app->services());
    EXPECT_DOUBLE_EQ(window->zoom(), c.zoom) << c.stored;
    // The action list keeps growing: one zoom from opening, then a zoom and a show for each of the
    // two loads, five in all. The zoom comes before the show, so the page does not appear at the
    // wrong size.
    EXPECT_EQ(window->actions(), (std::vector<std::string>{"set_zoom", "set_zoom", "show", "set_zoom", "show"}))
        << c.stored;
  }
}

}  // namespace
}  // namespace tessaline
