#include "backup/providers/dropbox.hpp"

#include <openssl/evp.h>

#include <fmt/format.h>

#include "backup/repository/keys.hpp"
#include "backup/providers/rate_limits.hpp"
#include "backup/providers/upload_session.hpp"
#include "support/arithmetic.hpp"
#include "support/encoding.hpp"
#include "support/text.hpp"
#include "support/url.hpp"

namespace tessaline::backup {

namespace {

constexpr std::string_view kDropboxUploadContext = "Dropbox upload failed";

std::string dropbox_path(std::string_view normalized_key) {
  return fmt::format("/{}/{}", kBackupRootFolder, normalized_key);
}

std::string root_path() { return fmt::format("/{}", kBackupRootFolder); }

Json commit_argument(const std::string& path) {
  return {{"autorename", false}, {"mode", "overwrite"}, {"mute", true}, {"path", path}};
}

// A write that stands only while the file is still the rev read ("update"), or while there is
// none ("add"); strict_conflict makes a file deleted meanwhile a conflict too.
Json conditional_commit_argument(const std::string& path, const std::optional<std::string>& rev) {
  Json mode = rev ? Json{{".tag", "update"}, {"update", *rev}} : Json("add");
  return {{"autorename", false}, {"mode", std::move(mode)}, {"mute", true}, {"path", path}, {"strict_conflict", true}};
}

// Dropbox's refusal of a write by its mode: 409 "path/conflict/…".
bool dropbox_write_conflict(const http::Response& response) {
  if (response.status != 409) return false;
  auto reply = response.json();
  if (!reply || !reply->is_object()) return false;
  auto summary = reply->find("error_summary");
  return summary != reply->end() && summary->is_string() &&
         summary->get_ref<const std::string&>().starts_with("path/conflict");
}

// A write refused for the name it was given: "path/malformed_path" (characters the service does
// not take) or "path/disallowed_name".
bool dropbox_refuses_name(const http::Response& response) {
  if (response.status != 409) return false;
  auto reply = response.json();
  if (!reply || !reply->is_object()) return false;
  auto summary = reply->find("error_summary");
  if (summary == reply->end() || !summary->is_string()) return false;
  const std::string& text = summary->get_ref<const std::string&>();
  return text.starts_with("path/malformed_path") || text.starts_with("path/disallowed_name");
}

// A reply still refusing for too many writes was sent again as often as the client does;
// callers do not repeat it once more.
ProviderError marked(ProviderError error, const http::Response& response) {
  error.retried = error.retried || dropbox_too_many_writes(response);
  error.name_refused = error.name_refused || dropbox_refuses_name(response);
  return error;
}

// Dropbox's answer to a missing path: 409 with "not_found" anywhere in the body. Otherwise the
// 409's detail, with the status.
std::optional<ProviderError> conflict_error(const http::Response& response) {
  if (response.body.find("not_found") != std::string::npos) return std::nullopt;
  return marked(provider_error_message(409, response.body), response);
}

// The rev of a file's metadata; none for a folder or a reply without one.
std::optional<std::string> file_rev(const http::Response& response) {
  auto metadata = response.json();
  if (!metadata || !metadata->is_object() || metadata->value(".tag", std::string()) != "file") return std::nullopt;
  return json::text_member(*metadata, "rev");
}

void append_utf16_escape(std::string& out, std::uint32_t unit) { out += fmt::format("\\u{:04x}", unit); }

// The ".tag" of error.<member> (or of error itself when `member` is empty), and the object.
const Json* error_part(const Json& reply, std::string_view member) {
  if (!reply.is_object()) return nullptr;
  auto error = reply.find("error");
  if (error == reply.end() || !error->is_object()) return nullptr;
  if (member.empty()) return &*error;
  auto inner = error->find(member);
  if (inner == error->end() || !inner->is_object()) return nullptr;
  return &*inner;
}

std::optional<std::string> tag_of(const Json* part) {
  if (!part) return std::nullopt;
  auto tag = part->find(".tag");
  if (tag == part->end() || !tag->is_string()) return std::nullopt;
  return tag->get<std::string>();
}

std::optional<std::uint64_t> correct_offset(const Json* part) {
  if (!part) return std::nullopt;
  auto offset = part->find("correct_offset");
  if (offset == part->end() || !offset->is_number_unsigned()) return std::nullopt;
  return offset->get<std::uint64_t>();
}

}  // namespace

// Dropbox's upload session: start, append_v2 for every chunk but the last, finish with the last
// chunk and the commit of the plain upload. The service tells a wrong offset with the right one.
class DropboxSession final : public SessionProtocol {
 public:
  DropboxSession(DropboxBackend& dropbox, std::string path, const UploadSource& source, Json commit)
      : dropbox_(dropbox), path_(std::move(path)), source_(source), commit_(std::move(commit)) {}

