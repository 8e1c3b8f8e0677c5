#include "backup/connection/connect.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "account/auth_validation.hpp"
#include "backup/connection/connection.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "backup/connection/provider_access.hpp"
#include "backup/repository/remote_summary.hpp"
#include "backup/connection/retry.hpp"
#include "backup/synced_settings.hpp"
#include "support/ids.hpp"

namespace tessaline::backup {
namespace {

constexpr std::string_view kInvalidAttemptCode = "invalid_attempt";
constexpr std::string_view kCallbackPath = "/byos/callback";
constexpr std::string_view kReturnText = "You can close this window and return to Tessaline.";

std::string simple_uuid() {
  std::string id = new_uuid_v4();
  std::erase(id, '-');
  return id;
}

std::optional<ByosProvider> provider_of_state(std::string_view state) {
  const auto colon = state.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto key = state.substr(0, colon);
  for (auto provider : {ByosProvider::google_drive, ByosProvider::onedrive, ByosProvider::dropbox})
    if (provider_key(provider) == key) return provider;
  return std::nullopt;
}

// The second word of the request line, or "/" when it has none.
std::string request_target(std::string_view line) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  std::size_t i = 0;
  for (int word = 0; word < 2; ++word) {
    while (i < line.size() && is_space(line[i])) ++i;
    const std::size_t begin = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    if (word == 1 && i > begin) return std::string(line.substr(begin, i - begin));
  }
  return "/";
}

LoopbackReply reply(int status, std::string reason, std::string body, bool ends) {
  return {.status = status, .reason = std::move(reason), .body = std::move(body), .ends = ends};
}

std::string failure_text(std::string_view code) { return std::string(byos_connection_error_message(code)); }

}  // namespace

std::string_view provider_label(ByosProvider provider) {
  switch (provider) {
    case ByosProvider::google_drive: return "Google Drive";
    case ByosProvider::onedrive: return "OneDrive";
    case ByosProvider::dropbox: return "Dropbox";
  }
  return "Google Drive";
}

std::string_view provider_key(ByosProvider provider) {
  switch (provider) {
    case ByosProvider::google_drive: return "google_drive";
    case ByosProvider::onedrive: return "onedrive";
    case ByosProvider::dropbox: return "dropbox";
  }
  return "google_drive";
}

std::shared_ptr<StorageConnection> StorageConnection::create(Parts parts) {
  return std::shared_ptr<StorageConnection>(new StorageConnection(std::move(parts)));
}

// The port is closed once the service is gone (the listener's own thread does not wait for itself).
StorageConnection::~StorageConnection() { listener_.stop(); }

void StorageConnection::stop_listener() {
  ListenerStop previous;
  {
    std::lock_guard lock(listener_mutex_);
    previous = std::exchange(listener_, ListenerStop());
    listener_port_.reset();
  }
  previous.stop();
}

std::optional<std::uint16_t> StorageConnection::listener_port() const {
  std::lock_guard lock(listener_mutex_);
  if (listener_.ended()) return std::nullopt;
  return listener_port_;
}

void StorageConnection::publish(const CommandResult& result) const {
  emit_connect_result(parts_.service->event_sink(), ByosExportResult{result.success, result.message});
}

