#pragma once

// The hosts' own page-side operations that the interface uses: listening to events (the
// back end's and the window's file drops), the drag region's move and maximise toggle, and
// opening a link of a new-window anchor. Each call is checked against the page's grants first;
// the application's commands never come here.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/page_grants.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline {
struct Services;
}

namespace tessaline::host {

// The event name under which the page listens to files dragged over and dropped on the window.
inline constexpr std::string_view kDragDropEvent = "tessaline://drag-drop";

class PageOperations {
 public:
  // What the host's window does for the drag region; unset where the host has no window.
  struct WindowActions {
    std::function<void()> start_dragging;
    std::function<void()> toggle_maximize;
  };

  PageOperations(Services& services, WindowActions actions);

  // Whether the grants allow the operation for the caller; the refusal text otherwise.
  Status check(const PageCaller& caller, std::string_view area, std::string_view operation) const;
  // One call of the page: refused unless the grant table allows it for the caller, then done.
  // Replies null, or the error the page's call fails with.
  Result<Json> call(const PageCaller& caller, std::string_view area, std::string_view operation, const Json& args);

  // Whether the page listens to the event (a back-end event name, or kDragDropEvent).
  bool listening(std::string_view event) const;
  // A new page in the view: its listeners are gone.
  void forget_listeners();

 private:
  Services& services_;
  WindowActions actions_;
  mutable std::mutex mutex_;
  std::map<std::string, int, std::less<>> listeners_;
};

}  // namespace tessaline::host
