#pragma once

// Which of the hosts' own page-side operations (window control, events, dialogs, shell opening
// and the like) the page may call, from which window and origin. The application's commands are
// not in this table and need no grant.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace tessaline {

// Areas of the hosts' page-side operations.
namespace grant_area {
inline constexpr std::string_view kApp = "app";
inline constexpr std::string_view kDeepLink = "deep-link";
inline constexpr std::string_view kDialog = "dialog";
inline constexpr std::string_view kEvent = "event";
inline constexpr std::string_view kImage = "image";
inline constexpr std::string_view kMenu = "menu";
inline constexpr std::string_view kPath = "path";
inline constexpr std::string_view kResources = "resources";
inline constexpr std::string_view kShell = "shell";
inline constexpr std::string_view kTray = "tray";
inline constexpr std::string_view kUpdater = "updater";
inline constexpr std::string_view kWebview = "webview";
inline constexpr std::string_view kWindow = "window";
}  // namespace grant_area

// One grant through which an operation is allowed.
struct GrantRecord {
  bool local_origin_only = true;            // the page served from the application's own files
  std::vector<std::string> window_patterns;  // glob patterns of window labels
};

struct GrantEntry {
  std::string area;
  std::string operation;
  std::vector<GrantRecord> records;
};

// Where a page-side call comes from.
struct PageCaller {
  std::string window_label;
  bool local_origin = false;
};

class GrantTable {
 public:
  // The application's resolved table: every allowed operation for window "main" at the local
  // origin; nothing denied and nothing scoped.
  static const GrantTable& application();

  std::span<const GrantEntry> entries() const { return entries_; }
  const GrantEntry* find(std::string_view area, std::string_view operation) const;
  // Passes when a record of the operation matches the caller's window and origin; otherwise the
  // refusal that the page's call fails with.
  Status check(std::string_view area, std::string_view operation, const PageCaller& caller) const;

 private:
  explicit GrantTable(std::vector<GrantEntry> entries) : entries_(std::move(entries)) {}
  std::vector<GrantEntry> entries_;
};

// Whether a page origin ("scheme://host[:port]") is one of the hosts' own: the interface scheme
// at localhost, or the loopback origin that served the page. Compared without letter case in
// scheme and host.
bool is_local_page_origin(std::string_view origin, std::span<const std::string> local_origins);
// The origin of an address ("scheme://host[:port]"), or "" when it has none.
std::string origin_of(std::string_view url);

}  // namespace tessaline
