#pragma once

// The Dropbox client over API v2: every object is named by its path below "/TessalineBackups".
// Calls whose arguments travel as a JSON body go to the API host; calls that move file bytes go
// to the content host with their arguments in the header "Dropbox-API-Arg". A missing path is a
// 409 whose body contains "not_found". The object is immutable.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/providers/provider.hpp"
#include "backup/providers/provider_config.hpp"
#include "support/json.hpp"

namespace tessaline::backup {

class DropboxBackend : public CloudStorageProvider {
 public:
  DropboxBackend(ProviderTokenSet access, ProviderConfig config);

  ByosProvider kind() const override { return ByosProvider::dropbox; }
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view content_type) override;
  // The version is the file's rev, from the metadata the upload (or the session's finish)
  // replies with and from get_metadata.
  ProviderResult<std::optional<std::string>> upload_with_version(std::string_view key, UploadSource source,
                                                                 std::string_view content_type) override;
  ProviderResult<std::optional<std::string>> object_version(std::string_view key) override;
  // The rev comes from the download's own metadata (Dropbox-API-Result).
  ProviderResult<VersionedObject> download_versioned(std::string_view key, std::uint64_t max_bytes) override;
  // Mode "update" with the rev read, or "add" for a file that must not exist yet, both with
  // strict_conflict; the refusal is Dropbox's 409 path/conflict.
  bool writes_conditionally() const override { return true; }
  ProviderResult<ConditionalUpload> upload_if(std::string_view key, UploadSource source, std::string_view content_type,
                                              const std::optional<std::string>& expected) override;
  // copy_v2 never replaces: where the key names an object already, it is deleted and the copy
  // made again.
  ProviderStatus copy_object(std::string_view from, std::string_view to) override;
  ProviderResult<std::optional<std::string>> download(std::string_view key) override;
  ProviderResult<std::optional<std::string>> download_within(std::string_view key, std::uint64_t max_bytes) override;
  ProviderResult<bool> download_to(std::string_view key, DownloadSink& sink) override;
  ProviderStatus delete_object(std::string_view key) override;
  ProviderStatus delete_all_backups() override;
  ProviderResult<std::uint64_t> storage_usage() override;

 private:
  friend class DropboxSession;
  // Without a limit the client's own holds.
  ProviderResult<std::optional<std::string>> download_within(std::string_view key,
                                                             std::optional<std::uint64_t> max_bytes);
  // Sends the request, and again after a back-off while Dropbox asks to slow down (429, or a
  // 409 too_many_write_operations, which its reference says to retry).
  http::HttpResult<http::Response> send(const http::Request& request) const;
  http::Request authorized(http::Request request) const;
  http::Request content_call(std::string_view path, const Json& argument) const;
  http::Request api_call(std::string_view path, const Json& argument) const;
  ProviderStatus delete_path(const std::string& path, std::string_view context);
  // One upload with the commit given, in one request or a session by its size.
  ProviderResult<ConditionalUpload> commit_upload(const std::string& path, const UploadSource& source, const Json& commit);
  // Deletes the files below the root in batches (delete_batch and its job), then the root: the
  // way when Dropbox refuses one deletion of the root for holding too many files.
  ProviderStatus delete_in_batches();
  ProviderStatus run_delete_batch(const std::vector<std::string>& paths);

  ProviderTokenSet access_;
  ProviderConfig config_;
  std::string api_;
  std::string content_;
};

// An argument object as compact JSON with members in byte order of their names.
std::string dropbox_json_text(const Json& argument);
// The same text for the "Dropbox-API-Arg" header: characters from U+007F up written as \uXXXX
// (UTF-16, surrogate pairs), since the service refuses other bytes there, and "%" as \u0025.
std::string dropbox_arg_header(const Json& argument);

// What one listing page adds to the storage usage: the sizes of its file entries, and whether
// and where the listing goes on.
struct DropboxListPage {
  std::uint64_t file_bytes = 0;
  std::size_t entries = 0;  // of any kind
  bool has_more = false;
  std::optional<std::string> cursor;
};
DropboxListPage read_dropbox_list_page(const Json& page);

// A 409 of an upload session's append_v2 (or, with `finish`, of its finish): the offset the
// service holds when it names one, or whether the session is gone.
struct DropboxSessionConflict {
  std::optional<std::uint64_t> correct_offset;
  bool session_gone = false;
  bool closed = false;  // already committed
};
DropboxSessionConflict read_dropbox_session_conflict(const Json& reply, bool finish);

// The "content_hash" Dropbox gives a file: SHA-256 of the concatenated SHA-256 digests of its
// 4 MiB blocks, as lower-case hex; the read error of a file source that cannot be read.
Result<std::string> dropbox_content_hash(const UploadSource& source);

}  // namespace tessaline::backup
