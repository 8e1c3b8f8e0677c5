#include "fakes/fake_server.hpp"

#include <httplib.h>

#include <stdexcept>

#include <sys/socket.h>

#include "support/encoding.hpp"
#include "support/text.hpp"

namespace tessaline::testing {

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (text::ascii_iequals(key, name)) return value;
  return std::nullopt;
}

std::optional<std::string> RecordedRequest::query_value(std::string_view name) const {
  for (auto& [key, value] : encoding::form_decode_pairs(query))
    if (key == name) return value;
  return std::nullopt;
}

Json RecordedRequest::json() const {
  auto parsed = json::parse_text(body);
  return parsed ? *parsed : Json(nullptr);
}

Reply Reply::json(int status, const Json& body) {
  Reply reply;
  reply.status = status;
  reply.body = json::to_compact(body);
  return reply;
}

Reply Reply::text(int status, std::string body, std::string content_type) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.content_type = std::move(content_type);
  return reply;
}

Reply Reply::empty(int status) { return text(status, ""); }

Reply Reply::stalled() {
  Reply reply;
  reply.stall = true;
  return reply;
}

Reply Reply::dropped() {
  Reply reply;
  reply.drop = true;
  return reply;
}

FakeServer::FakeServer() : server_(std::make_unique<httplib::Server>()) {
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest request;
    request.method = req.method;
    request.remote_address = req.remote_addr;
    request.target = req.target;
    request.path = req.path;
    if (auto q = req.target.find('?'); q != std::string::npos) request.query = req.target.substr(q + 1);
    for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
    request.body = req.body;
    request.body_size = req.body.size();
    // A held reply waits for a release that comes after its request was recorded: a test that saw the
    // request may release it at once.
    std::uint64_t arrived_generation = 0;
    {
      std::lock_guard lock(mutex_);
      arrived_generation = release_generation_;
      RecordedRequest kept = request;
      if (kept.body.size() > record_body_limit_) {
        kept.body.resize(record_body_limit_);
        kept.body.shrink_to_fit();
      }
      recorded_.push_back(std::move(kept));
    }
    changed_.notify_all();

    Reply reply = answer(request);
    if (reply.stall) {
      wait_while_running(std::chrono::hours(1));
      res.status = 503;
      return;
    }
    if (reply.hold) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return release_generation_ != arrived_generation || stopping_; });
    }
    if (reply.delay.count() > 0) wait_while_running(reply.delay);
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    if (reply.drop) {
      // A declared body that never comes: the client sees the connection end mid-reply.
      res.set_content_provider(1, reply.content_type, [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    if (reply.stall_after) {
      auto body = std::make_shared<std::string>(std::move(reply.body));
      std::size_t first = std::min(*reply.stall_after, body->size());
      res.set_content_provider(body->size(), reply.content_type,
                               [this, body, first](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset < first) return sink.write(body->data() + offset, first - offset);
                                 wait_while_running(std::chrono::hours(1));
                                 return false;
                               });
      return;
    }
    if (reply.endless) {
      auto piece = std::make_shared<std::string>(reply.body.empty() ? std::string(16384, 'x') : std::move(reply.body));
      res.set_chunked_content_provider(reply.content_type, [this, piece](size_t, httplib::DataSink& sink) {
        {
          std::lock_guard lock(mutex_);
          if (stopping_) return false;
        }
        return sink.write(piece->data(), piece->size());
      });
      return;
    }
    if (reply.chunked) {
      auto body = std::make_shared<std::string>(std::move(reply.body));
      res.set_chunked_content_provider(reply.content_type, [body](size_t offset, httplib::DataSink& sink) {
        if (offset >= body->size()) {
          sink.done();
          return true;
        }
        return sink.write(body->data() + offset, std::min<std::size_t>(body->size() - offset, 16384));
      });
      return;
    }
    if (!reply.body.empty() || reply.status != 204) res.set_content(reply.body, reply.content_type);
  };
  // Control paths for tests that drive the fake from outside the process (browser tests): they
  // are not recorded and never reach the scripted routes.
  server_->Get("/__fake/requests", [this](const httplib::Request&, httplib::Response& res) {
    Json list = Json::array();
    for (const auto& request : requests()) {
      Json headers = Json::object();
      for (const auto& [name, value] : request.headers) headers[name] = value;
      list.push_back({{"method", request.method}, {"target", request.target}, {"path", request.path}, {"query", request.query},
                      {"headers", headers}, {"body", request.body}, {"bodySize", request.body_size}});
    }
    res.set_content(json::to_compact(list), "application/json");
  });
  server_->Post("/__fake/clear", [this](const httplib::Request&, httplib::Response& res) {
    clear_requests();
    res.status = 204;
  });
  // Lets every reply waiting in a hold go.
  server_->Post("/__fake/release-held", [this](const httplib::Request&, httplib::Response& res) {
    {
      std::lock_guard lock(mutex_);
      ++release_generation_;
    }
    changed_.notify_all();
    res.status = 204;
  });
  // {"method", "path", "status", "body" (JSON, or a text with "contentType"), "headers": {…},
  // "delayMs", "stall", "hold", "endless"}: the reply for every later request to that method and path.
  server_->Post("/__fake/reply", [this](const httplib::Request& req, httplib::Response& res) {
    auto script = json::parse_text(req.body);
    if (!script || !script->is_object() || !script->contains("method") || !script->contains("path")) {
      res.status = 400;
      res.set_content(R"({"message":"expected {method, path, status, body}"})", "application/json");
      return;
    }
    const Json& s = *script;
    Reply reply;
    reply.status = s.value("status", 200);
    if (s.contains("body")) {
      const Json& body = s["body"];
      if (body.is_string() && s.contains("contentType")) {
        reply.body = body.get<std::string>();
        reply.content_type = s["contentType"].get<std::string>();
      } else {
        reply.body = json::to_compact(body);
      }
    }
    if (s.contains("headers") && s["headers"].is_object())
      for (const auto& [name, value] : s["headers"].items())
        if (value.is_string()) reply.headers.emplace_back(name, value.get<std::string>());
    reply.delay = std::chrono::milliseconds(s.value("delayMs", 0));
    reply.stall = s.value("stall", false);
    reply.hold = s.value("hold", false);
    reply.endless = s.value("endless", false);
    on(s["method"].get<std::string>(), s["path"].get<std::string>(), std::move(reply));
    res.status = 204;
  });

  // Control paths that a fake adds for itself ("/__fake/<name>").
  auto controlled = [this](const httplib::Request& req, httplib::Response& res) {
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      auto found = controls_.find(req.matches[1].str());
      if (found != controls_.end()) handler = found->second;
    }
    Reply reply = Reply::json(404, {{"message", "no control path " + req.path}});
    if (handler) {
      RecordedRequest request;
      request.method = req.method;
      request.target = req.target;
      request.path = req.path;
      if (auto q = req.target.find('?'); q != std::string::npos) request.query = req.target.substr(q + 1);
      for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
      request.body = req.body;
      request.body_size = req.body.size();
      reply = handler(request);
    }
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    if (!reply.body.empty()) res.set_content(reply.body, reply.content_type);
  };
  const std::string control_path = R"(/__fake/([a-z0-9-]+))";
  server_->Get(control_path, controlled);
  server_->Post(control_path, controlled);

  const std::string any = R"(/.*)";
  server_->Get(any, handle);
  server_->Post(any, handle);
  server_->Put(any, handle);
  server_->Patch(any, handle);
  server_->Delete(any, handle);
  server_->Options(any, handle);
  // Each reply closes its connection, so no idle connection holds a worker when the fake stops,
  // and a new connection gets the usual five seconds for its first request: a busy client may
  // connect and write its request more than a second apart.
  server_->set_keep_alive_max_count(1);
  server_->set_keep_alive_timeout(5);
  // More workers than a client runs requests at once, so that a fake can count a client's
  // parallel requests instead of queueing them; a connection waiting for its request holds one too.
  server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
  server_->set_tcp_nodelay(true);
  // The library listens with a backlog of 5: a client that opens more connections at once than
  // that while the accept loop waits for a processor has the rest of its handshakes dropped, and
  // each waits a second for the system's retry. The socket is kept to listen again with room for
  // every worker.
  int listener = -1;
  server_->set_socket_options([&listener](socket_t socket) {
    httplib::default_socket_options(socket);
    listener = socket;
  });

  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the fake server found no free port");
  if (::listen(listener, SOMAXCONN) != 0) throw std::runtime_error("the fake server could not widen its backlog");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeServer::~FakeServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string FakeServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void FakeServer::on(const std::string& method, const std::string& path, Reply reply) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = Route{{std::move(reply)}, nullptr};
}

