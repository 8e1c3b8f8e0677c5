/*
 * Runs account commands against a real AuthService whose surroundings are under the test's
 * control. start() builds the service on the shared mock, store, event sink and clock, puts it
 * into a fresh Services and registers the commands on a new table, so it must run before call().
 * The mock outlives each start(), so its answers can be set before or after. Tests then send
 * commands by name and look at the reply, the store or the recorded events.
 */
#pragma once

// Account commands on a service of their own: a scripted back end, a store in memory, a
// recording event sink and a fake clock, reached through a command table.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "account/auth_service.hpp"
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "config/event_sink.hpp"
#include "commands/commands.hpp"
#include "fakes/memory_auth_storage.hpp"
#include "fakes/mock_auth_backend.hpp"
#include "platform/file_dialogs.hpp"
#include "support/task_pool.hpp"

namespace tessaline::testing {

using ::testing::_;
using ::testing::Return;

using UserResult = AuthResult<std::optional<AuthUser>>;

inline AppEnvConfig hosted_config() {
  return AppEnvConfig{.supabase_url = "https://hosted.example.test",
                      .supabase_publishable_key = "key",
                      .auth_redirect_url = "tessaline://auth/callback",
                      .avatar_bucket = "profile-avatars"};
}

inline AuthUser user_of(const std::string& id, bool confirmed = true) {
  AuthUser user{.id = id, .email = id + "@example.test"};
  if (confirmed) user.email_confirmed_at = "2024-05-01T00:00:00Z";
  return user;
}

inline Json row_of(const std::string& id) {
  return Json{{"id", id},          {"username", id}, {"display_name", "Name " + id}, {"avatar_preset", "ice"},
              {"is_private", true}, {"created_at", "c"}, {"updated_at", "u"}};
}

template <class Mock>
class AuthCommandsTestBase : public ::testing::Test {
 protected:
  // A configured service (unless told otherwise) whose back end uses codes or links.
  void start(AppEnvConfig config = hosted_config(), bool links = false, bool with_backend = true) {
    ON_CALL(*backend, uses_email_links()).WillByDefault(Return(links));
    // The spawn hook drops its task and returns false, so nothing handed to it runs in the
    // background.
    service = AuthService::create({
        .config = std::move(config),
        .backend = with_backend ? backend : nullptr,
        .store = store,
        .events = events,
        .clock = clock,
        .spawn = [](std::function<void()>) { return false; },
    });
    // The table was built on the old services, so on a second start() it must go before they are
    // replaced.
    table.reset();
    services = std::make_unique<Services>();
    services->managed.manage(service);
    services->dialogs = dialogs;
    services->avatar_dir = avatar_dir;
    table = std::make_unique<CommandTable>(*services, pool);
    register_account_commands(*table);
  }
  // A failed command is reported but does not end the test; the caller then gets a null Json.
  Json call(std::string_view name, Json args = Json::object()) {
    auto reply = table->call(name, std::move(args));
    EXPECT_TRUE(reply) << name << ": " << reply.error();
    return reply ? *reply : Json();
  }
  std::string call_text(std::string_view name, Json args = Json::object()) {
    return json::to_compact(call(name, std::move(args)));
  }
  std::size_t state_events() const {
    std::size_t count = 0;
    for (const auto& name : events->names()) count += name == "auth:state-changed";
    return count;
  }
  // The back end knows this user and its row.
  void answer_user(const std::string& id, bool confirmed = true) {
    ON_CALL(*backend, get_user()).WillByDefault(Return(UserResult(user_of(id, confirmed))));
    ON_CALL(*backend, get_profile(_)).WillByDefault(Return(AuthResult<std::optional<Json>>(row_of(id))));
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<Mock> backend = std::make_shared<Mock>();
  std::shared_ptr<AuthStorage> store = std::make_shared<MemoryAuthStorage>();
  std::shared_ptr<RecordingEventSink> events = std::make_shared<RecordingEventSink>();
  std::shared_ptr<AuthService> service;
  // Null unless a test sets it, which must happen before start() copies it into the services. The
  // same order holds for avatar_dir.
  std::shared_ptr<platform::FileDialogs> dialogs;
  std::optional<std::filesystem::path> avatar_dir;
  TaskPool pool;
  std::unique_ptr<Services> services;
  // Members are destroyed in reverse order, so the table goes before the services and the pool it
  // was built on. Keep it last.
  std::unique_ptr<CommandTable> table;
};

}  // namespace tessaline::testing