  std::string_view context() const override { return kDropboxUploadContext; }

  ProviderStatus open(std::uint64_t) override {
    auto response =
        dropbox_.send(octet_stream(dropbox_.content_call("/2/files/upload_session/start", {{"close", false}})));
    if (!response) return std::unexpected(transport_error(response.error(), "Dropbox"));
    if (!response->ok()) return std::unexpected(marked(error_from_response(*response, kDropboxUploadContext), *response));
    auto reply = response->json();
    if (!reply) return std::unexpected(unreadable_reply("Dropbox", reply.error()));
    auto id = reply->is_object() ? reply->find("session_id") : reply->end();
    if (id == reply->end() || !id->is_string())
      return provider_fail(fmt::format("{}: no upload session id in the reply", kDropboxUploadContext));
    session_id_ = id->get<std::string>();
    return {};
  }

  ChunkReply send(std::uint64_t offset, std::string& bytes, bool last) override {
    const Json cursor = {{"offset", offset}, {"session_id", session_id_}};
    http::Request request =
        last ? dropbox_.content_call("/2/files/upload_session/finish", {{"commit", commit_}, {"cursor", cursor}})
             : dropbox_.content_call("/2/files/upload_session/append_v2", {{"close", false}, {"cursor", cursor}});
    request = octet_stream(std::move(request));
    std::swap(request.body, bytes);
    auto response = dropbox_.config_.http->send(request);
    std::swap(request.body, bytes);
    if (!response) return ChunkReply::failed(transport_error(response.error(), "Dropbox"));
    if (response->ok() && last) {
      rev_ = file_rev(*response);
      return ChunkReply::done();
    }
    if (response->ok()) return ChunkReply::progress(offset + bytes.size());
    if (response->status == 409) {
      if (auto reply = response->json()) {
        const DropboxSessionConflict conflict = read_dropbox_session_conflict(*reply, last);
        if (conflict.correct_offset) return ChunkReply::progress(*conflict.correct_offset);
        if (conflict.session_gone) return ChunkReply::expired(error_from_response(*response, kDropboxUploadContext));
        if (conflict.closed && last) return committed_before(error_from_response(*response, kDropboxUploadContext));
      }
    }
    ProviderError failed = error_from_response(*response, kDropboxUploadContext);
    failed.name_refused = dropbox_refuses_name(*response);
    if (last && dropbox_write_conflict(*response)) {
      conflict_ = true;
      failed.retried = true;  // another writer's file: sending it again changes nothing
    }
    return ChunkReply::failed(std::move(failed));
  }

  // Dropbox has no status request: a resent chunk learns the right offset from the service.
  std::optional<ChunkReply> query() override { return std::nullopt; }

  // The stored file's rev, once finished.
  const std::optional<std::string>& rev() const { return rev_; }
  // The finish was refused by the commit's mode.
  bool conflict() const { return conflict_; }

 private:
  // A finish sent again after its reply was lost finds the session committed by the first one.
  // The upload is done when the file there holds these very bytes; else it starts over.
  ChunkReply committed_before(ProviderError closed) {
    auto expected = dropbox_content_hash(source_);
    if (!expected) return ChunkReply::failed(ProviderError{expected.error(), std::nullopt, std::nullopt});
    auto response = dropbox_.send(dropbox_.api_call("/2/files/get_metadata", {{"path", path_}}));
    if (!response) return ChunkReply::failed(transport_error(response.error(), "Dropbox"));
    if (response->ok()) {
      auto metadata = response->json();
      if (metadata && metadata->is_object() && metadata->value("content_hash", std::string()) == *expected) {
        rev_ = file_rev(*response);
        return ChunkReply::done();
      }
    } else if (response->status != 409) {
      return ChunkReply::failed(marked(error_from_response(*response, kDropboxUploadContext), *response));
    }
    return ChunkReply::expired(std::move(closed));
  }

