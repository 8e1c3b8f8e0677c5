#include "fakes/connection_service_fake.hpp"

#include <array>
#include <utility>

#include <openssl/evp.h>

#include "backup/connection/connection_client.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "fakes/web_api_fake.hpp"
#include "support/encoding.hpp"

namespace tessaline::testing {
namespace {

std::string sha256_base64url(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr);
  return encoding::base64_encode(std::string_view(reinterpret_cast<const char*>(digest.data()), size),
                                 encoding::Base64::url_unpadded);
}

Reply refusal(std::string_view code) {
  return Reply::json(200, {{"success", false}, {"code", std::string(code)}});
}

std::optional<std::string> text_member(const Json& body, std::string_view key) {
  auto found = body.find(key);
  if (found == body.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<std::uint64_t> revision_member(const Json& body) {
  auto found = body.find("revision");
  if (found == body.end() || !found->is_number_unsigned()) return std::nullopt;
  return found->get<std::uint64_t>();
}

bool known_provider(const std::string& provider) {
  return provider == "google_drive" || provider == "onedrive" || provider == "dropbox";
}

}  // namespace

ConnectionServiceFake::ConnectionServiceFake() : pages_(std::make_unique<FakeServer>()) {
  pages_->on("GET", "/authorize", [this](const RecordedRequest& request) { return authorize(request); });
}

ConnectionServiceFake::~ConnectionServiceFake() {
  release();
  pages_.reset();
}

bool ConnectionServiceFake::wait_until_held(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return held_changed_.wait_for(lock, timeout, [&] { return held_ > 0; });
}

void ConnectionServiceFake::release() {
  std::lock_guard lock(mutex_);
  ++release_generation_;
  held_changed_.notify_all();
}

void ConnectionServiceFake::attach(HostedBackendFake& hosted) {
  hosted.on_function("byos-connection",
                     [this](const RecordedRequest& request, const Json& body) { return handle(request, body); });
}

void ConnectionServiceFake::attach(WebApiFake& api) {
  api.on_route("POST", "/byos/connection",
               [this](const RecordedRequest& request, const Json& body) { return handle(request, body); });
}

std::shared_ptr<ConnectionServiceFake> ConnectionServiceFake::serve_open(HostedBackendFake& hosted) {
  auto model = std::make_shared<ConnectionServiceFake>();
  model->open_accounts_ = true;
  hosted.on_function("byos-connection",
                     [model](const RecordedRequest& request, const Json& body) { return model->handle(request, body); });
  // {"account"}: the account has no connection at all from now on, as if it never connected.
  hosted.server().control("clear-connection", [weak = std::weak_ptr(model)](const RecordedRequest& request) {
    const Json value = request.json();
    auto model = weak.lock();
    if (!model || !value.is_object() || !value.contains("account") || !value["account"].is_string())
      return Reply::json(400, {{"message", "expected {account}"}});
    model->clear_row(value["account"].get<std::string>());
    return Reply::empty(204);
  });
  return model;
}

std::shared_ptr<ConnectionServiceFake> ConnectionServiceFake::serve_open(WebApiFake& api) {
  auto model = std::make_shared<ConnectionServiceFake>();
  model->open_accounts_ = true;
  api.on_route("POST", "/byos/connection",
               [model](const RecordedRequest& request, const Json& body) { return model->handle(request, body); });
  return model;
}

void ConnectionServiceFake::add_account(const std::string& id) {
  std::lock_guard lock(mutex_);
  accounts_.insert(id);
}

void ConnectionServiceFake::set_row(const std::string& id, Row row) {
  std::lock_guard lock(mutex_);
  accounts_.insert(id);
  rows_[id] = std::move(row);
}

void ConnectionServiceFake::clear_row(const std::string& id) {
  std::lock_guard lock(mutex_);
  accounts_.insert(id);
  rows_.erase(id);
}

std::optional<ConnectionServiceFake::Row> ConnectionServiceFake::row(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto found = rows_.find(id);
  if (found == rows_.end()) return std::nullopt;
  return found->second;
}

void ConnectionServiceFake::set_status_credentials(bool include) {
  std::lock_guard lock(mutex_);
  status_credentials_ = include;
}

void ConnectionServiceFake::set_now_ms(std::int64_t now_ms) {
  std::lock_guard lock(mutex_);
  now_ms_ = now_ms;
}

void ConnectionServiceFake::set_credential_lifetime(std::chrono::milliseconds lifetime) {
  std::lock_guard lock(mutex_);
  lifetime_ = lifetime;
}

void ConnectionServiceFake::fault(Fault fault, int times) {
  std::lock_guard lock(mutex_);
  faults_.emplace_back(std::move(fault), times);
}

std::string ConnectionServiceFake::authorize_url() const { return pages_->url("/authorize"); }

std::vector<std::string> ConnectionServiceFake::raw_bodies() const {
  std::lock_guard lock(mutex_);
  return bodies_;
}

std::vector<std::string> ConnectionServiceFake::actions() const {
  std::lock_guard lock(mutex_);
  return actions_;
}

void ConnectionServiceFake::clear_requests() {
  std::lock_guard lock(mutex_);
  bodies_.clear();
  actions_.clear();
}

Json ConnectionServiceFake::connection_json(const Row& row) const {
  return {{"provider", row.provider ? Json(*row.provider) : Json(nullptr)},
          {"provider_subject", row.provider_subject ? Json(*row.provider_subject) : Json(nullptr)},
          {"revision", row.revision},
          {"status", row.status},
          {"connected_at", row.status == "connected" ? Json("2026-01-01T00:00:00.000Z") : Json(nullptr)}};
}

Json ConnectionServiceFake::credentials_json(const std::string& account) {
  ++issued_;
  const std::string token = "access-" + account + "-" + std::to_string(issued_);
  // The open model of fake_services hands out access valid on the real clock.
  const std::int64_t now = open_accounts_ ? std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count()
                                          : now_ms_;
  const std::int64_t expires_at = now + lifetime_.count();
  if (on_credentials_) on_credentials_(token, expires_at);
  return {{"accessToken", token}, {"expiresAt", expires_at}};
}

void ConnectionServiceFake::on_credentials(std::function<void(const std::string&, std::int64_t)> listener) {
  std::lock_guard lock(mutex_);
  on_credentials_ = std::move(listener);
}

Reply ConnectionServiceFake::handle(const RecordedRequest& request, const Json& body) {
  std::optional<std::string> account;
  std::optional<Fault> fault;
  std::string action = body.is_object() ? text_member(body, "action").value_or("") : "";
  {
    std::lock_guard lock(mutex_);
    bodies_.push_back(request.body);
    actions_.push_back(action);
    auto bearer = request.header("Authorization").value_or("");
    if (bearer.starts_with("Bearer ")) {
      auto subject = backup::token_subject(std::string_view(bearer).substr(7));
      if (subject && (open_accounts_ || accounts_.contains(*subject))) account = subject;
    }
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
      if (!it->first.action.empty() && it->first.action != action) continue;
      fault = it->first;
      if (--it->second <= 0) faults_.erase(it);
      break;
    }
  }
  if (fault) {
    switch (fault->kind) {
      case FaultKind::status: {
        auto reply = Reply::json(fault->status, {{"success", false}, {"error", "fault"}});
        if (fault->retry_after) reply.headers.emplace_back("Retry-After", std::to_string(*fault->retry_after));
        return reply;
      }
      case FaultKind::stall:
        return Reply::stalled();
      case FaultKind::closed_mid_body:
        return Reply::dropped();
      case FaultKind::refuse:
        return fault->code.empty() ? Reply::json(200, {{"success", false}}) : refusal(fault->code);
      default:
        break;
    }
  }
  if (fault && fault->kind == FaultKind::hold) {
    std::unique_lock lock(mutex_);
    const auto generation = release_generation_;
    ++held_;
    held_changed_.notify_all();
    held_changed_.wait(lock, [&] { return release_generation_ != generation; });
    --held_;
  }
  if (!account) return Reply::json(401, {{"success", false}, {"code", "auth_required"}});
  auto reply = [&] {
    std::lock_guard lock(mutex_);
    return model(*account, body);
  }();
  if (fault && reply.status == 200) {
    if (fault->kind == FaultKind::trailing_text) reply.body += " x";
    if (fault->kind == FaultKind::repeated_key) reply.body.insert(1, "\"success\":true,");
    if (fault->kind == FaultKind::revocation_pending) {
      auto value = Json::parse(reply.body);
      value["revocationPending"] = true;
      reply.body = value.dump();
    }
  }
  return reply;
}

Reply ConnectionServiceFake::model(const std::string& account, const Json& body) {
  if (!body.is_object()) return Reply::json(400, {{"success", false}, {"code", "invalid_request"}});
  auto action = text_member(body, "action").value_or("");
  // An account without a row has no connection until an action makes one.
  bool exists = rows_.contains(account);
  auto& row = rows_[account];
  auto changed = [&] {
    ++row.revision;
    exists = true;
  };
  auto with_connection = [&](Json reply) {
    reply["success"] = true;
    reply["connection"] = exists ? connection_json(row) : Json(nullptr);
    return Reply::json(200, reply);
  };
  struct DropUnused {
    std::map<std::string, Row>& rows;
    const std::string& account;
    const bool& exists;
    ~DropUnused() {
      if (!exists) rows.erase(account);
    }
  } drop_unused{rows_, account, exists};
  auto stale = [&] {
    auto revision = revision_member(body);
    return !revision || *revision != row.revision;
  };

  if (action == "status") {
    Json reply = Json::object();
    if (status_credentials_ && row.status == "connected") reply["credentials"] = credentials_json(account);
    return with_connection(std::move(reply));
  }
  if (action == "start") {
    auto provider = text_member(body, "provider");
    auto state = text_member(body, "state");
    auto challenge = text_member(body, "codeChallenge");
    auto redirect = text_member(body, "redirectUri");
    if (!provider || !known_provider(*provider) || !state || !challenge || !redirect)
      return refusal("invalid_request");
    if (stale()) return refusal("stale_revision");
    pending_[*state] = {account, *provider, *challenge, *redirect, std::nullopt};
    auto url = authorize_url() + "?state=" + encoding::percent_encode(*state);
    return Reply::json(200, {{"success", true}, {"authUrl", url}});
  }
  if (action == "complete") {
    auto code = text_member(body, "code");
    auto state = text_member(body, "state");
    auto verifier = text_member(body, "codeVerifier");
    if (!code || !state || !verifier) return refusal("invalid_request");
    auto found = pending_.find(*state);
    if (found == pending_.end() || found->second.account != account || found->second.code != code)
      return refusal("invalid_grant");
    if (sha256_base64url(*verifier) != found->second.challenge) return refusal("invalid_grant");
    row.provider = found->second.provider;
    row.provider_subject = "subject-" + found->second.provider;
    row.status = "connected";
    row.refresh_token = "refresh-" + account + "-" + std::to_string(++issued_);
    pending_.erase(found);
    changed();
    return with_connection({{"credentials", credentials_json(account)}});
  }
  if (action == "access") {
    if (!body.contains("failedAccessToken") || stale()) return refusal("invalid_request");
    if (row.status != "connected") return refusal(row.status == "reconnect_required" ? "reconnect_required" : "not_connected");
    return with_connection({{"credentials", credentials_json(account)}});
  }
  if (action == "migrate") {
    auto provider = text_member(body, "provider");
    auto token = text_member(body, "refreshToken");
    if (!provider || !known_provider(*provider) || !token) return refusal("invalid_request");
    if (stale()) return refusal("stale_revision");
    auto replace = body.find("replace");
    bool replacing = replace != body.end() && replace->is_boolean() && replace->get<bool>();
    if (row.status == "connected" && !replacing) return refusal("migration_conflict");
    row.provider = *provider;
    row.provider_subject = "subject-" + *provider;
    row.status = "connected";
    row.refresh_token = *token;
    changed();
    return with_connection(Json::object());
  }
  if (action == "disconnect") {
    if (stale()) return refusal("stale_revision");
    row.provider.reset();
    row.provider_subject.reset();
    row.status = "disconnected";
    row.refresh_token.reset();
    changed();
    return with_connection({{"revocationPending", false}});
  }
  if (action == "switch") {
    auto provider = text_member(body, "provider");
    if (!provider || !known_provider(*provider)) return refusal("invalid_request");
    if (stale()) return refusal("stale_revision");
    row.provider = *provider;
    row.provider_subject.reset();
    row.status = "reconnect_required";
    row.refresh_token.reset();
    changed();
    return with_connection({{"revocationPending", false}});
  }
  return refusal("invalid_request");
}

Reply ConnectionServiceFake::authorize(const RecordedRequest& request) {
  auto state = request.query_value("state").value_or("");
  std::lock_guard lock(mutex_);
  auto found = pending_.find(state);
  if (found == pending_.end()) return Reply::text(400, "unknown state");
  found->second.code = "code-" + std::to_string(++issued_);
  auto location = found->second.redirect_uri + (found->second.redirect_uri.find('?') == std::string::npos ? "?" : "&") +
                  "state=" + encoding::percent_encode(state) + "&code=" + *found->second.code;
  auto reply = Reply::text(302, "");
  reply.headers.emplace_back("Location", location);
  return reply;
}

}  // namespace tessaline::testing
