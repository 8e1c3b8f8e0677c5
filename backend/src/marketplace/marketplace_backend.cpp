#include "marketplace/marketplace_backend.hpp"

#include <fmt/format.h>

#include "support/text.hpp"

namespace tessaline::marketplace {

namespace {

// Control characters other than the horizontal tab cannot travel in a header value.
bool catalog_header_allowed(std::string_view value) {
  for (unsigned char c : value)
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  return true;
}

using json::member;

// A non-negative integer reduced to its low 32 bits.
std::optional<std::uint32_t> low_32_bits(const Json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_number_unsigned()) return static_cast<std::uint32_t>(value->get<std::uint64_t>());
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0)
    return static_cast<std::uint32_t>(value->get<std::int64_t>());
  return std::nullopt;
}

using json::text_member;

class HostedMarketplaceBackend final : public MarketplaceBackend {
 public:
  HostedMarketplaceBackend(AppEnvConfig config, std::shared_ptr<AccessTokenSource> account, http::ClientOptions client)
      : config_(std::move(config)), account_(std::move(account)), client_(std::move(client)) {}

  MarketplaceBackendResult invoke_marketplace_function(std::string_view, const Json& body) override {
    if (!marketplace_backend_configured(config_)) return std::unexpected(MarketplaceBackendError{true, {}});

    const std::string& key = config_.supabase_publishable_key;
    std::string token = key;
    bool user_token = false;
    // In the identity-toolkit mode the user's token belongs to another service.
    if (!config_.firebase_mode() && account_) {
      if (auto held = account_->valid_access_token()) {
        token = std::move(*held);
        user_token = true;
      }
    }

    http::Request request = http::post(marketplace_function_url(config_));
    const std::pair<std::string, std::string> headers[] = {
        {"apikey", key}, {"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}};
    for (const auto& [name, value] : headers) {
      if (!catalog_header_allowed(value)) continue;
      if (value.empty()) request.empty_headers.push_back(name);
      else request.header(name, value);
    }
    request.body = json::write(body, json::Layout::compact, json::KeyOrder::sorted);
    request.max_body_bytes = kMarketplaceReplyLimit;

    // The function gateway answers 401 to a user's token that ran out by its clock: one renewal,
    // one more try. The publishable key has nothing to renew.
    auto response = user_token ? send_renewing_once(client_, std::move(request), *account_, token, is_unauthorized)
                               : client_.send(request);
    if (!response) {
      const auto& error = response.error();
      // The status line arrived but the body did not: an error reply is reported without it.
      if (error.status != 0 && (error.status < 200 || error.status > 299))
        return std::unexpected(MarketplaceBackendError{false, fmt::format("HTTP {}: ", error.status)});
      return std::unexpected(MarketplaceBackendError{false, error.text});
    }
    if (response->status == 204) return Json(nullptr);
    if (!response->ok())
      return std::unexpected(
          MarketplaceBackendError{false, fmt::format("HTTP {}: {}", response->status, text::to_valid_utf8(response->body))});
    if (response->body.empty()) return Json(nullptr);
    auto value = json::parse_text(response->body);
    if (!value) return std::unexpected(MarketplaceBackendError{false, value.error()});
    return std::move(*value);
  }

 private:
  const AppEnvConfig config_;
  const std::shared_ptr<AccessTokenSource> account_;
  const http::Client client_;
};

}  // namespace

std::shared_ptr<MarketplaceBackend> build_marketplace_http_client(AppEnvConfig config,
                                                                  std::shared_ptr<AccessTokenSource> account,
                                                                  http::ClientOptions client) {
  client.user_agent = "tessaline/1.0";
  return std::make_shared<HostedMarketplaceBackend>(std::move(config), std::move(account), std::move(client));
}

bool marketplace_backend_configured(const AppEnvConfig& config) {
  const bool keys = config.firebase_mode() || (!config.supabase_url.empty() && !config.supabase_publishable_key.empty());
  return keys && !text::trim(config.supabase_url).empty();
}

std::string marketplace_function_url(const AppEnvConfig& config) {
  std::string_view base = config.supabase_url;
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  return fmt::format("{}/functions/v1/{}", base, kMarketplaceFunction);
}

// ------------------------------------------------------------------ request bodies

Json marketplace_page_request_body(const MarketplaceProjectsQuery& query, bool include_total) {
  Json body = Json::object();
  auto& members = body.get_ref<Json::object_t&>();
  members.emplace_back("action", kGetMarketplaceAction);
  members.emplace_back("category", query.category);
  members.emplace_back("includeTotal", include_total);
  members.emplace_back("page", query.page);
  members.emplace_back("pageSize", query.page_size);
  members.emplace_back("search", query.search);
  members.emplace_back("seed", query.seed ? Json(*query.seed) : Json(nullptr));
  members.emplace_back("sortBy", query.sort_by);
  return body;
}

Json marketplace_media_request_body(const std::vector<std::string>& project_ids,
                                    const std::optional<std::map<std::string, std::optional<std::string>>>& known_revisions) {
  Json known = nullptr;
  if (known_revisions) {
    known = Json::object();
    auto& members = known.get_ref<Json::object_t&>();
    for (const auto& [id, revision] : *known_revisions) members.emplace_back(id, revision ? Json(*revision) : Json(nullptr));
  }
  Json body = Json::object();
  auto& members = body.get_ref<Json::object_t&>();
  members.emplace_back("action", kGetMarketplaceMediaAction);
  members.emplace_back("knownRevisions", std::move(known));
  members.emplace_back("projectIds", project_ids);
  return body;
}

Json project_detail_request_body(std::string_view project_id) {
  Json body = Json::object();
  auto& members = body.get_ref<Json::object_t&>();
  members.emplace_back("action", kGetProjectDetailAction);
  members.emplace_back("projectId", std::string(project_id));
  return body;
}

// ------------------------------------------------------------------ replies

bool marketplace_reply_failed(const Json& reply) {
  if (const Json* success = member(reply, "success"); success && success->is_boolean() && !success->get<bool>())
    return true;
  return member(reply, "error") != nullptr;
}

std::string marketplace_page_report_text(const Json& reply) {
  if (const Json* message = member(reply, "message"))
    return message->is_string() ? message->get<std::string>() : std::string(kUnsuccessfulReplyText);
  if (auto error = text_member(reply, "error")) return *error;
  return std::string(kUnsuccessfulReplyText);
}

std::expected<MarketplaceProjectPage, std::string> read_marketplace_page_reply(
    const Json& reply, const MarketplaceProjectsQuery& query, std::optional<std::uint32_t> known_total) {
  const Json* projects = member(reply, "projects");
  if (marketplace_reply_failed(reply) || projects == nullptr) return std::unexpected(marketplace_page_report_text(reply));
  MarketplaceProjectPage page;
  if (projects->is_array()) page.projects.assign(projects->begin(), projects->end());
  page.total = low_32_bits(member(reply, "total")).value_or(known_total.value_or(0));
  page.page = low_32_bits(member(reply, "page")).value_or(query.page);
  page.page_size = low_32_bits(member(reply, "pageSize")).value_or(query.page_size);
  return page;
}

std::optional<std::vector<MarketplaceMediaEntry>> read_marketplace_media_reply(const Json& reply) {
  if (marketplace_reply_failed(reply)) return std::nullopt;
  std::vector<MarketplaceMediaEntry> entries;
  const Json* media = member(reply, "media");
  if (media == nullptr || !media->is_array()) return entries;
  for (const auto& element : *media) {
    auto id = text_member(element, "id");
    if (!id) continue;
    entries.push_back({std::move(*id), text_member(element, "thumbnailUrl"), text_member(element, "mediaRevision")});
  }
  return entries;
}

std::optional<Json> read_project_detail_reply(const Json& reply) {
  if (marketplace_reply_failed(reply)) return std::nullopt;
  const Json* project = member(reply, "project");
  if (project == nullptr || project->is_null()) return std::nullopt;
  return *project;
}

}  // namespace tessaline::marketplace