  static http::Request octet_stream(http::Request request) {
    request.header("Content-Type", "application/octet-stream");
    return request;
  }

  DropboxBackend& dropbox_;
  std::string path_;
  const UploadSource& source_;
  Json commit_;
  std::string session_id_;
  std::optional<std::string> rev_;
  bool conflict_ = false;
};

DropboxSessionConflict read_dropbox_session_conflict(const Json& reply, bool finish) {
  // append_v2 names the lookup error itself, finish nests it in "lookup_failed".
  const Json* lookup = finish ? error_part(reply, "lookup_failed") : error_part(reply, "");
  if (finish && tag_of(error_part(reply, "")) != "lookup_failed") lookup = nullptr;
  const auto tag = tag_of(lookup);
  DropboxSessionConflict out;
  if (tag == "incorrect_offset") out.correct_offset = correct_offset(lookup);
  out.session_gone = tag == "not_found";
  out.closed = tag == "closed";
  return out;
}

Result<std::string> dropbox_content_hash(const UploadSource& source) {
  constexpr std::size_t kBlock = 4 * 1024 * 1024;
  std::string block_digests;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (std::uint64_t offset = 0; offset < source.size(); offset += kBlock) {
    auto block = source.read(offset, kBlock);
    if (!block) return fail(block.error());
    if (!EVP_Digest(block->bytes.data(), block->bytes.size(), digest, &length, EVP_sha256(), nullptr))
      return fail(std::string("SHA-256 failed"));
    block_digests.append(reinterpret_cast<const char*>(digest), length);
  }
  if (!EVP_Digest(block_digests.data(), block_digests.size(), digest, &length, EVP_sha256(), nullptr))
    return fail(std::string("SHA-256 failed"));
  return encoding::to_hex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string dropbox_json_text(const Json& argument) {
  return json::write(argument, json::Layout::compact, json::KeyOrder::sorted);
}

std::string dropbox_arg_header(const Json& argument) {
  const std::string text = dropbox_json_text(argument);  // valid UTF-8: the writer replaces bad bytes
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // "%" as well: a server or proxy that percent-decodes header values would change the path.
    if (byte == '%') {
      append_utf16_escape(out, '%');
      ++i;
      continue;
    }
    if (byte < 0x7F) {
      out += text[i++];
      continue;
    }
    if (byte == 0x7F) {
      append_utf16_escape(out, 0x7F);
      ++i;
      continue;
    }
    const std::size_t length = text::utf8_sequence_length(std::string_view(text).substr(i));
    if (length == 0) {
      append_utf16_escape(out, 0xFFFD);
      ++i;
      continue;
    }
    std::uint32_t code = byte & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (code > 0xFFFF) {
      code -= 0x10000;
      append_utf16_escape(out, 0xD800 + (code >> 10));
      append_utf16_escape(out, 0xDC00 + (code & 0x3FF));
    } else {
      append_utf16_escape(out, code);
    }
    i += length;
  }
  return out;
}

DropboxListPage read_dropbox_list_page(const Json& page) {
  DropboxListPage out;
  if (!page.is_object()) return out;
  if (auto entries = page.find("entries"); entries != page.end() && entries->is_array()) {
    out.entries = entries->size();
    for (const Json& entry : *entries) {
      if (!entry.is_object()) continue;
      auto tag = entry.find(".tag");
      if (tag == entry.end() || !tag->is_string() || tag->get_ref<const std::string&>() != "file") continue;
      auto size = entry.find("size");
      if (size == entry.end()) continue;
      if (size->is_number_unsigned()) out.file_bytes = saturating_add(out.file_bytes, size->get<std::uint64_t>());
      else if (size->is_number_integer() && size->get<std::int64_t>() >= 0)
        out.file_bytes = saturating_add(out.file_bytes, static_cast<std::uint64_t>(size->get<std::int64_t>()));
    }
  }
  if (auto more = page.find("has_more"); more != page.end() && more->is_boolean()) out.has_more = more->get<bool>();
  if (auto cursor = page.find("cursor"); cursor != page.end() && cursor->is_string()) out.cursor = cursor->get<std::string>();
  return out;
}

DropboxBackend::DropboxBackend(ProviderTokenSet access, ProviderConfig config)
    : access_(std::move(access)), config_(std::move(config)) {
  if (!config_.http) config_.http = make_provider_http_client();
  api_ = without_trailing_slash(config_.hosts.dropbox_api);
  content_ = without_trailing_slash(config_.hosts.dropbox_content);
}

http::HttpResult<http::Response> DropboxBackend::send(const http::Request& request) const {
  return send_with_backoff(config_, [&] { return config_.http->send(request); }, dropbox_too_many_writes);
}

http::Request DropboxBackend::authorized(http::Request request) const {
  request.path_as_is = true;
  request.bearer(access_.access_token);
  return request;
}

http::Request DropboxBackend::content_call(std::string_view path, const Json& argument) const {
  http::Request request = authorized(http::post(content_ + std::string(path)));
  request.header("Dropbox-API-Arg", dropbox_arg_header(argument));
  return request;
}

http::Request DropboxBackend::api_call(std::string_view path, const Json& argument) const {
  http::Request request = authorized(http::post(api_ + std::string(path)));
  request.header("Content-Type", "application/json");
  request.body = dropbox_json_text(argument);
  return request;
}

ProviderStatus DropboxBackend::upload(std::string_view key, UploadSource source, std::string_view content_type) {
  return without_version(upload_with_version(key, std::move(source), content_type));
}

ProviderResult<std::optional<std::string>> DropboxBackend::upload_with_version(std::string_view key,
                                                                             UploadSource source, std::string_view) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  const std::string path = dropbox_path(*safe);
  auto stored = commit_upload(path, source, commit_argument(path));
  if (!stored) return std::unexpected(std::move(stored.error()));
  return std::move(stored->version);
}

