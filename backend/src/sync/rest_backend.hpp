#pragma once

// Cloud sync over the hosted back end's REST tables synced_addon_profiles and
// synced_pack_metadata: one request per operation (a listing one per page, and an empty one to
// end it), filters written as "<column>=eq.<value>",
// upserts keyed by on_conflict with merge-duplicates. A profile row is the exception: it is
// written only where the stored row is not newer, decided by the table (up to three requests).
// The rows are the callers' JSON objects.
// No cache and no lock: the configuration, the HTTP client and the token source are shared as
// they are.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/access_token_source.hpp"
#include "config/app_env.hpp"
#include "support/http_client.hpp"
#include "sync/sync_backend.hpp"

namespace tessaline::sync {

// The columns that order a listing's rows and tell them apart, and the rows asked for per page.
struct ListingKey {
  std::vector<std::string> columns;
  std::size_t page_rows = 1000;
};

class SupabaseSyncBackend final : public CloudSyncBackend {
 public:
  // `limits` are the client's (the connect time-out and stall guard, no total limit).
  SupabaseSyncBackend(AppEnvConfig config, std::shared_ptr<AccessTokenSource> accounts, http::Limits limits = {});

  Result<std::optional<SyncedProfileMeta>> get_profile_meta(std::string_view user_id,
                                                            std::string_view profile_id) override;
  Status upsert_profile(Json row) override;
  Result<std::vector<SyncedProfileRow>> list_profiles(std::string_view user_id) override;
  Result<std::vector<SyncedPackMetadataBrief>> list_pack_metadata_brief(std::string_view user_id) override;
  Status upsert_pack_metadata(std::vector<Json> rows) override;
  Result<std::vector<SyncedPackMetadataRow>> list_pack_metadata(std::string_view user_id) override;
  Result<std::uint32_t> delete_pack_metadata(std::string_view user_id, std::string_view pack_uuid,
                                             std::string_view pack_type) override;

  // The URL of a path under the tables ("/synced_pack_metadata?…").
  std::string table_url(std::string_view path_and_query) const;

 private:
  // Sends one request with the common headers; a transport failure gives the client's text, a
  // reply body over `max_body_bytes` (a page's limit when none) kTooLargeReplyText.
  Result<http::Response> send(std::string method, std::string path, std::optional<std::string> body,
                              std::optional<std::pair<std::string, std::string>> extra,
                              std::optional<std::uint64_t> max_body_bytes = std::nullopt) const;
  Status upsert(std::string path, const Json& body) const;
  // The JSON of a 2xx reply: 204 and an empty body give null; else the reply's error text.
  Result<Json> read_json(std::string method, std::string path,
                         std::optional<std::pair<std::string, std::string>> extra = std::nullopt,
                         bool absent_on_not_found = false) const;

  // Every row of a listing (`path` holds its filters), in pages ordered by the key, each page
  // asking for the rows after the last key read, until a page comes back empty. Each page's
  // reply is held to what a page may bring; past the listing's bounds of rows, bytes and pages
  // it fails, and it never answers part of the table.
  Result<Json> read_all_rows(const std::string& path, const ListingKey& key) const;

  const AppEnvConfig config_;
  const http::Client client_;
  const std::shared_ptr<AccessTokenSource> accounts_;
};

std::shared_ptr<SupabaseSyncBackend> sync_rest_client(AppEnvConfig config, std::shared_ptr<AccessTokenSource> accounts,
                                                      http::Limits limits = http::hosted_request_limits());

// The error text of a failing reply of the tables: the first of "message", "error_description"
// and "msg" that the body's object holds decides (its text, even empty, when it is a string);
// otherwise the body itself, or "HTTP <status>" when the body is empty.
std::string rest_sync_error_text(long status, std::string_view body);


}  // namespace tessaline::sync
