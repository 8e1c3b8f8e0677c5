#include "fakes/provider_fake.hpp"

#include <mutex>
#include <set>

#include <thread>

#include "support/text.hpp"

namespace tessaline::testing {

ProviderFault ProviderFault::reply(std::string method, std::string path, int status, std::string body,
                                   std::string content_type) {
  ProviderFault fault;
  fault.method = std::move(method);
  fault.path = std::move(path);
  fault.status = status;
  fault.body = std::move(body);
  fault.content_type = std::move(content_type);
  return fault;
}

ProviderFault ProviderFault::delayed(std::string method, std::string path, std::chrono::milliseconds delay) {
  ProviderFault fault;
  fault.method = std::move(method);
  fault.path = std::move(path);
  fault.delay = delay;
  return fault;
}

ProviderFault ProviderFault::stalled(std::string method, std::string path) {
  ProviderFault fault;
  fault.method = std::move(method);
  fault.path = std::move(path);
  fault.stall = true;
  return fault;
}

ProviderFault ProviderFault::dropped(std::string method, std::string path, Drop drop) {
  ProviderFault fault;
  fault.method = std::move(method);
  fault.path = std::move(path);
  fault.drop = drop;
  return fault;
}

ProviderFault ProviderFault::short_chunk(std::string method, std::string path, std::size_t keep_fewer) {
  ProviderFault fault;
  fault.method = std::move(method);
  fault.path = std::move(path);
  fault.keep_fewer = keep_fewer;
  return fault;
}

ProviderFault ProviderFault::expired_session(std::string method, std::string path) {
  ProviderFault fault;
  fault.method = std::move(method);
  fault.path = std::move(path);
  fault.expire_session = true;
  return fault;
}

ProviderFake::ProviderFake(std::vector<std::string> tokens) : server_(std::make_unique<FakeServer>()) {
  for (auto& token : tokens) tokens_.emplace(std::move(token), std::nullopt);
  server_->otherwise([this](const RecordedRequest& request) { return dispatch(request); });
  server_->control("fault", [this](const RecordedRequest& request) {
    auto fault = provider_fault_from_json(request.json());
    if (!fault) return Reply::json(400, {{"message", "expected a fault {method, path, …}"}});
    inject(std::move(*fault));
    return Reply::empty(204);
  });
  // {"token", "expiresAtMs"?}: one more accepted token.
  server_->control("token", [this](const RecordedRequest& request) {
    const Json body = request.json();
    if (!body.is_object() || !body.contains("token") || !body["token"].is_string())
      return Reply::json(400, {{"message", "expected {token, expiresAtMs}"}});
    std::optional<std::int64_t> expires;
    if (body.contains("expiresAtMs") && body["expiresAtMs"].is_number_integer())
      expires = body["expiresAtMs"].get<std::int64_t>();
    accept_token(body["token"].get<std::string>(), expires);
    return Reply::empty(204);
  });
  // {"nowMs"}: the fake's clock.
  server_->control("now", [this](const RecordedRequest& request) {
    const Json body = request.json();
    if (!body.is_object() || !body.contains("nowMs") || !body["nowMs"].is_number_integer())
      return Reply::json(400, {{"message", "expected {nowMs}"}});
    set_now_ms(body["nowMs"].get<std::int64_t>());
    return Reply::empty(204);
  });
  // Any JSON: the identity reply from now on.
  server_->control("identity", [this](const RecordedRequest& request) {
    set_identity(request.json());
    return Reply::empty(204);
  });
  server_->control("clear-faults", [this](const RecordedRequest&) {
    clear_faults();
    return Reply::empty(204);
  });
}

namespace {

std::mutex relay_mutex;
std::set<ProviderFake*>& relay_members() {
  static std::set<ProviderFake*> members;
  return members;
}

}  // namespace

ProviderFake::~ProviderFake() { stop(); }

void ProviderFake::stop() {
  {
    std::lock_guard lock(relay_mutex);
    relay_members().erase(this);
  }
  server_.reset();
}

void ProviderFake::join_token_relay() {
  std::lock_guard lock(relay_mutex);
  relay_members().insert(this);
}

void ProviderFake::accept_relayed_token(const std::string& token) {
  std::lock_guard lock(relay_mutex);
  for (auto* fake : relay_members()) fake->accept_token(token);
}

void ProviderFake::accept_token(std::string token, std::optional<std::int64_t> expires_at_ms) {
  std::lock_guard lock(fault_mutex_);
  tokens_.insert_or_assign(std::move(token), expires_at_ms);
}

void ProviderFake::set_now_ms(std::int64_t now_ms) {
  std::lock_guard lock(fault_mutex_);
  now_ms_ = now_ms;
}

void ProviderFake::set_identity(Json body) {
  std::lock_guard lock(fault_mutex_);
  identity_ = std::move(body);
}

void ProviderFake::inject(ProviderFault fault) {
  std::lock_guard lock(fault_mutex_);
  faults_.push_back({std::move(fault), 0});
}

void ProviderFake::clear_faults() {
  std::lock_guard lock(fault_mutex_);
  faults_.clear();
}

bool ProviderFake::token_accepted(const RecordedRequest& request) const {
  auto header = request.header("authorization");
  if (!header || !header->starts_with("Bearer ")) return false;
  std::lock_guard lock(fault_mutex_);
  auto found = tokens_.find(header->substr(7));
  if (found == tokens_.end()) return false;
  return !found->second || now_ms_ < *found->second;
}

namespace {

bool path_matches(const std::string& pattern, const std::string& path) {
  if (!pattern.empty() && pattern.back() == '*') return path.starts_with(std::string_view(pattern).substr(0, pattern.size() - 1));
  return pattern == path;
}

}  // namespace

void RequestGate::wait_reached() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return reached_; });
}

