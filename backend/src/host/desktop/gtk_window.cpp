/*
 * Moves window commands, window queries and file dialogs from the calling thread onto the GTK main
 * thread through a shared MainQueue, and turns GTK signals into window events going the other way.
 * Commands pass through act() and queries through queue_->call; both test the window pointer
 * inside the queued work, so once forget_window() has cleared it they fail with kClosed. The
 * signal handlers keep the last size, theme and minimised flag, which later events and queries are
 * judged against. A file dialog instead posts its work and blocks on a future, which is fulfilled
 * by the user's response, by cancel_all() or by a queue that does not run the work.
 */
#include "host/desktop/gtk_window.hpp"

#include <gdk/gdkx.h>
// Xlib names a type "Status"; this file means the back end's.
#undef Status

#include <cstring>
#include <future>
#include <mutex>

namespace tessaline::host {
namespace {

// On X11 this asks whether the window manager advertises the maximise hint. Without it
// gtk_window_maximize() is a request that nobody carries out, so set_maximized() then sizes the
// window itself. Other display systems are taken to support it.
bool wm_can_maximize(GtkWindow* window) {
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_SCREEN(screen))
    return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT"));
#endif
  return true;
}

}  // namespace

GtkWindowPort::GtkWindowPort(std::shared_ptr<MainQueue> queue, GtkWindow* window, WebKitWebView* view,
                             std::function<void(int)> exit)
    : queue_(std::move(queue)), window_(window), view_(view), exit_(std::move(exit)),
      portal_(std::make_shared<platform::PortalThemeSource>()) {
  // Read before the signals are connected, so the first notification is compared with the real
  // theme and not with the Dark default. It uses portal_, which the initialiser list has already
  // set.
  last_theme_ = current_theme();
  connect_signals();
}

GtkWindowPort::~GtkWindowPort() = default;

// The settings object outlives the window, so its handlers, which hold a raw pointer to this port,
// do not go away when the window is destroyed. The destructor does not remove them, so this has to
// run before the port is freed. Zeroed ids make a second call do nothing.
void GtkWindowPort::disconnect_settings() {
  GtkSettings* settings = gtk_settings_get_default();
  for (gulong& id : settings_handlers_) {
    if (settings && id) g_signal_handler_disconnect(settings, id);
    id = 0;
  }
}

void GtkWindowPort::connect_signals() {
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  if (GtkSettings* settings = gtk_settings_get_default()) {
    settings_handlers_[0] =
        g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(on_theme_setting), this);
    settings_handlers_[1] = g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme_setting), this);
  }
}

void GtkWindowPort::forget_window() {
  window_ = nullptr;
  view_ = nullptr;
}

// A window maximised by hand is unknown to GTK, so either source counts.
bool GtkWindowPort::maximized_now() const {
  return window_ && (self_maximized_ || gtk_window_is_maximized(window_));
}

void GtkWindowPort::set_maximized(bool on) {
  if (!window_) return;
  if (wm_can_maximize(window_)) {
    if (on) gtk_window_maximize(window_);
    else gtk_window_unmaximize(window_);
    return;
  }
  // A repeated maximise must stop here: going on would overwrite restore_ with the already
  // enlarged geometry, and the user's own size would be lost.
  if (on == self_maximized_) return;
  if (on) {
    gtk_window_get_position(window_, &restore_.x, &restore_.y);
    gtk_window_get_size(window_, &restore_.width, &restore_.height);
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    // A window that is not yet realised has no GdkWindow, so the primary monitor stands in. That
    // may be null too, in which case the first monitor is tried, and failing that the fixed
    // 1440x900 area is used.
    GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                                     : gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area {0, 0, 1440, 900};
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    self_maximized_ = true;
    gtk_window_move(window_, area.x, area.y);
    gtk_window_resize(window_, area.width, area.height);
  } else {
    self_maximized_ = false;
    gtk_window_move(window_, restore_.x, restore_.y);
    gtk_window_resize(window_, restore_.width, restore_.height);
  }
}

void GtkWindowPort::toggle_maximize() { set_maximized(!maximized_now()); }

// The GTK settings are asked first and the portal only when they do not say dark, so the portal
// can turn light into dark but never the reverse. For example, "Adwaita-Dark" with the preference
// off is lowered to "adwaita-dark", matches the "-dark" ending and gives Dark without asking the
// portal.
platform::OsTheme GtkWindowPort::current_theme() const {
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  if (GtkSettings* settings = gtk_settings_get_default())
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name, nullptr);
  bool dark = prefer_dark;
  if (theme_name) {
    std::string name(theme_name);
    g_free(theme_name);
    for (char& c : name) c = static_cast<char>(g_ascii_tolower(c));
    dark = dark || name.ends_with("-dark") || name.ends_with(":dark");
  }
  if (!dark) {
    auto portal = portal_->current();
    dark = portal && *portal == platform::OsTheme::Dark;
  }
  return dark ? platform::OsTheme::Dark : platform::OsTheme::Light;
}

