#pragma once

// Window "main" and the services that follow it: the folder watcher runs only while the window
// is visible and not minimised, the game status is re-checked when the user comes back, and
// desktop theme changes reach the page while the theme setting is "system".

#include <memory>
#include <string>
#include <string_view>

#include "platform/window_port.hpp"

namespace tessaline {

struct ShellServices;

// "dark" or "light": the theme the desktop applies to the window; "dark" without a window or
// when the question fails.
std::string resolve_theme_name(ShellServices& services);
// theme_get_active: the setting "dark" or "light" as it is, "system" resolved, anything else "dark".
std::string active_theme(ShellServices& services);

// uiScale 90, 100 or 110 give their factor; anything else 1.0.
double zoom_for_ui_scale(int ui_scale);
// The page finished loading: zoom from the settings' uiScale, then show the window.
void on_page_load(ShellServices& services);

void on_window_event(ShellServices& services, const platform::WindowEvent& event);

// The new-window handler of window "main": an http or https address (the scheme in any letter
// case) opens in the system's browser in its normal written form; anything else opens nothing.
// No second window is ever made. True when an address was handed on.
bool open_new_window_address(ShellServices& services, std::string_view address);
// Makes the window the services' window "main" and attaches on_window_event to it.
void attach_main_window(ShellServices& services, std::shared_ptr<platform::WindowPort> window);
// A host's window "main" as the set-up step makes it: zoomed by the settings' uiScale, then
// attached.
void open_main_window(ShellServices& services, std::shared_ptr<platform::WindowPort> window);

}  // namespace tessaline
