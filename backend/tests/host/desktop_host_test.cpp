// The desktop window under a display (Xvfb in the test run): the page, its commands and
// events, the local-file scheme, the drag region, new-window requests and closing.

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "app/app.hpp"
#include "host/desktop/desktop_host.hpp"
#include "platform/shell_open.hpp"
#include "shell/local_file.hpp"
#include "support/json.hpp"
#include "support/eventually.hpp"
#include "support/scoped_env.hpp"
#include "support/served_program.hpp"
#include "support/temp_dir.hpp"

// Last: Xlib's macros would rename the names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Status

namespace tessaline::host {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the main loop until the condition holds or the time is up.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
  // The condition is looked at before the deadline, so something already true succeeds even with a
  // limit of zero.
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The iteration does not block, because a blocking one could sleep past the deadline when no
    // event arrives. The pause comes only when nothing was dispatched, so a backlog of events is
    // worked off at full speed.
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Keeps the main loop running for a fixed time, for effects that have no condition to wait on, or
// to give an unwanted effect the chance to show itself.
void pump_for(std::chrono::milliseconds duration) {
  auto deadline = std::chrono::steady_clock::now() + duration;
  // The limit is one second longer than the duration, so it is the condition that normally ends
  // the wait; the result is of no interest.
  pump_until([&] { return std::chrono::steady_clock::now() > deadline; }, duration + 1s);
}

// Gives each test its own App, recording opener and host, while the directories and the
// environment are shared by the whole suite. The test's thread is also the GTK main loop's thread:
// nothing in the page or the window moves on unless a test pumps the loop, through pump_until,
// pump_for, js or run.
class DesktopHostTest : public ::testing::Test {
 protected:
  // Runs once, before the first App is created, so that the data, cache and configuration paths
  // already point into the temporary directory. What one test leaves there is still there for the
  // next.
  static void SetUpTestSuite() {
    temp_ = new TempDir();
    env_ = new ScopedEnv{{"XDG_DATA_HOME", (temp_->path() / "data").string()},
                         {"XDG_CACHE_HOME", (temp_->path() / "cache").string()},
                         {"XDG_CONFIG_HOME", (temp_->path() / "config").string()},
                         {"APPDATA", (temp_->path() / "appdata").string()}};
  }
  static void TearDownTestSuite() {
    // Reverse order of creation: the variables hold paths inside the temporary directory, so they
    // are given up before it.
    delete env_;
    delete temp_;
  }

  void SetUp() override {
    // The skip returns from SetUp with app and host still null. GoogleTest then leaves out the
    // test body but still calls TearDown, which has to cope with that.
    if (!DesktopHost::init_toolkit()) GTEST_SKIP() << "no display: run the tests under xvfb-run";
    auto created = App::create(AppOptions{AppEnvConfig{}});
    ASSERT_TRUE(created);
    app = std::move(*created);
    shell = std::make_shared<platform::RecordingShellOpener>();
    // Replaced before the host is built, and kept in the fixture so that tests can read which
    // addresses were passed on for opening.
    app->services().shell = shell;
    DesktopOptions options;
    options.ephemeral = true;
    host = std::make_unique<DesktopHost>(*app, options);
  }
  void TearDown() override {
    // The host was built on a reference to the App, so it goes first. The App is null when SetUp
    // skipped or could not create it.
    host.reset();
    if (app) app->shutdown();
  }

  // A failed ASSERT returns from this helper only; the calling test carries on with its next line.
  void start_and_load() {
    ASSERT_TRUE(host->start());
    ASSERT_TRUE(pump_until([&] { return host->page_loaded(); })) << "the page did not load";
  }

