// The serve host's stand-in window: visible while a page listens, closed by window_close.

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>

#include "app/app.hpp"
#include "host/serve.hpp"
#include "platform/window_port.hpp"
#include "support/eventually.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::host {
namespace {
using namespace std::chrono_literals;
using testing::eventually;

TEST(ServeWindow, VisibleWhileAPageListensAndCloseEndsTheHost) {
  auto created = App::create(AppOptions{AppEnvConfig{}});
  ASSERT_TRUE(created);
  auto& app = **created;
  // Kept in an atomic because the test thread reads it while the host's threads are running.
  std::atomic<int> watcher_updates{0};
  app.services().hooks.update_watcher_for_window = [&] { ++watcher_updates; };
  ServeHost host(app, ServeOptions{});
  ASSERT_TRUE(host.bind());
  // run() blocks while the host serves, so it has a thread of its own; the promise is set once
  // run() returns and lets the test wait for that with a time limit, which join() cannot do.
  std::promise<void> ended;
  std::thread runner([&] {
    host.run();
    ended.set_value();
  });
  auto window = app.services().window;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->is_visible().value(), false);

  httplib::Headers auth = {{"X-Tessaline-Token", host.token()}};
  // httplib abandons a GET when its content receiver returns false, so setting this flag lets the
  // page leave at the next chunk it receives.
  std::atomic<bool> stop_reading{false};
  std::thread page([&] {
    httplib::Client events("127.0.0.1", host.port());
    events.set_read_timeout(20, 0);
    events.Get("/events", auth, [&](const char*, size_t) { return !stop_reading.load(); });
  });
  // Up to 200 naps of 10 ms, about two seconds, for the page's request to arrive from its own
  // thread; the check after the loop decides.
  for (int i = 0; i < 200 && !window->is_visible().value(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(window->is_visible().value(), true);
  // The watcher is told on its own path, which may come a moment after the window shows.
  EXPECT_TRUE(eventually([&] { return watcher_updates.load() >= 1; }, 10s)) << "the watcher follows the page coming and going";

  httplib::Client client("127.0.0.1", host.port());
  auto maximize = client.Post("/ipc/window_maximize", auth, "{}", "application/json");
  ASSERT_TRUE(maximize);
  EXPECT_EQ(client.Post("/ipc/window_is_maximized", auth, "{}", "application/json")->body, "true");

  auto close = client.Post("/ipc/window_close", auth, "{}", "application/json");
  ASSERT_TRUE(close);
  EXPECT_EQ(close->status, 200);
  EXPECT_EQ(close->body, "null");
  EXPECT_EQ(ended.get_future().wait_for(10s), std::future_status::ready) << "the host kept serving after window_close";
  stop_reading = true;
  runner.join();
  page.join();
}

TEST(ServeWindow, ThePageZoomFollowsUiScaleAtStartAndOnEveryLoad) {
  TempDir temp;
  auto data = temp.path() / "appdata" / "com.tessaline.app";
  std::filesystem::create_directories(data);
  // The unnamed stream is destroyed at the end of the statement, so the file is complete before
  // App::create runs.
  std::ofstream(data / "config.json") << R"({"uiScale": 110})";
  AppOptions options{AppEnvConfig{}};
  options.data_dir = data;
  auto created = App::create(std::move(options));
  ASSERT_TRUE(created);
  auto& app = **created;
  ServeHost host(app, ServeOptions{});
  auto window = std::dynamic_pointer_cast<platform::HeadlessWindow>(app.services().window);
  ASSERT_NE(window, nullptr);
  EXPECT_DOUBLE_EQ(window->zoom(), 1.1);

  ASSERT_TRUE(host.bind());
  std::thread runner([&] { host.run(); });
  // The zoom was already 1.1 before bind(). Moving it to 1.0 gives the second check a meaning: 1.1
  // then has to come back through the page load below.
  ASSERT_TRUE(window->set_zoom(1.0));
  httplib::Client events("127.0.0.1", host.port());
  events.set_read_timeout(10, 0);
  // Returning false at the first chunk ends the event stream, so Get returns and the zoom can be
  // checked.
  events.Get("/events", {{"X-Tessaline-Token", host.token()}}, [&](const char*, size_t) { return false; });
  EXPECT_DOUBLE_EQ(window->zoom(), 1.1);
  host.stop();
  runner.join();
}

}  // namespace
}  // namespace tessaline::host
