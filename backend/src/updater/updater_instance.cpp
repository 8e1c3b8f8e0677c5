#include "updater/updater_instance.hpp"

#include <charconv>
#include <utility>

#include <fmt/format.h>

#include "support/encoding.hpp"
#include "support/file_store.hpp"
#include "support/ids.hpp"
#include "support/log.hpp"
#include "updater/minisign.hpp"
#include "updater/update_package.hpp"

namespace tessaline::updater {
namespace fs = std::filesystem;

namespace {

constexpr std::pair<long, std::string_view> kReasons[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Payload Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Entity"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

}  // namespace

std::string status_with_reason(long status) {
  for (const auto& [code, reason] : kReasons)
    if (code == status) return fmt::format("{} {}", status, reason);
  return std::to_string(status);
}

std::optional<std::uint64_t> parse_content_length(std::string_view value) {
  if (value.empty()) return std::nullopt;
  for (char c : value)
    if (c < 0x21 || c > 0x7e) return std::nullopt;
  std::uint64_t number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return number;
}

UpdaterInstance::UpdaterInstance(UpdaterSettings settings) : settings_(std::move(settings)) {}

Result<UpdaterInstance> UpdaterInstance::build(const UpdaterSettings& settings) {
  bool any = false;
  for (const auto& address : settings.endpoints) any = any || !address.empty();
  if (!any) return fail("Updater does not have any endpoints set.");
  if (settings.public_key.empty()) return fail("the release public key is not set");
  if (auto key = parse_public_key(settings.public_key); !key) return fail(std::move(key.error()));
  return UpdaterInstance(settings);
}

Result<std::optional<UpdateDescription>> UpdaterInstance::check() const {
  std::string last_error;
  for (const auto& address : settings_.endpoints) {
    if (address.empty()) continue;
    auto found = check_endpoint(address);
    if (found) return found;
    last_error = std::move(found.error());
  }
  return fail(std::move(last_error));
}

Result<std::optional<UpdateDescription>> UpdaterInstance::check_endpoint(const std::string& address) const {
  http::Request request = http::get(address);
  request.limits = http::hosted_request_limits();
  request.header("Accept", "application/json");
  request.cancel = settings_.cancel;
  request.max_body_bytes = kMaxManifestBytes;
  auto response = client_.send(request);
  if (!response && response.error().kind == http::FailureKind::too_large)
    return fail("the release manifest is larger than allowed");
  if (!response) {
    logf("[updater] no reply to the update check: {}", response.error().text);
    if (response.error().kind == http::FailureKind::aborted) return fail(std::move(response.error().text));
    return fail(http::no_reply_text(response.error(), "the update service"));
  }
  if (!response->ok())
    return fail("Release manifest request failed with status: " + status_with_reason(response->status));
  return read_release_manifest(response->body, settings_.running_version);
}

Status UpdaterInstance::verify(std::string_view signature, std::string_view bytes) const {
  return verify_package(settings_.public_key, signature, bytes);
}

Result<fs::path> UpdaterInstance::install(const UpdateDescription& update, const PackageBytes& bytes) const {
  if (!bytes || bytes->empty()) return fail("the update package is empty");
  if (auto verified = verify(update.signature, *bytes); !verified) return fail(std::move(verified.error()));
  // Every road refuses a rollback: the release must be newer than this program, and the
  // package must hold the release it claims to be.
  if (auto newer = refuse_rollback(update.version, settings_.running_version); !newer)
    return fail(std::move(newer.error()));
  auto root = find_install_root(settings_.install_root);
  if (!root) return fail("Updater unavailable: " + root.error());
  InstallSteps& steps = *settings_.steps;
  if (!settings_.installer_command.empty()) {
    if (auto checked = check_package_version(bytes, update.version, steps); !checked)
      return fail(std::move(checked.error()));
    // The configured installer takes the package as a file and the folder to install into.
    fs::path package = fs::temp_directory_path() / fmt::format("tessaline-update-{}.zip", encoding::to_hex(random_bytes(6)));
    auto written = real_store_file_system()->write_synced(package, *bytes);
    if (!written) return fail("the update package cannot be handed to the installer: " + written.error());
    auto ran = steps.run_installer({settings_.installer_command, package.string(), root->string()});
    std::error_code ec;
    fs::remove(package, ec);
    if (!ran) return fail(std::move(ran.error()));
    return *root / kProgramPath;
  }
  auto staged = stage_package(bytes, *root, update.version, steps);
  if (!staged) return fail(std::move(staged.error()));
  if (auto swapped = swap_install_folder(*staged, *root, steps); !swapped) return fail(std::move(swapped.error()));
  return *root / kProgramPath;
}

}  // namespace tessaline::updater