gboolean GtkWindowPort::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* self = static_cast<GtkWindowPort*>(data);
  // GTK reports moves and resizes with the same event, so the size is what tells them apart. From
  // 800x600, an event with 800x600 is Moved and one with 900x600 is Resized, even if the position
  // changed as well. The stored size starts at 0x0, so the first event counts as a resize.
  if (event->width != self->last_width_ || event->height != self->last_height_) {
    self->last_width_ = event->width;
    self->last_height_ = event->height;
    self->deliver({platform::WindowEvent::Kind::Resized, false, platform::OsTheme::Dark, event->width, event->height});
  } else {
    self->deliver({platform::WindowEvent::Kind::Moved});
  }
  // FALSE lets the other handlers of the event run, as in the handlers below.
  return FALSE;
}

gboolean GtkWindowPort::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<GtkWindowPort*>(data);
  // Other state changes, such as maximising, also arrive here and are ignored.
  if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
    self->iconified_ = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    // Minimising and restoring count as a resize, as the watcher expects.
    self->deliver({platform::WindowEvent::Kind::Resized, false, platform::OsTheme::Dark, self->last_width_,
                   self->last_height_});
  }
  return FALSE;
}

gboolean GtkWindowPort::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWindowPort*>(data)->deliver({platform::WindowEvent::Kind::Focused, true});
  return FALSE;
}

gboolean GtkWindowPort::on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWindowPort*>(data)->deliver({platform::WindowEvent::Kind::Focused, false});
  return FALSE;
}

void GtkWindowPort::on_theme_setting(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkWindowPort*>(data);
  auto theme = self->current_theme();
  // Two settings lead to this handler and one theme switch may change both, so only a change in
  // the resulting theme is delivered.
  if (theme == self->last_theme_) return;
  self->last_theme_ = theme;
  self->deliver({platform::WindowEvent::Kind::ThemeChanged, false, theme});
}

namespace {
constexpr const char* kClosed = "window not found: main";
}

// The pointers are tested on the main thread, right before the action, because the window may be
// destroyed between the request and its turn in the queue. Actions can therefore use window_ and
// view_ without checks of their own.
Status GtkWindowPort::act(std::function<void()> action) {
  auto done = queue_->call<bool>([this, action]() -> Result<bool> {
    if (!window_ || !view_) return fail(kClosed);
    action();
    return true;
  });
  if (!done) return fail(done.error());
  return ok();
}

Status GtkWindowPort::minimize() {
  return act([this] {
    gtk_window_iconify(window_);
  });
}

Status GtkWindowPort::maximize() {
  return act([this] {
    set_maximized(true);
  });
}

Status GtkWindowPort::unmaximize() {
  return act([this] {
    set_maximized(false);
  });
}

Result<bool> GtkWindowPort::is_maximized() {
  return queue_->call<bool>([this]() -> Result<bool> {
    if (!window_) return fail(kClosed);
    return maximized_now();
  });
}

Result<bool> GtkWindowPort::is_minimized() {
  return queue_->call<bool>([this]() -> Result<bool> {
    if (!window_) return fail(kClosed);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    bool iconified = gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED);
    // Either source is enough: the GDK state needs a realised window, while the flag holds what
    // the last state event said.
    return iconified || iconified_;
  });
}

Result<bool> GtkWindowPort::is_visible() {
  return queue_->call<bool>([this]() -> Result<bool> {
    if (!window_) return fail(kClosed);
    return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window_)));
  });
}

Status GtkWindowPort::show() {
  return act([this] {
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_window_present(window_);
  });
}

Status GtkWindowPort::bring_to_front() {
  return act([this] {
    gtk_window_deiconify(window_);
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_window_present(window_);
  });
}

Status GtkWindowPort::close() {
  return act([this] {
    // Destroying directly emits no "delete-event", so no handler can refuse the close.
    gtk_widget_destroy(GTK_WIDGET(window_));
  });
}

Status GtkWindowPort::set_zoom(double factor) {
  return act([this, factor] {
    webkit_web_view_set_zoom_level(view_, factor);
  });
}

Result<platform::OsTheme> GtkWindowPort::theme() {
  return queue_->call<platform::OsTheme>([this]() -> Result<platform::OsTheme> {
    if (!window_) return fail(kClosed);
    return current_theme();
  });
}

