// A sign-in callback handed over by a second start of the real program reaches the serving
// instance once, and its page hears "auth:callback", then the new account state only after a
// success.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "account/auth_service.hpp"
#include "app/app.hpp"
#include "fakes/mock_auth_backend.hpp"
#include "host/serve.hpp"
#include "platform/processes.hpp"
#include "platform/single_instance.hpp"
#include "shell/deep_link.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using ::testing::_;
using ::testing::Eq;
using ::testing::NiceMock;
using ::testing::Return;

TEST(ServeCallback, ASecondStartsCallbackReachesThePageOnceAndSignsInOnlyWhenExpected) {
  TempDir temp;
  auto backend = std::make_shared<NiceMock<testing::MockAuthBackend>>();
  ON_CALL(*backend, get_user()).WillByDefault(Return(AuthResult<std::optional<AuthUser>>(AuthUser{.id = "u1"})));
  ON_CALL(*backend, get_profile(_))
      .WillByDefault(Return(AuthResult<std::optional<Json>>(Json{{"id", "u1"}, {"username", "ann"}})));
  // The mock checks these two counts when it is destroyed at the end of the test: the expected
  // code is exchanged exactly once, and the code of the stray callback must not reach the backend
  // at all.
  EXPECT_CALL(*backend, exchange_code(Eq("good"))).Times(1);
  EXPECT_CALL(*backend, exchange_code(Eq("stray"))).Times(0);

  AppOptions options;
  options.env = AppEnvConfig{.supabase_url = "https://hosted.example.test", .supabase_publishable_key = "key"};
  options.data_dir = temp.path() / "data";
  options.endpoints = Endpoints();
  // The factory ignores both arguments and hands out the shared mock, so the app signs in through
  // the same object that carries the expectations above.
  options.account_backend = [backend](const AppEnvConfig&, std::shared_ptr<AuthStorage>) { return backend; };
  auto created = App::create(std::move(options));
  ASSERT_TRUE(created) << created.error();
  std::unique_ptr<App> app = std::move(*created);
  host::ServeHost host(*app, host::ServeOptions{});
  ASSERT_TRUE(host.bind());
  std::thread serving([&] { host.run(); });

  // The test process itself plays the first instance. It acquires the instance in the temporary
  // folder, which the started programs later receive as their runtime folder, so that they find
  // this one.
  platform::SecondStart mine{{}, temp.path().string()};
  auto outcome = platform::SingleInstance::acquire(temp.path(), "com.tessaline.app", mine);
  ASSERT_TRUE(outcome) << outcome.error();
  auto& instance = std::get<std::unique_ptr<platform::SingleInstance>>(*outcome);
  Services* services = &app->services();
  // The raw services pointer stays valid for the handler because outcome, which owns the instance,
  // is declared after app and so is destroyed before it.
  instance->on_second_start([services](const platform::SecondStart& start) {
    on_second_instance(*services, start.args, start.working_dir);
  });

  const httplib::Headers auth = {{"X-Tessaline-Token", host.token()}};
  std::mutex mutex;
  std::condition_variable arrived;
  std::string received;
  // The receiver searches the whole text gathered so far, so an event name split over two chunks
  // is still found. Returning false ends the request, which lets this thread finish on its own
  // after the account state arrives.
  std::thread reader([&] {
    httplib::Client events("127.0.0.1", host.port());
    events.set_read_timeout(20, 0);
    events.Get("/events", auth, [&](const char* data, std::size_t length) {
      std::lock_guard lock(mutex);
      received.append(data, length);
      arrived.notify_all();
      return received.find("auth:state-changed") == std::string::npos;
    });
  });
  // Gives the event stream up to 5 seconds (500 waits of 10 ms) to register. The callbacks must
  // not start before it, or their events would find no listener.
  for (int i = 0; i < 500 && host.event_clients() == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(host.event_clients(), 1u);
  httplib::Client client("127.0.0.1", host.port());
  auto ready = client.Post("/ipc/frontend_ready", auth, "{}", "application/json");
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->status, 200);

  // Makes f1 the one flow the app expects. The stray link names no flow and must end as a failed
  // callback; the good link carries flow=f1.
  app->services().managed.state<AuthService>()->pending_callbacks().register_browser_flow("f1");
  platform::SpawnOptions spawn;
  spawn.working_dir = temp.path();
  spawn.extra_env = {"XDG_RUNTIME_DIR=" + temp.path().string(), "HOME=" + temp.path().string(),
                     "XDG_DATA_HOME=" + (temp.path() / "xdg").string(),
                     "APPDATA=" + (temp.path() / "appdata").string(), "DISPLAY=:nonexistent"};
  auto start_again = [&](const char* url) {
    // The second program must end by itself within 20 seconds and with 0 after handing over its
    // link. A failed ASSERT_TRUE leaves only this lambda, not the test.
    auto second = platform::run_command({TESSALINE_BINARY, url}, 20s, spawn);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second->exit_status, 0) << second->stderr_bytes;
  };
  // One at a time, so that their events come in this order.
  start_again("tessaline://auth/callback?code=stray");
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, 20s, [&] { return received.find("auth:callback") != std::string::npos; }));
  }
  start_again("tessaline://auth/callback?code=good&flow=f1");
  reader.join();

  // The events of the account, in their order.
  std::vector<std::pair<std::string, bool>> seen;
  // Takes the JSON between "data: " and the end of its line; the 6 is the length of that prefix.
  // For "data: {}" at position 0 the line ends at 8, so substr(6, 2) gives "{}".
  for (std::size_t at = 0; (at = received.find("data: ", at)) != std::string::npos;) {
    const std::size_t end = received.find('\n', at);
    Json event = Json::parse(received.substr(at + 6, end - at - 6));
    at = end;
    const std::string name = event["event"];
    if (name == "auth:callback") seen.emplace_back(name, event["payload"]["success"].get<bool>());
    if (name == "auth:state-changed") seen.emplace_back(name, event["payload"]["authenticated"].get<bool>());
  }
  // Comparing the whole list also rules out duplicates and an account state sent after the failed
  // callback.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{
                      {"auth:callback", false}, {"auth:callback", true}, {"auth:state-changed", true}}))
      << received;

  // Stopping the host lets run() return, so the join can finish before the app it refers to is
  // shut down.
  host.stop();
  serving.join();
  app->shutdown();
}

}  // namespace
}  // namespace tessaline