ProviderResult<ConditionalUpload> DropboxBackend::upload_if(std::string_view key, UploadSource source,
                                                            std::string_view, const std::optional<std::string>& expected) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  const std::string path = dropbox_path(*safe);
  return commit_upload(path, source, conditional_commit_argument(path, expected));
}

ProviderResult<ConditionalUpload> DropboxBackend::commit_upload(const std::string& path, const UploadSource& source,
                                                                const Json& commit) {
  if (source.size() > config_.dropbox.session_threshold) {
    DropboxSession session(*this, path, source, commit);
    if (auto sent = run_upload_session(session, source, config_.dropbox.chunk_size, config_); !sent) {
      if (session.conflict()) return ConditionalUpload{true, std::nullopt};
      return std::unexpected(sent.error());
    }
    return ConditionalUpload{false, session.rev()};
  }
  auto bytes = source.read_all();
  if (!bytes) return provider_fail(bytes.error());
  http::Request request = content_call("/2/files/upload", commit);
  request.header("Content-Type", "application/octet-stream");
  request.body = std::move(*bytes);
  auto response = send(request);
  if (!response) return std::unexpected(transport_error(response.error(), "Dropbox"));
  if (dropbox_write_conflict(*response)) return ConditionalUpload{true, std::nullopt};
  if (!response->ok()) return std::unexpected(marked(error_from_response(*response, kDropboxUploadContext), *response));
  return ConditionalUpload{false, file_rev(*response)};
}

