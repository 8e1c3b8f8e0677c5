#include "support/http_client.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "support/text.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::http {

namespace detail {
struct Transfer {
  const Request* request = nullptr;
  Response response;
  bool callback_stopped = false;
  std::FILE* upload = nullptr;
  // The body limit of this request; none when a streamed body is the caller's to bound.
  std::optional<std::uint64_t> limit;
  std::uint64_t received = 0;  // body bytes of the current reply
  bool too_large = false;
  // send_to_file: where a 2xx body goes, and the first failure to write it.
  int file = -1;
  std::string file_error;
};
}  // namespace detail

namespace {

using detail::Transfer;

// An error reply's body kept by `send_to_file`: enough for its error text.
constexpr std::size_t kKeptErrorBodyBytes = 64 * 1024;

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Whether the reply whose header block just ended is one curl follows to another (its body
// is not handed out).
bool followed_redirect(const Transfer& transfer) {
  const long status = transfer.response.status;
  return transfer.request->follow_redirects && status >= 300 && status < 400 && status != 304 &&
         transfer.response.header("location").has_value();
}

std::optional<std::uint64_t> declared_length(const Response& response) {
  auto value = response.header("content-length");
  if (!value) return std::nullopt;
  std::uint64_t length = 0;
  auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), length);
  if (ec != std::errc() || end != value->data() + value->size()) return std::nullopt;
  return length;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Keeps a piece in Response::body, growing it towards the limit but never past it.
void keep(Transfer& transfer, std::string_view piece) {
  std::string& body = transfer.response.body;
  if (piece.size() > body.capacity() - body.size()) {
    std::uint64_t want = std::max<std::uint64_t>(std::uint64_t{body.capacity()} * 2, body.size() + piece.size());
    if (transfer.limit) want = std::min(want, *transfer.limit);
    // Into a new string: growing one in place at least doubles it, past the limit.
    std::string grown;
    grown.reserve(static_cast<std::size_t>(want));
    grown.append(body);
    body.swap(grown);
  }
  body.append(piece);
}

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer->limit && bytes > *transfer->limit - transfer->received) {
    transfer->too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  transfer->received += bytes;
  const std::string_view piece(data, bytes);
  if (transfer->file >= 0) {
    if (!transfer->response.ok()) {
      std::string& body = transfer->response.body;
      body.append(piece.substr(0, kKeptErrorBodyBytes - std::min(kKeptErrorBodyBytes, body.size())));
      return bytes;
    }
    if (transfer->request->on_body && !transfer->request->on_body(piece)) {
      transfer->callback_stopped = true;
      return CURL_WRITEFUNC_ERROR;
    }
    if (!write_all(transfer->file, piece)) {
      transfer->file_error = std::strerror(errno);
      return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
  }
  if (transfer->request->on_body) {
    if (!transfer->request->on_body(piece)) {
      transfer->callback_stopped = true;
      return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
  }
  keep(*transfer, piece);
  return bytes;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    transfer->response.headers.clear();  // a new response (after a redirect or 100 Continue)
    transfer->response.status = 0;
    transfer->received = 0;
    if (auto space = line.find(' '); space != std::string_view::npos) {
      std::string_view code = line.substr(space + 1, 3);
      std::from_chars(code.data(), code.data() + code.size(), transfer->response.status);
    }
    return bytes;
  }
  if (line.empty()) {
    // The end of a header block: interim replies (1xx) are followed by the real one.
    const long status = transfer->response.status;
    const bool final_reply = status >= 200 || status == 0;
    if (final_reply && transfer->request->on_headers && !transfer->request->on_headers(transfer->response)) {
      transfer->callback_stopped = true;
      return 0;
    }
    // A declared length past the limit is refused before any of the body comes.
    if (final_reply && transfer->limit && transfer->request->method != "HEAD" && !followed_redirect(*transfer)) {
      if (auto length = declared_length(transfer->response)) {
        if (*length > *transfer->limit) {
          transfer->too_large = true;
          return 0;
        }
        if (transfer->file < 0 && !transfer->request->on_body)
          transfer->response.body.reserve(static_cast<std::size_t>(*length));
      }
    }
    return bytes;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return bytes;
  std::string name = text::ascii_lower(line.substr(0, colon));
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  transfer->response.headers.emplace_back(std::move(name), std::string(value));
  return bytes;
}

size_t on_read(char* buffer, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t n = std::fread(buffer, 1, size * count, transfer->upload);
  if (n == 0 && std::ferror(transfer->upload)) return CURL_READFUNC_ABORT;
  return n;
}

int on_progress(void* user, curl_off_t download_total, curl_off_t downloaded, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  const Request& request = *transfer->request;
  if (request.cancel && request.cancel->load()) {
    transfer->callback_stopped = true;
    return 1;
  }
  if (request.on_progress) {
    std::optional<std::uint64_t> total;
    if (download_total > 0) total = static_cast<std::uint64_t>(download_total);
    if (!request.on_progress(static_cast<std::uint64_t>(downloaded), total)) {
      transfer->callback_stopped = true;
      return 1;
    }
  }
  return 0;
}

FailureKind kind_of(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return FailureKind::timeout;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return FailureKind::connect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return FailureKind::tls;
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR: return FailureKind::aborted;
    default: return FailureKind::other;
  }
}

struct RequestHeaderList {
  curl_slist* list = nullptr;
  ~RequestHeaderList() { curl_slist_free_all(list); }
  void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

}  // namespace

// ------------------------------------------------------------------ requests

Request& Request::header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

Request& Request::bearer(std::string_view token) { return header("Authorization", "Bearer " + std::string(token)); }

Request& Request::apikey(std::string key) { return header("apikey", std::move(key)); }

Request& Request::json(const Json& value) {
  body = tessaline::json::to_compact(value);
  return header("Content-Type", "application/json");
}

namespace {
Request with_method(std::string method, std::string url) {
  Request request;
  request.method = std::move(method);
  request.url = std::move(url);
  return request;
}
}  // namespace

Request get(std::string url) { return with_method("GET", std::move(url)); }
Request post(std::string url) { return with_method("POST", std::move(url)); }
Request put(std::string url) { return with_method("PUT", std::move(url)); }
Request patch(std::string url) { return with_method("PATCH", std::move(url)); }
Request del(std::string url) { return with_method("DELETE", std::move(url)); }

std::optional<std::string_view> Response::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (text::ascii_iequals(key, name)) return value;
  return std::nullopt;
}

