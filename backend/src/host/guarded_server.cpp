#include "host/guarded_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "support/text.hpp"

namespace tessaline::host {
namespace {

std::string address_text(const sockaddr_storage& address, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  port = 0;
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  return text;
}

std::string peer_of(socket_t sock, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    port = 0;
    return {};
  }
  return address_text(address, port);
}

// Waits up to `ms` for the socket to be ready for `events`; false on a timeout, and for writing
// also on a dead socket.
bool wait_for(socket_t sock, short events, int ms) {
  for (;;) {
    pollfd entry{sock, events, 0};
    const int ready = ::poll(&entry, 1, ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    if (events == POLLOUT) return (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 && (entry.revents & POLLOUT);
    // An error or a hang-up is ready too: the read that follows reports it.
    return entry.revents != 0;
  }
}

int to_ms(time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); }

// A connection's stream that first hands out the bytes already read (the request head).
class ReplayStream final : public httplib::Stream {
 public:
  ReplayStream(socket_t sock, std::string buffered, int read_ms, int write_ms)
      : sock_(sock), buffered_(std::move(buffered)), read_ms_(read_ms), write_ms_(write_ms) {}

  bool is_readable() const override { return at_ < buffered_.size() || wait_for(sock_, POLLIN, read_ms_); }
  bool is_writable() const override { return wait_for(sock_, POLLOUT, write_ms_); }

  ssize_t read(char* ptr, size_t size) override {
    if (at_ < buffered_.size()) {
      const std::size_t n = std::min(size, buffered_.size() - at_);
      std::memcpy(ptr, buffered_.data() + at_, n);
      at_ += n;
      return static_cast<ssize_t>(n);
    }
    if (!wait_for(sock_, POLLIN, read_ms_)) return -1;
    ssize_t n;
    do n = ::recv(sock_, ptr, size, 0);
    while (n < 0 && errno == EINTR);
    return n;
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!wait_for(sock_, POLLOUT, write_ms_)) return -1;
    ssize_t n;
    do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { ip = peer_of(sock_, port); }

  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ip.clear();
      port = 0;
      return;
    }
    ip = address_text(address, port);
  }

  socket_t socket() const override { return sock_; }

 private:
  socket_t sock_;
  std::string buffered_;
  std::size_t at_ = 0;
  int read_ms_;
  int write_ms_;
};

// Where the head ends (just past its empty line), or npos.
std::size_t head_end(std::string_view bytes, std::size_t from) {
  for (std::size_t at = bytes.find('\n', from); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
    if (at + 1 < bytes.size() && bytes[at + 1] == '\n') return at + 2;
    if (at + 2 < bytes.size() && bytes[at + 1] == '\r' && bytes[at + 2] == '\n') return at + 3;
  }
  return std::string_view::npos;
}

}  // namespace

// The place of the connection a worker serves in the order of accepts. Workers may take
// connections out of that order, so a head that waits is judged by when it came, not by when a
// worker got to it.
static thread_local std::uint64_t current_accept_number = 0;

namespace {

class AcceptOrder : public httplib::TaskQueue {
 public:
  explicit AcceptOrder(httplib::TaskQueue* inner) : inner_(inner) {}
  void enqueue(std::function<void()> fn) override {
    inner_->enqueue([number = ++accepted_, fn = std::move(fn)] {
      current_accept_number = number;
      fn();
    });
  }
  void shutdown() override { inner_->shutdown(); }
  void on_idle() override { inner_->on_idle(); }

 private:
  std::unique_ptr<httplib::TaskQueue> inner_;
  std::uint64_t accepted_ = 0;  // enqueue runs on the listening thread only
};

}  // namespace

struct GuardedServer::Waiting {
  socket_t sock;
  std::string client;
  std::uint64_t accepted = 0;
  std::atomic<bool> evicted{false};
};

GuardedServer::GuardedServer(ConnectionLimits limits) : limits_(limits) {
  set_workers([] { return new httplib::ThreadPool(CPPHTTPLIB_THREAD_POOL_COUNT); });
}

void GuardedServer::set_workers(std::function<httplib::TaskQueue*()> make) {
  new_task_queue = [make = std::move(make)] { return new AcceptOrder(make()); };
}

