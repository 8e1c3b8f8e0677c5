#include "backup/providers/provider.hpp"

#include "support/backoff.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "backup/repository/keys.hpp"
#include "support/log.hpp"
#include "support/text.hpp"

namespace tessaline::backup {

// ------------------------------------------------------------------ upload sources

struct UploadSource::Chunk::Counter {
  std::mutex mutex;
  std::size_t live = 0;
  std::size_t peak = 0;

  void add(std::size_t bytes) {
    std::lock_guard lock(mutex);
    live += bytes;
    peak = std::max(peak, live);
  }
  void remove(std::size_t bytes) {
    std::lock_guard lock(mutex);
    live -= std::min(live, bytes);
  }
};

UploadSource::Chunk::Chunk(Chunk&& other) noexcept
    : bytes(std::move(other.bytes)), counter_(std::move(other.counter_)), counted_(other.counted_) {
  other.counted_ = 0;
}

UploadSource::Chunk& UploadSource::Chunk::operator=(Chunk&& other) noexcept {
  if (this != &other) {
    if (counter_) counter_->remove(counted_);
    bytes = std::move(other.bytes);
    counter_ = std::move(other.counter_);
    counted_ = other.counted_;
    other.counted_ = 0;
  }
  return *this;
}

UploadSource::Chunk::~Chunk() {
  if (counter_) counter_->remove(counted_);
}

UploadSource::UploadSource(std::string bytes)
    : bytes_(std::make_shared<const std::string>(std::move(bytes))),
      size_(bytes_->size()),
      counter_(std::make_shared<Chunk::Counter>()) {}

UploadSource UploadSource::bytes(std::string bytes) { return UploadSource(std::move(bytes)); }

UploadSource UploadSource::file(std::filesystem::path path) {
  UploadSource source;
  std::error_code ec;
  source.size_ = std::filesystem::file_size(path, ec);
  if (ec) {
    source.size_ = 0;
    source.unreadable_ = fmt::format("Failed to read '{}': {}", path.string(), ec.message());
  }
  source.file_ = std::move(path);
  source.counter_ = std::make_shared<Chunk::Counter>();
  return source;
}

Result<UploadSource::Chunk> UploadSource::read(std::uint64_t offset, std::size_t length) const {
  if (unreadable_) return fail(*unreadable_);
  Chunk chunk;
  chunk.counter_ = counter_;
  if (offset >= size_) return chunk;
  length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
  counter_->add(length);
  chunk.counted_ = length;
  if (bytes_) {
    chunk.bytes.assign(*bytes_, static_cast<std::size_t>(offset), length);
    if (observer_ && *observer_) (*observer_)(offset + length);
    return chunk;
  }
  const int fd = ::open(file_->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(fmt::format("Failed to read '{}': {}", file_->string(), std::strerror(errno)));
  chunk.bytes.resize(length);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, chunk.bytes.data() + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string reason = n == 0 ? "the file became shorter" : std::strerror(errno);
      ::close(fd);
      return fail(fmt::format("Failed to read '{}': {}", file_->string(), reason));
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (observer_ && *observer_) (*observer_)(offset + length);
  return chunk;
}

void UploadSource::on_read(std::function<void(std::uint64_t)> observer) {
  observer_ = std::make_shared<const std::function<void(std::uint64_t)>>(std::move(observer));
}

Result<std::string> UploadSource::read_all() const {
  if (bytes_) return *bytes_;
  auto chunk = read(0, static_cast<std::size_t>(size_));
  if (!chunk) return fail(chunk.error());
  return std::move(chunk->bytes);
}

std::size_t UploadSource::peak_chunk_bytes() const {
  std::lock_guard lock(counter_->mutex);
  return counter_->peak;
}

// ------------------------------------------------------------------ streamed downloads

ProviderResult<bool> CloudStorageProvider::download_to(std::string_view key, DownloadSink& sink) {
  auto bytes = download(key);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (!*bytes) return false;
  if (!sink.reset() || !sink.write(**bytes)) return download_not_written();
  return true;
}

namespace {

std::unexpected<ProviderError> version_unknown() {
  return std::unexpected(ProviderError{std::string(kVersionUnknownText), std::nullopt, std::nullopt, true});
}

}  // namespace

ProviderResult<VersionedObject> CloudStorageProvider::download_versioned(std::string_view key, std::uint64_t max_bytes) {
  VersionedObject out;
  auto version = object_version(key);
  if (version) out.version = std::move(*version);
  else if (version.error().message != kVersionUnknownText) return std::unexpected(std::move(version.error()));
  auto bytes = download_within(key, max_bytes);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  out.bytes = std::move(*bytes);
  if (!out.bytes) out.version.reset();
  return out;
}

ProviderResult<std::optional<std::string>> CloudStorageProvider::download_within(std::string_view key,
                                                                                 std::uint64_t max_bytes) {
  auto bytes = download(key);
  if (bytes && *bytes && (*bytes)->size() > max_bytes) return std::unexpected(too_large_error(max_bytes));
  return bytes;
}

ProviderError too_large_error(std::uint64_t max_bytes) {
  ProviderError error{http::too_large_text(max_bytes), std::nullopt, std::nullopt, true};
  error.too_large = true;
  return error;
}

ProviderResult<ConditionalUpload> CloudStorageProvider::upload_if(std::string_view key, UploadSource source,
                                                                  std::string_view content_type,
                                                                  const std::optional<std::string>&) {
  auto stored = upload_with_version(key, std::move(source), content_type);
  if (!stored) return std::unexpected(std::move(stored.error()));
  return ConditionalUpload{false, std::move(*stored)};
}

ProviderResult<std::optional<std::string>> CloudStorageProvider::version_before(std::string_view, std::string_view) {
  return version_unknown();
}

ProviderResult<std::optional<std::string>> CloudStorageProvider::download_version(std::string_view,
                                                                                  std::string_view) {
  return version_unknown();
}

http::HttpResult<http::Response> send_to_sink(const http::Client& client, http::Request request, DownloadSink& sink,
                                              bool& sink_refused) {
  constexpr std::size_t kKeptErrorBody = 64 * 1024;
  sink_refused = false;
  long status = 0;
  std::string error_body;
  request.on_headers = [&](const http::Response& reply) {
    status = reply.status;
    error_body.clear();
    if (reply.ok() && !sink.reset()) {
      sink_refused = true;
      return false;
    }
    return true;
  };
  request.on_body = [&](std::string_view piece) {
    if (status >= 200 && status < 300) {
      if (sink.write(piece)) return true;
      sink_refused = true;
      return false;
    }
    error_body.append(piece.substr(0, kKeptErrorBody - std::min(kKeptErrorBody, error_body.size())));
    return true;
  };
  auto response = client.send(request);
  if (response) response->body = std::move(error_body);
  return response;
}

// ------------------------------------------------------------------ errors

ProviderError provider_error_message(long status, std::string_view body) {
  return {http::provider_error_text(status, body), static_cast<std::uint16_t>(status), std::nullopt};
}

ProviderError provider_http_error(long status, std::string_view body, std::string_view context) {
  const std::string head = fmt::format("{}: HTTP {}", context, status);
  const std::string detail = http::provider_error_text(status, body);
  if (detail == fmt::format("HTTP {}", status)) return {head, static_cast<std::uint16_t>(status), std::nullopt};
  return {http::truncate_error_text(head + ": " + detail), static_cast<std::uint16_t>(status), std::nullopt};
}

ProviderError error_from_response(const http::Response& response, std::string_view context) {
  ProviderError error = provider_http_error(response.status, response.body, context);
  error.retry_after = retry_after_of(response, std::chrono::system_clock::now());
  return error;
}

ProviderError plain_http_error(const http::Response& response, std::string_view context) {
  return {fmt::format("{}: HTTP {}", context, response.status), static_cast<std::uint16_t>(response.status),
          retry_after_of(response, std::chrono::system_clock::now())};
}

ProviderError transport_error(const http::TransportError& error, std::string_view provider) {
  if (error.kind == http::FailureKind::too_large) {
    ProviderError refused{error.text, std::nullopt, std::nullopt, true};
    if (error.status > 0) refused.status = static_cast<std::uint16_t>(error.status);
    refused.too_large = true;
    return refused;
  }
  logf("[backup] no reply from {}: {}", provider, error.text);
  if (error.kind == http::FailureKind::timeout) {
    // The name starts the sentence here: "your cloud storage" and "the cloud service" take a capital.
    std::string subject(provider);
    if (!subject.empty() && subject[0] >= 'a' && subject[0] <= 'z') subject[0] = static_cast<char>(subject[0] - 'a' + 'A');
    return {fmt::format("{} did not answer in time: check your connection and try again.", subject), std::nullopt,
            std::nullopt};
  }
  return {fmt::format("Tessaline could not reach {}: check your connection.", provider), std::nullopt, std::nullopt};
}

ProviderError unreadable_reply(std::string_view provider, std::string_view detail) {
  logf("[backup] unreadable reply from {}: {}", provider, detail);
  return {http::unreadable_reply_text(provider), std::nullopt, std::nullopt};
}

bool is_retryable_provider_error(const ProviderError& error) {
  if (!error.status) return true;
  const std::string lower = text::ascii_lower(error.message);
  // A full storage stays full for the rest of the run; "storagequotaexceeded" holds the rate
  // limit's "quotaexceeded", and Graph says 507 alone.
  if (*error.status == 507) return false;
  for (std::string_view word : {"storagequotaexceeded", "insufficient_space", "insufficientstorage"})
    if (lower.find(word) != std::string::npos) return false;
  if (*error.status == 429 || (*error.status >= 500 && *error.status <= 599)) return true;
  // Dropbox says too_many_write_operations in a 409 (or a 429) and asks for the request again.
  for (std::string_view word : {"ratelimitexceeded", "quotaexceeded", "dailylimitexceeded", "too_many_write_operations"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

std::optional<std::chrono::seconds> retry_after_of(const http::Response& response, SystemTime now) {
  auto value = response.header("retry-after");
  if (!value) return std::nullopt;
  return http::parse_retry_after(*value, now);
}

std::optional<std::chrono::nanoseconds> RetryPacing::next(unsigned failed_attempt,
                                                          std::optional<std::chrono::seconds> retry_after) {
  std::chrono::nanoseconds ceiling = base_;
  for (unsigned i = 1; i < failed_attempt && ceiling < std::chrono::hours(1); ++i) ceiling *= 2;
  std::chrono::nanoseconds wait = full_jitter(ceiling, *random_);
  if (retry_after) wait = std::max<std::chrono::nanoseconds>(wait, std::min<std::chrono::nanoseconds>(*retry_after, std::chrono::seconds(60)));
  if (spent_ + wait > budget_) return std::nullopt;
  spent_ += wait;
  return wait;
}

ProviderError endless_listing_error(std::string_view provider) {
  return ProviderError{fmt::format("{} kept answering the listing with more pages. Please try again.", provider),
                       std::nullopt, std::nullopt, true};
}

ProviderResult<std::string> safe_remote_key(std::string_view key) {
  std::string normalized = normalize_remote_key(key);
  bool unsafe = normalized.empty() || normalized.back() == '/';
  std::size_t start = 0;
  while (!unsafe && start <= normalized.size()) {
    std::size_t end = normalized.find('/', start);
    if (end == std::string::npos) end = normalized.size();
    const std::string_view segment = std::string_view(normalized).substr(start, end - start);
    if (segment == "." || segment == "..") unsafe = true;
    start = end + 1;
  }
  if (unsafe) {
    ProviderError error{fmt::format("Refused unsafe backup key '{}'.", key), std::nullopt, std::nullopt};
    error.name_refused = true;
    return std::unexpected(std::move(error));
  }
  return normalized;
}

}  // namespace tessaline::backup