void FakeServer::on(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = Route{{}, std::move(handler)};
}

void FakeServer::sequence(const std::string& method, const std::string& path, std::vector<Reply> replies) {
  std::lock_guard lock(mutex_);
  Route route;
  for (auto& reply : replies) route.replies.push_back(std::move(reply));
  routes_[{method, path}] = std::move(route);
}

void FakeServer::otherwise(Handler handler) {
  std::lock_guard lock(mutex_);
  otherwise_ = std::move(handler);
}

void FakeServer::control(const std::string& name, Handler handler) {
  std::lock_guard lock(mutex_);
  controls_[name] = std::move(handler);
}

void FakeServer::set_record_body_limit(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  record_body_limit_ = bytes;
}

Reply FakeServer::answer(const RecordedRequest& request) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    auto found = routes_.find({request.method, request.path});
    if (found != routes_.end()) {
      Route& route = found->second;
      if (route.handler) {
        handler = route.handler;
      } else if (!route.replies.empty()) {
        Reply reply = route.replies.front();
        if (route.replies.size() > 1) route.replies.pop_front();
        return reply;
      }
    } else {
      handler = otherwise_;
    }
  }
  if (handler) return handler(request);
  return Reply::json(404, {{"message", "no scripted reply for " + request.method + " " + request.path}});
}

void FakeServer::wait_while_running(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit, [this] { return stopping_; });
}

std::vector<RecordedRequest> FakeServer::requests() const {
  std::lock_guard lock(mutex_);
  return recorded_;
}

std::vector<RecordedRequest> FakeServer::requests(std::string_view method, std::string_view path) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> out;
  for (const auto& request : recorded_)
    if (request.method == method && request.path == path) out.push_back(request);
  return out;
}

void FakeServer::clear_requests() {
  std::lock_guard lock(mutex_);
  recorded_.clear();
}

bool FakeServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return recorded_.size() >= count || stopping_; }) &&
         recorded_.size() >= count;
}

}  // namespace tessaline::testing