Result<Json> Response::json() const { return tessaline::json::parse_text(body); }

// ------------------------------------------------------------------ client

// Easy handles are kept for reuse so that connections to a host stay open between requests.
struct Client::Shared {
  ClientOptions options;
  std::mutex mutex;
  std::vector<CURL*> idle;

  ~Shared() {
    for (CURL* handle : idle) curl_easy_cleanup(handle);
  }

  CURL* take() {
    {
      std::lock_guard lock(mutex);
      if (!idle.empty()) {
        CURL* handle = idle.back();
        idle.pop_back();
        curl_easy_reset(handle);
        return handle;
      }
    }
    global_init();
    return curl_easy_init();
  }

  void give_back(CURL* handle) {
    std::lock_guard lock(mutex);
    if (idle.size() < 8) idle.push_back(handle);
    else curl_easy_cleanup(handle);
  }
};

Client::Client(ClientOptions options) : shared_(std::make_shared<Shared>()) { shared_->options = std::move(options); }
Client::~Client() = default;
Client::Client(const Client&) = default;
Client& Client::operator=(const Client&) = default;

const ClientOptions& Client::options() const { return shared_->options; }

HttpResult<Response> Client::send(const Request& request) const {
  detail::Transfer transfer;
  transfer.limit = request.max_body_bytes;
  if (!transfer.limit && !request.on_body) transfer.limit = shared_->options.max_body_bytes;
  return perform(request, transfer);
}

HttpResult<Response> Client::send_to_file(const Request& request, const std::filesystem::path& file) const {
  auto file_failure = [&file](std::string_view step, long status = 0) {
    std::string text = fmt::format("cannot {} {}: {}", step, file.string(), std::strerror(errno));
    return std::unexpected(TransportError{FailureKind::other, std::move(text), status});
  };
  // A stale file of that name, or a link planted there, goes: the body is never written through it.
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) return file_failure("replace");
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return file_failure("create");
  detail::Transfer transfer;
  transfer.limit = request.max_body_bytes.value_or(shared_->options.max_body_bytes);
  transfer.file = fd.get();
  auto result = perform(request, transfer);
  if (result && result->ok()) {
    if (::fsync(fd.get()) != 0) result = file_failure("flush", result->status);
    else if (fd.close() != 0) result = file_failure("close", result->status);
    else return result;
  }
  fd.close();
  ::unlink(file.c_str());
  return result;
}