Result<ConnectStart> StorageConnection::start_provider_connect(ByosProvider provider) {
  ByosService& service = *parts_.service;
  // A newer connect replaces the older one, listener included: Dropbox's fixed port is free again.
  stop_listener();

  auto operation = begin_connection_operation(service);
  if (!operation) return fail(failure_text(operation.error()));
  auto exchange = service.lock_connection_exchange();
  if (!service.operation_slot_free()) return fail(std::string(kConnectBusyText));
  if (provider == ByosProvider::onedrive) return fail(std::string(kOneDriveConnectText));

  auto status = call_connection_service(service, {{"action", "status"}}, *operation);
  if (!status) return fail(failure_text(status.error()));

  const std::string state = std::string(provider_key(provider)) + ":" + new_uuid_v4();
  const std::string verifier = simple_uuid() + simple_uuid();
  const std::string challenge = pkce_code_challenge(verifier);

  const std::uint16_t port = provider == ByosProvider::dropbox ? parts_.options.dropbox_port : 0;
  const std::string address = fmt::format("127.0.0.1:{}", port);
  auto listener = CallbackListener::bind(port);
  if (!listener)
    return fail(fmt::format("Could not start the local {} sign-in listener ({}): {}. Close any conflicting app and try again.",
                            provider_label(provider), address, listener.error()));
  const std::uint16_t bound = (*listener)->port();
  if (bound == 0) return fail(std::string("Could not read the local sign-in listener's address."));
  const std::string redirect_uri = fmt::format("http://127.0.0.1:{}{}", bound, kCallbackPath);

  std::weak_ptr<StorageConnection> weak = weak_from_this();
  auto stop = serve_oauth_loopback_callback(
      std::move(*listener),
      [weak, state, provider](std::optional<std::string> line) {
        auto self = weak.lock();
        if (!self) return reply(400, "Bad request", "Bad request.", true);
        return self->answer_loopback_request(line, state, provider);
      },
      [weak, state, provider] {
        if (auto self = weak.lock()) self->loopback_window_ended(state, provider);
      },
      parts_.options.limits);
  {
    std::lock_guard lock(listener_mutex_);
    listener_ = stop;
    listener_port_ = bound;
  }

  service.with_connection_runtime([&](ByosConnectionRuntime& runtime) {
    runtime.connect_attempt = ConnectAttempt{operation->account_id, state, verifier, operation->revision};
  });

  const std::uint64_t revision = status->connection ? status->connection->revision : 0;
  Json start = {{"action", "start"},         {"provider", std::string(provider_key(provider))},
                {"state", state},            {"codeChallenge", challenge},
                {"redirectUri", redirect_uri}, {"revision", revision}};
  auto started = call_connection_service(service, start, *operation);
  if (!started) {
    complete_pending_connect(service, state);
    // The failed attempt's listener goes at once, so that its port is free for the next one.
    stop.stop();
    return fail(failure_text(started.error()));
  }
  set_pending_connect(service, PendingConnectState{.provider = provider,
                                                   .state = state,
                                                   .created_at = service.byos_now_ms(),
                                                   .redirect_uri = redirect_uri});
  return ConnectStart{.message = std::string(kConnectStartedText), .auth_url = started->auth_url};
}

CommandResult StorageConnection::complete_provider_connect(ByosProvider provider, const std::string& code) {
  ByosService& service = *parts_.service;
  auto attempt = service.with_connection_runtime(
      [](ByosConnectionRuntime& runtime) { return std::exchange(runtime.connect_attempt, std::nullopt); });

  auto run = [&]() -> Status {
    std::unique_lock exchange = service.lock_connection_exchange();
    if (!attempt) return fail(std::string(kInvalidAttemptCode));
    const ConnectionOperation operation{attempt->account_id, attempt->revision};
    Json body = {{"action", "complete"}, {"code", code}, {"state", attempt->state}, {"codeVerifier", attempt->code_verifier}};
    auto completed = call_connection_service(service, body, operation);
    if (!completed) return fail(completed.error());
    if (!completed->connection || completed->connection->provider != provider)
      return fail(std::string(kInvalidAttemptCode));
    if (auto owned = set_credential_owner(service, attempt->account_id); !owned) return owned;
    if (auto recorded = refresh_connection_identity(service, operation, *completed); !recorded) return recorded;

    service.change_settings([provider](ByosCloudSettings& settings) {
      settings.provider = provider;
      settings.enabled = true;
    });
    // Best effort: the account's copy catches up at the next change.
    if (parts_.synced_settings) (void)push_synced_byos_settings(service, *parts_.synced_settings);

    if (auto same = ensure_connection_unchanged(service, attempt->account_id, attempt->revision); !same) return same;
    service.rearm_startup_check();
    exchange.unlock();

    ProviderSource source = parts_.summary_provider;
    if (!source) {
      source = [weak = std::weak_ptr(parts_.service)]() -> Result<std::shared_ptr<CloudStorageProvider>> {
        auto alive = weak.lock();
        if (!alive) return fail(std::string(kNoCloudStorageText));
        auto handle = with_provider_retry(*alive);
        if (!handle) return fail(handle.error());
        return std::shared_ptr<CloudStorageProvider>(std::move(*handle));
      };
    }
    (void)refresh_remote_snapshot_summary(service, source);
    return ensure_connection_unchanged(service, attempt->account_id, attempt->revision);
  };
  auto done = run();
  if (attempt) complete_pending_connect(service, attempt->state);
  if (done) return {.success = true, .message = fmt::format("{} connected to your account.", provider_label(provider))};
  return {.success = false, .message = failure_text(done.error())};
}

