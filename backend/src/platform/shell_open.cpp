#include "platform/shell_open.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <signal.h>

#include <fstream>

#include "platform/session_bus.hpp"
#include "support/json.hpp"

namespace tessaline::platform {
namespace {

// Runs in the started program between fork and exec (only async-signal-safe calls). This
// process holds SIGINT, SIGTERM and SIGHUP back on every thread, and a mask survives exec: a
// browser started from here would otherwise ignore Ctrl-C, hang-up and logout for good.
void clear_inherited_signals(gpointer) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal == SIGKILL || signal == SIGSTOP) continue;
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
      ::sigaction(signal, &default_action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The program the desktop opens the address with: the handler of its scheme, else the default
// program of what it points to.
GAppInfo* default_handler(const char* uri, GError** error) {
  GAppInfo* app = nullptr;
  if (gchar* scheme = g_uri_parse_scheme(uri)) {
    if (*scheme != '\0') app = g_app_info_get_default_for_uri_scheme(scheme);
    g_free(scheme);
  }
  if (app) return app;
  GFile* file = g_file_new_for_uri(uri);
  app = g_file_query_default_handler(file, nullptr, error);
  g_object_unref(file);
  return app;
}

Status launch_uri(const char* uri) {
  GError* error = nullptr;
  GAppInfo* app = default_handler(uri, &error);
  if (!app) {
    std::string text = error ? error->message : "no program opens this address";
    g_clear_error(&error);
    return fail(text);
  }
  GList uris{const_cast<char*>(uri), nullptr, nullptr};
  // Every handler the desktop names is a desktop entry; anything else launches as GIO would.
  const gboolean launched =
      G_IS_DESKTOP_APP_INFO(app)
          ? g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(app), &uris, nullptr, G_SPAWN_SEARCH_PATH,
                                                      clear_inherited_signals, nullptr, nullptr, nullptr, &error)
          : g_app_info_launch_uris(app, &uris, nullptr, &error);
  g_object_unref(app);
  if (!launched) {
    std::string text = error ? error->message : "no program opens this address";
    g_clear_error(&error);
    return fail(text);
  }
  return ok();
}

std::string file_uri(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* uri = g_file_get_uri(file);
  std::string out(uri);
  g_free(uri);
  g_object_unref(file);
  return out;
}

}  // namespace

Status GioShellOpener::open_path(const std::string& path) {
  if (path.empty()) return fail("no path to open");
  return launch_uri(file_uri(path).c_str());
}

Status GioShellOpener::open_url(const std::string& url) {
  if (url.empty()) return fail("no address to open");
  return launch_uri(url.c_str());
}

Status GioShellOpener::reveal(const std::string& path) {
  if (path.empty()) return fail("no path to show");
  GDBusConnection* bus = existing_session_bus();
  if (!bus) return fail("no session bus to reach a file manager");
  std::string uri = file_uri(path);
  const gchar* uris[] = {uri.c_str(), nullptr};
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    std::string text = error ? error->message : "the file manager did not answer";
    g_clear_error(&error);
    return fail(text);
  }
  g_variant_unref(reply);
  return ok();
}

Status RecordingShellOpener::record(const char* action, const std::string& target, bool fails) {
  std::lock_guard lock(mutex_);
  calls_.push_back({action, target});
  if (fails) return fail(std::string(action) + " failed");
  return ok();
}

Status RecordingShellOpener::open_path(const std::string& path) { return record("open_path", path, open_fails_); }
Status RecordingShellOpener::open_url(const std::string& url) { return record("open_url", url, open_fails_); }
Status RecordingShellOpener::reveal(const std::string& path) { return record("reveal", path, reveal_fails_); }

std::vector<RecordingShellOpener::Call> RecordingShellOpener::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void RecordingShellOpener::set_reveal_fails(bool fails) {
  std::lock_guard lock(mutex_);
  reveal_fails_ = fails;
}

void RecordingShellOpener::set_open_fails(bool fails) {
  std::lock_guard lock(mutex_);
  open_fails_ = fails;
}

Status LoggingShellOpener::append(const char* action, const std::string& target) {
  Json line = Json::object();
  line["action"] = action;
  line["target"] = target;
  std::lock_guard lock(mutex_);
  std::ofstream out(file_, std::ios::app | std::ios::binary);
  out << json::to_compact(line) << "\n";
  out.flush();
  if (!out) return fail("cannot write " + file_);
  return ok();
}

Status LoggingShellOpener::open_path(const std::string& path) { return append("open_path", path); }
Status LoggingShellOpener::open_url(const std::string& url) { return append("open_url", url); }
Status LoggingShellOpener::reveal(const std::string& path) { return append("reveal", path); }

}  // namespace tessaline::platform
