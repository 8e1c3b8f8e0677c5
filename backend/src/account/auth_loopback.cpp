#include "account/auth_loopback.hpp"

#include <array>
#include <asio.hpp>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "account/auth_validation.hpp"
#include "support/text.hpp"

namespace tessaline {

namespace {

using asio::ip::tcp;

constexpr std::size_t kRequestBufferSize = 8192;

char32_t decode_code_point(std::string_view bytes, std::size_t length) {
  auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i])); };
  switch (length) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

// The words of a line split at Unicode white space (the line is well-formed UTF-8).
std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::string current;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t length = text::utf8_sequence_length(line.substr(i));
    if (length == 0) length = 1;  // cannot happen on well-formed text; keeps the loop moving
    if (text::is_white_space(decode_code_point(line.substr(i), length))) {
      if (!current.empty()) words.push_back(std::move(current));
      current.clear();
    } else {
      current.append(line.substr(i, length));
    }
    i += length;
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

}  // namespace

std::string escape_html(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (char c : input) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string loopback_reply_page(bool success, std::string_view message) {
  const std::string_view title = success ? "You're signed in" : "Sign-in didn't finish";
  std::string body;
  body += "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tessaline</title><style>"
          "body{font-family:system-ui,sans-serif;max-width:32rem;margin:15vh auto;padding:0 1rem;"
          "text-align:center;color:#222;background:#fafafa}</style></head><body><h1>";
  body += title;
  body += "</h1><p>";
  body += escape_html(message);
  body += "</p><p>You can close this tab and return to Tessaline.</p></body></html>";
  std::string response = "HTTP/1.1 ";
  response += success ? "200 OK" : "400 Bad Request";
  response += "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n";
  response += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  response += body;
  return response;
}

std::optional<std::string> loopback_request_target(std::string_view bytes) {
  const std::string decoded = text::to_valid_utf8(bytes);
  std::string_view line = decoded;
  if (auto end = line.find('\n'); end != std::string_view::npos) line = line.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  auto words = split_words(line);
  if (words.size() < 2 || words[0] != "GET") return std::nullopt;
  return std::move(words[1]);
}

struct LoopbackListener::Impl {
  std::shared_ptr<asio::io_context> context = std::make_shared<asio::io_context>();
  tcp::acceptor v4{*context};
  std::optional<tcp::acceptor> v6;
};

LoopbackListener::LoopbackListener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
LoopbackListener::~LoopbackListener() = default;

AuthResult<std::unique_ptr<LoopbackListener>> LoopbackListener::bind() {
  auto impl = std::make_unique<Impl>();
  std::error_code error;
  impl->v4.open(tcp::v4(), error);
  if (!error) impl->v4.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0), error);
  if (!error) impl->v4.listen(asio::socket_base::max_listen_connections, error);
  if (error) return auth_fail(AuthError::plain("Could not start the local sign-in listener: " + error.message()));
  const auto port = impl->v4.local_endpoint(error).port();
  if (error) return auth_fail(AuthError::plain("Could not start the local sign-in listener: " + error.message()));

  // The redirect names "localhost", which a browser may resolve to ::1 first. Without IPv6 the
  // IPv4 listener serves alone.
  tcp::acceptor v6(*impl->context);
  std::error_code v6_error;
  v6.open(tcp::v6(), v6_error);
  if (!v6_error) v6.set_option(asio::ip::v6_only(true), v6_error);
  if (!v6_error) v6.bind(tcp::endpoint(asio::ip::address_v6::loopback(), port), v6_error);
  if (!v6_error) v6.listen(asio::socket_base::max_listen_connections, v6_error);
  if (!v6_error) impl->v6.emplace(std::move(v6));
  return std::unique_ptr<LoopbackListener>(new LoopbackListener(std::move(impl)));
}

std::uint16_t LoopbackListener::port() const {
  std::error_code error;
  return impl_->v4.local_endpoint(error).port();
}

bool LoopbackListener::has_ipv6() const { return impl_->v6.has_value(); }

std::string LoopbackListener::redirect_uri() const { return "http://localhost:" + std::to_string(port()) + "/"; }

namespace {

struct Connection {
  explicit Connection(tcp::socket s) : socket(std::move(s)), timer(socket.get_executor()) {}
  tcp::socket socket;
  asio::steady_timer timer;
  std::array<char, kRequestBufferSize> buffer{};
};

struct LoopbackTask : std::enable_shared_from_this<LoopbackTask> {
  std::shared_ptr<asio::io_context> context;
  std::unique_ptr<LoopbackListener> listener;
  tcp::acceptor* v4 = nullptr;
  tcp::acceptor* v6 = nullptr;
  std::string expected_state;
  std::string label;
  LoopbackCompletion complete;
  std::optional<BrowserSignInSender> sender;
  LoopbackLimits limits;
  std::shared_ptr<std::atomic<bool>> cancelled;
  asio::steady_timer deadline{*context};
  std::set<std::shared_ptr<Connection>> connections;
  bool done = false;

  explicit LoopbackTask(std::shared_ptr<asio::io_context> ctx) : context(std::move(ctx)) {}

