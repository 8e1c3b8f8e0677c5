#pragma once

// The loopback HTTP host: serves the embedded interface, carries commands as
// POST /ipc/<command> and events as a Server-Sent Events stream on /events.
// Every request needs a loopback Host header. Commands, host operations and events need the
// per-start token in the X-Tessaline-Token header; the page's files and /local-file reads also
// accept the view cookie that the start URL sets, which grants nothing else.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/page_operations.hpp"
#include "support/result.hpp"

namespace httplib {
class Server;
struct Request;
}

namespace tessaline {
class App;
}

namespace tessaline::platform {
class HeadlessWindow;
}

namespace tessaline::host {

struct ServeOptions {
  int port = 0;             // 0: any free port
  std::string token;        // empty: a random one
  // Tests only: POST /test/clock {"nowMs": n | null} sets or clears the backup service's clock
  // override. Never set by a normal start.
  bool test_clock = false;
  // A request's head must arrive within head_time; a client keeping more heads waiting than
  // this loses its oldest.
  std::chrono::milliseconds head_time{10000};
  std::size_t waiting_heads_per_client = 16;
};

// Command bodies above this are refused before they are read.
inline constexpr std::size_t kMaxRequestBody = 16 * 1024 * 1024;

class ServeHost {
 public:
  ServeHost(App& app, ServeOptions options);
  ~ServeHost();
  ServeHost(const ServeHost&) = delete;
  ServeHost& operator=(const ServeHost&) = delete;

  // Binds 127.0.0.1 and returns the port.
  Result<int> bind();
  // Serves until stop(); returns after the listener has closed.
  void run();
  void stop();

  int port() const { return port_; }
  const std::string& token() const { return token_; }
  std::string start_url() const;
  // Pages currently holding the event stream open.
  std::size_t event_clients() const;
  // Called with the new count whenever a page opens or closes the event stream.
  void on_event_clients_changed(std::function<void(std::size_t)> callback);

 private:
  struct EventClient;
  void install_routes();
  void broadcast(const std::string& frame);
  void client_count_changed();
  // The page's window and origin: window "main", local when the request comes from a page this
  // host served (by its Origin, else the browser's same-origin mark).
  PageCaller caller_of(const httplib::Request& request) const;

  App& app_;
  ServeOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::string token_;
  std::string view_key_;
  int port_ = 0;
  std::uint64_t subscription_ = 0;
  mutable std::mutex clients_mutex_;
  std::vector<std::shared_ptr<EventClient>> clients_;
  std::function<void(std::size_t)> clients_changed_;
  std::atomic<bool> stopping_{false};
  std::mutex run_mutex_;
  bool running_ = false;  // run() is in the listener
  std::shared_ptr<platform::HeadlessWindow> window_;
  std::unique_ptr<PageOperations> page_operations_;
};

// A hex text of 32 random bytes.
std::string random_token();

}  // namespace tessaline::host
