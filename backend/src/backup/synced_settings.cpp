/*
 * Carries the account's settings row between this device and one of two back ends: a REST table
 * reached with the session's token, or the application's web API through its worker client. Pushes
 * and pulls go through the store's read_row and write_row, so they need not know which back end
 * answers. Both read the settings revision before their slower work, so that a change made here
 * meanwhile is not taken for one already covered. A pull also compares the connection before and
 * after the read, and stores the row with pushes suppressed so that it is not sent straight back.
 */
#include "backup/synced_settings.hpp"

#include <functional>

#include <fmt/format.h>

#include "backup/connection/connection_runtime.hpp"
#include "backup/providers/provider.hpp"
#include "backup/service.hpp"
#include "support/encoding.hpp"
#include "support/log.hpp"
#include "sync/worker_api.hpp"

namespace tessaline::backup {

namespace {

constexpr std::string_view kObjectMediaType = "application/vnd.pgrst.object+json";

using http::is_success;

// The connection a pull started under; compared once the row has been read.
struct PullConnection {
  std::optional<std::string> key;
  std::uint64_t revision = 0;
  // Both fields count: the same key under another revision is a different connection.
  bool operator==(const PullConnection&) const = default;
};

PullConnection pull_connection(const ByosService& service) {
  auto snapshot = connection_snapshot(service);
  return {std::move(snapshot.key), snapshot.revision};
}

// The account's settings, stored unless they changed here since `revision` (false then: the
// change made here is the newer one, and it went to the account by itself). While pushes are
// suppressed, the store does not echo back.
bool store_pulled(ByosService& service, const ByosCloudSettings& settings, std::uint64_t revision) {
  // The flag has to be up before the store call, because push_to tests it first and returns ok
  // without sending anything.
  service.set_settings_push_suppressed(true);
  const bool stored = service.settings_port()->store_pulled_byos_settings(settings, revision);
  service.set_settings_push_suppressed(false);
  return stored;
}

}  // namespace

std::shared_ptr<SyncedSettingsStore> SyncedSettingsStore::hosted(std::string_view base_url,
                                                                 std::string publishable_key, http::Limits limits) {
  // The constructor is private, so std::make_shared could not reach it.
  std::shared_ptr<SyncedSettingsStore> store(new SyncedSettingsStore());
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  store->base_url_ = std::string(base_url);
  store->publishable_key_ = std::move(publishable_key);
  // Only this form fills http_; worker_ stays null, which is what sends read_row and write_row
  // down the REST path.
  store->http_.emplace(http::ClientOptions{.limits = limits});
  return store;
}

std::shared_ptr<SyncedSettingsStore> SyncedSettingsStore::web_api(std::shared_ptr<sync::WorkerApiClient> client) {
  std::shared_ptr<SyncedSettingsStore> store(new SyncedSettingsStore());
  // The client must not be null: worker_ alone selects the web API path, and http_ is left empty
  // here.
  store->worker_ = std::move(client);
  return store;
}

Result<http::Request> SyncedSettingsStore::rest_request(const CloudSession& session, std::string method,
                                                        std::string path) const {
  // Without the account's token nothing goes out: the publishable key alone reaches no row.
  if (!session.access_token || !sync::header_value_allowed(*session.access_token))
    return fail(std::string(sync::kNotSignedInText));
  http::Request request;
  request.method = std::move(method);
  // The path brings its own leading "/" and the base has lost its trailing ones, so base "b/" with
  // path "/t" gives "b/rest/v1/t".
  request.url = fmt::format("{}/rest/v1{}", base_url_, path);
  // A key that cannot stand in a header is left out rather than failing the request; an unusable
  // token has already failed it above.
  if (sync::header_value_allowed(publishable_key_)) request.apikey(publishable_key_);
  request.bearer(*session.access_token);
  // Our bearer token goes to this host only.
  request.follow_redirects = false;
  return request;
}

Result<std::optional<Json>> SyncedSettingsStore::read_row(const CloudSession& session) const {
  if (worker_) {
    // The session plays no part on this path, as the client gets only the method. A null reply
    // means the account has no row.
    auto value = sync::worker_byos_settings(*worker_, "GET");
    if (!value) return fail(std::move(value.error()));
    if (value->is_null()) return std::optional<Json>();
    return std::optional<Json>(std::move(*value));
  }
  const std::string user_id = session.account ? session.account->user_id : std::string();
  // The id is percent-encoded so that a character such as "&" stays part of the filter's value
  // instead of starting another query parameter.
  auto request = rest_request(session, "GET",
                              fmt::format("/{}?user_id=eq.{}", kSyncedSettingsTable, encoding::percent_encode(user_id)));
  if (!request) return fail(std::move(request.error()));
  // Asks for a single object; by default the REST service answers a query with an array, and the
  // parsed body is handed on as the row itself.
  request->header("Accept", std::string(kObjectMediaType));
  auto response = http_->send(*request);
  if (!response) return fail(transport_error(response.error(), sync::kCloudServiceName).message);
  // No row: 404, or 406 for the object media type with nothing to give.
  if (response->status == 404 || response->status == 406) return std::optional<Json>();
  if (!is_success(response->status)) return fail(provider_error_message(response->status, response->body).message);
  // Tested before parsing, since an empty body is not valid JSON and would turn "no row" into an
  // error.
  if (response->body.empty()) return std::optional<Json>();
  auto value = json::parse_text(response->body);
  if (!value) return fail(unreadable_reply(sync::kCloudServiceName, value.error()).message);
  if (value->is_null()) return std::optional<Json>();
  return std::optional<Json>(std::move(*value));
}

Status SyncedSettingsStore::write_row(const CloudSession& session, const Json& row) const {
  if (worker_) {
    auto stored = sync::worker_byos_settings(*worker_, "PUT", row);
    if (!stored) return fail(std::move(stored.error()));
    return ok();
  }
  // Together with the merge-duplicates preference below, the conflict column makes this POST an
  // upsert: a second write for the same user updates the row instead of failing on the duplicate.
  auto request = rest_request(session, "POST", fmt::format("/{}?on_conflict=user_id", kSyncedSettingsTable));
  if (!request) return fail(std::move(request.error()));
  request->header("Content-Type", "application/json");
  request->header("Prefer", "resolution=merge-duplicates,return=minimal");
  request->body = json::write(row, json::Layout::compact, json::KeyOrder::sorted);
  auto response = http_->send(*request);
  if (!response) return fail(transport_error(response.error(), sync::kCloudServiceName).message);
  if (!is_success(response->status)) return fail(provider_error_message(response->status, response->body).message);
  return ok();
}

Status upsert_synced_byos_settings(const SyncedSettingsStore& store, const CloudSession& session,
                                   const ByosCloudSettings& settings) {
  // Without an account the id would be empty; the callers in this file test session.account before
  // they come here.
  const std::string user_id = session.account ? session.account->user_id : std::string();
  return store.write_row(session, serialize_byos_cloud_settings(user_id, settings));
}

namespace {

Status push_to(ByosService& service, const SyncedSettingsStore& store,
               const std::function<bool(const CloudSession&)>& sends_to) {
  // Returns before the revision is noted as sent, so a suppressed push leaves the port's record of
  // what went out untouched.
  if (service.settings_push_suppressed()) return ok();
  // Read before the settings: a change made after this is not known to be in what goes out.
  const std::uint64_t revision = service.settings_port()->byos_settings_revision();
  const CloudSession session = current_cloud_session(service);
  // The account is tested before sends_to runs, which lets the predicates dereference
  // session.account without a test of their own.
  Status pushed =
      session.account && sends_to(session) ? upsert_synced_byos_settings(store, session, service.load_settings()) : ok();
  // Sent or not, the account's row is what later pulls go by again.
  service.settings_port()->note_byos_settings_sent(revision);
  return pushed;
}

}  // namespace

Status push_synced_byos_settings(ByosService& service, const SyncedSettingsStore& store) {
  return push_to(service, store, [](const CloudSession&) { return true; });
}

Status push_synced_byos_settings(ByosService& service, const SyncedSettingsStore& store,
                                 const std::optional<std::string>& made_under) {
  // With made_under empty the predicate is false, so nothing is sent and push_to still returns ok
  // after noting the revision.
  return push_to(service, store,
                 [&](const CloudSession& session) { return made_under && session.account->user_id == *made_under; });
}

Status pull_synced_byos_settings(ByosService& service, const SyncedSettingsStore& store) {
  const CloudSession session = current_cloud_session(service);
  if (!session.authenticated || !session.account) return ok();
  // Taken before the read so that a switch of account during the request shows up as a difference
  // afterwards.
  const PullConnection before = pull_connection(service);
  // A connect or a setting changed while the row is on its way is newer than the row.
  const std::uint64_t revision = service.settings_port()->byos_settings_revision();

  auto row = store.read_row(session);
  if (!row) return fail(std::move(row.error()));
  std::optional<ByosCloudSettings> account_settings;
  if (*row) {
    auto read = read_byos_settings_row(**row);
    if (!read) {
      // Applying defaults instead would wipe the user's settings on every device.
      logf("[BYOS] The synced backup settings of the account could not be read: {}", read.error());
      return fail("The synced backup settings could not be read: " + read.error());
    }
    account_settings = std::move(*read);
  }

  // Compared before anything is stored or uploaded, so a row read under the old connection is not
  // applied under the new one.
  if (service.has_connection_service() && pull_connection(service) != before)
    return fail(std::string(kAccountConnectionChangedText));

  // The provider actually connected comes first; the service's active provider is only the
  // fallback.
  const std::optional<ByosProvider> connected = [&] {
    if (auto provider = connected_provider(service)) return provider;
    return service.active_provider();
  }();

  if (!account_settings) {
    // Read afresh, just before the settings it belongs to. Changes made while the row was being
    // read are part of `local`, so the older `revision` would refuse the store for no reason.
    const std::uint64_t seen = service.settings_port()->byos_settings_revision();
    ByosCloudSettings local = service.load_settings();
    if (local.enabled && is_connection_ready(service) && !connected) {
      local.enabled = false;
      // A refusal means the settings changed after `seen`; the newer ones are loaded and uploaded
      // as they are.
      if (!store_pulled(service, local, seen)) local = service.load_settings();
    }
    return upsert_synced_byos_settings(store, session, local);
  }

  // Overrides the row's provider before storing, so a pull cannot point this device away from the
  // provider it is connected to.
  if (connected) account_settings->provider = *connected;
  // Uses the revision from before the read: if it was 7 then and a change here has since made it
  // 8, the store refuses, and the pull still succeeds.
  if (!store_pulled(service, *account_settings, revision)) {
    logf("[BYOS] The backup settings changed here while the account's were read: the newer ones stay.");
    return ok();
  }
  update_onboarding_prompt(service, *account_settings, session.account->user_id);
  service.rearm_startup_check();
  return ok();
}

}  // namespace tessaline::backup
