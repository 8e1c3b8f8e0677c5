#include "backup/connection/oauth.hpp"

#include <array>
#include <asio.hpp>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/encoding.hpp"
#include "support/text.hpp"

namespace tessaline::backup {

using asio::ip::tcp;

namespace {

constexpr std::size_t kRequestBufferSize = 8192;

std::optional<ByosProvider> provider_from_key(std::string_view text) {
  if (text == "google_drive") return ByosProvider::google_drive;
  if (text == "onedrive") return ByosProvider::onedrive;
  if (text == "dropbox") return ByosProvider::dropbox;
  return std::nullopt;
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

bool parse_callback_url(std::string_view url) {
  auto parsed = Url::parse(url);
  if (!parsed) return false;
  return parsed->host() == "byos" || parsed->path().starts_with("/byos/callback");
}

ProviderCallbackParams parse_oauth_callback_query(const Url& url) {
  ProviderCallbackParams params;
  auto query = url.query();
  if (!query) return params;
  std::string_view rest = *query;
  while (true) {
    const auto amp = rest.find('&');
    const std::string_view piece = rest.substr(0, amp);
    if (!piece.empty()) {
      const auto eq = piece.find('=');
      const std::string name = encoding::percent_decode_text(piece.substr(0, eq));
      std::string value = eq == std::string_view::npos ? std::string() : encoding::percent_decode_text(piece.substr(eq + 1));
      if (name == "code") params.code = std::move(value);
      else if (name == "state") params.state = std::move(value);
      else if (name == "error" || name == "error_description") {
        if (!params.error) params.error = std::move(value);
      } else if (name == "provider") params.provider = provider_from_key(value);
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return params;
}

std::optional<std::string> first_request_line(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  std::string text = text::to_valid_utf8(bytes);
  if (auto end = text.find('\n'); end != std::string::npos) {
    text.resize(end);
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  return text;
}

std::string http_html_response(int status, std::string_view reason, std::string_view body) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  out += "Content-Type: text/html; charset=utf-8\r\n";
  out += "Connection: close\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out += body;
  return out;
}

// ------------------------------------------------------------------ the listener

struct CallbackListener::Impl {
  std::shared_ptr<asio::io_context> context = std::make_shared<asio::io_context>();
  tcp::acceptor acceptor{*context};
};

CallbackListener::CallbackListener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CallbackListener::~CallbackListener() = default;

Result<std::unique_ptr<CallbackListener>> CallbackListener::bind(std::uint16_t port) {
  auto impl = std::make_unique<Impl>();
  std::error_code error;
  impl->acceptor.open(tcp::v4(), error);
  // Lets a new attempt take the fixed port while connections of the previous one linger in
  // TIME_WAIT; a port another socket listens on still fails to bind.
  if (!error) impl->acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) impl->acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), port), error);
  if (!error) impl->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) return fail(error.message());
  return std::unique_ptr<CallbackListener>(new CallbackListener(std::move(impl)));
}

std::uint16_t CallbackListener::port() const {
  std::error_code error;
  return impl_->acceptor.local_endpoint(error).port();
}

struct ListenerStop::State {
  std::shared_ptr<asio::io_context> context;
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;
  std::thread::id thread;        // the listener's own thread, which must never wait for itself
  std::function<void()> finish;  // set by the task; run on the listener's thread
};

namespace {

struct Connection {
  explicit Connection(tcp::socket s) : socket(std::move(s)), timer(socket.get_executor()) {}
  tcp::socket socket;
  asio::steady_timer timer;
  std::array<char, kRequestBufferSize> buffer{};
  bool answered = false;
};

struct ServeTask : std::enable_shared_from_this<ServeTask> {
  std::shared_ptr<asio::io_context> context;
  std::unique_ptr<CallbackListener> listener;
  std::function<LoopbackReply(std::optional<std::string>)> handle;
  std::function<void()> on_window_end;
  LoopbackListenerLimits limits;
  std::shared_ptr<ListenerStop::State> state;
  asio::steady_timer window{*context};
  std::shared_ptr<Connection> current;
  bool done = false;

  explicit ServeTask(std::shared_ptr<asio::io_context> ctx) : context(std::move(ctx)) {}

  tcp::acceptor& acceptor() { return listener->impl().acceptor; }

