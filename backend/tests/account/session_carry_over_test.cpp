// The session carry-over from the hosted back end's store to the identity-toolkit back end,
// against the fakes of both services and the web API.

#include <gtest/gtest.h>

#include "account/auth_backend_firebase.hpp"
#include "account/auth_backend_supabase.hpp"
#include "account/auth_service.hpp"
#include "account/session_carry_over.hpp"
#include "config/endpoints.hpp"
#include "config/event_sink.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "fakes/identity_toolkit_fake.hpp"
#include "fakes/memory_auth_storage.hpp"
#include "fakes/web_api_account_routes.hpp"
#include "fakes/web_api_fake.hpp"
#include "support/temp_dir.hpp"
#include "support/time.hpp"

#include <fmt/format.h>

namespace tessaline {
namespace {

using testing::HostedBackendFake;
using testing::IdentityToolkitFake;
using testing::MemoryAuthStorage;
using testing::Reply;
using testing::WebApiFake;

// In seconds: 14 * 86,400, so fourteen days from the first attempt.
constexpr std::int64_t kWindow = 1'209'600;

// Both services' fakes, the old store holding a live session of the hosted service, and the
// new back end over a store of its own.
struct CarryOverWorld {
  // The same id on both sides lets the subject of an old token name an account of the new service.
  // The body runs after the members below are initialised, so old_store is ready here.
  CarryOverWorld() {
    hosted.add_user({.id = "u1", .email = "steve@example.test", .password = "right-pass"});
    toolkit.add_user({.id = "u1", .email = "steve@example.test", .password = "right-pass"});
    auto old_session = hosted.issue_session("u1");
    old_store->set_item(kSessionKey, json::to_compact(Json{{"access_token", old_session.access_token},
                                                           {"refresh_token", old_session.refresh_token}}));
  }

  // Unix seconds of the fake clock, the form in which the first attempt is stored under
  // kCarryOverSinceKey.
  std::int64_t now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock->now().time_since_epoch()).count();
  }
  // Built on first use and then kept, so a session that a test stores through it is the one the
  // task sees. Both endpoint names lead to the one toolkit fake. Until this or run() has been
  // called, the backend member is null.
  std::shared_ptr<FirebaseAuthBackend> new_backend() {
    if (!backend) {
      Endpoints table;
      EXPECT_TRUE(table.set("identity-toolkit", toolkit.base_url()));
      EXPECT_TRUE(table.set("secure-token", toolkit.base_url()));
      backend = new_firebase_backend({.api_url = api.base_url(), .firebase_api_key = toolkit.api_key()}, new_store,
                                     table);
    }
    return backend;
  }
  // Does one carry-over in the calling thread and returns its outcome. An empty hosted_url means
  // the hosted fake; a test passes another address to make the old service unreachable. The old
  // back end is built anew over old_store each time, while the new one and the account service
  // last across runs.
  CarryOverOutcome run(std::string hosted_url = "") {
    AppEnvConfig config{.supabase_url = hosted_url.empty() ? hosted.base_url() : hosted_url,
                        .supabase_publishable_key = testing::kFakePublishableKey};
    // Leaves in lines only what the coming run reports.
    lines.clear();
    return session_carry_over_task({
        .old_store = old_store,
        .old_backend = std::make_shared<HostedAuthBackend>(config, old_store),
        .new_backend = new_backend(),
        .account = account(),
        .clock = clock,
        .report = [this](std::string_view line) { lines.emplace_back(line); },
    });
  }
  // The account service over the new back end; its background refresh never starts here.
  std::shared_ptr<AuthService> account() {
    // Kept like the back end, so the events of several runs gather in the same sink.
    if (!service)
      service = AuthService::create({.config = {.api_url = api.base_url(), .firebase_api_key = toolkit.api_key()},
                                     .backend = new_backend(),
                                     .store = new_store,
                                     .events = events,
                                     .clock = clock,
                                     .spawn = [](std::function<void()>) { return false; }});
    return service;
  }
  // True only when both keys are gone, so its negation holds as soon as either one is left.
  bool old_keys_gone() const { return !old_store->get_item(kSessionKey) && !old_store->get_item(kCarryOverSinceKey); }