  // Runs an async function body in the page and returns its JSON result.
  Json js(const std::string& body) {
    // Lives on this stack frame and is filled in by the callback through a plain pointer, which is
    // why js() stays in its own loop until done is set.
    struct Outcome {
      bool done = false;
      Json value;
      std::string error;
    } outcome;
    // WebKit wraps the text in an async function, so a body may use await and must use return to
    // hand something back. The length -1 means the text ends at its null character.
    webkit_web_view_call_async_javascript_function(
        host->view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<Outcome*>(data);
          GError* error = nullptr;
          // Yields either a value, whose reference belongs to the caller and is released below, or
          // null with the error filled in, for instance when the script throws.
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
          if (value) {
            // A null text is read as the JSON null, so a body without a result still gives a value
            // to compare.
            gchar* text = jsc_value_to_json(value, 0);
            auto parsed = json::parse_text(text ? text : "null");
            out->value = parsed ? *parsed : Json();
            g_free(text);
            g_object_unref(value);
          } else {
            out->error = error ? error->message : "failed";
            g_clear_error(&error);
          }
          // Set last and on both paths, so a script that throws ends the wait at once and shows up
          // in the error check, not as a timeout.
          out->done = true;
        },
        &outcome);
    // The callback is delivered by the main loop that this call pumps. Tests also call js() inside
    // a pump_until condition, in which case the loops nest.
    EXPECT_TRUE(pump_until([&] { return outcome.done; }, 20s)) << body;
    EXPECT_EQ(outcome.error, "") << body;
    return outcome.value;
  }

  // Sends one command over the page's script message channel and returns {"value": ...} or
  // {"error": ...}. The catch inside the page turns a rejected promise into an ordinary result, so
  // an expected refusal does not trip the error check in js(). Name and arguments are written as
  // JSON, which makes them valid, quoted script literals; the doubled braces are fmt's escape for
  // single ones.
  Json command(const std::string& name, const Json& args = Json::object()) {
    return js(fmt::format(R"(try {{
        return {{ value: await window.webkit.messageHandlers.tessaline.postMessage({{ command: {}, args: {} }}) }};
      }} catch (e) {{ return {{ error: String(e && e.message !== undefined ? e.message : e) }}; }})",
                          json::to_compact(Json(name)), json::to_compact(args)));
  }

  std::pair<int, int> window_size() {
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(host->window()), &width, &height);
    return {width, height};
  }

  static TempDir* temp_;
  static ScopedEnv* env_;
  std::unique_ptr<App> app;
  std::shared_ptr<platform::RecordingShellOpener> shell;
  std::unique_ptr<DesktopHost> host;
};

TempDir* DesktopHostTest::temp_ = nullptr;
ScopedEnv* DesktopHostTest::env_ = nullptr;

TEST_F(DesktopHostTest, TheFramelessWindowAppearsOnlyOnceThePageHasLoaded) {
  ASSERT_TRUE(host->start());
  // The test has not pumped the loop since start(), so the page has had no turn of it here in
  // which to finish loading.
  EXPECT_FALSE(gtk_widget_get_visible(host->window()));
  ASSERT_TRUE(pump_until([&] { return host->page_loaded(); }));
  EXPECT_TRUE(gtk_widget_get_visible(host->window()));
  EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(host->window())));
  EXPECT_EQ(window_size(), (std::pair{1440, 900}));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(host->window())), "Tessaline");

  // Asks for less than the smallest size on purpose: 400x300 has to end up as at least 960x600.
  gtk_window_resize(GTK_WINDOW(host->window()), 400, 300);
  pump_for(300ms);
  auto [width, height] = window_size();
  EXPECT_GE(width, 960);
  EXPECT_GE(height, 600);

  // A picture of the window as the view draws it, kept with the test's output.
  bool shot = false;
  fs::path output = fs::current_path() / "test-output";
  fs::create_directories(output);
  fs::path file = output / "desktop-window.png";
  // A picture left by an earlier run would satisfy the existence check below even if this run
  // wrote nothing.
  fs::remove(file);
  // Back to the starting size, so the picture does not show the shrunken window; the pause after
  // it gives the page time to lay itself out again.
  gtk_window_resize(GTK_WINDOW(host->window()), 1440, 900);
  pump_for(500ms);
  // The callback takes a single pointer, so the target path and the flag travel together.
  struct Shot {
    fs::path file;
    bool* done;
  } request{file, &shot};
  webkit_web_view_get_snapshot(
      host->view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto* req = static_cast<Shot*>(data);
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        // Without a surface nothing is written but the flag is still set, so a failed snapshot is
        // reported by the missing file and not by a 20 second wait.
        if (surface) {
          cairo_surface_write_to_png(surface, req->file.c_str());
          cairo_surface_destroy(surface);
        }
        *req->done = true;
      },
      &request);
  ASSERT_TRUE(pump_until([&] { return shot; }, 20s));
  ASSERT_TRUE(fs::exists(file));
  EXPECT_GT(fs::file_size(file), 2000u) << "the picture is empty";
}

