#include "sync/rest_backend.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "support/encoding.hpp"
#include "support/log.hpp"
#include "support/text.hpp"
#include "sync/worker_api.hpp"

namespace tessaline::sync {
namespace {

using Header = std::pair<std::string, std::string>;

const Header kMergeDuplicates{"Prefer", "resolution=merge-duplicates,return=minimal"};

// The most one reply of the tables may bring: a page of rows at a generous size each; every
// other reply (one row's times, the keys of deleted or written rows) is far smaller.
constexpr std::uint64_t kLongestPageBytes = 16ull << 20;

std::string sorted_compact(const Json& value) {
  return json::write(value, json::Layout::compact, json::KeyOrder::sorted);
}

using http::is_success;

// 401 with the codes of a bearer the tables could not decode or whose times they refuse.
bool is_refused_token(const http::Response& response) {
  if (response.status != 401) return false;
  auto body = json::parse_text(response.body);
  if (!body || !body->is_object()) return false;
  auto code = body->find("code");
  return code != body->end() && code->is_string() &&
         (code->get_ref<const std::string&>() == "PGRST301" || code->get_ref<const std::string&>() == "PGRST303");
}

}  // namespace

std::string rest_sync_error_text(long status, std::string_view body) {
  if (auto value = json::parse_text(body); value && value->is_object()) {
    for (const char* key : {"message", "error_description", "msg"}) {
      auto it = value->find(key);
      if (it == value->end()) continue;
      if (it->is_string()) return it->get<std::string>();
      break;  // the first key present decides, whatever it holds
    }
  }
  // A gateway's page or a proxy's text is no message for the user.
  if (!body.empty()) log_line(fmt::format("[sync] the tables answered HTTP {}: {}", status,
                                          http::truncate_error_text(text::to_valid_utf8(body))));
  return http::error_status_text(kCloudServiceName, status);
}

SupabaseSyncBackend::SupabaseSyncBackend(AppEnvConfig config, std::shared_ptr<AccessTokenSource> accounts,
                                         http::Limits limits)
    : config_(std::move(config)),
      client_(http::ClientOptions{.user_agent = "tessaline/1.0", .limits = limits}),
      accounts_(std::move(accounts)) {}

std::shared_ptr<SupabaseSyncBackend> sync_rest_client(AppEnvConfig config, std::shared_ptr<AccessTokenSource> accounts,
                                                      http::Limits limits) {
  return std::make_shared<SupabaseSyncBackend>(std::move(config), std::move(accounts), limits);
}

std::string SupabaseSyncBackend::table_url(std::string_view path_and_query) const {
  std::string_view base = config_.supabase_url;
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  return fmt::format("{}/rest/v1{}", base, path_and_query);
}

Result<http::Response> SupabaseSyncBackend::send(std::string method, std::string path, std::optional<std::string> body,
                                                 std::optional<Header> extra,
                                                 std::optional<std::uint64_t> max_body_bytes) const {
  // Without an account's token nothing goes out: an anonymous empty answer would pass for a sync.
  std::optional<std::string> token = accounts_ ? accounts_->valid_access_token() : std::nullopt;
  if (!token) return fail(std::string(kNotSignedInText));

  http::Request request;
  request.method = std::move(method);
  request.url = table_url(path);
  const Header common[] = {{"apikey", config_.supabase_publishable_key},
                           {"Authorization", "Bearer " + *token},
                           {"Content-Type", "application/json"}};
  for (const auto& [name, value] : common) {
    if (!header_value_allowed(value)) continue;
    if (value.empty()) request.empty_headers.push_back(name);
    else request.header(name, value);
  }
  if (extra) request.header(extra->first, extra->second);
  if (body) request.body = std::move(*body);
  request.max_body_bytes = max_body_bytes.value_or(kLongestPageBytes);

  // The tables refuse a token that expired or is not valid yet by their clock, though it looked
  // fresh by ours: one refresh, then the same request once more.
  auto response = send_renewing_once(client_, std::move(request), *accounts_, *token, is_refused_token);
  if (!response) {
    log_line(fmt::format("[sync] no reply from the tables: {}", response.error().text));
    if (response.error().kind == http::FailureKind::too_large) return fail(std::string(kTooLargeReplyText));
    return fail(http::no_reply_text(response.error(), kCloudServiceName));
  }
  return std::move(*response);
}

Status SupabaseSyncBackend::upsert(std::string path, const Json& body) const {
  auto response = send("POST", std::move(path), sorted_compact(body), kMergeDuplicates);
  if (!response) return std::unexpected(std::move(response.error()));
  if (!is_success(response->status)) return fail(rest_sync_error_text(response->status, response->body));
  return ok();
}

Result<Json> SupabaseSyncBackend::read_json(std::string method, std::string path, std::optional<Header> extra,
                                            bool absent_on_not_found) const {
  auto response = send(std::move(method), std::move(path), std::nullopt, std::move(extra));
  if (!response) return fail(std::move(response.error()));
  if (absent_on_not_found && (response->status == 404 || response->status == 406)) return Json(nullptr);
  if (!is_success(response->status)) return fail(rest_sync_error_text(response->status, response->body));
  if (response->status == 204 || response->body.empty()) return Json(nullptr);
  auto value = json::parse_text(response->body);
  if (!value) {
    log_line(fmt::format("[sync] unreadable reply of the tables: {}", value.error()));
    return fail(http::unreadable_reply_text(kCloudServiceName));
  }
  return value;
}

namespace {

// Far above any real account (with kMostListingRows and kLongestListingBytes): a listing that
// goes on past it is a fault of the service.
constexpr std::size_t kMostListingPages = 1'000;

// The listings' keys within one user's rows, and the rows asked for per page: profile rows carry
// their packs and are larger.
const ListingKey kProfileKey{.columns = {"profile_id"}, .page_rows = 200};
const ListingKey kPackKey{.columns = {"pack_uuid", "pack_type"}, .page_rows = 1000};

// A value inside a logical filter, in double quotes so that the filter's own ",.:()" in it are
// read as text; a backslash escapes the quote and itself.
std::string quoted_filter_value(std::string_view value) {
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The filter of the rows whose key comes after `last`.
std::string after_key_filter(const ListingKey& key, const std::vector<std::string>& last) {
  // Rows whose key comes after `last` in the key order: for (a, b), a > x or (a = x and b > y).
  if (key.columns.size() == 1) return fmt::format("&{}=gt.{}", key.columns[0], encoding::percent_encode(last[0]));
  std::string condition = fmt::format("{}.gt.{}", key.columns.back(), quoted_filter_value(last.back()));
  for (std::size_t i = key.columns.size() - 1; i-- > 0;) {
    condition = fmt::format("{}.gt.{},and({}.eq.{},{})", key.columns[i], quoted_filter_value(last[i]), key.columns[i],
                            quoted_filter_value(last[i]), i + 2 == key.columns.size() ? condition : "or(" + condition + ")");
  }
  return "&or=" + encoding::percent_encode("(" + condition + ")");
}

}  // namespace

Result<Json> SupabaseSyncBackend::read_all_rows(const std::string& path, const ListingKey& key) const {
  // Page by key, not by position: rows that other devices add or remove between two pages move
  // the positions of the rest, while each page here starts after the last key read.
  std::string order;
  for (const auto& column : key.columns) order += (order.empty() ? "" : ",") + column + ".asc";
  Json rows = Json::array();
  std::uint64_t received = 0;
  std::optional<std::vector<std::string>> last;
  for (std::size_t page = 0; page < kMostListingPages; ++page) {
    std::string query = fmt::format("{}&order={}&limit={}", path, order, key.page_rows);
    if (last) query += after_key_filter(key, *last);
    // A page may bring no more than a page holds, nor the listing more than it may hold in all.
    const std::uint64_t room = std::min(kLongestPageBytes, kLongestListingBytes - received);
    if (room == 0) {
      log_line(fmt::format("[sync] a listing of the tables passed {} bytes; it stops", kLongestListingBytes));
      return fail(std::string(kTooLargeReplyText));
    }
    auto response = send("GET", query, std::nullopt, std::nullopt, room);
    if (!response) return fail(std::move(response.error()));
    if (!is_success(response->status)) return fail(rest_sync_error_text(response->status, response->body));
    if (response->status == 204 || response->body.empty()) return rows;
    received += response->body.size();
    auto value = json::parse_text(response->body);
    if (!value) {
      log_line(fmt::format("[sync] unreadable reply of the tables: {}", value.error()));
      return fail(http::unreadable_reply_text(kCloudServiceName));
    }
    // A reply that holds no list holds no rows. Only an empty page ends the listing: the service
    // may cut a page shorter than asked (its own cap) and say nothing of it.
    if (!value->is_array() || value->empty()) return rows;
    if (rows.size() + value->size() > kMostListingRows) {
      log_line(fmt::format("[sync] a listing of the tables passed {} rows; it stops", kMostListingRows));
      return fail(std::string(kTooLargeReplyText));
    }
    std::vector<std::string> next;
    for (const auto& column : key.columns) {
      auto text = json::text_member(value->back(), column);
      if (!text) {
        log_line(fmt::format("[sync] a row of the tables came without its key {}", column));
        return fail(http::unreadable_reply_text(kCloudServiceName));
      }
      next.push_back(std::move(*text));
    }
    // A service that ignores the filter would send the same page for ever.
    if (last && next == *last) {
      log_line("[sync] the tables sent the same page again; the listing stops");
      return fail(http::unreadable_reply_text(kCloudServiceName));
    }
    last = std::move(next);
    for (auto& row : *value) rows.push_back(std::move(row));
  }
  log_line(fmt::format("[sync] a listing of the tables passed {} pages; it stops", kMostListingPages));
  return fail(std::string(kTooLargeReplyText));
}

Result<std::optional<SyncedProfileMeta>> SupabaseSyncBackend::get_profile_meta(std::string_view user_id,
                                                                              std::string_view profile_id) {
  auto value = read_json("GET",
                         fmt::format("/synced_addon_profiles?user_id=eq.{}&profile_id=eq.{}&select=created_at,updated_at",
                                     encoding::percent_encode(user_id), encoding::percent_encode(profile_id)),
                         Header{"Accept", "application/vnd.pgrst.object+json"}, true);
  if (!value) return fail(std::move(value.error()));
  return read_profile_meta(*value);
}

Status SupabaseSyncBackend::upsert_profile(Json row) {
  const auto user_id = json::text_member(row, "user_id");
  const auto profile_id = json::text_member(row, "profile_id");
  const auto updated_at = json::text_member(row, "updated_at");
  if (!user_id || !profile_id || !updated_at) return upsert("/synced_addon_profiles?on_conflict=user_id,profile_id", row);

  // Two devices may both have read the row's old time before either writes: the table itself
  // keeps the newer row. An update that applies only where the stored row is not newer, else an
  // insert that leaves a row already there. Another device may insert between the two: then the
  // update is tried once more, and if it matches nothing, the row there is newer.
  const std::string body = sorted_compact(row);
  const std::string update_path =
      fmt::format("/synced_addon_profiles?user_id=eq.{}&profile_id=eq.{}&or=(updated_at.is.null,updated_at.lte.{})"
                  "&select=profile_id",
                  encoding::percent_encode(*user_id), encoding::percent_encode(*profile_id),
                  encoding::percent_encode(*updated_at));
  auto written = [&](std::string method, std::string path, std::string prefer) -> Result<bool> {
    auto response = send(std::move(method), std::move(path), body, Header{"Prefer", std::move(prefer)});
    if (!response) return fail(std::move(response.error()));
    if (!is_success(response->status)) return fail(rest_sync_error_text(response->status, response->body));
    // The rows written come back; a reply without that list cannot tell, and is taken as written.
    auto value = json::parse_text(response->body);
    return !value || !value->is_array() || !value->empty();
  };
  auto updated = written("PATCH", update_path, "return=representation");
  if (!updated) return std::unexpected(std::move(updated.error()));
  if (*updated) return ok();
  auto inserted = written("POST", "/synced_addon_profiles?on_conflict=user_id,profile_id&select=profile_id",
                          "resolution=ignore-duplicates,return=representation");
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  if (*inserted) return ok();
  auto again = written("PATCH", update_path, "return=representation");
  if (!again) return std::unexpected(std::move(again.error()));
  return ok();
}

Result<std::vector<SyncedProfileRow>> SupabaseSyncBackend::list_profiles(std::string_view user_id) {
  auto value = read_all_rows(fmt::format("/synced_addon_profiles?user_id=eq.{}&select=profile_id,profile_name,"
                                         "description,packs,icon_seed,created_at,updated_at,deleted_at",
                                         encoding::percent_encode(user_id)),
                             kProfileKey);
  if (!value) return fail(std::move(value.error()));
  return read_synced_profile_rows(std::move(*value));
}

Result<std::vector<SyncedPackMetadataBrief>> SupabaseSyncBackend::list_pack_metadata_brief(std::string_view user_id) {
  auto value = read_all_rows(fmt::format("/synced_pack_metadata?user_id=eq.{}&select=pack_uuid,pack_type,updated_at,"
                                         "last_seen_at",
                                         encoding::percent_encode(user_id)),
                             kPackKey);
  if (!value) return fail(std::move(value.error()));
  return read_synced_pack_metadata_briefs(*value);
}

Status SupabaseSyncBackend::upsert_pack_metadata(std::vector<Json> rows) {
  Json array = Json::array();
  for (auto& row : rows) array.push_back(std::move(row));
  return upsert("/synced_pack_metadata?on_conflict=user_id,pack_uuid,pack_type", array);
}

Result<std::vector<SyncedPackMetadataRow>> SupabaseSyncBackend::list_pack_metadata(std::string_view user_id) {
  auto value = read_all_rows(fmt::format("/synced_pack_metadata?user_id=eq.{}&select=pack_uuid,pack_type,name,"
                                         "description,version,manifest_version,dependencies,updated_at,last_seen_at",
                                         encoding::percent_encode(user_id)),
                             kPackKey);
  if (!value) return fail(std::move(value.error()));
  return read_synced_pack_metadata_rows(*value);
}

Result<std::uint32_t> SupabaseSyncBackend::delete_pack_metadata(std::string_view user_id, std::string_view pack_uuid,
                                                                std::string_view pack_type) {
  auto value = read_json("DELETE",
                         fmt::format("/synced_pack_metadata?user_id=eq.{}&pack_uuid=eq.{}&pack_type=eq.{}&select=pack_uuid",
                                     encoding::percent_encode(user_id), encoding::percent_encode(pack_uuid), encoding::percent_encode(pack_type)),
                         Header{"Prefer", "return=representation"});
  if (!value) return fail(std::move(value.error()));
  return value->is_array() ? static_cast<std::uint32_t>(value->size()) : 0u;
}

}  // namespace tessaline::sync
