#include "fakes/hosted_backend_fake.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "account/auth_validation.hpp"
#include "fakes/fake_replies.hpp"
#include "support/encoding.hpp"
#include "account/session_tokens.hpp"
#include "support/ids.hpp"
#include "fakes/web_api_fake.hpp"
#include "support/text.hpp"
#include "support/time.hpp"

namespace tessaline::testing {

namespace {

constexpr std::string_view kFunctionsPrefix = "/functions/v1/";
constexpr std::string_view kAuthPrefix = "/auth/v1/";
constexpr std::string_view kRestPrefix = "/rest/v1/";
constexpr std::string_view kStoragePrefix = "/storage/v1/";

std::string lower(std::string_view text) { return text::ascii_lower(text); }

std::string id_text(const Json& project) {
  if (!project.is_object() || !project.contains("id")) return {};
  const Json& id = project["id"];
  return id.is_string() ? id.get<std::string>() : json::to_compact(id);
}

using replies::member_or_null;

std::string text_or(const Json& object, const char* key, std::string fallback) {
  Json value = member_or_null(object, key);
  return value.is_string() ? value.get<std::string>() : fallback;
}

std::uint64_t number_or(const Json& body, const char* key, std::uint64_t fallback) {
  auto it = body.find(key);
  return it != body.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : fallback;
}

// A scripted reply from its control form: {"status", "body", "contentType", "delayMs", "stall", "drop"}.
Reply reply_from_json(const Json& value) {
  Reply reply;
  reply.status = value.value("status", 200);
  if (value.contains("body")) {
    const Json& body = value["body"];
    if (body.is_string()) {
      reply.body = body.get<std::string>();
      reply.content_type = value.value("contentType", std::string("text/plain"));
    } else {
      reply.body = json::to_compact(body);
    }
  }
  reply.delay = std::chrono::milliseconds(value.value("delayMs", 0));
  reply.stall = value.value("stall", false);
  reply.drop = value.value("drop", false);
  return reply;
}

// ---- the marketplace query of "get_marketplace"

bool text_is(const Json& value, std::initializer_list<std::string_view> names) {
  if (!value.is_string()) return false;
  for (auto name : names)
    if (text::ascii_iequals(value.get_ref<const std::string&>(), name)) return true;
  return false;
}

bool in_categories(const Json& project, std::initializer_list<std::string_view> names) {
  const Json categories = member_or_null(project, "categories");
  if (!categories.is_array()) return false;
  for (const auto& category : categories)
    for (auto name : names)
      if (category.is_string() && category.get_ref<const std::string&>() == name) return true;
  return false;
}

bool class_id_is(const Json& project, std::int64_t id) {
  const Json value = member_or_null(project, "classId");
  return value.is_number_integer() && value.get<std::int64_t>() == id;
}

// The five kinds the service filters by; any other category lets every project through.
bool in_category(const Json& project, const std::string& category) {
  const Json class_name = member_or_null(project, "className");
  if (category == "addon") return class_id_is(project, 4984) || text_is(class_name, {"addons"});
  if (category == "world")
    return class_id_is(project, 6913) || text_is(class_name, {"worlds", "maps"}) ||
           in_categories(project, {"Map", "Maps", "World", "Worlds"});
  if (category == "script")
    return text_is(class_name, {"scripts", "scripting"}) || in_categories(project, {"Script", "Scripts", "Scripting"});
  if (category == "texture")
    return class_id_is(project, 6929) || text_is(class_name, {"texture packs"}) ||
           in_categories(project, {"Shader", "Shaders", "Texture Pack", "Texture Packs", "Resource Pack", "Resource Packs"});
  if (category == "skin")
    return text_is(class_name, {"skins"}) || in_categories(project, {"Skin", "Skins", "Skin Pack", "Skin Packs"});
  return true;
}

bool matches_search(const Json& project, const std::string& search) {
  for (const char* key : {"name", "description"}) {
    const Json value = member_or_null(project, key);
    if (value.is_string() && text::to_lower(value.get_ref<const std::string&>()).find(search) != std::string::npos)
      return true;
  }
  return false;
}

// A date member as milliseconds; projects without one sort last.
std::int64_t instant_of(const Json& project, const char* key) {
  const Json value = member_or_null(project, key);
  if (!value.is_string()) return std::numeric_limits<std::int64_t>::min();
  return parse_rfc3339_unix_millis(value.get_ref<const std::string&>()).value_or(std::numeric_limits<std::int64_t>::min());
}

std::uint64_t downloads_of(const Json& project) {
  const Json value = member_or_null(project, "downloadsCount");
  return value.is_number_unsigned() ? value.get<std::uint64_t>() : 0;
}

// Orders the matches as the service does: "popular" (and any other value) by downloads,
// "updated" by latestDate, "newest" by dateCreated (latestDate without one), all newest or
// largest first; "random" by a hash of the id and the seed.
void sort_projects(std::vector<Json>& projects, const std::string& sort_by, std::uint64_t seed) {
  auto by = [&](auto key) {
    std::stable_sort(projects.begin(), projects.end(), [&](const Json& a, const Json& b) { return key(a) > key(b); });
  };
  if (sort_by == "updated") {
    by([](const Json& p) { return instant_of(p, "latestDate"); });
  } else if (sort_by == "newest") {
    by([](const Json& p) {
      return member_or_null(p, "dateCreated").is_string() ? instant_of(p, "dateCreated") : instant_of(p, "latestDate");
    });
  } else if (sort_by == "random") {
    by([seed](const Json& p) {
      std::uint64_t h = 1469598103934665603ull ^ seed;
      for (unsigned char c : id_text(p)) h = (h ^ c) * 1099511628211ull;
      return h;
    });
  } else {
    by(downloads_of);
  }
}

}  // namespace

HostedBackendFake::HostedBackendFake(std::string publishable_key)
    : publishable_key_(std::move(publishable_key)),
      server_(std::make_unique<FakeServer>()),
      jwt_secret_(random_bytes(32)),
      code_state_(std::random_device{}()) {
  functions_["check-pack-updates"] = [this](const RecordedRequest&, const Json& body) { return check_pack_updates(body); };
  functions_["submit-feedback"] = accept_report;
  functions_["submit-install-report"] = accept_report;
  server_->otherwise([this](const RecordedRequest& request) { return dispatch(request); });

  // Control paths for the browser tests.
  server_->control("function-reply", [this](const RecordedRequest& request) {
    Json value = request.json();
    if (!value.is_object() || !value.contains("function") || !value["function"].is_string())
      return Reply::json(400, {{"message", "expected {function, action, times, status, body, …}"}});
    if (value.value("hold", false))
      hold_function(value["function"].get<std::string>(), value.value("action", std::string()), value.value("times", 0));
    else
      script_function(value["function"].get<std::string>(), value.value("action", std::string()), reply_from_json(value),
                      value.value("times", 0));
    return Reply::empty(204);
  });
  server_->control("release-functions", [this](const RecordedRequest&) {
    release_held_functions();
    return Reply::empty(204);
  });
  // {"held"}: how many function calls wait in a hold.
  server_->control("held-functions", [this](const RecordedRequest&) {
    return Reply::json(200, {{"held", held_function_calls()}});
  });
  // {"method", "target", "times", "status", "body", …}: a reply for any route (see script()).
  server_->control("route-reply", [this](const RecordedRequest& request) {
    Json value = request.json();
    if (!value.is_object() || !value.contains("method") || !value["method"].is_string() || !value.contains("target") ||
        !value["target"].is_string())
      return Reply::json(400, {{"message", "expected {method, target, times, status, body, …}"}});
    script(value["method"].get<std::string>(), value["target"].get<std::string>(), reply_from_json(value),
           value.value("times", 0));
    return Reply::empty(204);
  });
  // {"email", "password", "id", "confirmed", "user_metadata"}: answers {"id"}.
  server_->control("add-user", [this](const RecordedRequest& request) {
    Json value = request.json();
    if (!value.is_object() || !value.contains("email") || !value["email"].is_string())
      return Reply::json(400, {{"message", "expected {email, password, …}"}});
    User user{.id = value.value("id", std::string()),
              .email = value["email"].get<std::string>(),
              .password = value.value("password", std::string()),
              .confirmed = value.value("confirmed", true)};
    if (value.contains("user_metadata")) user.user_metadata = value["user_metadata"];
    return Reply::json(200, {{"id", add_user(std::move(user))}});
  });
  server_->control("profile", [this](const RecordedRequest& request) {
    Json value = request.json();
    if (!value.is_object() || !value.contains("id") || !value["id"].is_string())
      return Reply::json(400, {{"message", "expected a row with an id"}});
    set_profile(std::move(value));
    return Reply::empty(204);
  });
  // ?email=…: the newest code mailed to that address, {"code"}; 404 when none is pending.
  server_->control("emailed-code", [this](const RecordedRequest& request) {
    auto code = emailed_code(request.query_value("email").value_or(""));
    if (!code) return Reply::json(404, {{"message", "no code mailed to that address"}});
    return Reply::json(200, {{"code", *code}});
  });
  // {"seconds"}: how far the service's clock runs ahead of the program's (negative: behind).
  server_->control("clock-offset", [this](const RecordedRequest& request) {
    Json value = request.json();
    if (!value.is_object() || !value.contains("seconds") || !value["seconds"].is_number_integer())
      return Reply::json(400, {{"message", "expected {seconds}"}});
    set_clock_offset(std::chrono::seconds(value["seconds"].get<std::int64_t>()));
    return Reply::empty(204);
  });
  // {"method", "target", "times", "onArrival"}: holds requests until "release-held-requests".
  server_->control("hold", [this](const RecordedRequest& request) {
    Json value = request.json();
    if (!value.is_object() || !value.contains("method") || !value["method"].is_string() || !value.contains("target") ||
        !value["target"].is_string())
      return Reply::json(400, {{"message", "expected {method, target, times, onArrival}"}});
    hold(value["method"].get<std::string>(), value["target"].get<std::string>(), value.value("times", 1),
         value.value("onArrival", false) ? RequestHolds::Answer::on_arrival : RequestHolds::Answer::at_release);
    return Reply::empty(204);
  });
  server_->control("release-held-requests", [this](const RecordedRequest&) {
    release_held();
    return Reply::empty(204);
  });
  // {"held"}: how many requests wait in a hold.
  server_->control("held-requests", [this](const RecordedRequest&) {
    return Reply::json(200, {{"held", held_requests()}});
  });
  server_->control("clear-scripts", [this](const RecordedRequest&) {
    clear_scripts();
    return Reply::empty(204);
  });
  server_->control("marketplace-projects", [this](const RecordedRequest& request) {
    Json value = request.json();
    if (!value.is_array()) return Reply::json(400, {{"message", "expected a list of projects"}});
    set_marketplace_projects(std::vector<Json>(value.begin(), value.end()));
    return Reply::empty(204);
  });
  server_->control("accept-token", [this](const RecordedRequest& request) {
    Json value = request.json();
    if (!value.is_object() || !value.contains("token") || !value["token"].is_string())
      return Reply::json(400, {{"message", "expected {token}"}});
    accept_token(value["token"].get<std::string>());
    return Reply::empty(204);
  });
}

HostedBackendFake::~HostedBackendFake() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  held_changed_.notify_all();
  holds_.stop();
  server_.reset();
}