HttpResult<Response> Client::perform(const Request& request, detail::Transfer& transfer) const {
  CURL* handle = shared_->take();
  if (handle == nullptr) return std::unexpected(TransportError{FailureKind::other, "could not start a request"});
  struct Return {
    Shared& shared;
    CURL* handle;
    ~Return() { shared.give_back(handle); }
  } returner{*shared_, handle};

  transfer.request = &request;
  char error_buffer[CURL_ERROR_SIZE] = {0};
  const Limits& limits = request.limits ? *request.limits : shared_->options.limits;

  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
  if (request.path_as_is) curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_timeout.count()));
  if (limits.stall_window.count() > 0) {
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits.stall_bytes_per_second));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_window.count()));
  }
  if (shared_->options.user_agent) curl_easy_setopt(handle, CURLOPT_USERAGENT, shared_->options.user_agent->c_str());

  RequestHeaderList headers;
  headers.add("Expect:");  // no wait for "100 Continue" before large bodies
  for (const auto& [name, value] : request.headers) headers.add(name + ": " + value);
  for (const auto& name : request.empty_headers) headers.add(name + ";");  // curl's form of "Name:" sent empty
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.list);

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> upload(nullptr, &std::fclose);
  if (request.method == "HEAD") {
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  } else if (request.body_file) {
    upload.reset(std::fopen(request.body_file->c_str(), "rb"));
    if (!upload)
      return std::unexpected(TransportError{FailureKind::other, "cannot read " + request.body_file->string()});
    std::error_code ec;
    auto size = std::filesystem::file_size(*request.body_file, ec);
    transfer.upload = upload.get();
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &on_read);
    curl_easy_setopt(handle, CURLOPT_READDATA, &transfer);
    if (!ec) curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method != "GET" || !request.body.empty()) {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  if (request.cancel || request.on_progress) {
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  }

  CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) {
    FailureKind kind = transfer.callback_stopped ? FailureKind::aborted : kind_of(code);
    std::string text = error_buffer[0] ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
    if (transfer.too_large) {
      kind = FailureKind::too_large;
      text = too_large_text(*transfer.limit);
    } else if (!transfer.file_error.empty()) {
      kind = FailureKind::other;
      text = "cannot write the reply to its file: " + transfer.file_error;
    }
    long status = 0;
    if (kind != FailureKind::connect && kind != FailureKind::tls)
      curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status == 0) status = transfer.response.status;
    return std::unexpected(TransportError{kind, std::move(text), status});
  }
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  return std::move(transfer.response);
}

Result<Json> Client::send_json(const Request& request) const {
  auto response = send(request);
  if (!response) return fail(response.error().text);
  if (!response->ok()) return fail(hosted_error_text(*response));
  return json::parse_text(response->body);
}

// ------------------------------------------------------------------ error texts

std::string too_large_text(std::uint64_t limit) {
  return fmt::format("The reply is larger than the {} bytes allowed", limit);
}

std::string hosted_error_text(long status, std::string_view body) {
  if (auto value = json::parse_text(body); value && value->is_object()) {
    for (const char* key : {"message", "error_description", "msg", "error"}) {
      auto it = value->find(key);
      if (it == value->end() || !it->is_string()) continue;
      const auto& text = it->get_ref<const std::string&>();
      if (!text::trim(text).empty()) return text;
    }
  }
  return fmt::format("HTTP {}", status);
}

std::string hosted_error_text(const Response& response) { return hosted_error_text(response.status, response.body); }

namespace {

struct ProviderErrorBody {
  std::optional<std::string> message;
  std::optional<std::string> error_description;
  std::optional<std::string> error_summary;
  std::optional<std::string> msg;
  std::optional<Json> error;
};

const json::Record<ProviderErrorBody>& json_record(json::Tag<ProviderErrorBody>) {
  static const auto record = json::Record<ProviderErrorBody>("ApiErrorPayload")
                                 .optional("message", &ProviderErrorBody::message, json::Absent::omit)
                                 .optional("error_description", &ProviderErrorBody::error_description, json::Absent::omit)
                                 .optional("error_summary", &ProviderErrorBody::error_summary, json::Absent::omit)
                                 .optional("msg", &ProviderErrorBody::msg, json::Absent::omit)
                                 .optional("error", &ProviderErrorBody::error, json::Absent::omit)
                                 .objects_only();
  return record;
}

}  // namespace

std::string provider_error_text(long status, std::string_view body) {
  const std::string plain = fmt::format("HTTP {}", status);
  auto payload = json::read_text<ProviderErrorBody>(body);
  if (!payload) return plain;

  std::string text;
  if (payload->error_description) text = *payload->error_description;
  else if (payload->error_summary) text = *payload->error_summary;
  else if (payload->message) text = *payload->message;
  else if (payload->msg) text = *payload->msg;
  else if (payload->error && payload->error->is_object()) {
    const Json& error = *payload->error;
    auto found = error.find("error_description");
    if (found == error.end()) found = error.find("message");
    text = found != error.end() && found->is_string() ? found->get<std::string>() : plain;
  } else if (payload->error && payload->error->is_string()) {
    text = payload->error->get<std::string>();
  } else {
    text = plain;
  }

  if (payload->error && payload->error->is_object()) {
    auto errors = payload->error->find("errors");
    if (errors != payload->error->end() && errors->is_array()) {
      std::string reasons;
      for (const auto& item : *errors) {
        if (!item.is_object()) continue;
        auto reason = item.find("reason");
        if (reason == item.end() || !reason->is_string()) continue;
        std::string trimmed = text::trim(reason->get<std::string>());
        if (trimmed.empty()) continue;
        if (!reasons.empty()) reasons += ", ";
        reasons += trimmed;
      }
      if (!reasons.empty()) text = reasons + ": " + text;
    }
  }
  return truncate_error_text(text);
}

