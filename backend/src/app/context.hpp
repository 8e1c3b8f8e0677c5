#pragma once

// The configuration the program carries from its build: identity, window "main", the page's
// security, the deep-link scheme, the updater's endpoint and key, the package information, the
// default window icon, the page's grants and the interface files. Built once at start and
// read-only from then on.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace tessaline {

class Endpoints;
class GrantTable;
namespace host {
struct EmbeddedFileRecord;
}

inline constexpr std::string_view kProductName = "Tessaline";
inline constexpr std::string_view kAppVersion = "2.2.1";

// A window the program opens. Only the attributes that differ from a desktop window's usual
// behaviour, and those a host reads, are listed.
struct WindowRecord {
  std::string label = "main";
  std::string title{kProductName};
  std::string page = "index.html";
  double width = 1440.0;
  double height = 900.0;
  double min_width = 960.0;
  double min_height = 600.0;
  bool open_at_start = false;  // the set-up step opens it
  bool visible = false;        // shown once the page has loaded
  bool decorations = false;    // the page draws its own title bar
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool shadow = true;
  bool focus = true;
  bool file_drop = true;        // dropped files reach the page as paths
  bool zoom_hotkeys = false;    // the zoom follows uiScale only
  bool private_browsing = false;
  bool browser_extensions = false;
};

struct SecurityConfig {
  std::optional<std::string> content_security_policy;  // none: files are served as built
  bool freeze_prototype = false;
};

struct BuildConfig {
  std::string dev_url = "http://localhost:5173/";
  std::string frontend_dist = "../dist";
};

struct UpdaterConfig {
  // The signed release manifest; empty when this build has no release host.
  std::vector<std::string> endpoints;
  // The minisign public key (base64 of the key file); empty when not configured.
  std::string public_key;
};

struct PluginConfig {
  std::vector<std::string> deep_link_schemes = {"tessaline"};
  UpdaterConfig updater;
};

struct AppConfig {
  std::string product_name{kProductName};
  std::string version{kAppVersion};
  std::string identifier = "com.tessaline.app";
  std::vector<WindowRecord> windows;
  SecurityConfig security;
  BuildConfig build;
  std::vector<std::string> bundle_icons = {"icons/icon.png", "icons/icon.ico"};
  PluginConfig plugins;
};

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  bool operator==(const SemanticVersion&) const = default;
};
// "MAJOR.MINOR.PATCH" with plain decimal parts (no leading zeros, no pre-release or build part).
Result<SemanticVersion> parse_semantic_version(std::string_view text);

struct PackageInfo {
  std::string name{kProductName};
  SemanticVersion version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
};

// 32 × 32 pixels, 8-bit RGBA, rows from the top.
struct WindowIcon {
  std::uint32_t width = 32;
  std::uint32_t height = 32;
  std::span<const std::uint8_t> rgba;
};
// The pixels of the default window icon (4,096 bytes).
std::span<const std::uint8_t> default_window_icon_pixels();

struct AppContext {
  AppConfig config;
  PackageInfo package;
  WindowIcon default_icon;
  const GrantTable* grants = nullptr;
  std::span<const host::EmbeddedFileRecord> interface_files;

  // The first window record (the one the set-up step opens), or none.
  const WindowRecord* main_window() const { return config.windows.empty() ? nullptr : &config.windows.front(); }
};

// The key release packages must be signed with: the build's own whenever it has one; only a
// build without one (a test build) takes the endpoint table's "release-public-key".
std::string trusted_release_key(std::string_view build_key, const Endpoints& endpoints);

// Lays out the record from the build's constants; the release manifest address comes from the
// endpoint table and the release key from trusted_release_key.
AppContext generate_context(std::span<const host::EmbeddedFileRecord> interface_files, const Endpoints& endpoints);

// Runs `body` on a thread of its own with an 8 MiB stack and waits for it. Fails with
// "unable to create thread with 8MiB stack" when no such thread can be made.
Status run_on_large_stack(const std::function<void()>& body);

// generate_context on its own 8 MiB thread, as the start does.
Result<AppContext> build_context(const Endpoints& endpoints);

}  // namespace tessaline