TEST_F(DesktopHostTest, CommandsTravelAsScriptMessagesWithReplies) {
  start_and_load();
  EXPECT_EQ(command("window_is_maximized"), (Json{{"value", false}}));
  // The command is a toggle: the same call enlarges the window here and restores it further down.
  // It has no result, hence the null value.
  EXPECT_EQ(command("window_maximize"), (Json{{"value", nullptr}}));
  // The state is already expected right after the reply, while the size is waited for separately.
  EXPECT_EQ(command("window_is_maximized"), (Json{{"value", true}}));
  // The window manager applies the new size some time later; on a loaded machine that can take a while.
  EXPECT_TRUE(pump_until([&] { return window_size().first > 1440; }, 10s)) << "maximising did not enlarge the window";
  EXPECT_EQ(command("window_maximize"), (Json{{"value", nullptr}}));
  EXPECT_EQ(command("window_is_maximized"), (Json{{"value", false}}));
  EXPECT_TRUE(pump_until([&] { return window_size() == std::pair{1440, 900}; }, 10s))
      << "restoring did not bring back the size: " << window_size().first << "x" << window_size().second;

  EXPECT_EQ(command("window_nope"), (Json{{"error", "Command window_nope not found"}}));
  EXPECT_EQ(command("shell_open_external", {{"url", "javascript:alert(1)"}}),
            (Json{{"error", "This address cannot be opened: only http, https, mailto and tel links are opened."}}));
  // The refusal has to come before the opener, not from it: no call may have been recorded.
  EXPECT_TRUE(shell->calls().empty());
}

TEST_F(DesktopHostTest, EventsAreDispatchedInThePage) {
  start_and_load();
  // Records what reaches the page's dispatcher, whenever the interface installs its own. The
  // window's focus starts a game-status check, whose event may come at any moment: left out.
  js(R"(window.__seen = [];
        let inner = window.__tessalineDispatch;
        Object.defineProperty(window, '__tessalineDispatch', { configurable: true,
          get() { return (name, payload) => {
            if (name !== 'minecraft:status-changed') window.__seen.push([name, payload]);
            if (inner) inner(name, payload); }; },
          set(value) { inner = value; } });)");
  // The window delivers what the page listens to; the interface subscribes to its events at start.
  ASSERT_TRUE(pump_until([&] { return host->page_listens("theme:changed") && host->page_listens("sizes-updated"); }));
  // A name nobody subscribed to, which shows that the wait above did not succeed merely because
  // every name is accepted.
  EXPECT_FALSE(host->page_listens("no-such-event"));
  app->events().emit("theme:changed", Json("light"));
  // The quotes and the closing script tag would break the payload if it were put into script text
  // without escaping.
  app->events().emit("sizes-updated", Json::array({Json{{"path", "/g/\"quoted\" </script>"}, {"size", 5}}}));
  Json seen;
  // The result is ignored because the comparison below fails on its own when events are missing,
  // and then shows what did arrive.
  pump_until([&] {
    seen = js("return window.__seen;");
    return seen.size() >= 2;
  }, 30s);
  // The page hands objects back with their members in any order.
  EXPECT_EQ(nlohmann::json::parse(seen.dump()),
            nlohmann::json::parse(R"([["theme:changed","light"],["sizes-updated",[{"path":"/g/\"quoted\" </script>","size":5}]]])"));
}