ProviderResult<VersionedObject> DropboxBackend::download_versioned(std::string_view key, std::uint64_t max_bytes) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  http::Request request = content_call("/2/files/download", {{"path", dropbox_path(*safe)}});
  request.header("Content-Type", "");  // no body and no content type (the client would add a form type)
  request.max_body_bytes = max_bytes;
  auto response = send(request);
  if (!response) return std::unexpected(transport_error(response.error(), "Dropbox"));
  VersionedObject out;
  if (response->status == 409) {
    if (auto error = conflict_error(*response)) return std::unexpected(*error);
    return out;
  }
  if (!response->ok()) return std::unexpected(marked(plain_http_error(*response, "Dropbox download failed"), *response));
  // The file's metadata comes with its bytes: the rev is exactly theirs.
  if (auto result = response->header("dropbox-api-result"))
    if (auto metadata = json::parse_text(*result); metadata && metadata->is_object())
      out.version = json::text_member(*metadata, "rev");
  out.bytes = std::move(response->body);
  return out;
}

ProviderResult<std::optional<std::string>> DropboxBackend::object_version(std::string_view key) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  auto response = send(api_call("/2/files/get_metadata", {{"path", dropbox_path(*safe)}}));
  if (!response) return std::unexpected(transport_error(response.error(), "Dropbox"));
  if (response->status == 409) {
    if (auto error = conflict_error(*response)) return std::unexpected(*error);
    return std::optional<std::string>();
  }
  if (!response->ok()) return std::unexpected(marked(plain_http_error(*response, "Dropbox metadata failed"), *response));
  // A folder under the key has no rev: nothing can stand in for reading it.
  auto rev = file_rev(*response);
  if (!rev) return std::unexpected(ProviderError{std::string(kVersionUnknownText), std::nullopt, std::nullopt, true});
  return rev;
}

ProviderResult<std::optional<std::string>> DropboxBackend::download(std::string_view key) {
  return download_within(key, std::nullopt);
}

ProviderResult<std::optional<std::string>> DropboxBackend::download_within(std::string_view key, std::uint64_t max_bytes) {
  return download_within(key, std::optional(max_bytes));
}

ProviderResult<std::optional<std::string>> DropboxBackend::download_within(std::string_view key,
                                                                           std::optional<std::uint64_t> max_bytes) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  http::Request request = content_call("/2/files/download", {{"path", dropbox_path(*safe)}});
  request.header("Content-Type", "");  // no body and no content type (the client would add a form type)
  request.max_body_bytes = max_bytes;
  auto response = send(request);
  if (!response) return std::unexpected(transport_error(response.error(), "Dropbox"));
  if (response->status == 409) {
    if (auto error = conflict_error(*response)) return std::unexpected(*error);
    return std::optional<std::string>();
  }
  if (!response->ok()) return std::unexpected(marked(plain_http_error(*response, "Dropbox download failed"), *response));
  return std::optional<std::string>(std::move(response->body));
}

ProviderResult<bool> DropboxBackend::download_to(std::string_view key, DownloadSink& sink) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  http::Request request = content_call("/2/files/download", {{"path", dropbox_path(*safe)}});
  request.header("Content-Type", "");  // no body and no content type (the client would add a form type)
  bool sink_refused = false;
  // The sink starts over only on a 2xx reply, so a refusal for rate leaves it as it was.
  auto response = send_with_backoff(
      config_, [&] { return send_to_sink(*config_.http, request, sink, sink_refused); }, dropbox_too_many_writes);
  if (sink_refused) return download_not_written();
  if (!response) return std::unexpected(transport_error(response.error(), "Dropbox"));
  if (response->status == 409) {
    if (auto error = conflict_error(*response)) return std::unexpected(*error);
    return false;
  }
  if (!response->ok()) return std::unexpected(marked(plain_http_error(*response, "Dropbox download failed"), *response));
  return true;
}

ProviderStatus DropboxBackend::delete_path(const std::string& path, std::string_view context) {
  auto response = send(api_call("/2/files/delete_v2", {{"path", path}}));
  if (!response) return std::unexpected(transport_error(response.error(), "Dropbox"));
  if (response->ok()) return {};
  if (response->status == 409) {
    if (auto error = conflict_error(*response)) return std::unexpected(*error);
    return {};
  }
  return std::unexpected(marked(plain_http_error(*response, context), *response));
}

