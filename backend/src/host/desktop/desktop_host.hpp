#pragma once

// The desktop host: window "main" as a GTK window with a WebKitGTK view. The interface files
// come from the app scheme, commands arrive as script messages with replies, events go out by
// a dispatch call in the page, and the "local-file" scheme serves the user's files.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace tessaline {
class App;
}

namespace tessaline::host {

inline constexpr const char* kAppScheme = "tessaline-app";
inline constexpr const char* kAppPageUri = "tessaline-app://localhost/index.html";
inline constexpr const char* kDragRegionAttribute = "data-tessaline-drag-region";

struct DesktopOptions {
  std::vector<std::string> args;
  // Runs on the main thread once window "main" is the services' window.
  std::function<void()> on_window_ready;
  // Keeps no browser storage (tests); the interface's storage persists otherwise.
  bool ephemeral = false;
};

class DesktopHost {
 public:
  DesktopHost(App& app, DesktopOptions options);
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  // Initialises GTK (false without a display).
  static bool init_toolkit();
  // Creates the hidden window and its view and starts loading the page.
  Status start();
  // Runs the event loop until the application exits; returns the exit code.
  int run();

  GtkWidget* window() const;
  WebKitWebView* view() const;
  // Whether the page has finished loading at least once.
  bool page_loaded() const;
  // Whether the page in the view listens to the event (a back-end event or file drops).
  bool page_listens(std::string_view event) const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// GTK set-up, the window, its event loop; returns the process's exit code.
int run_desktop(App& app, DesktopOptions options);
// The same, under the name the program looks up when it loads the desktop library.
using RunDesktopEntry = int (*)(App* app, DesktopOptions* options);
inline constexpr const char* kRunDesktopSymbol = "tessaline_run_desktop";

// The local paths of a text/uri-list (file: URIs only), in order.
std::vector<std::string> paths_from_uri_list(const std::string& uri_list);

}  // namespace tessaline::host
