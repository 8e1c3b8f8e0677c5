#include "platform/window_port.hpp"

#include <algorithm>

#include <gio/gio.h>

#include "platform/session_bus.hpp"

namespace tessaline::platform {

std::uint64_t WindowPort::subscribe(WindowListener listener) {
  std::lock_guard lock(listeners_mutex_);
  auto id = next_listener_++;
  listeners_.emplace_back(id, std::make_shared<WindowListener>(std::move(listener)));
  return id;
}

void WindowPort::unsubscribe(std::uint64_t id) {
  std::lock_guard lock(listeners_mutex_);
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void WindowPort::deliver(const WindowEvent& event) {
  std::vector<std::shared_ptr<WindowListener>> targets;
  {
    std::lock_guard lock(listeners_mutex_);
    for (const auto& entry : listeners_) targets.push_back(entry.second);
  }
  for (const auto& target : targets) (*target)(event);
}

Result<OsTheme> PortalThemeSource::current() {
  GDBusConnection* bus = existing_session_bus();
  if (!bus) return fail("no session bus to ask for the theme");
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
      "Read", g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    std::string text = error ? error->message : "the appearance portal did not answer";
    g_clear_error(&error);
    return fail(text);
  }
  // The value arrives as a variant, wrapped once more by older portals.
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(value);
    g_variant_unref(value);
    value = inner;
  }
  bool dark = value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) && g_variant_get_uint32(value) == 1;
  if (value) g_variant_unref(value);
  g_variant_unref(reply);
  return dark ? OsTheme::Dark : OsTheme::Light;
}

HeadlessWindow::HeadlessWindow(std::shared_ptr<ThemeSource> theme, std::function<void(int)> exit)
    : theme_(std::move(theme)), exit_(std::move(exit)) {}

Status HeadlessWindow::minimize() {
  {
    std::lock_guard lock(mutex_);
    if (minimized_) return ok();
    minimized_ = true;
  }
  deliver({WindowEvent::Kind::Resized});
  return ok();
}

Status HeadlessWindow::maximize() {
  {
    std::lock_guard lock(mutex_);
    maximized_ = true;
    minimized_ = false;
  }
  deliver({WindowEvent::Kind::Resized});
  return ok();
}

Status HeadlessWindow::unmaximize() {
  {
    std::lock_guard lock(mutex_);
    maximized_ = false;
    minimized_ = false;
  }
  deliver({WindowEvent::Kind::Resized});
  return ok();
}

Result<bool> HeadlessWindow::is_maximized() {
  std::lock_guard lock(mutex_);
  return maximized_;
}

Result<bool> HeadlessWindow::is_minimized() {
  std::lock_guard lock(mutex_);
  return minimized_;
}

Result<bool> HeadlessWindow::is_visible() {
  std::lock_guard lock(mutex_);
  return !closed_ && pages_ > 0;
}

Status HeadlessWindow::show() { return ok(); }

Status HeadlessWindow::bring_to_front() {
  bool was_minimized = false;
  {
    std::lock_guard lock(mutex_);
    was_minimized = std::exchange(minimized_, false);
  }
  if (was_minimized) deliver({WindowEvent::Kind::Resized});
  deliver({WindowEvent::Kind::Focused, true});
  return ok();
}

Status HeadlessWindow::close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return ok();
    closed_ = true;
  }
  deliver({WindowEvent::Kind::Destroyed});
  return ok();
}

Status HeadlessWindow::set_zoom(double factor) {
  std::lock_guard lock(mutex_);
  zoom_ = factor;
  return ok();
}

double HeadlessWindow::zoom() const {
  std::lock_guard lock(mutex_);
  return zoom_;
}

Result<OsTheme> HeadlessWindow::theme() {
  if (!theme_) return fail("no theme source");
  return theme_->current();
}

void HeadlessWindow::request_exit(int code) {
  std::lock_guard lock(exit_mutex_);
  if (exit_) exit_(code);
}

void HeadlessWindow::clear_exit() {
  std::lock_guard lock(exit_mutex_);
  exit_ = nullptr;
}

void HeadlessWindow::set_page_count(std::size_t pages) {
  bool shown = false;
  bool hidden = false;
  {
    std::lock_guard lock(mutex_);
    shown = pages_ == 0 && pages > 0;
    hidden = pages_ > 0 && pages == 0;
    pages_ = pages;
  }
  // A page that opens behaves like the window coming to the front; the last one leaving hides it.
  if (shown) {
    deliver({WindowEvent::Kind::Shown});
    deliver({WindowEvent::Kind::Focused, true});
  }
  if (hidden) deliver({WindowEvent::Kind::Hidden});
}

Status RecordingWindow::act(const char* name) {
  std::lock_guard lock(mutex_);
  actions_.emplace_back(name);
  if (failure_) return fail(*failure_);
  return ok();
}

Status RecordingWindow::minimize() {
  auto done = act("minimize");
  if (done) set_minimized(true);
  return done;
}

Status RecordingWindow::maximize() {
  auto done = act("maximize");
  if (done) set_maximized(true);
  return done;
}

Status RecordingWindow::unmaximize() {
  auto done = act("unmaximize");
  if (done) set_maximized(false);
  return done;
}

Result<bool> RecordingWindow::is_maximized() {
  std::lock_guard lock(mutex_);
  if (failure_) return fail(*failure_);
  return maximized_;
}

Result<bool> RecordingWindow::is_minimized() {
  std::lock_guard lock(mutex_);
  if (failure_) return fail(*failure_);
  return minimized_;
}

Result<bool> RecordingWindow::is_visible() {
  std::lock_guard lock(mutex_);
  if (failure_) return fail(*failure_);
  return visible_;
}

Status RecordingWindow::show() {
  auto done = act("show");
  if (done) set_visible(true);
  return done;
}

Status RecordingWindow::bring_to_front() {
  auto done = act("bring_to_front");
  if (done) {
    set_minimized(false);
    set_visible(true);
  }
  return done;
}

Status RecordingWindow::close() {
  auto done = act("close");
  if (done) set_visible(false);
  return done;
}

Status RecordingWindow::set_zoom(double factor) {
  auto done = act("set_zoom");
  std::lock_guard lock(mutex_);
  if (done) zoom_ = factor;
  return done;
}

Result<OsTheme> RecordingWindow::theme() {
  std::lock_guard lock(mutex_);
  return theme_;
}

void RecordingWindow::request_exit(int code) {
  std::lock_guard lock(mutex_);
  exits_.push_back(code);
}

std::vector<std::string> RecordingWindow::actions() const {
  std::lock_guard lock(mutex_);
  return actions_;
}

std::vector<int> RecordingWindow::exit_requests() const {
  std::lock_guard lock(mutex_);
  return exits_;
}

double RecordingWindow::zoom() const {
  std::lock_guard lock(mutex_);
  return zoom_;
}

void RecordingWindow::set_maximized(bool value) {
  std::lock_guard lock(mutex_);
  maximized_ = value;
}

void RecordingWindow::set_minimized(bool value) {
  std::lock_guard lock(mutex_);
  minimized_ = value;
}

void RecordingWindow::set_visible(bool value) {
  std::lock_guard lock(mutex_);
  visible_ = value;
}

void RecordingWindow::set_theme(Result<OsTheme> value) {
  std::lock_guard lock(mutex_);
  theme_ = std::move(value);
}

void RecordingWindow::set_failure(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(text);
}

}  // namespace tessaline::platform