TEST_F(DesktopHostTest, TheWindowGettingTheFocusReachesThePageAsAWindowFocus) {
  start_and_load();
  js("window.__focus = []; for (const kind of ['focus', 'blur']) window.addEventListener(kind, () => window.__focus.push(kind)); return true;");
  GtkWidget* window = host->window();
  // Hands the event straight to the widget, so the test needs no window manager to move the focus.
  auto send_focus = [&](bool in) {
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    // gdk_event_free releases the event's window, so the event needs a reference of its own;
    // without it the real window would lose one.
    event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->focus_change.send_event = TRUE;
    event->focus_change.in = in;
    gtk_widget_send_focus_change(window, event);
    gdk_event_free(event);
  };
  // The page's last window event, once it is `kind`.
  auto page_sees = [&](const std::string& kind) {
    // With nothing recorded yet, at(-1) is undefined and becomes null, which equals neither kind,
    // so the wait goes on.
    return pump_until([&] { return js("return window.__focus.at(-1) ?? null;") == Json(kind); }, 10s);
  };
  // Away to another program and back, twice: each return reaches the page as a window focus.
  for (int round = 1; round <= 2; ++round) {
    // Starts with the loss, so that the gain after it is a real change even if the window already
    // had the focus. Waiting for each kind before sending the next keeps the rounds apart: in
    // round two the last entry is still "focus" until the new "blur" arrives.
    send_focus(false);
    EXPECT_TRUE(page_sees("blur")) << "round " << round << ": " << js("return window.__focus;").dump();
    send_focus(true);
    EXPECT_TRUE(page_sees("focus")) << "round " << round << ": " << js("return window.__focus;").dump();
  }
}

TEST_F(DesktopHostTest, TheViewLoadsLocalFilesWithTheirHeaders) {
  TempDir game;
  fs::path icon = game.path() / "resource_packs" / "Pack" / "pack_icon.png";
  fs::create_directories(icon.parent_path());
  // A thousand letters are no real PNG, so the image type expected below cannot come from the
  // content. The round size makes the range arithmetic easy to check.
  std::ofstream(icon, std::ios::binary) << std::string(1000, 'p');
  app->services().local_file_roots = std::make_shared<FixedRootsProvider>(std::vector{game.path()});
  start_and_load();
  // Fetches a file from inside the page and reports status, headers and byte count, or {"failed":
  // true} when fetch itself rejects. The path is quoted as JSON first and then percent-encoded by
  // the page. 'no-store' keeps an earlier full answer from serving the range request.
  auto fetch = [&](const fs::path& path, const std::string& range) {
    return js(fmt::format(R"(let r;
        try {{ r = await fetch('local-file://localhost/icon?path=' + encodeURIComponent({}),
                                    {{ cache: 'no-store', headers: {} }}); }}
        catch (e) {{ return {{ failed: true }}; }}
        return {{ status: r.status, type: r.headers.get('content-type'), range: r.headers.get('content-range'),
                 size: (await r.arrayBuffer()).byteLength }};)",
                          json::to_compact(Json(path.string())),
                          range.empty() ? "{}" : fmt::format("{{ Range: '{}' }}", range)));
  };
  Json full = fetch(icon, "");
  EXPECT_EQ(full["status"], 200);
  EXPECT_EQ(full["type"], "image/png");
  EXPECT_EQ(full["size"], 1000);
  // Both ends of a byte range are included, so 0-99 is 100 bytes of the 1000, answered as partial
  // content with status 206.
  Json part = fetch(icon, "bytes=0-99");
  EXPECT_EQ(part["status"], 206);
  EXPECT_EQ(part["range"], "bytes 0-99/1000");
  EXPECT_EQ(part["size"], 100);
  // A refused path is a plain 404 without CORS headers: the page sees the load fail.
  EXPECT_EQ(fetch(game.path() / "resource_packs", ""), (Json{{"failed", true}}));
}

