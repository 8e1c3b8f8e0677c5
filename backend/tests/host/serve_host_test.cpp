#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <future>
#include <thread>

#include <fmt/format.h>

#include "app/app.hpp"
#include "host/embedded_files.hpp"
#include "host/serve.hpp"
#include "platform/shell_open.hpp"
#include "platform/window_port.hpp"

namespace tessaline::host {
namespace {

class ServeHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = App::create(AppOptions{AppEnvConfig{}});
    ASSERT_TRUE(created.has_value());
    app_ = std::move(*created);
    host_ = std::make_unique<ServeHost>(*app_, ServeOptions{});
    auto port = host_->bind();
    ASSERT_TRUE(port.has_value()) << port.error();
    thread_ = std::thread([this] { host_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", host_->port());
    client_->set_read_timeout(10, 0);
  }
  void TearDown() override {
    host_->stop();
    if (thread_.joinable()) thread_.join();
  }
  httplib::Headers auth() const { return {{"X-Tessaline-Token", host_->token()}}; }

  std::unique_ptr<App> app_;
  std::unique_ptr<ServeHost> host_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(ServeHostTest, RefusesRequestsWithoutTheTokenOrWithAForeignHost) {
  auto plain = client_->Get("/");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 403);
  auto wrong = client_->Get("/", {{"X-Tessaline-Token", "nope"}});
  EXPECT_EQ(wrong->status, 403);
  httplib::Headers foreign = auth();
  foreign.emplace("Host", "attacker.example");
  auto rebound = client_->Get("/", foreign);
  EXPECT_EQ(rebound->status, 403);
  auto ok = client_->Get("/", auth());
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->get_header_value("Content-Type"), "text/html; charset=utf-8");
}

TEST_F(ServeHostTest, TheStartUrlMovesTheTokenIntoAStrictHttpOnlyCookie) {
  auto res = client_->Get("/?token=" + host_->token());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 303);
  std::string cookie = res->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  auto with_cookie = client_->Get("/", {{"Cookie", "tessaline_token=" + host_->token()}});
  EXPECT_EQ(with_cookie->status, 200);
}

TEST_F(ServeHostTest, CarriesCommandsAndTheirErrors) {
  auto ok = client_->Post("/ipc/dev_log", auth(), R"({"level":"a","message":"b"})", "application/json");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "null");
  auto missing = client_->Post("/ipc/settings_get%20", auth(), "{}", "application/json");
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->body, "Command settings_get  not found");
  auto bad = client_->Post("/ipc/dev_log", auth(), "{\"level\":", "application/json");
  EXPECT_EQ(bad->status, 400);
  std::string deep(100000, '[');
  auto hostile = client_->Post("/ipc/dev_log", auth(), deep, "application/json");
  EXPECT_EQ(hostile->status, 400);
  auto failed = client_->Post("/ipc/dev_log", auth(), "{}", "application/json");
  EXPECT_EQ(failed->status, 422);
  EXPECT_EQ(failed->body, "invalid args `level` for command `dev_log`: command dev_log missing required key level");
}