  void start() {
    window.expires_after(limits.window);
    window.async_wait([self = shared_from_this()](std::error_code error) {
      if (error || self->done) return;
      self->finish();
      if (self->on_window_end) self->on_window_end();
    });
    accept();
  }

  // One connection at a time: the next is accepted only after the current one is answered.
  void accept() {
    acceptor().async_accept([self = shared_from_this()](std::error_code error, tcp::socket socket) {
      if (self->done) return;
      if (error) {
        if (error == asio::error::operation_aborted) return;
        self->accept();
        return;
      }
      self->read(std::make_shared<Connection>(std::move(socket)));
    });
  }

  void read(const std::shared_ptr<Connection>& connection) {
    current = connection;
    connection->timer.expires_after(limits.read_limit);
    connection->timer.async_wait([self = shared_from_this(), connection](std::error_code error) {
      if (error || self->done || connection->answered) return;
      self->respond(connection, std::nullopt);
    });
    connection->socket.async_read_some(
        asio::buffer(connection->buffer), [self = shared_from_this(), connection](std::error_code error, std::size_t size) {
          if (self->done || connection->answered) return;
          if (error || size == 0) {
            self->respond(connection, std::nullopt);
            return;
          }
          self->respond(connection, first_request_line(std::string_view(connection->buffer.data(), size)));
        });
  }

  void respond(const std::shared_ptr<Connection>& connection, std::optional<std::string> line) {
    connection->answered = true;
    connection->timer.cancel();
    LoopbackReply reply = handle(std::move(line));
    // A final reply frees the port before the browser sees it.
    const bool last = reply.ends || done;
    if (last) close_port();
    const std::string text = http_html_response(reply.status, reply.reason, reply.body);
    std::error_code error;
    asio::write(connection->socket, asio::buffer(text), error);
    connection->socket.shutdown(tcp::socket::shutdown_send, error);
    connection->socket.close(error);
    current.reset();
    if (last) {
      finish();
      return;
    }
    accept();
  }

  void close_port() {
    std::error_code error;
    acceptor().close(error);
  }

  // Closes the port and every connection; the context runs out of work and its thread ends.
  void finish() {
    if (done) return;
    done = true;
    std::error_code error;
    window.cancel();
    acceptor().close(error);
    if (current) {
      current->timer.cancel();
      current->socket.close(error);
      current.reset();
    }
    std::lock_guard lock(state->mutex);
    state->ended = true;
    state->changed.notify_all();
  }
};

}  // namespace

void ListenerStop::stop(bool wait) {
  if (!state_) return;
  // Checked and posted under one lock: the task marks its end under it, and its context runs
  // until its work is done, so a stop posted to a running task is always run. Posted after the
  // end, it would stay queued in a context no thread runs, holding that context for good.
  std::unique_lock lock(state_->mutex);
  if (state_->ended) return;
  asio::post(*state_->context, [state = state_] {
    if (state->finish) state->finish();
  });
  if (!wait || state_->thread == std::this_thread::get_id()) return;
  // A listener busy finishing a completion answers when that is done; it then ends by itself.
  state_->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state_->ended; });
}

bool ListenerStop::ended() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  return state_->ended;
}

ListenerStop serve_oauth_loopback_callback(std::unique_ptr<CallbackListener> listener,
                                           std::function<LoopbackReply(std::optional<std::string>)> handle,
                                           std::function<void()> on_window_end, LoopbackListenerLimits limits) {
  auto context = listener->impl().context;
  auto state = std::make_shared<ListenerStop::State>();
  state->context = context;
  auto task = std::make_shared<ServeTask>(context);
  task->listener = std::move(listener);
  task->handle = std::move(handle);
  task->on_window_end = std::move(on_window_end);
  task->limits = limits;
  task->state = state;
  state->finish = [weak = std::weak_ptr(task)] {
    if (auto alive = weak.lock()) alive->finish();
  };
  task->start();
  // Nobody joins the thread: it ends after a final reply, the window or a stop.
  std::thread([task = std::move(task), context, state]() mutable {
    {
      std::lock_guard lock(state->mutex);
      state->thread = std::this_thread::get_id();
    }
    context->run();
    task.reset();
  }).detach();
  return ListenerStop(std::move(state));
}

}  // namespace tessaline::backup