void HostedBackendFake::accept_token(std::string token) {
  std::lock_guard lock(mutex_);
  tokens_.insert(std::move(token));
}

std::vector<RecordedRequest> HostedBackendFake::function_calls(std::string_view function) const {
  return server_->requests("POST", std::string(kFunctionsPrefix) + std::string(function));
}

void HostedBackendFake::on_function(std::string name, FunctionHandler handler) {
  std::lock_guard lock(mutex_);
  functions_[std::move(name)] = std::move(handler);
}

void HostedBackendFake::script_function(std::string function, std::string action, Reply reply, int times) {
  std::lock_guard lock(mutex_);
  scripts_.push_back({std::move(function), std::move(action), std::move(reply), times});
}

void HostedBackendFake::hold_function(std::string function, std::string action, int times) {
  std::lock_guard lock(mutex_);
  scripts_.push_back({std::move(function), std::move(action), Reply{}, times, true});
}

void HostedBackendFake::release_held_functions() {
  std::lock_guard lock(mutex_);
  ++release_generation_;
  held_changed_.notify_all();
}

int HostedBackendFake::held_function_calls() const {
  std::lock_guard lock(mutex_);
  return held_;
}

void HostedBackendFake::clear_scripts() {
  holds_.clear();
  std::lock_guard lock(mutex_);
  scripts_.clear();
  route_scripts_.clear();
}

