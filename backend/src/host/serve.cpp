#include "host/serve.hpp"

#include <httplib.h>
#include <openssl/crypto.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <thread>

#include <fmt/format.h>

#include "app/app.hpp"
#include "backup/service.hpp"
#include "host/embedded_files.hpp"
#include "host/growing_pool.hpp"
#include "host/guarded_server.hpp"
#include "platform/window_port.hpp"
#include "shell/local_file.hpp"
#include "shell/window_events.hpp"
#include "support/encoding.hpp"
#include "support/freed_memory.hpp"
#include "support/ids.hpp"
#include "support/json.hpp"
#include "support/log.hpp"
#include "support/sleeper.hpp"
#include "support/text.hpp"

namespace tessaline::host {
namespace {

// The cookie grants the page's files and /local-file reads only: browsers send a cookie to every
// port of the host, so it must never carry the command token.
constexpr const char* kViewCookie = "tessaline_view";
constexpr const char* kTokenHeader = "X-Tessaline-Token";

bool equal_secret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string cookie_value(const std::string& header, std::string_view name) {
  std::size_t pos = 0;
  while (pos < header.size()) {
    std::size_t end = header.find(';', pos);
    if (end == std::string::npos) end = header.size();
    std::string_view part(header.data() + pos, end - pos);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    if (part.starts_with(name) && part.size() > name.size() && part[name.size()] == '=')
      return std::string(part.substr(name.size() + 1));
    pos = end + 1;
  }
  return {};
}

// A call's arguments: its JSON body, or none for an empty body; nothing once a bad body has
// been answered with 400.
std::optional<Json> call_arguments(const httplib::Request& req, httplib::Response& res) {
  if (req.body.empty()) return Json::object();
  auto parsed = json::parse_text(req.body);
  if (!parsed) {
    res.status = 400;
    res.set_content("invalid JSON body: " + parsed.error(), "text/plain; charset=utf-8");
    return std::nullopt;
  }
  return std::move(*parsed);
}

// The backup service's clock override from {"nowMs": Unix ms | null}; replies with what is set.
Result<Json> set_test_clock(App& app, const Json& args) {
  auto service = app.services().managed.try_state<backup::ByosService>();
  if (!service) return fail("no backup service");
  const auto found = args.is_object() ? args.find("nowMs") : args.end();
  if (found == args.end() || found->is_null()) {
    service->set_clock_override(std::nullopt);
    return Json{{"nowMs", nullptr}};
  }
  if (!found->is_number_integer()) return fail("nowMs must be an integer or null");
  service->set_clock_override(found->get<std::int64_t>());
  // The backup scheduler ticks when its clock has moved a minute.
  if (auto timers = app.services().timers) timers->wake();
  return Json{{"nowMs", found->get<std::int64_t>()}};
}

// A call's answer, never cached: its JSON, or its error text with `error_status`.
void reply_with(httplib::Response& res, const Result<Json>& result, int error_status) {
  res.set_header("Cache-Control", "no-store");
  if (result) {
    res.set_content(json::to_compact(*result), "application/json");
  } else {
    res.status = error_status;
    res.set_content(result.error(), "text/plain; charset=utf-8");
  }
}

}  // namespace

std::string random_token() { return encoding::to_hex(random_bytes(32)); }

struct ServeHost::EventClient {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::string> frames;
  bool closed = false;
};

ServeHost::ServeHost(App& app, ServeOptions options)
    : app_(app),
      options_(std::move(options)),
      server_(std::make_unique<GuardedServer>(ConnectionLimits{.head_time = options_.head_time,
                                                               .waiting_heads_per_client =
                                                                   options_.waiting_heads_per_client})) {
  token_ = options_.token.empty() ? random_token() : options_.token;
  view_key_ = random_token();
  // Event streams each hold a worker for as long as their page is open: the pool may grow that far,
  // and shrinks again when the work is done.
  static_cast<GuardedServer&>(*server_).set_workers([] { return new GrowingPool(96, 2, std::chrono::seconds(10)); });
  // Idle keep-alive connections hold a worker; a short limit lets a stop finish promptly.
  server_->set_keep_alive_timeout(1);
  server_->set_payload_max_length(kMaxRequestBody);
  server_->set_default_headers({{"X-Frame-Options", "DENY"}});
  subscription_ = app_.events().subscribe([this](std::string_view event, const Json& payload) {
    Json envelope = Json::object();
    envelope["event"] = event;
    envelope["payload"] = payload;
    broadcast("data: " + json::to_compact(envelope) + "\n\n");
  });
  page_operations_ = std::make_unique<PageOperations>(app_.services(), PageOperations::WindowActions{});
  install_routes();
  // Without a window, the page stands in for it: visible while a page listens to events.
  auto window = std::make_shared<platform::HeadlessWindow>(std::make_shared<platform::PortalThemeSource>(),
                                                           [this](int) { stop(); });
  window_ = window;
  open_main_window(app_.services(), window);
  on_event_clients_changed([window](std::size_t pages) { window->set_page_count(pages); });
}

ServeHost::~ServeHost() {
  window_->clear_exit();
  stop();
  app_.events().unsubscribe(subscription_);
}

Result<int> ServeHost::bind() {
  int port = options_.port;
  if (port == 0) {
    port = server_->bind_to_any_port("127.0.0.1");
    if (port <= 0) return fail("cannot bind 127.0.0.1");
  } else if (!server_->bind_to_port("127.0.0.1", port)) {
    return fail(fmt::format("cannot bind 127.0.0.1:{}", port));
  }
  static_cast<GuardedServer&>(*server_).widen_accept_queue();
  port_ = port;
  return port;
}

void ServeHost::run() {
  {
    std::lock_guard lock(run_mutex_);
    if (stopping_) return;
    running_ = true;
  }
  server_->listen_after_bind();
  std::lock_guard lock(run_mutex_);
  running_ = false;
}

void ServeHost::stop() {
  {
    // A stop before run() keeps it from serving; one just as it starts waits until the listener
    // runs, since the server forgets a stop that comes before.
    std::unique_lock lock(run_mutex_);
    if (stopping_.exchange(true)) return;
    while (running_ && !server_->is_running()) {
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      lock.lock();
    }
  }
  {
    std::lock_guard lock(clients_mutex_);
    for (auto& client : clients_) {
      std::lock_guard client_lock(client->mutex);
      client->closed = true;
      client->wake.notify_all();
    }
  }
  server_->stop();
}

std::string ServeHost::start_url() const { return fmt::format("http://127.0.0.1:{}/?token={}", port_, token_); }

std::size_t ServeHost::event_clients() const {
  std::lock_guard lock(clients_mutex_);
  return clients_.size();
}

void ServeHost::on_event_clients_changed(std::function<void(std::size_t)> callback) {
  std::lock_guard lock(clients_mutex_);
  clients_changed_ = std::move(callback);
}

void ServeHost::client_count_changed() {
  std::function<void(std::size_t)> callback;
  std::size_t count = 0;
  {
    std::lock_guard lock(clients_mutex_);
    callback = clients_changed_;
    count = clients_.size();
  }
  if (callback) callback(count);
}

void ServeHost::broadcast(const std::string& frame) {
  std::lock_guard lock(clients_mutex_);
  for (auto& client : clients_) {
    std::lock_guard client_lock(client->mutex);
    client->frames.push_back(frame);
    client->wake.notify_all();
  }
}

PageCaller ServeHost::caller_of(const httplib::Request& request) const {
  PageCaller caller{"main", false};
  const std::vector<std::string> local = {fmt::format("http://127.0.0.1:{}", port_),
                                          fmt::format("http://localhost:{}", port_)};
  if (request.has_header("Origin")) {
    caller.local_origin = is_local_page_origin(request.get_header_value("Origin"), local);
  } else {
    std::string site = request.get_header_value("Sec-Fetch-Site");
    caller.local_origin = site.empty() || site == "same-origin" || site == "none";
  }
  return caller;
}

void ServeHost::install_routes() {
  auto& server = *server_;

  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    auto refuse = [&res] {
      res.status = 403;
      res.set_content("Forbidden", "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    };
    std::string host = req.get_header_value("Host");
    if (host != fmt::format("127.0.0.1:{}", port_) && host != fmt::format("localhost:{}", port_)) return refuse();
    if (equal_secret(req.get_header_value(kTokenHeader), token_)) {
      // Commands also come only from this host's own pages (or from no page at all).
      if (req.has_header("Origin") && !caller_of(req).local_origin) return refuse();
      // A body past the limit is refused before any of it is read.
      if (req.get_header_value<std::uint64_t>("Content-Length") > kMaxRequestBody) {
        res.status = 413;
        res.set_content("Payload Too Large", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    }
    // Without the header only the page's files and /local-file reads are open, to the view cookie
    // or the start URL; the page keeps the token itself.
    const bool readable = (req.method == "GET" || req.method == "HEAD") && req.path != "/events";
    if (!readable) return refuse();
    if (equal_secret(cookie_value(req.get_header_value("Cookie"), kViewCookie), view_key_))
      return httplib::Server::HandlerResponse::Unhandled;
    if (req.has_param("token") && equal_secret(req.get_param_value("token"), token_)) {
      res.set_header("Set-Cookie", fmt::format("{}={}; Path=/; HttpOnly; SameSite=Strict", kViewCookie, view_key_));
      return httplib::Server::HandlerResponse::Unhandled;
    }
    return refuse();
  });

  server.Post(R"(/ipc/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
    std::string name = encoding::percent_decode(req.matches[1].str());
    auto args = call_arguments(req, res);
    if (!args) return;
    auto promise = std::make_shared<std::promise<Result<Json>>>();
    auto future = promise->get_future();
    bool found = app_.commands().route(name, std::move(*args),
                                       [promise](Result<Json> result) { promise->set_value(std::move(result)); });
    if (!found) {
      res.status = 404;
      res.set_content(CommandTable::not_found_text(name), "text/plain; charset=utf-8");
      return;
    }
    reply_with(res, future.get(), 422);
    // The reply's JSON tree is gone by now; the text goes out in one block of its own.
    if (res.body.size() >= kLargeReplyBytes) give_back_freed_memory();
  });

  if (options_.test_clock) {
    server.Post("/test/clock", [this](const httplib::Request& req, httplib::Response& res) {
      auto args = call_arguments(req, res);
      if (!args) return;
      reply_with(res, set_test_clock(app_, *args), 400);
    });
  }

  server.Post(R"(/host/([a-z-]+)/([a-z-]+))", [this](const httplib::Request& req, httplib::Response& res) {
    auto args = call_arguments(req, res);
    if (!args) return;
    auto result = page_operations_->call(caller_of(req), req.matches[1].str(), req.matches[2].str(), *args);
    reply_with(res, result, 403);
  });

  server.Get("/events", [this](const httplib::Request& req, httplib::Response& res) {
    // Opening the event stream is the page's "listen".
    if (auto allowed = page_operations_->check(caller_of(req), grant_area::kEvent, "listen"); !allowed) {
      res.status = 403;
      res.set_content(allowed.error(), "text/plain; charset=utf-8");
      return;
    }
    auto client = std::make_shared<EventClient>();
    {
      std::lock_guard lock(clients_mutex_);
      if (stopping_) {
        res.status = 503;
        return;
      }
      clients_.push_back(client);
    }
    client_count_changed();
    // A page that opens the stream has loaded: the zoom applies again.
    on_page_load(app_.services());
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream",
        [client, first = true](std::size_t, httplib::DataSink& sink) mutable {
          if (first) {
            first = false;
            std::string hello = ": connected\n\n";
            return sink.write(hello.data(), hello.size());
          }
          std::unique_lock lock(client->mutex);
          client->wake.wait_for(lock, std::chrono::seconds(15),
                                [&] { return client->closed || !client->frames.empty(); });
          if (client->closed) return false;
          std::string out;
          if (client->frames.empty()) {
            out = ": keep-alive\n\n";
          } else {
            while (!client->frames.empty()) {
              out += client->frames.front();
              client->frames.pop_front();
            }
          }
          lock.unlock();
          return sink.write(out.data(), out.size());
        },
        [this, client](bool) {
          {
            std::lock_guard lock(clients_mutex_);
            std::erase(clients_, client);
          }
          client_count_changed();
        });
  });

  server.Get(R"(/local-file/(icon|skin|file))", [this](const httplib::Request& req, httplib::Response& res) {
    // The view cookie goes with requests from every port of this host: only the page's own loads
    // (or a typed address) may read files, else another local page learns what exists.
    if (!caller_of(req).local_origin) {
      res.status = 403;
      res.set_content("Forbidden", "text/plain; charset=utf-8");
      return;
    }
    LocalFileRequest request;
    request.uri = req.target;
    request.header = [&req](std::string_view name) -> std::optional<std::string> {
      // The server forwards a request's Range under a name of its own.
      std::string key = text::ascii_iequals(name, "Range") ? kForwardedRangeHeader : std::string(name);
      if (!req.has_header(key)) return std::nullopt;
      return req.get_header_value(key);
    };
    LocalFileResponse answer = serve_local_file(app_.services(), request);
    res.status = answer.status;
    std::string content_type;
    for (const auto& [name, value] : answer.headers) {
      if (name == "Content-Type") content_type = value;
      // The page and its files share one origin: no other origin is let in to read them.
      else if (name != "Content-Length" && name != "Access-Control-Allow-Origin") res.set_header(name, value);
    }
    if (answer.file) {
      std::shared_ptr<const FileSlice> file = std::move(answer.file);
      res.set_content_provider(static_cast<std::size_t>(file->size()), content_type,
                               [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 char block[kLocalFileBlock];
                                 const std::int64_t got =
                                     file->read(offset, block, std::min<std::size_t>(length, sizeof block));
                                 // A file that shrank while it was sent ends the connection short.
                                 return got > 0 && sink.write(block, static_cast<std::size_t>(got));
                               });
    } else if (!answer.body.empty() || !content_type.empty()) {
      res.set_content(std::move(answer.body), content_type);
    }
  });

  server.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
    auto asset = resolve_asset(req.path);
    if (!asset) {
      res.status = 404;
      res.set_content("Not Found", "text/plain; charset=utf-8");
      return;
    }
    res.set_header("Cache-Control", asset->key == "/index.html" ? "no-cache" : "max-age=31536000, immutable");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Content-Security-Policy", "frame-ancestors 'none'");
    // The start URL carries the token; no address of this host is passed on to another.
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_content(std::move(asset->bytes), asset->mime);
  });
}

}  // namespace tessaline::host
