#pragma once

// The updater component: built from the configuration (release manifest addresses, release key,
// install folder), it reads the release manifest, downloads and verifies packages, and installs
// them. Its texts are the ones the interface shows after "Update failed".

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/http_client.hpp"
#include "support/result.hpp"
#include "updater/release_manifest.hpp"

namespace tessaline::updater {

class InstallSteps;

// A release package is at most this large (declared or received).
inline constexpr std::uint64_t kMaxPackageBytes = 256ULL * 1024 * 1024;
// A release manifest is a small JSON file.
inline constexpr std::size_t kMaxManifestBytes = 1024 * 1024;

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // release manifest addresses, tried in order
  std::string public_key;              // base64 of the minisign public-key file
  std::string running_version;
  std::optional<std::filesystem::path> install_root;  // found from the running program when absent
  std::string installer_command;                       // empty: the folder swap
  std::shared_ptr<InstallSteps> steps;
  // Set when the application stops: transfers end.
  std::shared_ptr<std::atomic<bool>> cancel;
  // The most a package may bring (tests use a small one).
  std::uint64_t max_package_bytes = kMaxPackageBytes;
};

// Called once per received chunk, before it is kept: its length and the announced total.
using ChunkCallback = std::function<void(std::uint64_t chunk, std::optional<std::uint64_t> total)>;

using PackageBytes = std::shared_ptr<const std::string>;

// "404 Not Found": the status with its standard reason phrase.
std::string status_with_reason(long status);
// The Content-Length header as the download reads it: visible ASCII and an unsigned 64-bit
// decimal number, else none.
std::optional<std::uint64_t> parse_content_length(std::string_view value);

class UpdaterInstance {
 public:
  // Fails with "Updater does not have any endpoints set." without a manifest address, and when
  // the release key is missing or unreadable.
  static Result<UpdaterInstance> build(const UpdaterSettings& settings);

  // The newer release, none, or the reason the manifest could not be had.
  Result<std::optional<UpdateDescription>> check() const;
  // Receives the package into `file` (made anew, nothing of it held in memory) and verifies it
  // against the update's signature; on any failure no file is left. A package past
  // `max_package_bytes`, declared or received, fails with "Update package is larger than
  // allowed" at that point.
  Status download(const UpdateDescription& update, const std::filesystem::path& file,
                  const ChunkCallback& on_chunk) const;
  // Whether the bytes carry a valid signature of the configured key.
  Status verify(std::string_view signature, std::string_view bytes) const;
  // Verifies again, then replaces the install folder (or runs the configured installer); gives
  // the program a restart starts, bin/tessaline of the install folder.
  Result<std::filesystem::path> install(const UpdateDescription& update, const PackageBytes& bytes) const;

 private:
  explicit UpdaterInstance(UpdaterSettings settings);
  Result<std::optional<UpdateDescription>> check_endpoint(const std::string& address) const;

  UpdaterSettings settings_;
  http::Client client_;
};

}  // namespace tessaline::updater