void HostedBackendFake::script(std::string method, std::string target, Reply reply, int times) {
  std::lock_guard lock(mutex_);
  route_scripts_.push_back({std::move(method), std::move(target), std::move(reply), times});
}

std::optional<Reply> HostedBackendFake::scripted(const RecordedRequest& request) {
  std::lock_guard lock(mutex_);
  // A start opens a flow whatever answers it.
  if (request.method == "GET" &&
      (request.path == "/auth/v1/authorize" || request.path == "/auth/v1/user/identities/authorize"))
    newest_challenge_ = request.query_value("code_challenge").value_or("");
  for (auto it = route_scripts_.rbegin(); it != route_scripts_.rend(); ++it) {
    if (it->method != request.method) continue;
    const bool matches = it->target.find('?') != std::string::npos ? request.target.starts_with(it->target)
                                                                   : request.path == it->target;
    if (!matches) continue;
    Reply reply = it->reply;
    if (it->remaining > 0 && --it->remaining == 0) route_scripts_.erase(std::next(it).base());
    return reply;
  }
  return std::nullopt;
}

void HostedBackendFake::set_marketplace_projects(std::vector<Json> projects) {
  std::lock_guard lock(mutex_);
  projects_ = std::move(projects);
}

// ------------------------------------------------------------------ gateway

std::optional<Reply> HostedBackendFake::refuse(const RecordedRequest& request, bool wants_bearer) const {
  auto apikey = request.header("apikey");
  if (!apikey) return Reply::json(401, {{"message", "No API key found in request"}});
  if (*apikey != publishable_key_) return Reply::json(401, {{"message", "Invalid API key"}});
  if (!wants_bearer) return std::nullopt;
  auto authorization = request.header("authorization");
  if (!authorization || !authorization->starts_with("Bearer "))
    return Reply::json(401, {{"code", 401}, {"message", "Missing authorization header"}});
  const std::string token = authorization->substr(7);
  std::lock_guard lock(mutex_);
  if (token == publishable_key_ || tokens_.contains(token)) return std::nullopt;
  // The gateway checks the signature and the expiry; sessions are the auth service's business.
  const auto fault = check_bearer(request).fault;
  if (fault != Bearer::Fault::none && fault != Bearer::Fault::session_gone && fault != Bearer::Fault::user_gone)
    return Reply::json(401, {{"code", 401}, {"message", "Invalid JWT"}});
  return std::nullopt;
}

Reply HostedBackendFake::dispatch(const RecordedRequest& request) {
  return holds_.serve(request, [&] { return serve(request); });
}

Reply HostedBackendFake::serve(const RecordedRequest& request) {
  if (auto reply = scripted(request)) return *reply;
  for (auto [prefix, area] : {std::pair{kAuthPrefix, &HostedBackendFake::auth}, std::pair{kRestPrefix, &HostedBackendFake::rest},
                              std::pair{kStoragePrefix, &HostedBackendFake::storage}}) {
    if (!request.path.starts_with(prefix)) continue;
    // Public objects are fetched by address alone, as a picture element does.
    const bool public_object = request.method == "GET" && request.path.starts_with(std::string(kStoragePrefix) + "object/public/");
    if (auto refused = refuse(request, false); refused && !public_object) return *refused;
    return (this->*area)(request, std::string_view(request.path).substr(prefix.size()));
  }
  if (request.path.starts_with(kFunctionsPrefix)) {
    if (request.method != "POST") return Reply::json(405, {{"message", "Method not allowed"}});
    if (auto refused = refuse(request, true)) return *refused;
    return call_function(request, request.path.substr(kFunctionsPrefix.size()));
  }
  return Reply::json(404, {{"message", "no route for " + request.method + " " + request.path}});
}

// ------------------------------------------------------------------ functions