TEST_F(ServeHostTest, StreamsEventsToOpenPages) {
  std::string received;
  std::thread reader([&] {
    httplib::Client events("127.0.0.1", host_->port());
    events.set_read_timeout(10, 0);
    events.Get("/events", auth(), [&](const char* data, size_t length) {
      received.append(data, length);
      return received.find("theme:changed") == std::string::npos;
    });
  });
  for (int i = 0; i < 200 && host_->event_clients() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(host_->event_clients(), 1u);
  app_->events().emit("theme:changed", Json("dark"));
  reader.join();
  EXPECT_NE(received.find(R"(data: {"event":"theme:changed","payload":"dark"})"), std::string::npos);
}

TEST_F(ServeHostTest, HostOperationsAreCheckedAgainstThePageGrants) {
  auto shell = std::make_shared<platform::RecordingShellOpener>();
  app_->services().shell = shell;
  const std::string local = fmt::format("http://127.0.0.1:{}", host_->port());
  auto post = [&](const std::string& path, const std::string& body, std::optional<std::string> origin,
                  std::optional<std::string> site = std::nullopt) {
    httplib::Headers headers = auth();
    if (origin) headers.emplace("Origin", *origin);
    if (site) headers.emplace("Sec-Fetch-Site", *site);
    return client_->Post(path, headers, body, "application/json");
  };
  struct Case {
    const char* path;
    const char* body;
    std::optional<std::string> origin;
    std::optional<std::string> site;
    int status;
  } cases[] = {
      {"/host/shell/open", R"({"path":"https://x.y/"})", local, {}, 200},
      {"/host/shell/open", R"({"path":"https://x.y/same-site"})", std::nullopt, "same-origin", 200},
      {"/host/shell/open", R"({"path":"javascript:x"})", local, {}, 403},
      {"/host/shell/open", R"({"path":"file:///etc/passwd"})", local, {}, 403},
      {"/host/shell/open", R"({"path":"https://x.y/foreign"})", "https://example.org", {}, 403},
      {"/host/shell/open", R"({"path":"https://x.y/cross"})", std::nullopt, "cross-site", 403},
      {"/host/window/set-title", R"({"title":"x"})", local, {}, 403},
      {"/host/window/toggle-maximize", "{}", local, {}, 403},
      {"/host/window/start-dragging", "{}", local, {}, 403},  // granted, but this host has no window to drag
  };
  for (const auto& c : cases) {
    auto res = post(c.path, c.body, c.origin, c.site);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path << " " << c.body << " -> " << res->body;
  }
  using Call = platform::RecordingShellOpener::Call;
  EXPECT_EQ(shell->calls(), (std::vector<Call>{{"open_url", "https://x.y/"}, {"open_url", "https://x.y/same-site"}}));

  // A page of another origin cannot listen to the events.
  httplib::Headers foreign = auth();
  foreign.emplace("Origin", "https://example.org");
  auto events = client_->Get("/events", foreign);
  ASSERT_TRUE(events);
  EXPECT_EQ(events->status, 403);
  EXPECT_EQ(host_->event_clients(), 0u);
}

TEST_F(ServeHostTest, UnknownPathsFallBackToThePage) {
  auto page = client_->Get("/", auth());
  auto other = client_->Get("/some/route", auth());
  ASSERT_TRUE(page && other);
  EXPECT_EQ(other->status, 200);
  EXPECT_EQ(other->body, page->body);
}

// A page that opens focuses the window, which starts a game status check in the background; its
// first result goes out as an event. A host destroyed while that event is on its way must not
// be reached by it. A listener ahead of the host's holds the event until the host is gone.
TEST(ServeHostLifetime, AStatusCheckStillRunningDoesNotReachADestroyedHost) {
  for (int round = 0; round < 5; ++round) {
    auto created = App::create(AppOptions{AppEnvConfig{}});
    ASSERT_TRUE(created.has_value());
    std::unique_ptr<App> app = std::move(*created);
    std::promise<void> emitting;
    std::promise<void> host_gone;
    auto gone = host_gone.get_future().share();
    app->events().subscribe([&](std::string_view event, const Json&) {
      if (event != kGameStatusEvent) return;
      emitting.set_value();
      gone.wait();
    });

    auto host = std::make_unique<ServeHost>(*app, ServeOptions{});
    auto window = std::dynamic_pointer_cast<platform::HeadlessWindow>(app->services().window);
    ASSERT_TRUE(window);
    window->set_page_count(1);
    ASSERT_EQ(emitting.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    host.reset();
    host_gone.set_value();
    app->shutdown();  // waits for the check to end
  }
}

TEST(EmbeddedFiles, RequestPathsBecomeKeys) {
  EXPECT_EQ(asset_key_for_path(""), "/index.html");
  EXPECT_EQ(asset_key_for_path("/"), "/index.html");
  EXPECT_EQ(asset_key_for_path("/assets/a%20b.js"), "/assets/a b.js");
  EXPECT_EQ(asset_key_for_path("//assets/x.css/"), "/assets/x.css");
  EXPECT_EQ(asset_key_for_path("/x.js?v=1"), "/x.js");
  EXPECT_EQ(mime_type_for("/a/b.JS"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mime_type_for("/f.woff2"), "font/woff2");
  EXPECT_EQ(mime_type_for("/logo.png"), "image/png");
}

TEST(EmbeddedFiles, EveryRecordDecompressesToItsSize) {
  ASSERT_FALSE(embedded_file_records().empty());
  bool has_page = false;
  for (const auto& record : embedded_file_records()) {
    auto bytes = read_embedded_file(record.key);
    ASSERT_TRUE(bytes.has_value()) << record.key;
    EXPECT_EQ(bytes->size(), record.size);
    has_page = has_page || std::string_view(record.key) == "/index.html";
  }
  EXPECT_TRUE(has_page);
  EXPECT_FALSE(read_embedded_file("/INDEX.HTML").has_value());
}

}  // namespace
}  // namespace tessaline::host
