#pragma once

// An HTTP server whose connections cannot hold its workers: a request's head must arrive whole
// within a fixed time, and a client that keeps too many heads waiting loses its oldest ones, as
// do all clients together past a total.
// Each connection carries one request.

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tessaline::host {

// The request header under which the server hands a request's Range on to its handlers; the
// server itself never judges a Range, so an unusable one can neither answer before the
// handlers' checks nor cut their answers.
inline constexpr const char* kForwardedRangeHeader = "X-Tessaline-Range";

struct ConnectionLimits {
  std::chrono::milliseconds head_time{10000};  // from accept to the end of the request head
  std::size_t head_bytes = 64 * 1024;
  std::size_t waiting_heads_per_client = 16;
  // Across all clients: the oldest waiting head gives way beyond this.
  std::size_t waiting_heads_total = 32;
};

// Whose heads a connection's count among: every loopback address (127.0.0.0/8, ::1 and their
// mapped forms) is one client, since one local user can send from any of them.
std::string waiting_client_of(std::string_view address);

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(ConnectionLimits limits = {});

  // The workers that serve connections (made at each listen); by default the library's pool.
  void set_workers(std::function<httplib::TaskQueue*()> make);

  // After a bind: a longer queue of connections waiting to be accepted than the library's five,
  // so that a burst of connections is not met with dropped handshakes.
  void widen_accept_queue();

 private:
  struct Waiting;
  bool process_and_close_socket(socket_t sock) override;
  std::shared_ptr<Waiting> admit(socket_t sock, const std::string& client);
  void release(const std::shared_ptr<Waiting>& entry);

  ConnectionLimits limits_;
  std::mutex mutex_;
  std::list<std::shared_ptr<Waiting>> waiting_;
};

// The head with every Range header renamed to kForwardedRangeHeader (and any such header the
// client sent itself dropped).
std::string forward_range_headers(std::string_view head);

}  // namespace tessaline::host