Reply HostedBackendFake::call_function(const RecordedRequest& request, const std::string& name) {
  const Json body = request.json();
  std::string action;
  if (body.is_object() && body.contains("action") && body["action"].is_string()) action = body["action"].get<std::string>();
  FunctionHandler handler;
  {
    std::unique_lock lock(mutex_);
    for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
      if (it->function != name || (!it->action.empty() && it->action != action)) continue;
      const bool hold = it->hold;
      Reply reply = it->reply;
      if (it->remaining > 0 && --it->remaining == 0) scripts_.erase(it);
      if (!hold) return reply;
      const auto generation = release_generation_;
      ++held_;
      held_changed_.wait(lock, [&] { return release_generation_ != generation || stopping_; });
      --held_;
      // Answered as it would have been without the hold: by a later script, else by the function.
      for (auto next = scripts_.begin(); next != scripts_.end(); ++next) {
        if (next->hold || next->function != name || (!next->action.empty() && next->action != action)) continue;
        Reply scripted = next->reply;
        if (next->remaining > 0 && --next->remaining == 0) scripts_.erase(next);
        return scripted;
      }
      break;
    }
    auto found = functions_.find(name);
    if (found == functions_.end()) return Reply::json(404, {{"code", "NOT_FOUND"}, {"message", "Requested function was not found"}});
    handler = found->second;
  }
  return handler(request, body);
}

Reply HostedBackendFake::check_pack_updates(const Json& body) {
  if (!body.is_object()) return Reply::json(400, {{"success", false}, {"error", "Invalid request body"}});
  const std::string action = text_or(body, "action", "");
  std::vector<Json> projects;
  {
    std::lock_guard lock(mutex_);
    projects = projects_;
  }

  if (action == "get_marketplace") {
    const std::string search = text::to_lower(text::trim(text_or(body, "search", "")));
    const std::string category = text::to_lower(text::trim(text_or(body, "category", "all")));
    std::vector<Json> matches;
    for (const auto& project : projects) {
      if (!search.empty() && !matches_search(project, search)) continue;
      if (!in_category(project, category)) continue;
      matches.push_back(project);
    }
    sort_projects(matches, text_or(body, "sortBy", "popular"), number_or(body, "seed", 0));
    const std::uint64_t page = std::max<std::uint64_t>(number_or(body, "page", 1), 1);
    const std::uint64_t size = number_or(body, "pageSize", 12);
    Json slice = Json::array();
    for (std::uint64_t i = (page - 1) * size; i < matches.size() && i < page * size; ++i) slice.push_back(matches[i]);
    Json reply = {{"success", true}, {"projects", std::move(slice)}, {"page", page}, {"pageSize", size}};
    if (member_or_null(body, "includeTotal") != Json(false)) reply["total"] = matches.size();
    return Reply::json(200, reply);
  }
  if (action == "get_marketplace_media") {
    Json media = Json::array();
    const Json ids = member_or_null(body, "projectIds");
    for (const auto& wanted : ids.is_array() ? ids : Json::array()) {
      if (!wanted.is_string()) continue;
      for (const auto& project : projects) {
        if (id_text(project) != wanted.get<std::string>()) continue;
        media.push_back({{"id", wanted},
                         {"thumbnailUrl", member_or_null(project, "thumbnailUrl")},
                         {"mediaRevision", member_or_null(project, "mediaRevision")}});
        break;
      }
    }
    return Reply::json(200, {{"success", true}, {"media", std::move(media)}});
  }
  if (action == "get_project_detail") {
    const std::string id = text_or(body, "projectId", "");
    for (const auto& project : projects)
      if (id_text(project) == id) return Reply::json(200, {{"success", true}, {"project", project}});
    return Reply::json(200, {{"success", true}, {"project", nullptr}});
  }
  return Reply::json(400, {{"success", false}, {"error", "Unknown action: " + action}});
}

// ------------------------------------------------------------------ auth