std::string forward_range_headers(std::string_view head) {
  std::string out;
  out.reserve(head.size() + 16);
  bool first = true;
  while (!head.empty()) {
    std::size_t end = head.find('\n');
    end = end == std::string_view::npos ? head.size() : end + 1;
    std::string_view line = head.substr(0, end);
    head.remove_prefix(end);
    if (first) {
      first = false;
      out += line;
      continue;
    }
    const std::size_t colon = line.find(':');
    const std::string_view name = colon == std::string_view::npos ? std::string_view{} : line.substr(0, colon);
    if (text::ascii_iequals(name, kForwardedRangeHeader)) continue;
    if (text::ascii_iequals(name, "Range")) {
      out += kForwardedRangeHeader;
      out += line.substr(colon);
      continue;
    }
    out += line;
  }
  return out;
}

std::string waiting_client_of(std::string_view address) {
  std::string_view v4 = address;
  if (text::ascii_iequals(v4.substr(0, 7), "::ffff:")) v4.remove_prefix(7);
  in_addr parsed{};
  if (::inet_pton(AF_INET, std::string(v4).c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127)
    return "loopback";
  in6_addr parsed6{};
  if (::inet_pton(AF_INET6, std::string(address).c_str(), &parsed6) == 1 && IN6_IS_ADDR_LOOPBACK(&parsed6))
    return "loopback";
  return std::string(address);
}

void GuardedServer::widen_accept_queue() {
  const socket_t sock = svr_sock_;
  if (sock != INVALID_SOCKET) ::listen(sock, SOMAXCONN);
}

std::shared_ptr<GuardedServer::Waiting> GuardedServer::admit(socket_t sock, const std::string& client) {
  auto entry = std::make_shared<Waiting>();
  entry->sock = sock;
  entry->client = client;
  entry->accepted = current_accept_number;
  std::lock_guard lock(mutex_);
  waiting_.push_back(entry);
  std::size_t count = 0;
  for (const auto& other : waiting_) count += other->client == client ? 1 : 0;
  // The heads of this client that came first give way to the newest, which may be this one.
  while (count > limits_.waiting_heads_per_client) {
    auto oldest = waiting_.end();
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
      if ((*it)->client == client && (oldest == waiting_.end() || (*it)->accepted < (*oldest)->accepted)) oldest = it;
    (*oldest)->evicted = true;
    if (*oldest != entry) ::shutdown((*oldest)->sock, SHUT_RDWR);
    waiting_.erase(oldest);
    --count;
  }
  // Past the total the oldest head of any client gives way.
  while (waiting_.size() > limits_.waiting_heads_total) {
    auto oldest = std::min_element(waiting_.begin(), waiting_.end(),
                                   [](const auto& a, const auto& b) { return a->accepted < b->accepted; });
    (*oldest)->evicted = true;
    if (*oldest != entry) ::shutdown((*oldest)->sock, SHUT_RDWR);
    waiting_.erase(oldest);
  }
  return entry;
}

void GuardedServer::release(const std::shared_ptr<Waiting>& entry) {
  std::lock_guard lock(mutex_);
  waiting_.remove(entry);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  int port = 0;
  const std::string client = waiting_client_of(peer_of(sock, port));
  // A connection counts among its client's waiting heads only once it has to wait: a head that
  // is there at once is read at once and never given way to held connections.
  std::shared_ptr<Waiting> entry;
  const auto deadline = std::chrono::steady_clock::now() + limits_.head_time;
  std::string bytes;
  std::size_t end = std::string::npos;
  char chunk[4096];
  while (!(entry && entry->evicted) && is_running()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // Short waits so that a stopping server is not held by a silent client.
    const int wait_ms = entry ? static_cast<int>(std::min<std::int64_t>(left.count(), 200)) : 0;
    if (!wait_for(sock, POLLIN, wait_ms)) {
      if (!entry) entry = admit(sock, client);
      continue;
    }
    ssize_t n = ::recv(sock, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    const std::size_t from = bytes.size() >= 2 ? bytes.size() - 2 : 0;
    bytes.append(chunk, static_cast<std::size_t>(n));
    end = head_end(bytes, from);
    if (end != std::string::npos || bytes.size() > limits_.head_bytes) break;
  }
  if (entry) release(entry);

  bool ok = false;
  if (end != std::string::npos && end <= limits_.head_bytes) {
    std::string replay = forward_range_headers(std::string_view(bytes).substr(0, end));
    replay.append(bytes, end);
    ReplayStream stream(sock, std::move(replay), to_ms(read_timeout_sec_, read_timeout_usec_),
                        to_ms(write_timeout_sec_, write_timeout_usec_));
    bool closed = false;
    // No reply is compressed: on the loopback the bytes cost nothing, and the library's brotli at
    // its default level took seconds for one of the page's scripts.
    ok = process_request(stream, true, closed, [](httplib::Request& req) { req.headers.erase("Accept-Encoding"); });
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace tessaline::host
