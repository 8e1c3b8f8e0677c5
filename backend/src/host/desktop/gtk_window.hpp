#pragma once

// Window "main" and the file dialogs on GTK. Every call may come from any thread; the work is
// done on the main thread.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <memory>

#include "host/desktop/main_queue.hpp"
#include "platform/file_dialogs.hpp"
#include "platform/window_port.hpp"

namespace tessaline::host {

class GtkWindowPort final : public platform::WindowPort {
 public:
  GtkWindowPort(std::shared_ptr<MainQueue> queue, GtkWindow* window, WebKitWebView* view,
                std::function<void(int)> exit);
  ~GtkWindowPort() override;

  Status minimize() override;
  Status maximize() override;
  Status unmaximize() override;
  Result<bool> is_maximized() override;
  Result<bool> is_minimized() override;
  Result<bool> is_visible() override;
  Status show() override;
  Status bring_to_front() override;
  Status close() override;
  Status set_zoom(double factor) override;
  Result<platform::OsTheme> theme() override;
  void request_exit(int code) override;

  // Main thread only: the window is gone (destroyed by close or by the desktop).
  void forget_window();
  // Main thread only: stops following the desktop's theme settings (the host is ending).
  void disconnect_settings();
  // Main thread only: toggles maximised, as a double press on the drag region does.
  void toggle_maximize();

 private:
  void connect_signals();
  // Runs the action on the main thread while the window exists.
  Status act(std::function<void()> action);
  bool maximized_now() const;
  void set_maximized(bool on);
  platform::OsTheme current_theme() const;
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static void on_theme_setting(GObject*, GParamSpec*, gpointer self);

  std::shared_ptr<MainQueue> queue_;
  GtkWindow* window_;
  WebKitWebView* view_;
  std::function<void(int)> exit_;
  bool iconified_ = false;
  // Without a window manager that maximises, the window is maximised by hand.
  bool self_maximized_ = false;
  GdkRectangle restore_ {};
  int last_width_ = 0;
  int last_height_ = 0;
  platform::OsTheme last_theme_ = platform::OsTheme::Dark;
  gulong settings_handlers_[2] = {0, 0};
  std::shared_ptr<platform::ThemeSource> portal_;
};

class GtkFileDialogs final : public platform::FileDialogs {
 public:
  explicit GtkFileDialogs(std::shared_ptr<MainQueue> queue) : queue_(std::move(queue)) {}
  platform::DialogAnswer show(const platform::DialogRequest& request) override;
  // The application is ending: dialogs still open answer "cancelled".
  void cancel_all();

  struct Pending;

 private:
  std::shared_ptr<MainQueue> queue_;
  std::mutex mutex_;
  std::vector<std::weak_ptr<Pending>> pending_;
};

}  // namespace tessaline::host