void GtkWindowPort::request_exit(int code) {
  // The callback is copied so that the queued work does not depend on this port still existing.
  // The work is posted without waiting for it to run.
  auto exit = exit_;
  if (!queue_->post([exit, code](bool ran) {
        if (ran && exit) exit(code);
      }))
    return;  // the loop has already ended: the application is exiting
}

// One dialog's answer, given once: by the dialog or by the application ending.
struct GtkFileDialogs::Pending {
  std::once_flag once;
  std::promise<platform::DialogAnswer> promise;
  // A promise throws when set twice, so the first answer wins and later ones are dropped. If
  // cancel_all() answers first and the user then accepts a file, those paths are ignored.
  void set_value(platform::DialogAnswer answer) {
    std::call_once(once, [&] { promise.set_value(std::move(answer)); });
  }
};

void GtkFileDialogs::cancel_all() {
  std::vector<std::weak_ptr<Pending>> pending;
  {
    std::lock_guard lock(mutex_);
    // The list is taken out under the lock and answered after its release, so waiting callers are
    // not woken while the mutex is held. This releases the callers but does not close the dialogs.
    pending.swap(pending_);
  }
  for (auto& weak : pending)
    if (auto slot = weak.lock()) slot->set_value(std::nullopt);
}

// Blocks the caller until there is an answer. It must not be called on the main thread, whose loop
// has to deliver the dialog's response.
platform::DialogAnswer GtkFileDialogs::show(const platform::DialogRequest& request) {
  auto answer = std::make_shared<Pending>();
  auto future = answer->promise.get_future();
  {
    std::lock_guard lock(mutex_);
    // Finished dialogs leave expired entries behind; dropping them here keeps the list from
    // growing.
    std::erase_if(pending_, [](const auto& weak) { return weak.expired(); });
    pending_.push_back(answer);
  }
  // The request is captured by value because cancel_all() can release the caller, and with it the
  // original request, while this work is still queued.
  bool posted = queue_->post([request, answer](bool ran) {
    if (!ran) {
      answer->set_value(std::nullopt);
      return;
    }
    using platform::DialogKind;
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
    if (request.kind == DialogKind::OpenFolder || request.kind == DialogKind::OpenFolders)
      action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    if (request.kind == DialogKind::SaveFile) action = GTK_FILE_CHOOSER_ACTION_SAVE;
    // No owner window: the dialog is not modal to window "main".
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(request.title.empty() ? nullptr : request.title.c_str(),
                                                               nullptr, action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(
        chooser, request.kind == DialogKind::OpenFiles || request.kind == DialogKind::OpenFolders);
    if (request.kind == DialogKind::SaveFile) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      if (!request.proposed_name.empty()) gtk_file_chooser_set_current_name(chooser, request.proposed_name.c_str());
    }
    for (const auto& filter : request.filters) {
      GtkFileFilter* gtk_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
      for (const auto& extension : filter.extensions) {
        // Patterns match letter case exactly: offer any mix of cases.
        std::string pattern = "*.";
        // For example, "mp3" becomes "*.[mM][pP]3".
        for (char c : extension) {
          if (g_ascii_isalpha(c)) {
            pattern += '[';
            pattern += g_ascii_tolower(c);
            pattern += g_ascii_toupper(c);
            pattern += ']';
          } else {
            pattern += c;
          }
        }
        gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
      }
      // The chooser takes over the new filter's floating reference, so it is not released here.
      gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
    // A signal handler carries only a raw pointer, so a heap copy of the shared pointer keeps the
    // pending answer alive until the response, which deletes it.
    auto* slot = new std::shared_ptr<Pending>(answer);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* native, gint response, gpointer data) {
                       auto* promise = static_cast<std::shared_ptr<Pending>*>(data);
                       platform::DialogAnswer result;
                       // Any other response leaves the answer empty, meaning cancelled. Accepting
                       // only non-local items gives a list with no paths instead, which is a
                       // different answer.
                       if (response == GTK_RESPONSE_ACCEPT) {
                         std::vector<std::string> paths;
                         GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(native));
                         for (GSList* item = files; item; item = item->next) {
                           // Items that are not local files are left out.
                           if (gchar* path = g_file_get_path(G_FILE(item->data))) {
                             paths.emplace_back(path);
                             g_free(path);
                           }
                         }
                         g_slist_free_full(files, g_object_unref);
                         result = std::move(paths);
                       }
                       (*promise)->set_value(std::move(result));
                       delete promise;
                       // Native dialogs are not owned by GTK, so this drops the reference obtained
                       // at creation.
                       g_object_unref(native);
                     }),
                     slot);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  });
  // The refused work will never set the answer, so waiting on the future could block for good.
  if (!posted) return std::nullopt;
  return future.get();
}

}  // namespace tessaline::host
