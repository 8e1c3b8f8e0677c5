/*
 * Pushes and pulls the account's settings row through two stores, one for the hosted table and one
 * for the web API, each against a fake server. A push turns the settings held by the service's
 * port into a row and sends it; a pull reads the row and stores it locally, or writes one from the
 * local settings when the account has none. The tests play failing replies, account switches and
 * local changes made before or during the read, then compare the local settings and the stored row
 * with what should be there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backup/connection/connection_runtime.hpp"
#include "backup/synced_settings.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "fakes/web_api_fake.hpp"
#include "service_fixture.hpp"
#include "settings/settings.hpp"
#include "support/temp_dir.hpp"
#include "sync/worker_api.hpp"

namespace tessaline::backup {
namespace {

using tessaline::testing::HostedBackendFake;
using tessaline::testing::RecordedRequest;
using tessaline::testing::Reply;
using tessaline::testing::WebApiFake;
using testing::ServiceFixture;

// The full target of a push, used to check requests and to script replies. on_conflict names the
// column by which a second push finds the row it updates.
constexpr const char* kTarget = "/rest/v1/synced_byos_settings?on_conflict=user_id";

// Hands out one token for good. The web API tests give it the account id itself, and the fake
// keeps that account's row under the same id.
struct FixedToken final : AccessTokenSource {
  explicit FixedToken(std::string token) : token(std::move(token)) {}
  std::optional<std::string> valid_access_token() override { return token; }
  std::string token;
};

// Has to differ from the defaults: the account-switch test offers a default row and takes this
// value staying in place as proof that nothing was applied.
ByosCloudSettings weekly_settings() {
  ByosCloudSettings settings;
  settings.enabled = true;
  settings.provider = ByosProvider::onedrive;
  settings.schedule_mode = ByosScheduleMode::weekly;
  settings.weekly_day = 3;
  settings.weekly_time = "21:30";
  settings.include_skins = false;
  return settings;
}

std::string sorted_row(const std::string& user, const ByosCloudSettings& settings) {
  return json::write(serialize_byos_cloud_settings(user, settings), json::Layout::compact, json::KeyOrder::sorted);
}

// A stored row in byte order of its keys; "none" without one.
std::string stored(const std::optional<Json>& row) {
  return row ? json::write(*row, json::Layout::compact, json::KeyOrder::sorted) : "none";
}

// The hosted back end with one signed-in account, and a backup service that sees it.
class SyncedSettingsRest : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }
  // user and token are filled in first because session() reads them. A later call replaces the
  // fixture while hosted stays, rows included, so tests that need an account without a row pass a
  // new name.
  void start(ServiceFixture::Options options, std::string user_name = "someone") {
    user = hosted.add_user({.id = user_name, .email = "a@example.test", .password = "pw"});
    token = hosted.issue_session(user).access_token;
    options.session = fixed_session_source(session());
    fixture = std::make_unique<ServiceFixture>(std::move(options));
    fixture->settings->store_byos_settings(weekly_settings());
  }
  CloudSession session() const {
    return {.account = CloudSessionAccount{user, ""}, .access_token = token, .configured = true, .authenticated = true};
  }
  std::vector<RecordedRequest> table_requests() const {
    std::vector<RecordedRequest> out;
    for (auto& request : hosted.requests())
      if (request.path == "/rest/v1/synced_byos_settings") out.push_back(request);
    return out;
  }
  ByosService& service() { return *fixture->service; }
  ByosCloudSettings local() const { return fixture->settings->load_byos_cloud_settings(); }

  HostedBackendFake hosted;
  // Made from hosted, so it must stay declared after it. The added slashes check that the address
  // is trimmed before paths are joined to it.
  std::shared_ptr<SyncedSettingsStore> store = SyncedSettingsStore::hosted(hosted.base_url() + "//", kFakePublishableKeyText());
  std::string user;
  std::string token;
  std::unique_ptr<ServiceFixture> fixture;
  TempDir settings_dir;
  // A member so that a change made from inside a reply handler reaches the file of the case now
  // running.
  std::shared_ptr<SettingsState> settings_file;

  static std::string kFakePublishableKeyText() { return tessaline::testing::kFakePublishableKey; }
};

TEST_F(SyncedSettingsRest, PushUpsertsTheRowWithTheTableHeaders) {
  ASSERT_TRUE(push_synced_byos_settings(service(), *store));
  auto requests = table_requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& post = requests[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.target, kTarget);  // the trailing "/" of the address dropped
  EXPECT_EQ(post.header("apikey"), tessaline::testing::kFakePublishableKey);
  EXPECT_EQ(post.header("authorization"), "Bearer " + token);
  EXPECT_EQ(post.header("content-type"), "application/json");
  EXPECT_EQ(post.header("prefer"), "resolution=merge-duplicates,return=minimal");
  EXPECT_EQ(post.body, sorted_row(user, weekly_settings()));
  EXPECT_EQ(stored(hosted.byos_table().row(user)), sorted_row(user, weekly_settings()));

  // A second push merges into the same row.
  ByosCloudSettings changed = weekly_settings();
  changed.include_worlds = false;
  fixture->settings->store_byos_settings(changed);
  ASSERT_TRUE(push_synced_byos_settings(service(), *store));
  EXPECT_EQ(stored(hosted.byos_table().row(user)), sorted_row(user, changed));
}

TEST_F(SyncedSettingsRest, NothingIsSentWhileSuppressedOrSignedOut) {
  // A suppressed push still reports success, so its result alone does not tell that a row was
  // sent.
  service().set_settings_push_suppressed(true);
  EXPECT_TRUE(push_synced_byos_settings(service(), *store));
  service().set_settings_push_suppressed(false);

  // A default fixture has no session source, so both directions end as successes with nothing to
  // do.
  ServiceFixture signed_out;
  EXPECT_TRUE(push_synced_byos_settings(*signed_out.service, *store));
  EXPECT_TRUE(pull_synced_byos_settings(*signed_out.service, *store));
  EXPECT_TRUE(table_requests().empty());
}

TEST_F(SyncedSettingsRest, PushFailuresGiveTheReplyText) {
  struct Case {
    const char* name;
    Reply reply;
    std::string text;  // empty: any non-empty text
  };
  const std::vector<Case> cases{
      {"conflict", Reply::json(409, {{"code", "23505"}, {"details", nullptr}, {"hint", nullptr},
                                     {"message", "duplicate key value violates unique constraint"}}),
       "duplicate key value violates unique constraint"},
      {"unauthorized", Reply::json(401, {{"code", "PGRST301"}, {"message", "JWT expired"}}), "JWT expired"},
      {"rate limited", Reply::text(429, ""), "HTTP 429"},
      {"unavailable", Reply::text(503, ""), "HTTP 503"},
      {"closed mid-body", Reply::dropped(), ""},
  };
  for (const auto& c : cases) {
    // One reply per pass, which leaves the push after the loop to the table's own handling.
    hosted.script("POST", kTarget, c.reply, 1);
    auto pushed = push_synced_byos_settings(service(), *store);
    ASSERT_FALSE(pushed) << c.name;
    if (c.text.empty()) EXPECT_FALSE(pushed.error().empty()) << c.name;
    else EXPECT_EQ(pushed.error(), c.text) << c.name;
    EXPECT_EQ(local(), weekly_settings()) << c.name;
  }
  // The next push goes through again.
  EXPECT_TRUE(push_synced_byos_settings(service(), *store));
  EXPECT_EQ(stored(hosted.byos_table().row(user)), sorted_row(user, weekly_settings()));
}

TEST_F(SyncedSettingsRest, StalledReplyEndsByTheStallGuard) {
  // The shared store has the default limits and would sit out the long guard on a stalled reply.
  auto guarded = SyncedSettingsStore::hosted(
      hosted.base_url(), kFakePublishableKeyText(),
      // The guard shortened from 120 s; the rate raised so that the row's own upload does not
      // keep the averaged speed above it for seconds.
      http::Limits{.connect_timeout = std::chrono::seconds(5),
                   .stall_bytes_per_second = 1000,
                   .stall_window = std::chrono::seconds(1)});
  hosted.script("POST", kTarget, Reply::stalled(), 1);
  EXPECT_FALSE(push_synced_byos_settings(service(), *guarded));
}

TEST_F(SyncedSettingsRest, PullWithoutRowGivesTheAccountThisDevicesSettings) {
  struct Case {
    const char* name;
    std::optional<Reply> reply;  // none: the table's own answer (406, no row)
  };
  // Four ways of saying that there is no row; a pull must not take any of them for a failure.
  const std::vector<Case> cases{{"406", std::nullopt},
                                {"404", Reply::json(404, {{"message", "not found"}})},
                                {"empty 200", Reply::text(200, "", "application/json")},
                                {"null", Reply::text(200, "null", "application/json")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing connected here: backups go off locally, and the row says so.
    start({}, std::string("u-") + c.name);
    // Only the read is scripted. The pull's own write then reaches the table, where the row can be
    // looked up.
    if (c.reply) hosted.script("GET", "/rest/v1/synced_byos_settings?", *c.reply, 1);
    ASSERT_TRUE(pull_synced_byos_settings(service(), *store));
    ByosCloudSettings expected = weekly_settings();
    // Backups were on in the stored settings, but with no provider in use the pull turns them off
    // before writing the row, so both sides say false.
    expected.enabled = false;
    EXPECT_EQ(local(), expected);
    ASSERT_TRUE(hosted.byos_table().row(user));
    EXPECT_EQ((*hosted.byos_table().row(user))["byos_enabled"], false);
  }

  // A provider in use here: the row is written from the settings unchanged.
  BackupStoreState state;
  // Not the onedrive of the settings, and still the row and the local copy keep onedrive: this
  // path does not align the provider.
  state.active_provider = ByosProvider::google_drive;
  start({.state = state}, "connected-user");
  ASSERT_TRUE(pull_synced_byos_settings(service(), *store));
  EXPECT_EQ(local(), weekly_settings());
  EXPECT_EQ(stored(hosted.byos_table().row(user)), sorted_row(user, weekly_settings()));
}

TEST_F(SyncedSettingsRest, PullAppliesTheRowButKeepsTheConnectedProvider) {
  BackupStoreState state;
  state.active_provider = ByosProvider::google_drive;
  start({.state = state});
  ByosCloudSettings row;
  row.enabled = true;
  row.provider = ByosProvider::dropbox;
  row.schedule_mode = ByosScheduleMode::startup_only;
  row.daily_time = "07:15";
  row.include_dev_packs = false;
  hosted.byos_table().put_row(user, serialize_byos_cloud_settings(user, row));
  // Set so that the pull can be seen to clear it, which lets the start-up check run again under
  // the new settings.
  service().set_startup_check_done(true);

  ASSERT_TRUE(pull_synced_byos_settings(service(), *store));
  ByosCloudSettings expected = row;
  // The row says dropbox, but google_drive is in use here and wins; the other fields come from the
  // row.
  expected.provider = ByosProvider::google_drive;
  EXPECT_EQ(local(), expected);
  EXPECT_FALSE(service().startup_check_done());
  EXPECT_FALSE(service().settings_push_suppressed());
  // Only the read went out: the pull's own store is not pushed back.
  auto requests = table_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // Asks for a single object instead of a list, which is why a missing row is answered with 406.
  EXPECT_EQ(requests[0].header("accept"), "application/vnd.pgrst.object+json");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer " + token);

  // Nothing connected: the row's provider is taken, and the prompt offers it.
  start({});
  // A row with fields left out: the missing ones take their defaults, not the weekly_settings()
  // values held here before.
  hosted.byos_table().put_row(user, Json{{"user_id", user}, {"byos_enabled", true}, {"byos_provider", "onedrive"}});
  ASSERT_TRUE(pull_synced_byos_settings(service(), *store));
  ByosCloudSettings defaults_but;
  defaults_but.enabled = true;
  defaults_but.provider = ByosProvider::onedrive;
  EXPECT_EQ(local(), defaults_but);
  EXPECT_EQ(fixture->state().onboarding_prompt_provider, ByosProvider::onedrive);
}

TEST_F(SyncedSettingsRest, UnreadableRowIsAFailedPullWithOneLogLine) {
  for (const Json& row : {Json{{"byos_weekly_day", "monday"}}, Json{{"byos_weekly_day", 300}},
                          Json{{"byos_provider", "box"}}, Json::array()}) {
    SCOPED_TRACE(json::to_compact(row));
    hosted.byos_table().put_row(user, row);
    ::testing::internal::CaptureStderr();
    auto pulled = pull_synced_byos_settings(service(), *store);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(pulled);
    // One bad field rejects the row as a whole; nothing of it is applied.
    EXPECT_EQ(local(), weekly_settings());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(log.starts_with("[BYOS] ")) << log;
  }
  // Not JSON at all: the reader's message, nothing applied.
  hosted.script("GET", "/rest/v1/synced_byos_settings?", Reply::text(200, "{oops", "application/json"), 1);
  EXPECT_FALSE(pull_synced_byos_settings(service(), *store));
  EXPECT_EQ(local(), weekly_settings());
}

TEST_F(SyncedSettingsRest, ReadPathEncodesTheUserId) {
  start({}, "a+b:c");
  ASSERT_TRUE(pull_synced_byos_settings(service(), *store));
  auto requests = table_requests();
  ASSERT_FALSE(requests.empty());
  // A bare + in a query can be read as a space, so it must go out as %2B and the colon as %3A. The
  // first request is the read, since the pull writes only after finding no row.
  EXPECT_EQ(requests[0].target, "/rest/v1/synced_byos_settings?user_id=eq.a%2Bb%3Ac");
  // The row it then writes is stored under the plain id, so the encoding is confined to the
  // address.
  EXPECT_TRUE(hosted.byos_table().row("a+b:c"));
}

TEST_F(SyncedSettingsRest, AccountSwitchDuringTheReadChangesNothing) {
  start({.connection_service = true});
  set_connection_account(service(), user);
  hosted.byos_table().put_row(user, serialize_byos_cloud_settings(user, ByosCloudSettings{}));
  // The reply comes only after another account signed in.
  hosted.server().on("GET", "/rest/v1/synced_byos_settings", [&](const RecordedRequest&) {
    // Runs while the pull waits for its reply, so the account differs between the request and the
    // answer.
    set_connection_account(service(), std::string("other"));
    return Reply::json(200, serialize_byos_cloud_settings(user, ByosCloudSettings{}));
  });
  auto pulled = pull_synced_byos_settings(service(), *store);
  ASSERT_FALSE(pulled);
  EXPECT_EQ(pulled.error(), kAccountConnectionChangedText);
  EXPECT_EQ(local(), weekly_settings());
}

// The row was read before a connect (which turns backups on) or a setting changed here: the
// change is newer than the row and stays, in the service's own copy and in the settings file.
TEST_F(SyncedSettingsRest, AChangeMadeHereWhileTheRowIsReadStays) {
  ByosCloudSettings older = weekly_settings();
  older.enabled = false;
  // The expected end of all three cases. The last one gets there by one key: weekly_settings()
  // with byosIncludeWorlds set to false.
  ByosCloudSettings newer = weekly_settings();
  newer.include_worlds = false;
  struct Case {
    const char* name;
    bool settings_file;
    std::function<void()> change;
  };
  const std::vector<Case> cases{
      {"a connect, service copy", false, [&] { service().change_settings([&](ByosCloudSettings& s) { s = newer; }); }},
      {"a connect, settings file", true, [&] { service().change_settings([&](ByosCloudSettings& s) { s = newer; }); }},
      {"a setting, settings file", true,
       [&] { EXPECT_TRUE(settings_file->set_setting_value("byosIncludeWorlds", false)); }},
  };
  // The handler is registered once and reads this pointer, so it must point at the running case
  // before the pull starts.
  const Case* current = nullptr;
  hosted.server().on("GET", "/rest/v1/synced_byos_settings", [&](const RecordedRequest&) {
    current->change();
    return Reply::json(200, serialize_byos_cloud_settings(user, older));
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    current = &c;
    ServiceFixture::Options options;
    options.state.active_provider = ByosProvider::onedrive;
    if (c.settings_file) {
      // A folder and an account per case keep an earlier case's file and row out of this one.
      settings_file = load_settings(settings_dir.path() / c.name);
      options.settings_state = settings_file;
    }
    start(std::move(options), std::string("u-") + c.name);
    ASSERT_TRUE(pull_synced_byos_settings(service(), *store));
    EXPECT_EQ(local(), newer);
  }

  // With nothing changed during the read, and the last change sent, the row is taken.
  ASSERT_TRUE(push_synced_byos_settings(service(), *store));
  // Takes the place of the handler that made a change, so this read meets settings that stand
  // still.
  hosted.server().on("GET", "/rest/v1/synced_byos_settings",
                     [&](const RecordedRequest&) { return Reply::json(200, serialize_byos_cloud_settings(user, older)); });
  ASSERT_TRUE(pull_synced_byos_settings(service(), *store));
  EXPECT_EQ(local(), older);
}

// A setting changed here just before the read, whose push has not gone out yet: the row is older
// than it, so the change stays. Once the push is sent, a later change on the account is taken.
TEST_F(SyncedSettingsRest, AChangeMadeHereAndNotYetSentStays) {
  ServiceFixture::Options options;
  options.state.active_provider = ByosProvider::onedrive;
  settings_file = load_settings(settings_dir.path());
  options.settings_state = settings_file;
  start(std::move(options));
  // Sends the settings stored by start(), so that the schedule mode set below is the sole unsent
  // change.
  ASSERT_TRUE(push_synced_byos_settings(service(), *store));
  ByosCloudSettings older = weekly_settings();
  older.include_worlds = true;
  hosted.byos_table().put_row(user, serialize_byos_cloud_settings(user, older));

  // Goes into the settings file with no follower attached, so no push is sent for it.
  ASSERT_TRUE(settings_file->set_setting_value("byosScheduleMode", "startup_only"));
  ByosCloudSettings changed = weekly_settings();
  changed.schedule_mode = ByosScheduleMode::startup_only;
  ASSERT_TRUE(pull_synced_byos_settings(service(), *store));
  EXPECT_EQ(local(), changed);

  ASSERT_TRUE(push_synced_byos_settings(service(), *store));
  EXPECT_EQ(stored(hosted.byos_table().row(user)), sorted_row(user, changed));
  hosted.byos_table().put_row(user, serialize_byos_cloud_settings(user, older));
  ASSERT_TRUE(pull_synced_byos_settings(service(), *store));
  // With nothing left unsent the row is taken, and the mode goes from startup_only back to weekly.
  EXPECT_EQ(local(), older);
}

class SyncedSettingsWebApi : public ::testing::Test {
 protected:
  WebApiFake api;
  std::shared_ptr<SyncedSettingsStore> store =
      SyncedSettingsStore::web_api(sync::worker_api_client(api.base_url(), std::make_shared<FixedToken>("user-1")));
  ServiceFixture fixture{{.session = fixed_session_source({.account = CloudSessionAccount{"user-1", ""},
                                                           .configured = true,
                                                           .authenticated = true})}};
};

TEST_F(SyncedSettingsWebApi, PushPutsTheSameRowAndPullReadsIt) {
  fixture.settings->store_byos_settings(weekly_settings());
  ASSERT_TRUE(push_synced_byos_settings(*fixture.service, *store));
  auto puts = api.requests("PUT", "/byos/settings");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].body, sorted_row("user-1", weekly_settings()));
  EXPECT_EQ(puts[0].header("authorization"), "Bearer user-1");

  ByosCloudSettings row;
  row.schedule_mode = ByosScheduleMode::manual_only;
  // Written straight into the fake, so the pull meets a row this device did not send. The push
  // before it left no unsent change to protect.
  api.byos_routes().put_row("user-1", serialize_byos_cloud_settings("user-1", row));
  ASSERT_TRUE(pull_synced_byos_settings(*fixture.service, *store));
  EXPECT_EQ(fixture.settings->load_byos_cloud_settings(), row);
}

TEST_F(SyncedSettingsWebApi, FailuresUseTheReplyMessage) {
  // Replies queue per method: the first push gets the 409 with its message, the second the empty
  // 503, for which the status becomes the text.
  api.byos_routes().script("PUT", Reply::json(409, {{"message", "Settings are locked"}}));
  api.byos_routes().script("PUT", Reply::text(503, ""));
  api.byos_routes().script("GET", Reply::dropped());
  EXPECT_EQ(push_synced_byos_settings(*fixture.service, *store).error(), "Settings are locked");
  EXPECT_EQ(push_synced_byos_settings(*fixture.service, *store).error(), "HTTP 503");
  EXPECT_FALSE(pull_synced_byos_settings(*fixture.service, *store));
  EXPECT_EQ(fixture.settings->load_byos_cloud_settings(), ByosCloudSettings{});
  // Null: no row, so this device's settings are stored for the account.
  ASSERT_TRUE(pull_synced_byos_settings(*fixture.service, *store));
  // The scripted replies are used up by now, so both the read and the write reach the fake's own
  // rows. No settings were stored in this test, so the row holds the defaults.
  EXPECT_EQ(stored(api.byos_routes().row("user-1")), sorted_row("user-1", ByosCloudSettings{}));
}

}  // namespace
}  // namespace tessaline::backup
