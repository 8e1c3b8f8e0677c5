#include "platform/shell_open.hpp"

#include <gio/gio.h>

#include <fstream>

#include "platform/session_bus.hpp"
#include "support/json.hpp"

namespace tessaline::platform {
namespace {

Status launch_uri(const char* uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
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