TEST_F(DesktopHostTest, ADoublePressOnTheTitleTogglesMaximisedAndOnTheVersionDoesNothing) {
  start_and_load();
  // The title bar is built by the interface's script and may not exist yet when the page counts as
  // loaded.
  ASSERT_TRUE(pump_until([&] { return js("return !!document.querySelector('.titlebar__title');") == Json(true); }));
  auto double_press = [&](const char* selector) {
    // A detail of 2 marks the second press of a double click, and bubbling lets a listener on a
    // parent element see it. One synthetic event is enough; no first press is sent.
    js(fmt::format("document.querySelector({}).dispatchEvent(new MouseEvent('mousedown', "
                   "{{ bubbles: true, button: 0, detail: 2 }}));",
                   json::to_compact(Json(selector))));
  };
  // Tried while the window is not maximised; the pause below leaves time for a wrong toggle to
  // take effect before the state is read.
  double_press(".titlebar__version");
  double_press(".titlebar__btn");
  pump_for(300ms);
  EXPECT_EQ(command("window_is_maximized"), (Json{{"value", false}}));
  double_press(".titlebar__title");
  ASSERT_TRUE(pump_until([&] { return command("window_is_maximized") == Json{{"value", true}}; }, 15s));
  double_press(".titlebar__logo");
  ASSERT_TRUE(pump_until([&] { return command("window_is_maximized") == Json{{"value", false}}; }, 15s));
}

TEST_F(DesktopHostTest, ThePageReachesOnlyTheGrantedHostOperations) {
  start_and_load();
  // Same reply shape as command(), but over the second channel, which takes an area and an
  // operation.
  auto host_call = [&](const char* area, const char* operation, const Json& args) {
    return js(fmt::format(R"(try {{
        return {{ value: await window.webkit.messageHandlers.tessalineHost.postMessage({{ area: {}, operation: {}, args: {} }}) }};
      }} catch (e) {{ return {{ error: String(e && e.message !== undefined ? e.message : e) }}; }})",
                          json::to_compact(Json(area)), json::to_compact(Json(operation)), json::to_compact(args)));
  };
  EXPECT_EQ(host_call("event", "listen", Json{{"event", "test-event"}}), (Json{{"value", nullptr}}));
  EXPECT_TRUE(host->page_listens("test-event"));
  EXPECT_EQ(host_call("event", "unlisten", Json{{"event", "test-event"}}), (Json{{"value", nullptr}}));
  EXPECT_FALSE(host->page_listens("test-event"));
  for (const char* operation : {"set-title", "set-focus", "toggle-maximize", "show", "set-size"}) {
    Json refused = host_call("window", operation, Json::object());
    ASSERT_TRUE(refused.contains("error")) << operation;
    // The message has to name what was refused, for example "window.set-title", and not just fail
    // in some way.
    EXPECT_NE(refused["error"].get<std::string>().find(std::string("window.") + operation), std::string::npos);
  }
  // The refused set-title must have had no effect either.
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(host->window())), "Tessaline");
  // Shell opening follows its default rule.
  EXPECT_EQ(host_call("shell", "open", Json{{"path", "https://x.y/"}}), (Json{{"value", nullptr}}));
  EXPECT_TRUE(host_call("shell", "open", Json{{"path", "file:///etc/passwd"}}).contains("error"));
  using Call = platform::RecordingShellOpener::Call;
  // One entry: the web address went through, while the file address was stopped before the opener.
  EXPECT_EQ(shell->calls(), (std::vector<Call>{{"open_url", "https://x.y/"}}));
}

TEST_F(DesktopHostTest, ANewWindowLinkOfThePageOpensInTheBrowserAndTheViewStays) {
  start_and_load();
  ASSERT_TRUE(pump_until([&] { return js("return !!document.body;") == Json(true); }));
  js(R"(for (const href of ['https://x.y', 'javascript:x']) {
          const a = document.createElement('a');
          a.href = href;
          a.target = '_blank';
          document.body.appendChild(a);
          a.click();
          a.remove();
        })");
  // Returns at the first recorded call. The extra pause after it gives a wrong second call, for
  // the script link, time to show up in the list.
  pump_until([&] { return !shell->calls().empty(); }, 5s);
  pump_for(300ms);
  using Call = platform::RecordingShellOpener::Call;
  EXPECT_EQ(shell->calls(), (std::vector<Call>{{"open_url", "https://x.y/"}}));
  EXPECT_EQ(js("return location.href;"), Json(kAppPageUri));
}

