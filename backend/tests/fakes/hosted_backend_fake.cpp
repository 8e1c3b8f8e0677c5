#include "fakes/hosted_backend_fake.hpp"

#include <algorithm>

#include "fakes/web_api_fake.hpp"
#include "support/text.hpp"

namespace tessaline::testing {

namespace {

constexpr std::string_view kFunctionsPrefix = "/functions/v1/";

std::string lower(std::string_view text) { return text::ascii_lower(text); }

std::string id_text(const Json& project) {
  if (!project.is_object() || !project.contains("id")) return {};
  const Json& id = project["id"];
  return id.is_string() ? id.get<std::string>() : json::to_compact(id);
}

bool text_contains(const Json& value, const std::string& needle) {
  return value.is_string() && lower(value.get<std::string>()).find(needle) != std::string::npos;
}

// The member when the value is an object holding it, else null.
Json member_or_null(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? Json(nullptr) : *it;
}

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

}  // namespace

HostedBackendFake::HostedBackendFake(std::string publishable_key)
    : publishable_key_(std::move(publishable_key)), server_(std::make_unique<FakeServer>()) {
  functions_["check-pack-updates"] = [this](const RecordedRequest&, const Json& body) { return check_pack_updates(body); };
  functions_["submit-feedback"] = accept_report;
  functions_["submit-install-report"] = accept_report;
  server_->otherwise([this](const RecordedRequest& request) { return dispatch(request); });

  // Control paths for the browser tests.
  server_->control("function-reply", [this](const RecordedRequest& request) {
    Json value = request.json();
    if (!value.is_object() || !value.contains("function") || !value["function"].is_string())
      return Reply::json(400, {{"message", "expected {function, action, times, status, body, …}"}});
    script_function(value["function"].get<std::string>(), value.value("action", std::string()), reply_from_json(value),
                    value.value("times", 0));
    return Reply::empty(204);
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

HostedBackendFake::~HostedBackendFake() { server_.reset(); }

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

void HostedBackendFake::clear_scripts() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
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
  if (token != publishable_key_ && !tokens_.contains(token)) return Reply::json(401, {{"code", 401}, {"message", "Invalid JWT"}});
  return std::nullopt;
}

Reply HostedBackendFake::dispatch(const RecordedRequest& request) {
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
    std::lock_guard lock(mutex_);
    for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
      if (it->function != name || (!it->action.empty() && it->action != action)) continue;
      Reply reply = it->reply;
      if (it->remaining > 0 && --it->remaining == 0) scripts_.erase(it);
      return reply;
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
    const std::string search = lower(text_or(body, "search", ""));
    const std::string category = lower(text_or(body, "category", "all"));
    std::vector<Json> matches;
    for (const auto& project : projects) {
      if (!search.empty() && !text_contains(member_or_null(project, "name"), search)) continue;
      if (!category.empty() && category != "all") {
        bool in = text_contains(member_or_null(project, "className"), category);
        const Json categories = member_or_null(project, "categories");
        if (categories.is_array())
          for (const auto& c : categories) in = in || text_contains(c, category);
        if (!in) continue;
      }
      matches.push_back(project);
    }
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

}  // namespace tessaline::testing