ProviderStatus DropboxBackend::copy_object(std::string_view from, std::string_view to) {
  auto safe_from = safe_remote_key(from);
  if (!safe_from) return std::unexpected(safe_from.error());
  auto safe_to = safe_remote_key(to);
  if (!safe_to) return std::unexpected(safe_to.error());
  const std::string target = dropbox_path(*safe_to);
  auto copy = [&] {
    return send(
        api_call("/2/files/copy_v2", {{"autorename", false}, {"from_path", dropbox_path(*safe_from)}, {"to_path", target}}));
  };
  auto response = copy();
  if (!response) return std::unexpected(transport_error(response.error()));
  if (response->ok()) return {};
  // copy_v2 never replaces: a file the key named before goes first. Only then, so that a key
  // that names nothing yet (every one of a first backup) costs no delete.
  if (response->status == 409)
    if (auto reply = response->json(); reply && tag_of(error_part(*reply, "to")) == "conflict") {
      if (auto cleared = delete_path(target, "Dropbox copy failed"); !cleared) return cleared;
      response = copy();
      if (!response) return std::unexpected(transport_error(response.error()));
      if (response->ok()) return {};
    }
  if (response->status == 409) return std::unexpected(marked(provider_error_message(409, response->body), *response));
  return std::unexpected(marked(plain_http_error(*response, "Dropbox copy failed"), *response));
}

ProviderStatus DropboxBackend::delete_object(std::string_view key) {
  auto safe = safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  return delete_path(dropbox_path(*safe), "Dropbox delete failed");
}

namespace {

constexpr std::string_view kDeleteAllContext = "Dropbox backup delete failed";
// The most entries one delete_batch takes, and how often one job is asked about before giving up.
constexpr std::size_t kBatchEntries = 1000;
constexpr int kBatchChecks = 600;

bool too_many_files(const http::Response& response) {
  auto reply = response.json();
  return reply && tag_of(error_part(*reply, "")) == "too_many_files";
}

}  // namespace

ProviderStatus DropboxBackend::delete_all_backups() {
  auto response = send(api_call("/2/files/delete_v2", {{"path", root_path()}}));
  if (!response) return std::unexpected(transport_error(response.error(), "Dropbox"));
  if (response->ok()) return {};
  if (response->status == 409) {
    if (too_many_files(*response)) return delete_in_batches();
    if (auto error = conflict_error(*response)) return std::unexpected(*error);
    return {};
  }
  return std::unexpected(marked(plain_http_error(*response, kDeleteAllContext), *response));
}

ProviderStatus DropboxBackend::delete_in_batches() {
  std::vector<std::string> files;
  http::Request request = api_call("/2/files/list_folder", {{"limit", 2000}, {"path", root_path()}, {"recursive", true}});
  bool first = true;
  ListingPages pages;
  while (true) {
    auto response = send(request);
    if (!response) return std::unexpected(transport_error(response.error(), "Dropbox"));
    if (response->status == 409) {
      if (first && response->body.find("not_found") != std::string::npos) return {};
      return std::unexpected(provider_error_message(409, response->body));
    }
    if (!response->ok()) return std::unexpected(plain_http_error(*response, kDeleteAllContext));
    auto page = response->json();
    if (!page) return std::unexpected(unreadable_reply("Dropbox", page.error()));
    const Json* entries = page->is_object() && page->contains("entries") ? &(*page)["entries"] : nullptr;
    if (entries && entries->is_array()) {
      for (const auto& entry : *entries) {
        if (!entry.is_object() || entry.value(".tag", std::string()) != "file") continue;
        auto path = entry.find("path_lower");
        if (path != entry.end() && path->is_string()) files.push_back(path->get<std::string>());
      }
    }
    DropboxListPage read = read_dropbox_list_page(*page);
    if (!read.has_more || !read.cursor) break;
    if (!pages.take(read.entries)) return std::unexpected(endless_listing_error("Dropbox"));
    request = api_call("/2/files/list_folder/continue", {{"cursor", *read.cursor}});
    first = false;
  }
  for (std::size_t start = 0; start < files.size(); start += kBatchEntries) {
    const std::vector<std::string> batch(files.begin() + static_cast<std::ptrdiff_t>(start),
                                         files.begin() + static_cast<std::ptrdiff_t>(std::min(files.size(), start + kBatchEntries)));
    if (auto done = run_delete_batch(batch); !done) return done;
  }
  // Only folders are left below the root now.
  return delete_path(root_path(), kDeleteAllContext);
}

