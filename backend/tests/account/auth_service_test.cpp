// The account service: where the account state comes from (cell, store, back end), the
// background refresh and its event, the offline fallbacks, profile creation, the access token,
// and the two small text functions.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "account/auth_service.hpp"
#include "account/session_tokens.hpp"
#include "config/event_sink.hpp"
#include "fakes/memory_auth_storage.hpp"
#include "fakes/mock_auth_backend.hpp"
#include "support/encoding.hpp"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;
using testing::MemoryAuthStorage;
using testing::MockAuthBackend;

using UserResult = AuthResult<std::optional<AuthUser>>;

AppEnvConfig hosted_config() {
  return AppEnvConfig{.supabase_url = "https://hosted.example.test", .supabase_publishable_key = "key"};
}

std::string jwt(const Json& payload) {
  return "eyJhbGciOiJIUzI1NiJ9." + encoding::base64_encode(payload.dump(), encoding::Base64::url_unpadded) + ".c2ln";
}

std::string session_text(const std::string& access) {
  return Json{{"access_token", access}, {"refresh_token", "r"}}.dump();
}

CloudAccountProfile profile_named(const std::string& id) {
  CloudAccountProfile profile;
  profile.id = id;
  profile.email = id + "@example.test";
  profile.email_verified = true;
  profile.username = id;
  profile.display_name = id;
  return profile;
}

CloudAuthState signed_in(const std::string& id) {
  return CloudAuthState{.configured = true, .authenticated = true, .profile = profile_named(id)};
}

Json row_of(const std::string& id) {
  return Json{{"id", id}, {"username", id}, {"display_name", id}, {"is_private", true},
              {"created_at", "c"}, {"updated_at", "u"}};
}

AuthUser user_of(const std::string& id) { return AuthUser{.id = id, .email = id + "@example.test", .email_confirmed_at = "t"}; }

// Background work waits here until the test runs it.
class ManualSpawner {
 public:
  AuthService::Spawner spawner() {
    return [this](std::function<void()> task) {
      tasks_.push_back(std::move(task));
      return true;
    };
  }
  std::size_t pending() const { return tasks_.size(); }
  void run_all() {
    while (!tasks_.empty()) {
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      task();
    }
  }

 private:
  std::deque<std::function<void()>> tasks_;
};