void StorageConnection::handle_storage_callback(const std::string& url) {
  auto parsed = Url::parse(url);
  if (!parsed) return;
  const ProviderCallbackParams params = parse_oauth_callback_query(*parsed);
  if (!params.state) return;
  auto pending = take_pending_connect(*parts_.service);
  // Only the connect this app started, for the provider it started it with.
  if (!pending || pending->state != *params.state) return;
  if (provider_of_state(*params.state) != pending->provider) return;
  if (params.provider && *params.provider != pending->provider) return;
  if (params.error) {
    complete_pending_connect(*parts_.service, pending->state);
    publish({.success = false, .message = *params.error});
    return;
  }
  if (!params.code) return;
  publish(complete_provider_connect(pending->provider, *params.code));
}

LoopbackReply StorageConnection::answer_loopback_request(const std::optional<std::string>& line,
                                                         const std::string& state, ByosProvider provider) {
  ByosService& service = *parts_.service;
  const std::string label = html_escape(provider_label(provider));
  if (!line) return reply(400, "Bad request", "Bad request.", false);
  auto url = Url::parse("http://127.0.0.1" + request_target(*line));
  if (!url) return reply(400, "Bad URL", "Bad request URL.", false);
  if (url->path() != kCallbackPath) return reply(404, "Not found", "Not found.", false);

  const ProviderCallbackParams params = parse_oauth_callback_query(*url);
  auto invalid = [] { return reply(400, "Invalid state", "Invalid authorization state.", false); };
  if (!params.state || *params.state != state) return invalid();
  auto pending = take_pending_connect(service);
  if (!pending || pending->state != state) return invalid();

  if (params.error) {
    complete_pending_connect(service, state);
    publish({.success = false, .message = *params.error});
    return reply(400, "Sign-in failed",
                 fmt::format("<h1>{} sign-in failed</h1><p>{}</p>", label, html_escape(*params.error)), true);
  }
  if (!params.code) return reply(400, "Missing code", "<h1>Missing authorization code</h1>", true);

  pending = take_pending_connect(service);
  if (!pending || pending->state != state) {
    if (pending) set_pending_connect(service, std::nullopt);
    publish({.success = false, .message = std::string(kStateMismatchText)});
    return reply(400, "State mismatch", "<h1>Authorization state mismatch</h1>", true);
  }

  const CommandResult result = complete_provider_connect(provider, *params.code);
  publish(result);
  if (result.success)
    return reply(200, "OK", fmt::format("<h1>{} connected</h1><p>{}</p>", label, kReturnText), true);
  return reply(500, "Connection failed", fmt::format("<h1>{} connection failed</h1><p>{}</p>", label, kReturnText),
               true);
}

void StorageConnection::loopback_window_ended(const std::string& state, ByosProvider provider) {
  auto pending = take_pending_connect(*parts_.service);
  if (!pending || pending->state != state) return;
  complete_pending_connect(*parts_.service, state);
  publish({.success = false, .message = fmt::format("{} sign-in timed out. Please try again.", provider_label(provider))});
}

}  // namespace tessaline::backup