// ------------------------------------------------------------------ texts for the user

Limits hosted_request_limits() {
  Limits limits;
  limits.total_timeout = kHostedRequestLimit;
  limits.stall_window = std::chrono::seconds(0);  // the total limit covers a stalled body
  return limits;
}

namespace {
std::string sentence_start(std::string_view service) {
  std::string text(service);
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}
}  // namespace

std::string no_reply_text(const TransportError& error, std::string_view service) {
  if (error.kind == FailureKind::timeout) return std::string(kNoAnswerInTimeText);
  return fmt::format("Tessaline could not reach {}. Check your connection and try again.", service);
}

std::string error_status_text(std::string_view service, long status) {
  return fmt::format("{} answered with an error (HTTP {}). Try again later.", sentence_start(service), status);
}

std::string unreadable_reply_text(std::string_view service) {
  return fmt::format("{} sent a reply Tessaline could not read. Try again later.", sentence_start(service));
}

bool looks_like_html(std::string_view body) {
  std::string start = text::ascii_lower(text::trim(body.substr(0, 512)));
  return start.starts_with("<!doctype html") || start.starts_with("<html") || start.starts_with("<head") ||
         start.starts_with("<body") || start.starts_with("<?xml") || start.starts_with("<h1") ||
         start.starts_with("<title");
}

std::string truncate_error_text(std::string_view text) {
  std::string trimmed = text::trim(text);
  std::size_t characters = 0;
  std::size_t i = 0;
  while (i < trimmed.size()) {
    if (characters == 512) return trimmed.substr(0, i) + "\xE2\x80\xA6";
    std::size_t n = text::utf8_sequence_length(std::string_view(trimmed).substr(i));
    i += n == 0 ? 1 : n;
    ++characters;
  }
  return trimmed;
}

// ------------------------------------------------------------------ Retry-After

namespace {

std::optional<int> digits(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

namespace {
constexpr std::chrono::seconds kLongestRetryAfter{999'999'999};
}  // namespace

std::optional<std::chrono::seconds> parse_retry_after(std::string_view value, SystemTime now) {
  std::string trimmed = text::trim(value);
  std::string_view v = trimmed;
  if (!v.empty() && v.find_first_not_of("0123456789") == std::string_view::npos) {
    // Leading zeros add nothing ("0003" is 3 s); a longer number is an absurd wait, bounded.
    v.remove_prefix(std::min(v.find_first_not_of('0'), v.size() - 1));
    if (v.size() > 9) return kLongestRetryAfter;
    return std::chrono::seconds(std::stoll(std::string(v)));
  }
  // IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT", exactly 29 characters.
  if (v.size() != 29 || v[3] != ',' || v[4] != ' ' || v[7] != ' ' || v[11] != ' ' || v[16] != ' ' ||
      v[19] != ':' || v[22] != ':' || v.substr(25) != " GMT")
    return std::nullopt;
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int month = -1;
  for (int i = 0; i < 12; ++i)
    if (v.substr(8, 3) == kMonths[i]) month = i + 1;
  auto day = digits(v.substr(5, 2));
  auto year = digits(v.substr(12, 4));
  auto hour = digits(v.substr(17, 2));
  auto minute = digits(v.substr(20, 2));
  auto second = digits(v.substr(23, 2));
  if (month < 0 || !day || !year || !hour || !minute || !second || *day < 1 || *day > 31 || *hour > 23 ||
      *minute > 59 || *second > 60)
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok()) return std::nullopt;
  // In whole seconds: a four-digit year can lie past what the clock's nanoseconds hold. The
  // date has no fraction, so the wait rounded up is its distance from `now` cut to seconds.
  const std::chrono::sys_seconds at = std::chrono::sys_days(date) + std::chrono::hours(*hour) +
                                      std::chrono::minutes(*minute) + std::chrono::seconds(*second);
  const std::chrono::seconds wait = at - std::chrono::floor<std::chrono::seconds>(now);
  // A date gone by asks for no wait; one decades ahead is bounded as a long number is.
  return std::clamp(wait, std::chrono::seconds(0), kLongestRetryAfter);
}

}  // namespace tessaline::http