  HostedBackendFake hosted;
  IdentityToolkitFake toolkit;
  WebApiFake api;
  // Has to stay below hosted, api and toolkit: the call uses the last two at once, and the
  // function it passes reads hosted. That function turns a hosted access token into a user id, or
  // into none when the token is no longer live, so the trade route can refuse it.
  std::shared_ptr<testing::WebApiAccounts> accounts = testing::install_account_routes(
      api, toolkit, [this](std::string_view token) -> std::optional<std::string> {
        if (!hosted.access_token_live(std::string(token))) return std::nullopt;
        return jwt_subject(token);
      });
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<MemoryAuthStorage> old_store = std::make_shared<MemoryAuthStorage>();
  std::shared_ptr<MemoryAuthStorage> new_store = std::make_shared<MemoryAuthStorage>();
  std::shared_ptr<FirebaseAuthBackend> backend;
  std::shared_ptr<RecordingEventSink> events = std::make_shared<RecordingEventSink>();
  std::shared_ptr<AuthService> service;
  std::vector<std::string> lines;
};

// Tests use the world's members directly. Those that go through several cases build a separate
// CarryOverWorld for each.
class CarryOverTest : public ::testing::Test, public CarryOverWorld {};

TEST_F(CarryOverTest, AFreshOldSessionMovesOver) {
  // A sign-up left waiting in the new store has to go once a session is moved in; its absence is
  // checked after the run.
  new_store->set_item(kPendingSignupKey, R"({"data":{},"uid":"u7"})");
  // A signed-out state from before is forgotten; the announcement carries the new account.
  new_store->set_cached_auth_state(CloudAuthState{.configured = true, .authenticated = false});
  EXPECT_EQ(run(), CarryOverOutcome::moved);
  auto announced = events->events();
  // Exactly one event: a second one, such as for the signed-out state in between, would fail here.
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].first, "auth:state-changed");
  EXPECT_EQ(announced[0].second["authenticated"], true) << announced[0].second;
  EXPECT_EQ(new_store->cached_auth_state()->authenticated, true);
  EXPECT_EQ(lines, std::vector<std::string>{"[auth] session carry-over: Moved\n"});
  EXPECT_TRUE(old_keys_gone());
  EXPECT_FALSE(new_store->get_item(kPendingSignupKey));
  ASSERT_TRUE(backend->has_session());
  // Asking the toolkit fake whose token it is shows that the stored session belongs to the same
  // account, not merely that there is one.
  EXPECT_EQ(toolkit.token_user(backend->current_id_token().value_or("")), "u1");

  // The trade carried the refreshed old access token, without any Authorization header.
  auto trades = api.requests("POST", "/auth/migrate-session");
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades[0].header("authorization"), std::nullopt);
  EXPECT_TRUE(hosted.access_token_live(trades[0].json()["accessToken"].get<std::string>()));
  auto sign_ins = toolkit.requests("POST", "/v1/accounts:signInWithCustomToken");
  ASSERT_EQ(sign_ins.size(), 1u);
  EXPECT_EQ(sign_ins[0].target, "/v1/accounts:signInWithCustomToken?key=" + toolkit.api_key());
  EXPECT_EQ(sign_ins[0].json()["returnSecureToken"], true);

  // Nothing is left to do at the next start.
  hosted.clear_requests();
  // The first run removed the old session, so this one ends before it contacts the hosted service.
  // The requests were cleared above, so any seen now would come from this run.
  EXPECT_EQ(run(), CarryOverOutcome::nothing);
  EXPECT_TRUE(hosted.requests().empty());
}