bool RequestGate::reached() const {
  std::lock_guard lock(mutex_);
  return reached_;
}

void RequestGate::release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

void RequestGate::arrive_and_wait() {
  std::unique_lock lock(mutex_);
  reached_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return released_; });
}

std::shared_ptr<RequestGate> ProviderFake::hold(GateMatch match) {
  auto gate = std::make_shared<RequestGate>();
  std::lock_guard lock(fault_mutex_);
  gates_.push_back({std::move(match), 0, gate});
  return gate;
}

Reply ProviderFake::dispatch(const RecordedRequest& request) {
  std::shared_ptr<RequestGate> held;
  {
    const auto file = file_of(request);
    const auto authorization = request.header("authorization").value_or("");
    std::lock_guard lock(fault_mutex_);
    for (auto it = gates_.begin(); it != gates_.end(); ++it) {
      const GateMatch& match = it->match;
      if (!match.method.empty() && match.method != request.method) continue;
      if (!path_matches(match.path, request.path)) continue;
      if (!match.file.empty() && (!file || file->find(match.file) == std::string::npos)) continue;
      if (!match.token.empty() && authorization != "Bearer " + match.token) continue;
      if (++it->seen < match.nth) continue;
      held = it->gate;
      gates_.erase(it);
      break;
    }
  }
  if (held) held->arrive_and_wait();

  std::optional<ProviderFault> applied;  // the combined faults of this request
  {
    std::lock_guard lock(fault_mutex_);
    for (auto& armed : faults_) {
      const ProviderFault& fault = armed.fault;
      if (!fault.method.empty() && fault.method != request.method) continue;
      if (!path_matches(fault.path, request.path)) continue;
      if (!fault.file.empty()) {
        const auto file = file_of(request);
        if (!file || file->find(fault.file) == std::string::npos) continue;
      }
      const int index = ++armed.seen;
      if (index < fault.nth || (fault.times > 0 && index >= fault.nth + fault.times)) continue;
      if (!applied) {
        applied = fault;
        continue;
      }
      if (!applied->status && fault.status) {
        applied->status = fault.status;
        applied->body = fault.body;
        applied->content_type = fault.content_type;
      }
      for (const auto& header : fault.headers) applied->headers.push_back(header);
      applied->delay += fault.delay;
      applied->stall = applied->stall || fault.stall;
      if (fault.drop != ProviderFault::Drop::none) applied->drop = fault.drop;
      applied->keep_fewer += fault.keep_fewer;
      applied->expire_session = applied->expire_session || fault.expire_session;
    }
  }
  ProviderFault fault = applied.value_or(ProviderFault{});
  if (fault.delay.count() > 0) std::this_thread::sleep_for(fault.delay);
  if (fault.stall) return Reply::stalled();
  if (fault.drop == ProviderFault::Drop::before_store) return Reply::dropped();
  if (needs_token(request) || request.header("authorization")) {
    if (!token_accepted(request)) return unauthorized();
  }

  Reply reply;
  const auto [identity_method, identity_path] = identity_route();
  if (fault.status) {
    reply = Reply::text(*fault.status, fault.body, fault.content_type);
  } else if (request.method == identity_method && request.path == identity_path) {
    if (!token_accepted(request)) return unauthorized();
    std::lock_guard lock(fault_mutex_);
    reply = identity_.is_null() ? Reply::json(404, {{"message", "no identity set"}}) : Reply::json(200, identity_);
  } else {
    reply = model(request, Effects{fault.keep_fewer, fault.expire_session});
  }
  for (const auto& header : fault.headers) reply.headers.push_back(header);
  if (fault.drop == ProviderFault::Drop::after_store) return Reply::dropped();
  return reply;
}

std::optional<ProviderFault> provider_fault_from_json(const Json& value) {
  if (!value.is_object() || !value.contains("path") || !value["path"].is_string()) return std::nullopt;
  ProviderFault fault;
  fault.method = value.value("method", std::string());
  fault.path = value["path"].get<std::string>();
  fault.file = value.value("file", std::string());
  fault.nth = value.value("nth", 1);
  fault.times = value.value("times", 1);
  if (value.contains("status") && value["status"].is_number_integer()) fault.status = value["status"].get<int>();
  if (value.contains("body")) {
    const Json& body = value["body"];
    fault.body = body.is_string() ? body.get<std::string>() : json::to_compact(body);
  }
  fault.content_type = value.value("contentType", std::string("application/json"));
  if (value.contains("headers") && value["headers"].is_object())
    for (const auto& [name, header] : value["headers"].items())
      if (header.is_string()) fault.headers.emplace_back(name, header.get<std::string>());
  fault.delay = std::chrono::milliseconds(value.value("delayMs", 0));
  fault.stall = value.value("stall", false);
  const std::string drop = value.value("drop", std::string());
  if (drop == "before_store") fault.drop = ProviderFault::Drop::before_store;
  else if (drop == "after_store") fault.drop = ProviderFault::Drop::after_store;
  fault.keep_fewer = value.value("keepFewer", 0u);
  fault.expire_session = value.value("expireSession", false);
  return fault;
}

}  // namespace tessaline::testing