TEST_F(DesktopHostTest, NewWindowRequestsOpenWebAddressesInTheBrowserOnly) {
  start_and_load();
  // The first address is in mixed case to show that scheme and host come out in lower case, while
  // the path stays as it is; the second must not reach the opener at all.
  js("window.open('HTTPS://Example.ORG/page', '_blank'); window.open('file:///etc/passwd', '_blank');");
  pump_until([&] { return !shell->calls().empty(); }, 5s);
  pump_for(300ms);
  using Call = platform::RecordingShellOpener::Call;
  EXPECT_EQ(shell->calls(), (std::vector<Call>{{"open_url", "https://example.org/page"}}));
  EXPECT_EQ(js("return location.href;"), Json(kAppPageUri));
}

TEST_F(DesktopHostTest, TheZoomFollowsUiScaleAtStartAndAfterEveryReload) {
  auto set_scale = [&](int scale) {
    return app->commands().call("settings_set", Json{{"key", "uiScale"}, {"value", scale}}).value();
  };
  // Called directly on this thread, before the window is started, so the host has to pick the
  // setting up by itself: 110 percent becomes a zoom level of 1.1.
  ASSERT_EQ(set_scale(110), Json(true));
  ASSERT_TRUE(host->start());
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(host->view()), 1.1) << "zoomed before the page loads";
  ASSERT_TRUE(pump_until([&] { return host->page_loaded(); }));
  // Spoils the zoom by hand, so that only a fresh application during the reload can bring 1.1
  // back.
  webkit_web_view_set_zoom_level(host->view(), 1.0);
  webkit_web_view_reload(host->view());
  // 1.05 lies between the spoiled 1.0 and the expected 1.1, so the wait ends on the change and the
  // exact value is checked afterwards.
  EXPECT_TRUE(pump_until([&] { return webkit_web_view_get_zoom_level(host->view()) > 1.05; }, 20s));
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(host->view()), 1.1);
  // The window's zoom is set on the main loop, which this thread runs.
  std::atomic<bool> restored{false};
  std::thread restore([&] { restored = set_scale(100) == Json(true); });
  // EXPECT and not ASSERT: leaving the test here with the thread unjoined would end the whole
  // process. Joining before pumping would block the loop that the command is waiting for.
  EXPECT_TRUE(pump_until([&] { return restored.load(); }, 10s));
  restore.join();
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(host->view()), 1.0);
}

TEST_F(DesktopHostTest, WindowCloseEndsTheApplicationPromptly) {
  start_and_load();
  int stops = 0;
  app->services().hooks.stop_folder_watcher = [&] { ++stops; };
  auto started = std::chrono::steady_clock::now();
  // Sent from a second thread because run() occupies this one until the application ends.
  std::thread closer([&] { EXPECT_EQ(app->commands().call("window_close").value(), Json()); });
  int code = host->run();
  auto elapsed = std::chrono::steady_clock::now() - started;
  closer.join();
  EXPECT_EQ(code, 0);
  // Closing the window has to run the shutdown hook exactly once; TearDown's own shutdown comes
  // after this check.
  EXPECT_EQ(stops, 1);
  // The exit is asked for 1.5 s after the reply; the slack covers a slow, loaded machine.
  EXPECT_LE(elapsed, 1500ms + 3500ms);
  EXPECT_EQ(host->window(), nullptr);
}

// ------------------------------------------------------------------ the program's own exit

// A window listed a moment ago can be gone by the next request about it (the program makes and
// destroys windows as it starts and ends): the request then fails with BadWindow, over which the
// default handlers (Xlib's, and GDK's once the toolkit is up) would end the test process. Each
// call checks its own result instead.
int keep_going_on_x_error(Display*, XErrorEvent*) { return 0; }

// The program's window "main" on the X display, found by its process id.
class ProgramWindow {
 public:
  // The display is opened before the handler is swapped, following the order of the members. Xlib
  // has one error handler for the whole process, so the old one is kept and put back.
  ProgramWindow() : display_(XOpenDisplay(nullptr)), previous_handler_(XSetErrorHandler(keep_going_on_x_error)) {}
  ~ProgramWindow() {
    // Closing can still deliver errors of earlier requests, so the tolerant handler stays in place
    // until the connection is gone.
    if (display_) XCloseDisplay(display_);
    XSetErrorHandler(previous_handler_);
  }
  bool open() const { return display_ != nullptr; }