// A step that shows the old session to be beyond use gives "dropped" and removes the old keys. Any
// other failure here gives "later" and keeps them, so the next start can try again. Neither may
// leave a session in the new store or announce a state.
TEST_F(CarryOverTest, OutcomesOfFailingSteps) {
  struct Case {
    std::string name;
    // Runs on a fresh world before the task and spoils one step of it.
    std::function<void(CarryOverWorld&)> arrange;
    CarryOverOutcome outcome;
    bool keys_kept;
  };
  const Case cases[] = {
      {"refresh refused",
       [](CarryOverWorld& t) {
         // A refused refresh token cannot work later either, so the session is dropped. The 503 in
         // the next case says nothing about the token, so there the keys stay.
         t.hosted.script("POST", "/auth/v1/token?grant_type=refresh_token",
                         Reply::json(400, {{"error", "invalid_grant"}, {"error_description", "Refresh Token Not Found"}}));
       },
       CarryOverOutcome::dropped, false},
      {"refresh server error",
       [](CarryOverWorld& t) {
         t.hosted.script("POST", "/auth/v1/token?grant_type=refresh_token", Reply::json(503, {{"msg", "down"}}));
       },
       CarryOverOutcome::later, true},
      {"trade gone",
       [](CarryOverWorld& t) {
         // This reply ends the carry-over for good, while the 401 with another code in the next
         // case leaves it open for a later try.
         t.api.server().on("POST", "/auth/migrate-session", Reply::json(410, {{"message", "Gone"}, {"code", "gone"}}));
       },
       CarryOverOutcome::dropped, false},
      {"trade refused otherwise",
       [](CarryOverWorld& t) {
         t.api.server().on("POST", "/auth/migrate-session", Reply::json(401, {{"message", "No"}, {"code", "nope"}}));
       },
       CarryOverOutcome::later, true},
      {"trade without custom token",
       [](CarryOverWorld& t) { t.api.server().on("POST", "/auth/migrate-session", Reply::json(200, {{"ok", true}})); },
       CarryOverOutcome::later, true},
      {"trade not JSON",
       [](CarryOverWorld& t) { t.api.server().on("POST", "/auth/migrate-session", Reply::text(200, "<html>")); },
       CarryOverOutcome::later, true},
      {"custom token refused",
       [](CarryOverWorld& t) {
         // The trade has already succeeded at this point. The old keys still have to be there,
         // because a later run starts over from them with a new trade.
         t.toolkit.script("POST", "/v1/accounts:signInWithCustomToken",
                          IdentityToolkitFake::error(400, "INVALID_CUSTOM_TOKEN"));
       },
       CarryOverOutcome::later, true},
      {"sign-in reply without id token",
       [](CarryOverWorld& t) {
         // A refresh token alone makes no session; nothing of such a reply may be stored.
         t.toolkit.script("POST", "/v1/accounts:signInWithCustomToken", Reply::json(200, {{"refreshToken", "r"}}));
       },
       CarryOverOutcome::later, true},
      {"no refresh token",
       [](CarryOverWorld& t) { t.old_store->set_item(kSessionKey, R"({"currentSession":{"access_token":"a"}})"); },
       CarryOverOutcome::dropped, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CarryOverWorld t;
    c.arrange(t);
    EXPECT_EQ(t.run(), c.outcome);
    EXPECT_EQ(t.lines, std::vector<std::string>{fmt::format("[auth] session carry-over: {}\n",
                                                             carry_over_outcome_name(c.outcome))});
    EXPECT_EQ(!t.old_keys_gone(), c.keys_kept);
    if (c.keys_kept) {
      // The clock stands still during a run, so the time noted as the first attempt equals now().
      EXPECT_EQ(t.old_store->get_item(kCarryOverSinceKey), std::to_string(t.now()));
    }
    EXPECT_FALSE(t.backend->has_session());
    EXPECT_FALSE(t.new_store->get_item(kSessionKey));
    EXPECT_TRUE(t.events->events().empty());
  }
}

TEST_F(CarryOverTest, WithoutNetworkItTriesAgainLaterKeepingTheFirstAttempt) {
  // An attempt made 100 seconds ago. A failing run must leave this value alone, or each retry
  // would start the window anew and it would never end.
  old_store->set_item(kCarryOverSinceKey, std::to_string(now() - 100));
  // Nothing listens there any more.
  std::string closed;
  {
    // Started only to get an address that was really in use; the fake goes away at the end of the
    // block, before the run.
    WebApiFake gone;
    closed = gone.base_url();
  }
  // Compared as whole text, so the failed refresh may not rewrite the session in any way.
  const std::string before = *old_store->get_item(kSessionKey);
  EXPECT_EQ(run(closed), CarryOverOutcome::later);
  EXPECT_EQ(old_store->get_item(kSessionKey), before);
  EXPECT_EQ(old_store->get_item(kCarryOverSinceKey), std::to_string(now() - 100));
}

TEST_F(CarryOverTest, TheFirstAttemptBoundsTheWindow) {
  struct Case {
    std::string since;  // "@" followed by seconds before now, or a text kept as it is
    CarryOverOutcome outcome;
    // A successful move deletes the key, so its value can be checked only after a failure. Set, it
    // makes the test answer the trade with 500; empty, it leaves the trade working.
    std::optional<std::string> since_after;  // when the trade is made to fail
  };
  // Reads the fixture's clock, while each case runs in a world with a clock of its own. The
  // numbers fit only because new fake clocks start at the same time and none is advanced.
  auto ago = [this](std::int64_t seconds) { return std::to_string(now() - seconds); };
  // An age of exactly kWindow still moves over; one second more is dropped, though the trade would
  // work. A readable value is kept as written, even with a "+" or in the future. An unreadable
  // one, such as "12a" or a number beyond 64 bits, is replaced by the current time, which opens a
  // new window.
  const Case cases[] = {
      {ago(kWindow), CarryOverOutcome::moved, {}},
      {ago(kWindow + 1), CarryOverOutcome::dropped, {}},
      {"+" + ago(10), CarryOverOutcome::later, "+" + ago(10)},
      {std::to_string(now() + 5000), CarryOverOutcome::later, std::to_string(now() + 5000)},
      {"", CarryOverOutcome::later, std::to_string(now())},
      {"+", CarryOverOutcome::later, std::to_string(now())},
      {"12a", CarryOverOutcome::later, std::to_string(now())},
      {"99999999999999999999", CarryOverOutcome::later, std::to_string(now())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.since);
    CarryOverWorld t;
    t.old_store->set_item(kCarryOverSinceKey, c.since);
    if (c.since_after) t.api.server().on("POST", "/auth/migrate-session", Reply::json(500, {{"message", "busy"}}));
    EXPECT_EQ(t.run(), c.outcome);
    if (c.since_after) {
      EXPECT_EQ(t.old_store->get_item(kCarryOverSinceKey), c.since_after);
    } else {
      EXPECT_TRUE(t.old_keys_gone());
    }
  }
}

TEST_F(CarryOverTest, ASessionOfTheNewBackEndWins) {
  // Held at the start: nothing to do, the old keys go.
  auto session = toolkit.issue_session("u1");
  // Stored before the run, so the task has to stop before any trade; the empty request list below
  // shows it.
  new_backend()->store_firebase_session(session.id_token, session.refresh_token);
  EXPECT_EQ(run(), CarryOverOutcome::nothing);
  EXPECT_TRUE(old_keys_gone());
  EXPECT_TRUE(api.requests().empty());

  // Made while the trade is under way: the reply is not stored.
  CarryOverWorld t;
  auto signed_in = t.toolkit.issue_session("u1");
  // The same back end that run() will use, so the route below can sign in behind the task's back.
  auto race = t.new_backend();
  // The handler runs while the task waits for its reply, after the check at the start and before
  // anything is stored. That is the gap in which a user could sign in by hand.
  t.api.on_route("POST", "/auth/migrate-session", [&](const testing::RecordedRequest&, const Json&) {
    race->store_firebase_session(signed_in.id_token, signed_in.refresh_token);
    return Reply::json(200, {{"customToken", t.toolkit.issue_custom_token("u1")}});
  });
  EXPECT_EQ(t.run(), CarryOverOutcome::nothing);
  EXPECT_EQ(race->current_id_token(), signed_in.id_token);
  EXPECT_TRUE(t.old_keys_gone());
  // The custom token was still exchanged once. So the check for a session made meanwhile comes
  // after that exchange, right where the result would be stored.
  EXPECT_EQ(t.toolkit.requests("POST", "/v1/accounts:signInWithCustomToken").size(), 1u);
}

// The spawn function here only counts and throws the task away, so the test sees the decision to
// start and no work. The conditions are met one at a time until the last call passes.
TEST_F(CarryOverTest, ATaskStartsOnlyForAStoredHostedSession) {
  TempDir folder;
  int started = 0;
  auto start = [&](std::string hosted_url) {
    return start_session_carry_over({
        .backend = new_backend(),
        .config = {.supabase_url = std::move(hosted_url), .api_url = api.base_url(),
                   .firebase_api_key = toolkit.api_key()},
        .data_dir = folder.path(),
        .clock = clock,
        .spawn =
            [&](std::function<void()>) {
              ++started;
              return true;
            },
        .report = [this](std::string_view line) { lines.emplace_back(line); },
    });
  };
  EXPECT_FALSE(start(hosted.base_url()));  // no "cloud-auth.json"
  // The start opens the store by itself from data_dir, so what is set here has to reach the file
  // for the later calls to see it.
  auto file_store = load_auth_store(folder.path() / kHostedAuthStoreFile);
  // A noted first attempt without a session gives nothing to carry over.
  file_store->set_item(kCarryOverSinceKey, "5");
  EXPECT_FALSE(start(hosted.base_url()));  // no session in it
  file_store->set_item(kSessionKey, *old_store->get_item(kSessionKey));
  EXPECT_FALSE(start(" \t"));             // the hosted back end is not configured
  EXPECT_TRUE(start(hosted.base_url()));
  // Counts over all four calls: the three refusals must not have spawned anything.
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(hosted.requests().empty());
}

TEST(CarryOverText, SignedDecimals) {
  // Both ends of the 64-bit range read exactly. The sign is optional and leading zeros are
  // allowed.
  EXPECT_EQ(parse_signed_decimal("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(parse_signed_decimal("+9223372036854775807"), INT64_MAX);
  EXPECT_EQ(parse_signed_decimal("007"), 7);
  // The whole text has to be the number: no spaces, no exponent, no sign alone. One above the
  // maximum gives none instead of wrapping round to a negative value.
  for (std::string_view bad : {"", "-", "+", " 1", "1 ", "1e3", "9223372036854775808", "--1"})
    EXPECT_EQ(parse_signed_decimal(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace tessaline
