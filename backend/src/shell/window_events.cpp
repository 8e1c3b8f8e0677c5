#include "shell/window_events.hpp"

#include "shell/shell_services.hpp"
#include "platform/shell_open.hpp"
#include "support/task_pool.hpp"
#include "support/url.hpp"

namespace tessaline {

std::string resolve_theme_name(ShellServices& services) {
  auto window = services.window;
  if (!window) return "dark";
  auto theme = window->theme();
  if (!theme) return "dark";
  return *theme == platform::OsTheme::Dark ? "dark" : "light";
}

std::string active_theme(ShellServices& services) {
  std::string setting = services.hooks.theme_setting ? services.hooks.theme_setting() : "dark";
  if (setting == "dark" || setting == "light") return setting;
  if (setting == "system") return resolve_theme_name(services);
  return "dark";
}

double zoom_for_ui_scale(int ui_scale) {
  if (ui_scale == 90 || ui_scale == 100 || ui_scale == 110) return ui_scale / 100.0;
  return 1.0;
}

void on_page_load(ShellServices& services) {
  auto window = services.window;
  if (!window) return;
  int scale = services.hooks.ui_scale ? services.hooks.ui_scale() : 100;
  (void)window->set_zoom(zoom_for_ui_scale(scale));
  (void)window->show();
}

namespace {

void start_game_status_check(ShellServices& services) {
  auto check = services.hooks.check_game_status;
  if (!check) return;
  if (!services.blocking || !services.blocking->post(check)) check();
}

}  // namespace

void on_window_event(ShellServices& services, const platform::WindowEvent& event) {
  using Kind = platform::WindowEvent::Kind;
  switch (event.kind) {
    case Kind::Resized:
    case Kind::Shown:
    case Kind::Hidden: {
      if (services.hooks.update_watcher_for_window) services.hooks.update_watcher_for_window();
      auto window = services.window;
      if (event.kind == Kind::Resized && window) {
        auto minimized = window->is_minimized();
        if (minimized && !*minimized) start_game_status_check(services);
      }
      break;
    }
    case Kind::Focused:
      if (services.hooks.update_watcher_for_window) services.hooks.update_watcher_for_window();
      if (event.focused) start_game_status_check(services);
      break;
    case Kind::ThemeChanged: {
      std::string setting = services.hooks.theme_setting ? services.hooks.theme_setting() : "dark";
      if (setting == "system" && services.events)
        services.events->emit("theme:changed", Json(event.theme == platform::OsTheme::Dark ? "dark" : "light"));
      break;
    }
    default:
      break;
  }
}

void attach_main_window(ShellServices& services, std::shared_ptr<platform::WindowPort> window) {
  services.window = window;
  ShellServices* s = &services;
  window->subscribe([s](const platform::WindowEvent& event) { on_window_event(*s, event); });
}

}  // namespace tessaline

namespace tessaline {

bool open_new_window_address(ShellServices& services, std::string_view address) {
  auto url = Url::parse(address);
  if (!url || (url->scheme() != "http" && url->scheme() != "https")) return false;
  auto shell = services.shell;
  if (!shell) return false;
  (void)shell->open_url(url->href());
  return true;
}

void open_main_window(ShellServices& services, std::shared_ptr<platform::WindowPort> window) {
  // The zoom of the set-up step; every page load applies it again.
  int scale = services.hooks.ui_scale ? services.hooks.ui_scale() : 100;
  (void)window->set_zoom(zoom_for_ui_scale(scale));
  attach_main_window(services, std::move(window));
}

}  // namespace tessaline