  // The shown top-level window of the process, or none.
  std::optional<Window> shown_of(pid_t pid) {
    const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Only direct children of the root window are searched, not windows nested deeper.
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display_, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                             &data) == Success && data) {
        // Xlib hands out 32-bit properties as an array of longs, which are 64 bits wide on 64-bit
        // Linux, so the value is read as unsigned long and not as a 32-bit integer.
        const bool ours = items == 1 && format == 32 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid);
        XFree(data);
        XWindowAttributes attributes{};
        // A process can own several top-level windows, some of them never shown; IsViewable picks
        // one that is mapped.
        if (ours && XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable)
          found = children[i];
      }
    }
    if (children) XFree(children);
    return found;
  }

  // What a window manager sends when the user closes the window.
  void ask_to_close(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window, which is the program under test.
    XSendEvent(display_, window, False, NoEventMask, &event);
    // XSendEvent only queues the request. The test makes no further X call before it waits for the
    // exit, so without the flush the program might not get the message.
    XFlush(display_);
  }

 private:
  Display* display_;
  XErrorHandler previous_handler_;
};

// Runs the real program as a separate process, once for each way of ending it, and checks the exit
// status that the system reports.
TEST(DesktopProgram, ClosingTheWindowAndATerminationSignalBothExitWithZero) {
  ProgramWindow x;
  if (!x.open()) GTEST_SKIP() << "no display: run the tests under xvfb-run";
  TempDir temp;
  const fs::path home = temp.path() / "home";
  fs::create_directories(home);
  const std::vector<std::string> env = {
      "HOME=" + home.string(),
      "XDG_DATA_HOME=" + (home / "data").string(),
      "XDG_CACHE_HOME=" + (home / "cache").string(),
      "XDG_CONFIG_HOME=" + (home / "config").string(),
      "XDG_RUNTIME_DIR=" + home.string(),
      "TMPDIR=" + home.string(),
      "APPDATA=" + (home / "appdata").string(),
      "LOCALAPPDATA=" + (home / "localappdata").string(),
      "MAIN_VITE_SUPABASE_URL=http://127.0.0.1:9",
  };
  struct Case {
    const char* name;
    std::function<void(testing::ServedProgram&, Window)> end;
  } cases[] = {
      {"closing the window", [&](testing::ServedProgram&, Window window) { x.ask_to_close(window); }},
      {"SIGTERM", [](testing::ServedProgram& program, Window) { ::kill(program.pid(), SIGTERM); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new process for each case, but the same home directory, so the second start finds whatever
    // the first one left behind.
    testing::ServedProgram program(testing::ProgramStart{.home = home, .env = env, .serve = false});
    std::optional<Window> window;
    // Also stops when the process has died, so a crash at startup is reported at once with its
    // error output and not after a minute.
    ASSERT_TRUE(testing::eventually([&] { return (window = x.shown_of(program.pid())) || !program.alive(); }, 60s, 50ms))
        << program.errors();
    ASSERT_TRUE(window) << "the window never showed\n" << program.errors();
    c.end(program, *window);
    const auto status = program.wait_for_end(30s);
    ASSERT_TRUE(status) << "still running\n" << program.errors();
    // WIFEXITED matters for the signal: a process that SIGTERM simply kills has no exit code, so
    // passing means it handled the signal and ended by itself.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << testing::describe_wait_status(*status) << "\n" << program.errors();
  }
}

TEST(UriList, DroppedFilesBecomeLocalPaths) {
  // Comment lines and addresses other than file ones are dropped, the order is kept, and percent
  // escapes are decoded bytewise: %20 is a space, and %C3%A9 the two UTF-8 bytes of é.
  EXPECT_EQ(paths_from_uri_list("file:///home/u/My%20Pack.mcpack\r\n# comment\r\nhttps://example.org/x\r\n"
                                "file:///tmp/%C3%A9.zip\r\n"),
            (std::vector<std::string>{"/home/u/My Pack.mcpack", "/tmp/é.zip"}));
  EXPECT_TRUE(paths_from_uri_list("").empty());
}

}  // namespace
}  // namespace tessaline::host