class AuthServiceTest : public ::testing::Test {
 protected:
  void make(AppEnvConfig config = hosted_config(), bool with_backend = true) {
    service = AuthService::create({
        .config = std::move(config),
        .backend = with_backend ? backend : nullptr,
        .store = store,
        .events = events,
        .clock = clock,
        .spawn = spawner.spawner(),
    });
  }
  std::size_t state_events() const {
    std::size_t count = 0;
    for (const auto& name : events->names()) count += name == "auth:state-changed";
    return count;
  }
  // The user and row the back end answers.
  void answer_user(const std::string& id) {
    ON_CALL(*backend, get_user()).WillByDefault(Return(UserResult(user_of(id))));
    ON_CALL(*backend, get_profile(_)).WillByDefault(Return(AuthResult<std::optional<Json>>(row_of(id))));
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<NiceMock<MockAuthBackend>> backend = std::make_shared<NiceMock<MockAuthBackend>>();
  std::shared_ptr<MemoryAuthStorage> store = std::make_shared<MemoryAuthStorage>();
  std::shared_ptr<RecordingEventSink> events = std::make_shared<RecordingEventSink>();
  ManualSpawner spawner;
  std::shared_ptr<AuthService> service;
};

TEST_F(AuthServiceTest, WithoutAConfigurationOrABackEndTheAccountIsNotConfiguredAndNothingIsAsked) {
  struct Case {
    const char* name;
    AppEnvConfig config;
    bool backend;
  } cases[] = {
      {"every value empty", AppEnvConfig{}, true},
      {"half a pair each", AppEnvConfig{.supabase_url = "https://h.test", .firebase_api_key = "k"}, true},
      {"configured, no back end built", hosted_config(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend = std::make_shared<NiceMock<MockAuthBackend>>();
    EXPECT_CALL(*backend, get_user()).Times(0);
    store->set_item(kSessionKey, session_text(jwt({{"sub", "u1"}})));
    make(c.config, c.backend);
    EXPECT_EQ(json::to_compact(json::encode(service->get_auth_state())),
              R"({"configured":false,"authenticated":false,"profile":null})");
    EXPECT_FALSE(service->configured());
    EXPECT_EQ(service->valid_access_token(), std::nullopt) << "the token of another configuration";
    ::testing::Mock::VerifyAndClearExpectations(backend.get());
  }
  EXPECT_TRUE(is_configured(AppEnvConfig{.api_url = "https://api.test", .firebase_api_key = "k"}));
  EXPECT_TRUE(is_configured(hosted_config()));
}

TEST_F(AuthServiceTest, AStoredStateIsAnsweredAtOnceAndOneRefreshFollowsEvenWhenItFindsTheSame) {
  store->set_item(kSessionKey, session_text("opaque"));
  store->set_cached_auth_state(signed_in("u1"));
  answer_user("u1");
  make();
  EXPECT_CALL(*backend, get_user()).Times(0);  // held back until the refresh runs
  EXPECT_EQ(service->get_auth_state(), signed_in("u1"));
  EXPECT_EQ(service->get_auth_state(), signed_in("u1"));
  EXPECT_EQ(spawner.pending(), 1u) << "quick calls start one refresh";
  EXPECT_TRUE(service->refresh_running());
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  EXPECT_CALL(*backend, get_user()).Times(1);
  spawner.run_all();
  EXPECT_FALSE(service->refresh_running());
  // The cell was empty: the resolved state is announced although it equals the stored one.
  ASSERT_EQ(state_events(), 1u);
  auto state = service->get_auth_state();
  EXPECT_EQ(json::encode(state), events->events().back().second);
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  // Fresh for just under 60 s: answered from the cell, nothing started.
  EXPECT_CALL(*backend, get_user()).Times(0);
  clock->advance(59900ms);
  EXPECT_EQ(service->get_auth_state(), state);
  EXPECT_EQ(spawner.pending(), 0u);
  // At 60 s the stored state answers again, behind a new refresh.
  clock->advance(100ms);
  EXPECT_EQ(service->get_auth_state(), state);
  EXPECT_EQ(spawner.pending(), 1u);
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  // The refresh finds the same state: no event, the cell is fresh again.
  spawner.run_all();
  EXPECT_EQ(state_events(), 1u);
  clock->advance(30s);
  EXPECT_EQ(service->get_auth_state(), state);
  EXPECT_EQ(spawner.pending(), 0u);
}

TEST_F(AuthServiceTest, ARefreshOvertakenBySignOutOrAProfileChangeWritesNothing) {
  struct Case {
    const char* name;
    std::function<void(AuthService&)> meanwhile;
    CloudAuthState expected;
  } cases[] = {
      {"signed out while the refresh asks",
       [this](AuthService& auth) {
         store->remove_item(kSessionKey);
         (void)auth.reload_account_state();
       },
       CloudAuthState{.configured = true}},
      {"profile edited while the refresh asks",
       [](AuthService& auth) { auth.store_account_state(signed_in("edited")); }, signed_in("edited")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store = std::make_shared<MemoryAuthStorage>();
    events = std::make_shared<RecordingEventSink>();
    store->set_item(kSessionKey, session_text("opaque"));
    store->set_cached_auth_state(signed_in("u1"));
    answer_user("u1");
    make();
    ASSERT_EQ(service->get_auth_state(), signed_in("u1"));
    ASSERT_EQ(spawner.pending(), 1u);
    // The back end answers the refresh with the old session while the change happens.
    EXPECT_CALL(*backend, get_user())
        .WillOnce([&] {
          ON_CALL(*backend, get_user()).WillByDefault(Return(UserResult(std::nullopt)));
          c.meanwhile(*service);
          return UserResult(user_of("u1"));
        })
        .WillRepeatedly(Return(UserResult(std::nullopt)));
    spawner.run_all();
    EXPECT_EQ(service->get_auth_state(), c.expected);
    EXPECT_EQ(store->cached_auth_state(), c.expected);
    EXPECT_EQ(state_events(), 0u);
    ::testing::Mock::VerifyAndClearExpectations(backend.get());
  }
}

TEST_F(AuthServiceTest, ARefreshThatFailsWhileTheSessionIsStoredKeepsTheSignedInCellWithoutAnEvent) {
  store->set_item(kSessionKey, session_text("opaque"));
  answer_user("u1");
  make();
  const CloudAuthState first = service->get_auth_state();  // resolved now: nothing stored yet
  ASSERT_TRUE(first.authenticated);
  EXPECT_EQ(store->cached_auth_state(), first);

  ON_CALL(*backend, get_profile(_))
      .WillByDefault(Return(AuthResult<std::optional<Json>>(std::unexpected(AuthError::plain("permission denied")))));
  clock->advance(61s);
  EXPECT_EQ(service->get_auth_state(), first);
  spawner.run_all();
  EXPECT_EQ(state_events(), 0u);
  EXPECT_EQ(service->get_auth_state(), first) << "the cell's instant was renewed";
  EXPECT_EQ(spawner.pending(), 0u);

  // Without the session entry the failure is shown.
  store->remove_item(kSessionKey);
  store->set_cached_auth_state(first);
  clock->advance(61s);
  EXPECT_FALSE(service->get_auth_state().authenticated) << "no session entry: signed out at once";
}

TEST_F(AuthServiceTest, WhereTheStateComesFromWhenTheCellIsEmpty) {
  // A cached state of another configuration is resolved anew.
  {
    store->set_item(kSessionKey, session_text("opaque"));
    store->set_cached_auth_state(CloudAuthState{});
    answer_user("u1");
    make();
    EXPECT_CALL(*backend, get_user()).Times(1);
    EXPECT_EQ(service->get_auth_state().profile->id, "u1");
    EXPECT_EQ(spawner.pending(), 0u);
    ::testing::Mock::VerifyAndClearExpectations(backend.get());
  }
  // Cached signed in without a session entry: signed out at once, cache cleared, no request.
  {
    store = std::make_shared<MemoryAuthStorage>();
    store->set_cached_auth_state(signed_in("u1"));
    make();
    EXPECT_CALL(*backend, get_user()).Times(0);
    EXPECT_EQ(service->get_auth_state(), (CloudAuthState{.configured = true}));
    EXPECT_EQ(store->cached_auth_state(), std::nullopt);
    EXPECT_EQ(spawner.pending(), 0u);
    ::testing::Mock::VerifyAndClearExpectations(backend.get());
  }
  // A session entry without cache: the token's claims, saved, refreshed behind.
  {
    store = std::make_shared<MemoryAuthStorage>();
    store->set_item(kSessionKey,
                    session_text(jwt({{"sub", "u7"}, {"email", "ann@x.y"}, {"user_metadata", {{"username", "ann"}}}})));
    make();
    EXPECT_CALL(*backend, get_user()).Times(0);
    auto state = service->get_auth_state();
    ASSERT_TRUE(state.authenticated);
    EXPECT_EQ(state.profile->id, "u7");
    EXPECT_EQ(state.profile->username, "ann");
    EXPECT_EQ(store->cached_auth_state(), state);
    EXPECT_EQ(spawner.pending(), 1u);
  }
}

TEST_F(AuthServiceTest, NetworkFailuresKeepTheStoredSignInOtherFailuresSignOutWithTheirText) {
  struct Case {
    const char* name;
    AuthError error;
    bool stays_signed_in;
    bool cache_cleared;
  } cases[] = {
      {"HTTP 503 in the text", AuthError::plain("HTTP 503"), true, false},
      {"code 503", AuthError{.message = "Something went wrong", .code = "503"}, true, false},
      {"a transport failure without a network word",
       AuthError::transport_failure("Failure when receiving data from the peer"), true, false},
      {"a dead refresh token", AuthError::plain("Invalid Refresh Token: Refresh Token Not Found"), false, true},
      {"refused", AuthError::plain("HTTP 403"), false, false},
      {"not found is no network failure", AuthError::plain("HTTP 404"), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryAuthStorage storage;
    storage.set_item(kSessionKey, session_text("opaque"));
    storage.set_cached_auth_state(signed_in("u1"));
    NiceMock<MockAuthBackend> failing;
    ON_CALL(failing, get_user()).WillByDefault(Return(UserResult(std::unexpected(c.error))));
    CloudAuthState state = resolve_account(true, &failing, storage);
    if (c.stays_signed_in) {
      EXPECT_EQ(state, signed_in("u1"));
    } else {
      EXPECT_EQ(state, (CloudAuthState{.configured = true, .error = c.error.message}));
    }
    EXPECT_EQ(storage.cached_auth_state().has_value(), !c.cache_cleared);
    EXPECT_TRUE(storage.get_item(kSessionKey)) << "the session entry stays";
  }

  // Offline without a stored state: the token's claims, saved; without those, the reason.
  MemoryAuthStorage storage;
  NiceMock<MockAuthBackend> offline;
  ON_CALL(offline, get_user()).WillByDefault(Return(UserResult(std::unexpected(AuthError::plain("network down")))));
  EXPECT_EQ(resolve_account(true, &offline, storage), (CloudAuthState{.configured = true, .error = "network down"}));
  storage.set_item(kSessionKey, session_text(jwt({{"sub", "u9"}})));
  auto claims = resolve_account(true, &offline, storage);
  EXPECT_TRUE(claims.authenticated);
  EXPECT_EQ(storage.cached_auth_state(), claims);
}

TEST_F(AuthServiceTest, ARefusedProfileReadStaysSignedOutWithItsReasonAcrossRefreshes) {
  // The stored token's claims would read as signed in; the stored reason must not give way to
  // them every other minute.
  store->set_item(kSessionKey, session_text(jwt({{"sub", "u1"}})));
  store->set_cached_auth_state(CloudAuthState{.configured = true, .error = "HTTP 403"});
  ON_CALL(*backend, get_user()).WillByDefault(Return(UserResult(user_of("u1"))));
  ON_CALL(*backend, get_profile(_))
      .WillByDefault(Return(AuthResult<std::optional<Json>>(std::unexpected(AuthError::plain("HTTP 403")))));
  make();
  const CloudAuthState refused{.configured = true, .error = "HTTP 403"};
  for (auto at : {0s, 61s, 61s}) {
    clock->advance(at);
    EXPECT_EQ(service->get_auth_state(), refused);
    spawner.run_all();
  }
  EXPECT_EQ(service->get_auth_state(), refused);
}

TEST_F(AuthServiceTest, ANewAccountGetsItsProfileRowWithTheFirstFreeOfFiveUsernames) {
  const AuthError taken{.message = "duplicate key value violates unique constraint \"profiles_username_lower_unique\""};
  AuthUser user{.id = "u1", .email = "ab@x.y", .email_confirmed_at = "t"};
  struct Case {
    const char* name;
    int conflicts;                     // creations refused for the username first
    std::optional<AuthError> other;    // then this error, if any
    bool row_after;                    // the row exists after a creation
    std::vector<std::string> tried;
    std::optional<std::string> error;  // the failure, or none: the profile
  } cases[] = {
      {"free at once", 0, std::nullopt, true, {"user"}, std::nullopt},
      {"free at the fifth", 4, std::nullopt, true, {"user", "user-1", "user-2", "user-3", "user-4"}, std::nullopt},
      {"all five taken", 5, std::nullopt, true, {"user", "user-1", "user-2", "user-3", "user-4"}, taken.message},
      {"another error stops", 1, AuthError::plain("HTTP 500"), true, {"user", "user-1"}, "HTTP 500"},
      {"no row after creation", 0, std::nullopt, false, {"user"}, "Profile creation failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NiceMock<MockAuthBackend> mock;
    std::vector<std::string> tried;
    bool created = false;
    ON_CALL(mock, get_profile(_)).WillByDefault([&](std::string_view) {
      return AuthResult<std::optional<Json>>(created && c.row_after ? std::optional<Json>(row_of("u1")) : std::nullopt);
    });
    ON_CALL(mock, create_profile(_)).WillByDefault([&](const Json& row) -> AuthResult<void> {
      tried.push_back(row["username"]);
      EXPECT_EQ(row["avatar_preset"], "steve");
      EXPECT_EQ(row["display_name"], "ab");
      EXPECT_EQ(row["is_private"], true);
      EXPECT_TRUE(row["avatar_url"].is_null());
      if (static_cast<int>(tried.size()) <= c.conflicts) return auth_fail(taken);
      if (c.other) return auth_fail(*c.other);
      created = true;
      return {};
    });
    auto profile = ensure_profile(mock, user);
    EXPECT_EQ(tried, c.tried);
    if (c.error) {
      ASSERT_FALSE(profile);
      EXPECT_EQ(profile.error().message, *c.error);
    } else {
      ASSERT_TRUE(profile) << profile.error().message;
      EXPECT_EQ(profile->id, "u1");
    }
  }

  // Through the state: the fifth conflict signs out with its message.
  ON_CALL(*backend, get_user()).WillByDefault(Return(UserResult(user)));
  ON_CALL(*backend, create_profile(_)).WillByDefault(Return(AuthResult<void>(std::unexpected(taken))));
  make();
  EXPECT_EQ(service->get_auth_state(), (CloudAuthState{.configured = true, .error = taken.message}));
}

TEST_F(AuthServiceTest, TheAccessTokenIsRefreshedOnlyWhenItExpiresWithinAMinute) {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(clock->now().time_since_epoch()).count();
  const std::string lasting = jwt({{"sub", "u1"}, {"exp", now + 61}});
  const std::string expiring = jwt({{"sub", "u1"}, {"exp", now + 30}});
  const std::string renewed = jwt({{"sub", "u1"}, {"exp", now + 3600}});
  make();

  store->set_item(kSessionKey, session_text(lasting));
  EXPECT_CALL(*backend, get_user()).Times(0);
  EXPECT_EQ(service->valid_access_token(), lasting);
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  store->set_item(kSessionKey, session_text(expiring));
  EXPECT_CALL(*backend, get_user()).WillOnce([&] {
    store->set_item(kSessionKey, session_text(renewed));
    return UserResult(user_of("u1"));
  });
  EXPECT_EQ(service->valid_access_token(), renewed);
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  store->set_item(kSessionKey, session_text(expiring));
  EXPECT_CALL(*backend, get_user()).WillOnce(Return(UserResult(std::unexpected(AuthError::plain("HTTP 400")))));
  EXPECT_EQ(service->valid_access_token(), std::nullopt);
  store->remove_item(kSessionKey);
  EXPECT_CALL(*backend, get_user()).WillOnce(Return(UserResult(std::nullopt)));
  EXPECT_EQ(service->valid_access_token(), std::nullopt);
}

// A request the service refused is sent again only with a token of the same account: a sign-in
// of another account while it was on its way must not receive the first account's request.
TEST_F(AuthServiceTest, ARefusedTokenIsRenewedOnlyIntoATokenOfTheSameAccount) {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(clock->now().time_since_epoch()).count();
  const std::string refused = jwt({{"sub", "u1"}, {"exp", now + 3600}});
  make();
  for (const char* renewed_for : {"u1", "u2"}) {
    SCOPED_TRACE(renewed_for);
    const std::string renewed = jwt({{"sub", renewed_for}, {"exp", now + 3600}, {"iat", now}});
    store->set_item(kSessionKey, session_text(refused));
    EXPECT_CALL(*backend, renew_session()).WillOnce([&] {
      store->set_item(kSessionKey, session_text(renewed));
      return AuthResult<bool>(true);
    });
    EXPECT_EQ(service->renewed_access_token(refused),
              std::string(renewed_for) == "u1" ? std::optional(renewed) : std::nullopt);
    ::testing::Mock::VerifyAndClearExpectations(backend.get());
    // Another request renewed it already.
    EXPECT_CALL(*backend, renew_session()).Times(0);
    EXPECT_EQ(service->renewed_access_token(refused),
              std::string(renewed_for) == "u1" ? std::optional(renewed) : std::nullopt);
    ::testing::Mock::VerifyAndClearExpectations(backend.get());
  }
}

// The back end ends the session by itself: the state reads signed out with the reason at once and
// the page hears of it; a resolution that began before and ends after does not bring the account
// back.
TEST_F(AuthServiceTest, ASessionTheBackEndEndsReplacesTheCellAtOnceWithAnEvent) {
  store->set_item(kSessionKey, session_text("opaque"));
  answer_user("u1");
  EXPECT_CALL(*backend, get_user()).WillRepeatedly(Return(UserResult(user_of("u1"))));
  make();
  ASSERT_TRUE(service->get_auth_state().authenticated);
  events->clear();

  // A resolution under way (the cell ran out) while the back end ends the session.
  clock->advance(61s);
  store->set_cached_auth_state(std::nullopt);
  EXPECT_CALL(*backend, get_user()).WillOnce([&] {
    store->remove_item(kSessionKey);
    backend->end_session(AuthError::plain("Invalid Refresh Token: Already Used"));
    return UserResult(user_of("u1"));
  });
  const CloudAuthState out{.configured = true, .authenticated = false, .error = "Invalid Refresh Token: Already Used"};
  EXPECT_EQ(service->get_auth_state(), out);
  EXPECT_EQ(service->get_auth_state(), out);
  EXPECT_EQ(store->cached_auth_state(), out);
  ASSERT_EQ(state_events(), 1u);
  EXPECT_EQ(events->events().back().second, json::encode(out));
}

TEST_F(AuthServiceTest, AProfileChangeIsAnsweredFromTheCellAndForgettingEmptiesBoth) {
  answer_user("u1");
  make();
  EXPECT_CALL(*backend, get_user()).Times(0);
  CloudAuthState changed = signed_in("u1");
  changed.profile->display_name = "New name";
  service->store_account_state(changed);
  clock->advance(59s);
  EXPECT_EQ(service->get_auth_state(), changed);
  EXPECT_EQ(store->cached_auth_state(), changed);
  ::testing::Mock::VerifyAndClearExpectations(backend.get());

  EXPECT_CALL(*backend, get_user()).Times(1);
  service->forget_account_state();
  EXPECT_EQ(store->cached_auth_state(), std::nullopt);
  EXPECT_EQ(service->get_auth_state().profile->display_name, "u1") << "resolved anew";
}

TEST(AuthServiceText, NetworkFailuresAreToldByTheirWordsNumbersCodesAndTransport) {
  struct Case {
    const char* text;
    bool network;
  } cases[] = {
      {"Operation timed out after 30000 milliseconds", true},
      {"Could not resolve host: example.test", true},
      {"HTTP 502", true},
      {"UPSTREAM connect error", true},
      {"error 599", true},
      {"Too Many Requests", true},
      {"Invalid login credentials", false},
      {"HTTP 404", false},
      {"HTTP 499", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_network_error(c.text), c.network) << c.text;

  EXPECT_TRUE(is_network_auth_error({.message = "Nope", .code = "5xx"}));
  EXPECT_TRUE(is_network_auth_error({.message = "Nope", .code = "PGRST", .details = "gateway timeout"}));
  EXPECT_TRUE(is_network_auth_error(AuthError::transport_failure("Failure when receiving data from the peer")));
  EXPECT_FALSE(is_network_auth_error({.message = "Nope", .code = "invalid_grant", .details = "expired"}));
  EXPECT_FALSE(is_network_auth_error(AuthError::plain("Failure when receiving data from the peer")));
}

TEST(AuthServiceText, AWebApiErrorReplyGivesItsMessageTextElseTheStatus) {
  const Json with_message = {{"message", "Quota exceeded"}};
  const Json number_message = {{"message", 5}};
  const Json list = Json::array({"message"});
  EXPECT_EQ(reply_error_message(429, &with_message), "Quota exceeded");
  EXPECT_EQ(reply_error_message(500, &number_message), "HTTP 500");
  EXPECT_EQ(reply_error_message(400, &list), "HTTP 400");
  EXPECT_EQ(reply_error_message(404, nullptr), "HTTP 404");
}

}  // namespace
}  // namespace tessaline