ProviderStatus DropboxBackend::run_delete_batch(const std::vector<std::string>& paths) {
  Json entries = Json::array();
  for (const auto& path : paths) entries.push_back({{"path", path}});
  auto response = send(api_call("/2/files/delete_batch", {{"entries", std::move(entries)}}));
  if (!response) return std::unexpected(transport_error(response.error(), "Dropbox"));
  if (!response->ok()) return std::unexpected(error_from_response(*response, kDeleteAllContext));
  auto status = response->json();
  if (!status) return std::unexpected(unreadable_reply("Dropbox", status.error()));

  std::string job;
  for (int checks = 0;; ++checks) {
    const std::string tag = status->is_object() ? status->value(".tag", std::string()) : std::string();
    if (tag == "async_job_id") {
      job = status->value("async_job_id", std::string());
    } else if (tag == "complete") {
      const Json* results = status->contains("entries") ? &(*status)["entries"] : nullptr;
      if (!results || !results->is_array()) return {};
      for (const auto& result : *results) {
        if (!result.is_object() || result.value(".tag", std::string()) != "failure") continue;
        const Json* failure = result.contains("failure") ? &result["failure"] : nullptr;
        // An entry gone meanwhile is deleted all the same.
        if (failure && json::to_compact(*failure).find("not_found") != std::string::npos) continue;
        const std::string reason = failure ? tag_of(failure).value_or("other") : "other";
        return provider_fail(fmt::format("{}: {}", kDeleteAllContext, reason));
      }
      return {};
    } else if (tag != "in_progress") {
      return provider_fail(fmt::format("{}: the deletion job ended with {}", kDeleteAllContext, tag.empty() ? "no status" : tag));
    }
    if (job.empty()) return provider_fail(fmt::format("{}: no deletion job id in the reply", kDeleteAllContext));
    if (checks >= kBatchChecks) return provider_fail(fmt::format("{}: the deletion job did not finish", kDeleteAllContext));
    // A job still running is asked again after a pause; a fresh one at once.
    if (tag == "in_progress" && config_.sleeper && !config_.sleeper->sleep_for(config_.retry_base_delay))
      return provider_fail(fmt::format("{}: stopped", kDeleteAllContext));
    auto check = send(api_call("/2/files/delete_batch/check", {{"async_job_id", job}}));
    if (!check) return std::unexpected(transport_error(check.error(), "Dropbox"));
    if (!check->ok()) return std::unexpected(error_from_response(*check, kDeleteAllContext));
    status = check->json();
    if (!status) return std::unexpected(unreadable_reply("Dropbox", status.error()));
  }
}

ProviderResult<std::uint64_t> DropboxBackend::storage_usage() {
  std::uint64_t total = 0;
  std::optional<std::string> cursor;
  http::Request request = api_call("/2/files/list_folder", {{"limit", 2000}, {"path", root_path()}, {"recursive", true}});
  ListingPages pages;
  while (true) {
    auto response = send(request);
    if (!response) return std::unexpected(transport_error(response.error(), "Dropbox"));
    if (response->status == 409) {
      if (!cursor && response->body.find("not_found") != std::string::npos) return std::uint64_t{0};
      return std::unexpected(provider_error_message(409, response->body));
    }
    if (!response->ok()) return std::unexpected(plain_http_error(*response, "Dropbox storage usage list failed"));
    auto page = response->json();
    if (!page) return std::unexpected(unreadable_reply("Dropbox", page.error()));
    DropboxListPage read = read_dropbox_list_page(*page);
    total = saturating_add(total, read.file_bytes);
    cursor = std::move(read.cursor);
    if (!read.has_more || !cursor) return total;
    if (!pages.take(read.entries)) return std::unexpected(endless_listing_error("Dropbox"));
    request = api_call("/2/files/list_folder/continue", {{"cursor", *cursor}});
  }
}

}  // namespace tessaline::backup
