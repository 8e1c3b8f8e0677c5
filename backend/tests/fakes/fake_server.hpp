#pragma once

// A scripted HTTP server on 127.0.0.1 with a free port, standing in for a hosted service.
// Replies are scripted per method and path; every request is recorded. Thread-safe.
//
//   testing::FakeServer server;
//   server.on("POST", "/auth/v1/token", testing::Reply::json(200, {{"access_token", "a"}}));
//   ... client calls server.url("/auth/v1/token") ...
//   EXPECT_EQ(server.requests("POST", "/auth/v1/token").size(), 1u);

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/json.hpp"

namespace httplib {
class Server;
}

namespace tessaline::testing {

struct RecordedRequest {
  std::string method;
  std::string target;  // the request target exactly as sent (path and query, still encoded)
  std::string path;    // without the query, percent-decoded
  std::string query;   // the raw text after "?", empty when none
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;    // cut to the server's record limit
  std::size_t body_size = 0;  // the whole body's length
  std::string remote_address;  // the client's address, as services that limit per client read it

  // The first header of that name (any letter case), or none.
  std::optional<std::string> header(std::string_view name) const;
  // The value of a query parameter (form-decoded), or none.
  std::optional<std::string> query_value(std::string_view name) const;
  Json json() const;  // the body as JSON (null when it is none)
};

struct Reply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string content_type = "application/json";
  std::chrono::milliseconds delay{0};   // wait before answering
  bool stall = false;                   // never answer (until the server stops)
  bool hold = false;                    // answer once the test releases the held replies
  std::optional<std::size_t> stall_after;  // send headers and this many body bytes, then stall
  bool drop = false;                    // send the status line and headers, then close the connection
  bool chunked = false;                 // sent in pieces with no declared length
  bool endless = false;                 // chunked, the body (or 16 KiB of "x") repeated until the client goes

  static Reply json(int status, const Json& body);
  static Reply text(int status, std::string body, std::string content_type = "text/plain");
  static Reply empty(int status);
  static Reply stalled();
  static Reply dropped();
};

class FakeServer {
 public:
  using Handler = std::function<Reply(const RecordedRequest&)>;

  FakeServer();
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by the path.
  std::string url(std::string_view path = "") const;

  // The reply for every request to method and path (replacing an earlier script for them).
  void on(const std::string& method, const std::string& path, Reply reply);
  void on(const std::string& method, const std::string& path, Handler handler);
  // Replies given one per request in order; the last one then repeats.
  void sequence(const std::string& method, const std::string& path, std::vector<Reply> replies);
  // For requests that no script names (404 with a JSON message when not set).
  void otherwise(Handler handler);
  // A control path "/__fake/<name>" (any method) for tests outside the process; not recorded.
  void control(const std::string& name, Handler handler);
  // Recorded bodies keep at most this many bytes (large uploads in benchmarks).
  void set_record_body_limit(std::size_t bytes);

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests(std::string_view method, std::string_view path) const;
  void clear_requests();
  // Waits until at least `count` requests were recorded; false after the time-out.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  struct Route {
    std::deque<Reply> replies;  // used in order while more than one is left
    Handler handler;
  };
  Reply answer(const RecordedRequest& request);
  void wait_while_running(std::chrono::milliseconds limit);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::pair<std::string, std::string>, Route> routes_;
  Handler otherwise_;
  std::map<std::string, Handler> controls_;
  std::size_t record_body_limit_ = static_cast<std::size_t>(-1);
  std::vector<RecordedRequest> recorded_;
  bool stopping_ = false;
  std::uint64_t release_generation_ = 0;
};

}  // namespace tessaline::testing