  void start() {
    deadline.expires_after(limits.deadline);
    deadline.async_wait([self = shared_from_this()](std::error_code error) {
      if (!error) self->finish();
    });
    accept(*v4);
    if (v6 != nullptr) accept(*v6);
  }

  void accept(tcp::acceptor& acceptor) {
    acceptor.async_accept([self = shared_from_this(), &acceptor](std::error_code error, tcp::socket socket) {
      if (self->done || error == asio::error::operation_aborted) return;
      if (!error) self->read(std::make_shared<Connection>(std::move(socket)));
      self->accept(acceptor);
    });
  }

  // Every accepted connection is read on its own, so a browser's idle speculative connection
  // does not hold up the redirect arriving on another.
  void read(const std::shared_ptr<Connection>& connection) {
    connections.insert(connection);
    connection->timer.expires_after(limits.read_limit);
    connection->timer.async_wait([self = shared_from_this(), connection](std::error_code error) {
      if (!error) self->close(connection);
    });
    connection->socket.async_read_some(
        asio::buffer(connection->buffer),
        [self = shared_from_this(), connection](std::error_code error, std::size_t size) {
          connection->timer.cancel();
          if (self->done) return;
          if (error || size == 0) {
            self->close(connection);
            return;
          }
          self->handle(connection, std::string_view(connection->buffer.data(), size));
        });
  }

  void handle(const std::shared_ptr<Connection>& connection, std::string_view bytes) {
    auto target = loopback_request_target(bytes);
    if (!target) {
      close(connection);
      return;
    }
    auto parsed = parse_loopback_query(*target, expected_state);
    if (!parsed) {
      answer(connection, false, "Sign-in link not recognized.");
      close(connection);
      return;
    }
    BrowserSignInOutcome outcome;
    if (std::holds_alternative<LoopbackFailure>(*parsed)) {
      // The provider's own error text is not shown: mostly the user cancelled.
      outcome = auth_fail(AuthError::plain(label + " sign-in was cancelled."));
    } else {
      auto completed = complete(std::get<LoopbackSuccess>(*parsed).code);
      if (!completed || cancelled->load()) {
        close(connection);
        finish();
        return;
      }
      outcome = std::move(*completed);
    }
    if (outcome) {
      answer(connection, true, "You're all set.");
    } else {
      answer(connection, false, outcome.error().message);
    }
    close(connection);
    finish(std::move(outcome));
  }

  static void answer(const std::shared_ptr<Connection>& connection, bool success, std::string_view message) {
    const std::string response = loopback_reply_page(success, message);
    std::error_code error;
    asio::write(connection->socket, asio::buffer(response), error);
    connection->socket.shutdown(tcp::socket::shutdown_send, error);
  }

  void close(const std::shared_ptr<Connection>& connection) {
    std::error_code error;
    connection->timer.cancel();
    connection->socket.close(error);
    connections.erase(connection);
  }

  // Closing everything leaves the context without work, so its run() returns. The outcome goes
  // out after the listeners are closed: whoever receives it finds the port released.
  void finish(std::optional<BrowserSignInOutcome> outcome = std::nullopt) {
    if (done) return;
    done = true;
    std::error_code error;
    deadline.cancel();
    v4->close(error);
    if (v6 != nullptr) v6->close(error);
    for (const auto& connection : std::set(connections)) close(connection);
    if (outcome && sender) sender->send(std::move(*outcome));
    sender.reset();
  }
};

}  // namespace

struct LoopbackCancel::State {
  std::shared_ptr<asio::io_context> context;
  std::weak_ptr<LoopbackTask> task;
  std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

LoopbackCancel& LoopbackCancel::operator=(LoopbackCancel&& other) noexcept {
  if (this != &other) {
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

LoopbackCancel::~LoopbackCancel() { cancel(); }

void LoopbackCancel::cancel() {
  if (!state_) return;
  state_->cancelled->store(true);
  asio::post(*state_->context, [task = state_->task]() {
    if (auto alive = task.lock()) alive->finish();
  });
  state_.reset();
}

LoopbackCancel LoopbackListener::run(std::unique_ptr<LoopbackListener> listener, std::string expected_state,
                                     std::string label, LoopbackCompletion complete, BrowserSignInSender sender,
                                     LoopbackLimits limits) {
  auto context = listener->impl_->context;
  auto task = std::make_shared<LoopbackTask>(context);
  task->v4 = &listener->impl_->v4;
  task->v6 = listener->impl_->v6 ? &*listener->impl_->v6 : nullptr;
  task->listener = std::move(listener);
  task->expected_state = std::move(expected_state);
  task->label = std::move(label);
  task->complete = std::move(complete);
  task->sender.emplace(std::move(sender));
  task->limits = limits;

  auto state = std::make_shared<LoopbackCancel::State>();
  state->context = context;
  state->task = task;
  task->cancelled = state->cancelled;
  task->start();
  // Nobody joins the task: it ends by itself after its answer, the deadline or a cancel.
  std::thread([task = std::move(task), context]() mutable {
    context->run();
    task.reset();
  }).detach();
  return LoopbackCancel(std::move(state));
}

}  // namespace tessaline