namespace {
using replies::unix_now;

// The error form of the service's auth interface.
Reply auth_error(int status, std::string error_code, std::string message) {
  return Reply::json(status, {{"code", status}, {"error_code", std::move(error_code)}, {"msg", std::move(message)}});
}

std::string hs256(std::string_view key, std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string bearer_token(const RecordedRequest& request) {
  auto authorization = request.header("authorization");
  if (!authorization || !authorization->starts_with("Bearer ")) return {};
  return authorization->substr(7);
}

}  // namespace

std::string HostedBackendFake::add_user(User user) {
  std::lock_guard lock(mutex_);
  if (user.id.empty()) user.id = "user-" + std::to_string(++issued_);
  std::string id = user.id;
  users_[id] = std::move(user);
  return id;
}

HostedBackendFake::Session HostedBackendFake::issue_session(const std::string& user_id) {
  std::lock_guard lock(mutex_);
  Json reply = session_reply(user_id);
  return {reply["access_token"].get<std::string>(), reply["refresh_token"].get<std::string>()};
}

void HostedBackendFake::set_token_lifetime(std::chrono::seconds lifetime) {
  std::lock_guard lock(mutex_);
  token_lifetime_ = lifetime;
}

void HostedBackendFake::set_clock_offset(std::chrono::seconds offset) {
  std::lock_guard lock(mutex_);
  clock_offset_ = offset;
}

void HostedBackendFake::limit_refresh_grants(double burst, double per_second) {
  std::lock_guard lock(mutex_);
  refresh_burst_ = burst;
  refresh_rate_ = per_second;
  refresh_buckets_.clear();
}

bool HostedBackendFake::take_refresh_grant(const std::string& address) {
  const auto now = std::chrono::steady_clock::now();
  auto [bucket, fresh] = refresh_buckets_.try_emplace(address, RefreshBucket{refresh_burst_, now});
  if (!fresh) {
    const double elapsed = std::chrono::duration<double>(now - bucket->second.at).count();
    bucket->second.tokens = std::min(refresh_burst_, bucket->second.tokens + elapsed * refresh_rate_);
    bucket->second.at = now;
  }
  if (bucket->second.tokens < 1) return false;
  bucket->second.tokens -= 1;
  return true;
}

void HostedBackendFake::add_auth_code(std::string code, std::string user_id) {
  std::lock_guard lock(mutex_);
  auth_codes_[std::move(code)] = {std::move(user_id), newest_challenge_};
}

bool HostedBackendFake::refresh_token_live(const std::string& token) const {
  std::lock_guard lock(mutex_);
  return refresh_tokens_.contains(token);
}

bool HostedBackendFake::access_token_live(const std::string& token) const {
  RecordedRequest request;
  request.headers.emplace_back("authorization", "Bearer " + token);
  std::lock_guard lock(mutex_);
  return check_bearer(request).user != nullptr;
}

std::optional<std::string> HostedBackendFake::user_id_of(const std::string& email) {
  std::lock_guard lock(mutex_);
  const User* user = user_by_email(email);
  return user ? std::optional(user->id) : std::nullopt;
}

void HostedBackendFake::remove_user(const std::string& user_id) {
  std::lock_guard lock(mutex_);
  users_.erase(user_id);
  // Its sessions and their refresh tokens go with it.
  std::erase_if(refresh_tokens_, [&](const auto& entry) {
    auto session = sessions_.find(entry.second);
    return session != sessions_.end() && session->second == user_id;
  });
  std::erase_if(sessions_, [&](const auto& entry) { return entry.second == user_id; });
}

std::string HostedBackendFake::mail_code(const std::string& email) {
  // splitmix64: a new unpredictable code per mail, so a test cannot pass with a stale one.
  std::uint64_t z = (code_state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  char code[7];
  std::snprintf(code, sizeof code, "%06u", static_cast<unsigned>(z % 1'000'000));
  emailed_codes_[lower(email)] = code;
  return code;
}

bool HostedBackendFake::take_code(const std::string& email, const std::string& code) {
  auto found = emailed_codes_.find(lower(email));
  if (found == emailed_codes_.end() || code.empty() || found->second != code) return false;
  emailed_codes_.erase(found);
  return true;
}

std::string HostedBackendFake::send_code(const std::string& email) {
  std::lock_guard lock(mutex_);
  return mail_code(email);
}

std::optional<std::string> HostedBackendFake::emailed_code(const std::string& email) const {
  std::lock_guard lock(mutex_);
  auto found = emailed_codes_.find(lower(email));
  if (found == emailed_codes_.end()) return std::nullopt;
  return found->second;
}

Json HostedBackendFake::user_json(const User& user) const {
  Json json = {{"id", user.id}, {"aud", "authenticated"}, {"email", user.email}, {"user_metadata", user.user_metadata},
               {"identities", user.identities}};
  if (user.confirmed) json["email_confirmed_at"] = "2024-01-01T00:00:00Z";
  return json;
}

HostedBackendFake::User* HostedBackendFake::user_by_email(const std::string& email) {
  for (auto& [id, user] : users_)
    if (lower(user.email) == lower(email)) return &user;
  return nullptr;
}

std::string HostedBackendFake::sign_token(const Json& claims) const {
  const std::string head = encoding::base64_encode(R"({"alg":"HS256","typ":"JWT"})", encoding::Base64::url_unpadded) +
                           "." + encoding::base64_encode(json::to_compact(claims), encoding::Base64::url_unpadded);
  return head + "." + encoding::base64_encode(hs256(jwt_secret_, head), encoding::Base64::url_unpadded);
}

void HostedBackendFake::end_session(const std::string& session_id) {
  sessions_.erase(session_id);
  // Its refresh tokens go with it: presented later, they are not found.
  std::erase_if(refresh_tokens_, [&](const auto& entry) { return entry.second == session_id; });
  std::erase_if(used_refresh_tokens_, [&](const auto& entry) { return entry.second == session_id; });
}

Json HostedBackendFake::session_reply(const std::string& user_id, std::string session_id) {
  const User& user = users_.at(user_id);
  const std::int64_t now = unix_now() + clock_offset_.count();
  const std::int64_t expires = now + token_lifetime_.count();
  const std::string serial = std::to_string(++issued_);
  if (session_id.empty()) session_id = "session-" + serial;
  sessions_[session_id] = user.id;
  Json claims = {{"sub", user.id},       {"aud", "authenticated"}, {"role", "authenticated"},
                 {"email", user.email},  {"exp", expires},         {"iat", now},
                 {"session_id", session_id}, {"user_metadata", user.user_metadata}, {"jti", serial}};
  std::string access = sign_token(claims);
  std::string refresh = "refresh-" + serial;
  refresh_tokens_[refresh] = session_id;
  return {{"access_token", access},          {"token_type", "bearer"}, {"expires_in", token_lifetime_.count()},
          {"expires_at", expires},           {"refresh_token", refresh}, {"user", user_json(user)}};
}

HostedBackendFake::Bearer HostedBackendFake::check_bearer(const RecordedRequest& request) const {
  using Fault = Bearer::Fault;
  auto authorization = request.header("authorization");
  if (!authorization || !authorization->starts_with("Bearer ")) return {.fault = Fault::missing};
  const std::string token = authorization->substr(7);
  if (token == publishable_key_) return {.fault = Fault::anonymous};
  const auto first = token.find('.');
  const auto second = first == std::string::npos ? first : token.find('.', first + 1);
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) return {.fault = Fault::malformed};
  auto header = encoding::base64_decode(std::string_view(token).substr(0, first), encoding::Base64::url_unpadded);
  auto payload = encoding::base64_decode(std::string_view(token).substr(first + 1, second - first - 1),
                                         encoding::Base64::url_unpadded);
  auto signature = encoding::base64_decode(std::string_view(token).substr(second + 1), encoding::Base64::url_unpadded);
  if (!header || !payload || !signature) return {.fault = Fault::malformed};
  const Json head = Json::parse(*header, nullptr, false);
  const Json claims = Json::parse(*payload, nullptr, false);
  if (!head.is_object() || !claims.is_object()) return {.fault = Fault::malformed};
  const std::string expected = hs256(jwt_secret_, std::string_view(token).substr(0, second));
  if (text_or(head, "alg", "") != "HS256" || signature->size() != expected.size() ||
      CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0)
    return {.fault = Fault::bad_signature};
  const std::int64_t now = unix_now() + clock_offset_.count();
  const Json exp = member_or_null(claims, "exp");
  if (!exp.is_number() || exp.get<double>() <= static_cast<double>(now)) return {.fault = Fault::expired};
  if (const Json nbf = member_or_null(claims, "nbf"); nbf.is_number() && nbf.get<double>() > static_cast<double>(now))
    return {.fault = Fault::not_yet_valid};
  Bearer bearer{.fault = Fault::none, .user_id = text_or(claims, "sub", "")};
  auto user = users_.find(bearer.user_id);
  if (user == users_.end()) {
    bearer.fault = Fault::user_gone;
    return bearer;
  }
  if (!sessions_.contains(text_or(claims, "session_id", ""))) {
    bearer.fault = Fault::session_gone;
    return bearer;
  }
  bearer.user = &user->second;
  return bearer;
}

Reply HostedBackendFake::auth(const RecordedRequest& request, std::string_view route) {
  const Json body = request.json();
  std::lock_guard lock(mutex_);
  const std::string& method = request.method;
  // The service's answers to a bearer it will not take: 401 only without one, else 403.
  const Bearer bearer = check_bearer(request);
  auto unauthorized = [&bearer] {
    using Fault = Bearer::Fault;
    const std::string unparsable = "invalid JWT: unable to parse or verify signature, ";
    switch (bearer.fault) {
      case Fault::missing: return auth_error(401, "no_authorization", "This endpoint requires a Bearer token");
      case Fault::anonymous: return auth_error(403, "bad_jwt", "invalid claim: missing sub claim");
      case Fault::malformed:
        return auth_error(403, "bad_jwt", unparsable + "token is malformed: could not base64 decode or JSON decode");
      case Fault::bad_signature:
        return auth_error(403, "bad_jwt", unparsable + "token signature is invalid: signature is invalid");
      case Fault::expired: return auth_error(403, "bad_jwt", unparsable + "token has invalid claims: token is expired");
      case Fault::not_yet_valid:
        return auth_error(403, "bad_jwt", unparsable + "token has invalid claims: token is not valid yet");
      case Fault::user_gone: return auth_error(403, "user_not_found", "User from sub claim in JWT does not exist");
      case Fault::session_gone:
      case Fault::none: break;
    }
    return auth_error(403, "session_not_found", "Session from session_id claim in JWT does not exist");
  };

  if (method == "POST" && route == "token") {
    const std::string grant = request.query_value("grant_type").value_or("");
    if (grant == "password") {
      User* user = user_by_email(text_or(body, "email", ""));
      if (!user || user->password != text_or(body, "password", ""))
        return auth_error(400, "invalid_credentials", "Invalid login credentials");
      if (!user->confirmed) return auth_error(400, "email_not_confirmed", "Email not confirmed");
      return Reply::json(200, session_reply(user->id));
    }
    if (grant == "refresh_token") {
      // Counted per client address before anything else, as the service's limiter does.
      if (!take_refresh_grant(request.remote_address))
        return auth_error(429, "over_request_rate_limit", "Request rate limit reached");
      const std::string presented = text_or(body, "refresh_token", "");
      if (auto used = used_refresh_tokens_.find(presented); used != used_refresh_tokens_.end()) {
        // Reuse detection (with no reuse interval): a refresh token used a second time may have
        // been stolen, and its whole session ends.
        end_session(used->second);
        return auth_error(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
      }
      auto found = refresh_tokens_.find(presented);
      if (found == refresh_tokens_.end())
        return auth_error(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
      const std::string session_id = found->second;
      // Each refresh token is used once.
      used_refresh_tokens_[presented] = session_id;
      refresh_tokens_.erase(found);
      auto session = sessions_.find(session_id);
      if (session == sessions_.end())
        return auth_error(400, "session_not_found", "Invalid Refresh Token: Session Expired (Revoked by Newer Login)");
      if (!users_.contains(session->second))
        return auth_error(400, "user_not_found", "Invalid Refresh Token: User Not Found");
      return Reply::json(200, session_reply(session->second, session_id));
    }
    if (grant == "pkce") {
      const std::string code = text_or(body, "auth_code", "");
      const std::string verifier = text_or(body, "code_verifier", "");
      if (code.empty() || verifier.empty())
        return auth_error(400, "validation_failed", "invalid request: both auth code and code verifier should be non-empty");
      auto found = auth_codes_.find(code);
      if (found == auth_codes_.end()) return auth_error(404, "flow_state_not_found", "invalid flow state, no valid flow state found");
      if (found->second.challenge.empty() || pkce_code_challenge(verifier) != found->second.challenge)
        return auth_error(400, "bad_code_verifier", "code challenge does not match previously saved code verifier");
      std::string user_id = found->second.user_id;
      auth_codes_.erase(found);
      return Reply::json(200, session_reply(user_id));
    }
    return auth_error(400, "unsupported_grant_type", "unsupported_grant_type");
  }
  if (method == "POST" && route == "signup") {
    const std::string email = text_or(body, "email", "");
    if (email.empty()) return auth_error(400, "validation_failed", "Anonymous sign-ins are disabled");
    if (user_by_email(email)) return auth_error(422, "user_already_exists", "User already registered");
    User user{.id = "user-" + std::to_string(++issued_), .email = email, .password = text_or(body, "password", ""),
              .confirmed = false};
    if (body.contains("data") && body["data"].is_object()) user.user_metadata = body["data"];
    const std::string id = user.id;
    users_[id] = std::move(user);
    mail_code(email);
    return Reply::json(200, user_json(users_[id]));
  }
  if (method == "POST" && route == "verify") {
    const std::string type = text_or(body, "type", "");
    User* user = user_by_email(text_or(body, "email", ""));
    if (!user || !take_code(user->email, text_or(body, "token", "")))
      return auth_error(403, "otp_expired", "Token has expired or is invalid");
    if (type == "signup" || type == "email") user->confirmed = true;
    return Reply::json(200, session_reply(user->id));
  }
  // Mails go only to known addresses; the reply never tells whether one is known.
  if (method == "POST" && (route == "resend" || route == "recover")) {
    if (User* user = user_by_email(text_or(body, "email", ""))) mail_code(user->email);
    return Reply::json(200, Json::object());
  }
  if (method == "GET" && (route == "authorize" || route == "user/identities/authorize")) {
    if (route != "authorize" && !bearer.user) return unauthorized();
    const std::string provider = request.query_value("provider").value_or("");
    if (provider != "google" && provider != "azure")
      return auth_error(400, "validation_failed", "Unsupported provider: provider is not enabled");
    const std::string method_name = request.query_value("code_challenge_method").value_or("");
    if (request.query_value("code_challenge") && method_name != "s256" && method_name != "plain")
      return auth_error(400, "validation_failed", "code challenge method not supported");
    return Reply::json(200, {{"url", "https://" + provider + ".example.test/oauth/authorize?state=" + std::to_string(++issued_)}});
  }

  // The rest act on the signed-in user.
  const User* signed_in = bearer.user;
  if (method == "GET" && route == "user") return signed_in ? Reply::json(200, user_json(*signed_in)) : unauthorized();
  if (method == "PUT" && route == "user") {
    if (!signed_in) return unauthorized();
    User& user = users_[signed_in->id];
    // A nonce is the re-authentication code mailed to the user.
    if (body.contains("nonce") && !take_code(user.email, text_or(body, "nonce", "")))
      return auth_error(400, "reauthentication_not_valid", "Verification code is invalid or has expired");
    if (body.contains("password") && body["password"].is_string()) user.password = body["password"].get<std::string>();
    return Reply::json(200, user_json(user));
  }
  if (method == "GET" && route == "reauthenticate") {
    if (!signed_in) return unauthorized();
    mail_code(signed_in->email);
    return Reply::json(200, Json::object());
  }
  if (method == "POST" && route == "logout") {
    if (!signed_in) return unauthorized();
    // The session ends: its access tokens and refresh tokens are refused from now on.
    end_session(text_or(access_token_claims(bearer_token(request)).value_or(Json()), "session_id", ""));
    return Reply::empty(204);
  }
  return Reply::json(404, {{"code", 404}, {"error_code", "not_found"}, {"msg", "no route " + method + " " + request.path}});
}

// ------------------------------------------------------------------ rest

namespace {

// "eq.<value>" of a filter parameter.
std::optional<std::string> eq_filter(const RecordedRequest& request, std::string_view name) {
  auto value = request.query_value(name);
  if (!value || !value->starts_with("eq.")) return std::nullopt;
  return value->substr(3);
}

using replies::rest_error;

// The tables' refusal of a bearer: 401 with the reason repeated in WWW-Authenticate.
Reply jwt_refusal(std::string code, const std::string& message) {
  Reply reply = rest_error(401, std::move(code), message);
  reply.headers.emplace_back("WWW-Authenticate", "Bearer error=\"invalid_token\", error_description=\"" + message + "\"");
  return reply;
}

}  // namespace

void HostedBackendFake::set_profile(Json row) {
  std::lock_guard lock(mutex_);
  std::string id = row["id"].get<std::string>();
  profiles_[id] = std::move(row);
}

std::optional<Json> HostedBackendFake::profile(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto found = profiles_.find(id);
  if (found == profiles_.end()) return std::nullopt;
  return found->second;
}

Reply HostedBackendFake::rest(const RecordedRequest& request, std::string_view route) {
  const Json body = request.json();
  std::lock_guard lock(mutex_);
  auto holder_of = [this](const std::string& username) -> const Json* {
    for (const auto& [id, row] : profiles_)
      if (lower(text_or(row, "username", "")) == lower(username)) return &row;
    return nullptr;
  };
  if (request.method == "POST" && route.starts_with("rpc/")) {
    const std::string function(route.substr(4));
    const std::string username = text_or(body, "p_username", "");
    if (function == "is_username_available") return Reply::json(200, holder_of(username) == nullptr);
    if (function == "get_email_by_username") {
      const Json* row = holder_of(username);
      if (!row) return Reply::json(200, nullptr);
      auto user = users_.find(text_or(*row, "id", ""));
      return Reply::json(200, user == users_.end() ? Json(nullptr) : Json(user->second.email));
    }
    return rest_error(404, "PGRST202", "Could not find the function public." + function);
  }
  // The tables take the token's own word once its signature and times check out: sessions and
  // accounts are the auth service's business. A token they refuse is never anonymous.
  const Bearer bearer = check_bearer(request);
  std::optional<std::string> table_user;
  switch (bearer.fault) {
    case Bearer::Fault::none:
    case Bearer::Fault::session_gone:
    case Bearer::Fault::user_gone: table_user = bearer.user_id; break;
    case Bearer::Fault::anonymous:
    case Bearer::Fault::missing: break;
    case Bearer::Fault::expired: return jwt_refusal("PGRST303", "JWT expired");
    case Bearer::Fault::not_yet_valid: return jwt_refusal("PGRST303", "JWT not yet valid");
    case Bearer::Fault::malformed: {
      const std::string token = bearer_token(request);
      const auto parts = std::count(token.begin(), token.end(), '.') + 1;
      if (parts != 3) return jwt_refusal("PGRST301", "Expected 3 parts in JWT; got " + std::to_string(parts));
      return jwt_refusal("PGRST301", "JWT couldn't be decoded");
    }
    case Bearer::Fault::bad_signature: return jwt_refusal("PGRST301", "No suitable key or wrong key type");
  }
  if (HostedByosTable::serves(route)) return byos_table_->answer(request, table_user);
  if (HostedSyncTables::serves(route)) return sync_tables_->answer(request, route, table_user);
  if (route != "profiles") return rest_error(404, "42P01", "relation \"public." + std::string(route) + "\" does not exist");

  const bool single = request.header("accept").value_or("") == "application/vnd.pgrst.object+json";
  // Another profile holding the name in any letter case.
  auto clash = [&](const Json& row, const std::string& id) -> std::optional<Reply> {
    if (!row.contains("username") || !row["username"].is_string()) return std::nullopt;
    const Json* holder = holder_of(row["username"].get<std::string>());
    if (!holder || text_or(*holder, "id", "") == id) return std::nullopt;
    return rest_error(409, "23505", "duplicate key value violates unique constraint \"profiles_username_lower_unique\"",
                      "Key (lower(username))=(" + lower(row["username"].get<std::string>()) + ") already exists.");
  };
  if (request.method == "GET" || request.method == "PATCH") {
    auto id = eq_filter(request, "id");
    auto found = id ? profiles_.find(*id) : profiles_.end();
    if (found == profiles_.end()) {
      if (single) return rest_error(406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                                    "The result contains 0 rows");
      return Reply::json(200, Json::array());
    }
    if (request.method == "PATCH") {
      if (!body.is_object()) return rest_error(400, "PGRST102", "Empty or invalid json");
      if (auto refused = clash(body, found->first)) return *refused;
      for (const auto& [key, value] : body.items()) found->second[key] = value;
      found->second["updated_at"] = "2024-02-01T00:00:00Z";
    }
    return Reply::json(200, single ? found->second : Json::array({found->second}));
  }
  if (request.method == "POST") {
    if (!body.is_object() || !body.contains("id") || !body["id"].is_string())
      return rest_error(400, "23502", "null value in column \"id\" violates not-null constraint");
    const std::string id = body["id"].get<std::string>();
    if (auto refused = clash(body, id)) return *refused;
    Json& row = profiles_[id];
    if (row.is_null()) row = {{"created_at", "2024-01-01T00:00:00Z"}, {"is_admin", false}};
    for (const auto& [key, value] : body.items()) row[key] = value;
    row["updated_at"] = "2024-01-01T00:00:00Z";
    return Reply::empty(201);
  }
  return rest_error(405, "PGRST105", "method not allowed");
}

// ------------------------------------------------------------------ storage

std::optional<std::string> HostedBackendFake::object(const std::string& bucket, const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto found = objects_.find({bucket, path});
  if (found == objects_.end()) return std::nullopt;
  return found->second;
}

Reply HostedBackendFake::storage(const RecordedRequest& request, std::string_view route) {
  std::lock_guard lock(mutex_);
  auto storage_error = [](int status, std::string error, std::string message) {
    return Reply::json(status, {{"statusCode", std::to_string(status)}, {"error", std::move(error)}, {"message", std::move(message)}});
  };
  if (request.method == "GET" && route.starts_with("object/public/")) {
    std::string_view rest = route.substr(14);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return storage_error(400, "Bad Request", "no object path");
    auto found = objects_.find({std::string(rest.substr(0, slash)), std::string(rest.substr(slash + 1))});
    if (found == objects_.end()) return storage_error(404, "not_found", "Object not found");
    return Reply::text(200, found->second, "image/png");
  }
  if (!route.starts_with("object/")) return storage_error(404, "not_found", "no route");
  std::string_view rest = route.substr(7);
  const auto slash = rest.find('/');
  const std::string bucket(rest.substr(0, slash));
  const Bearer bearer = check_bearer(request);
  switch (bearer.fault) {
    case Bearer::Fault::malformed:
    case Bearer::Fault::bad_signature: return storage_error(400, "InvalidJWT", "invalid signature");
    case Bearer::Fault::expired: return storage_error(400, "InvalidJWT", "jwt expired");
    case Bearer::Fault::not_yet_valid: return storage_error(400, "InvalidJWT", "jwt not active");
    default: break;
  }
  // Like the tables, storage takes a verified token's word for its user.
  const bool signed_in = !bearer.user_id.empty();
  if (request.method == "POST" && slash != std::string_view::npos) {
    if (!signed_in) return storage_error(403, "Unauthorized", "new row violates row-level security policy");
    const std::string path(rest.substr(slash + 1));
    const bool upsert = request.header("x-upsert").value_or("") == "true";
    if (objects_.contains({bucket, path}) && !upsert) return storage_error(409, "Duplicate", "The resource already exists");
    objects_[{bucket, path}] = request.body;
    return Reply::json(200, {{"Key", bucket + "/" + path}});
  }
  if (request.method == "DELETE" && slash == std::string_view::npos) {
    if (!signed_in) return storage_error(403, "Unauthorized", "new row violates row-level security policy");
    const Json body = request.json();
    Json removed = Json::array();
    if (body.is_object() && body.contains("prefixes") && body["prefixes"].is_array())
      for (const auto& prefix : body["prefixes"])
        if (prefix.is_string() && objects_.erase({bucket, prefix.get<std::string>()}) > 0)
          removed.push_back({{"name", prefix}, {"bucket_id", bucket}});
    return Reply::json(200, removed);
  }
  return storage_error(400, "Bad Request", "unsupported storage request");
}

}  // namespace tessaline::testing
