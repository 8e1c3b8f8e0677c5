#include "app/page_grants.hpp"

#include <fnmatch.h>

#include <algorithm>
#include <initializer_list>

#include <fmt/format.h>

#include "support/text.hpp"
#include "support/url.hpp"

namespace tessaline {
namespace {

using namespace grant_area;

// The grants the application declares, by role; each resolves to one record per operation.
struct Grant {
  std::string_view area;
  std::initializer_list<std::string_view> operations;
};

// The default sets of the core areas.
const Grant kAppDefaults{kApp,
                         {"version", "name", "identifier", "package-type", "shell-version", "register-listener",
                          "remove-listener", "supports-multiple-windows"}};
const Grant kEventDefaults{kEvent, {"listen", "unlisten", "emit", "emit-to"}};
const Grant kImageDefaults{kImage, {"new", "from-bytes", "from-path", "rgba", "size"}};
const Grant kMenuDefaults{kMenu,
                          {"new", "append", "prepend", "insert", "remove", "remove-at", "items", "get", "popup",
                           "create-default", "set-as-app-menu", "set-as-window-menu", "set-as-windows-menu",
                           "set-as-help-menu", "text", "set-text", "is-enabled", "set-enabled", "set-accelerator",
                           "is-checked", "set-checked", "set-icon"}};
const Grant kPathDefaults{kPath,
                          {"resolve-directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
                           "is-absolute"}};
const Grant kResourcesDefaults{kResources, {"close"}};
const Grant kTrayDefaults{kTray,
                          {"new", "get-by-id", "remove-by-id", "set-icon", "set-menu", "set-tooltip", "set-title",
                           "set-visible", "set-temp-dir-path", "set-icon-as-template", "set-icon-with-as-template",
                           "set-show-menu-on-left-click"}};
const Grant kWebviewDefaults{kWebview,
                             {"get-all-webviews", "webview-position", "webview-size", "internal-toggle-devtools"}};
// Queries only, and the maximise toggle of the drag region (not the general one).
const Grant kWindowDefaults{kWindow,
                            {"get-all-windows", "scale-factor", "inner-position", "outer-position", "inner-size",
                             "outer-size", "is-fullscreen", "is-minimized", "is-maximized", "is-focused",
                             "is-decorated", "is-resizable", "is-maximizable", "is-minimizable", "is-closable",
                             "is-visible", "is-enabled", "is-always-on-top", "title", "theme", "current-monitor",
                             "primary-monitor", "available-monitors", "monitor-from-point", "cursor-position",
                             "activity-name", "scene-identifier", "internal-toggle-maximize"}};

const Grant kDeclared[] = {
    // 1. the core's combined default set
    kAppDefaults, kEventDefaults, kImageDefaults, kMenuDefaults, kPathDefaults, kResourcesDefaults, kTrayDefaults,
    kWebviewDefaults, kWindowDefaults,
    // 2., 3. the window's and the events' default sets once more
    kWindowDefaults, kEventDefaults,
    // 4. the window actions the title bar needs
    {kWindow, {"minimize", "maximize", "unmaximize", "close", "start-dragging", "is-maximized"}},
    // 5. native dialogs
    {kDialog, {"open", "save", "message"}},
    // 6. shell opening, held by two grants
    {kShell, {"open"}},
    {kShell, {"open"}},
    // 7. the updater
    {kUpdater, {"check", "download", "install", "download-and-install"}},
    // 8. deep links
    {kDeepLink, {"get-current"}},
};

std::vector<GrantEntry> resolve() {
  std::vector<GrantEntry> entries;
  for (const auto& grant : kDeclared) {
    for (auto operation : grant.operations) {
      auto found = std::find_if(entries.begin(), entries.end(), [&](const GrantEntry& entry) {
        return entry.area == grant.area && entry.operation == operation;
      });
      if (found == entries.end()) {
        entries.push_back({std::string(grant.area), std::string(operation), {}});
        found = entries.end() - 1;
      }
      found->records.push_back({true, {"main"}});
    }
  }
  std::sort(entries.begin(), entries.end(), [](const GrantEntry& a, const GrantEntry& b) {
    return std::tie(a.area, a.operation) < std::tie(b.area, b.operation);
  });
  return entries;
}

bool matches_window(const GrantRecord& record, const std::string& label) {
  return std::any_of(record.window_patterns.begin(), record.window_patterns.end(),
                     [&](const std::string& pattern) { return ::fnmatch(pattern.c_str(), label.c_str(), 0) == 0; });
}

}  // namespace

const GrantTable& GrantTable::application() {
  static const GrantTable table(resolve());
  return table;
}

const GrantEntry* GrantTable::find(std::string_view area, std::string_view operation) const {
  auto found = std::lower_bound(entries_.begin(), entries_.end(), std::pair{area, operation},
                                [](const GrantEntry& entry, const std::pair<std::string_view, std::string_view>& key) {
                                  return std::pair<std::string_view, std::string_view>(entry.area, entry.operation) <
                                         key;
                                });
  if (found == entries_.end() || found->area != area || found->operation != operation) return nullptr;
  return &*found;
}

Status GrantTable::check(std::string_view area, std::string_view operation, const PageCaller& caller) const {
  const GrantEntry* entry = find(area, operation);
  if (!entry) return fail(fmt::format("{}.{} not allowed: no grant names it", area, operation));
  bool window_seen = false;
  for (const auto& record : entry->records) {
    if (!matches_window(record, caller.window_label)) continue;
    window_seen = true;
    if (!record.local_origin_only || caller.local_origin) return ok();
  }
  if (!window_seen)
    return fail(fmt::format("{}.{} not allowed on window \"{}\"", area, operation, caller.window_label));
  return fail(fmt::format("{}.{} not allowed for a page of another origin", area, operation));
}

std::string origin_of(std::string_view text) {
  auto url = Url::parse(text);
  if (!url) return {};
  auto host = url->host();
  if (!host || host->empty()) return {};
  std::string origin = fmt::format("{}://{}", url->scheme(), *host);
  if (auto port = url->port()) origin += fmt::format(":{}", *port);
  return origin;
}

bool is_local_page_origin(std::string_view origin, std::span<const std::string> local_origins) {
  std::string normalized = origin_of(origin);
  if (normalized.empty()) return false;
  return std::any_of(local_origins.begin(), local_origins.end(),
                     [&](const std::string& local) { return origin_of(local) == normalized; });
}

}  // namespace tessaline
