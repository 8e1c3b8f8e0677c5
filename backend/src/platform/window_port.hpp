#pragma once

// Window "main" as the back end sees it: actions, questions and its events. The desktop host
// drives a GTK window; the serve host a stand-in whose visibility follows the open pages.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/result.hpp"

namespace tessaline::platform {

enum class OsTheme { Light, Dark };

struct WindowEvent {
  enum class Kind { Resized, Focused, ThemeChanged, Shown, Hidden, Moved, CloseRequested, Destroyed };
  Kind kind;
  bool focused = false;          // Focused: gained (true) or lost
  OsTheme theme = OsTheme::Dark; // ThemeChanged: the new theme
  int width = 0;                 // Resized: the new inner size
  int height = 0;
};

using WindowListener = std::function<void(const WindowEvent&)>;

class WindowPort {
 public:
  virtual ~WindowPort() = default;

  virtual Status minimize() = 0;
  virtual Status maximize() = 0;
  virtual Status unmaximize() = 0;
  virtual Result<bool> is_maximized() = 0;
  virtual Result<bool> is_minimized() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Status show() = 0;
  // Un-minimises, shows and focuses the window, in this order.
  virtual Status bring_to_front() = 0;
  virtual Status close() = 0;
  virtual Status set_zoom(double factor) = 0;
  // The theme the desktop applies to the window.
  virtual Result<OsTheme> theme() = 0;
  // Ends the application through its ordinary exit with the code.
  virtual void request_exit(int code) = 0;

  // Listeners run on the thread that delivers the event (the window's event loop).
  std::uint64_t subscribe(WindowListener listener);
  void unsubscribe(std::uint64_t id);

 protected:
  void deliver(const WindowEvent& event);

 private:
  std::mutex listeners_mutex_;
  std::uint64_t next_listener_ = 1;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<WindowListener>>> listeners_;
};

// The theme of the desktop session: the appearance portal's color-scheme when it answers.
class ThemeSource {
 public:
  virtual ~ThemeSource() = default;
  virtual Result<OsTheme> current() = 0;
};

// org.freedesktop.portal.Settings, key org.freedesktop.appearance color-scheme (1 = dark).
class PortalThemeSource final : public ThemeSource {
 public:
  Result<OsTheme> current() override;
};

// The serve host's window: visible while a page holds the event stream open, minimised and
// maximised as asked, closing ends the process through the exit callback.
class HeadlessWindow final : public WindowPort {
 public:
  HeadlessWindow(std::shared_ptr<ThemeSource> theme, std::function<void(int)> exit);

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
  Result<OsTheme> theme() override;
  void request_exit(int code) override;

  // Forgets the exit callback (its owner is going away); waits for a call in progress.
  void clear_exit();
  // The serve host reports how many pages listen; 0 hides the window, more shows it.
  void set_page_count(std::size_t pages);
  double zoom() const;

 private:
  std::shared_ptr<ThemeSource> theme_;
  std::mutex exit_mutex_;
  std::function<void(int)> exit_;
  mutable std::mutex mutex_;
  std::size_t pages_ = 0;
  bool minimized_ = false;
  bool maximized_ = false;
  bool closed_ = false;
  double zoom_ = 1.0;
};

// A window for tests: answers from settable state, records every action, and lets the test
// deliver window events.
class RecordingWindow final : public WindowPort {
 public:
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
  Result<OsTheme> theme() override;
  void request_exit(int code) override;

  void emit(const WindowEvent& event) { deliver(event); }
  std::vector<std::string> actions() const;
  std::vector<int> exit_requests() const;
  double zoom() const;
  void set_maximized(bool value);
  void set_minimized(bool value);
  void set_visible(bool value);
  void set_theme(Result<OsTheme> value);
  // Makes every action and question fail with the text.
  void set_failure(std::optional<std::string> text);

 private:
  Status act(const char* name);
  mutable std::mutex mutex_;
  std::vector<std::string> actions_;
  std::vector<int> exits_;
  bool maximized_ = false;
  bool minimized_ = false;
  bool visible_ = true;
  double zoom_ = 1.0;
  Result<OsTheme> theme_ = OsTheme::Dark;
  std::optional<std::string> failure_;
};

}  // namespace tessaline::platform
