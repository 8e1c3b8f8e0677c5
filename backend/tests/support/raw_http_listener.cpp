#include "support/raw_http_listener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/text.hpp"

namespace tessaline::testing {

RawHttpListener::RawHttpListener() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("raw listener: no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    throw std::runtime_error("raw listener: cannot listen");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

RawHttpListener::~RawHttpListener() {
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

std::string RawHttpListener::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> RawHttpListener::heads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

std::vector<std::string> RawHttpListener::header_lines(std::string_view head) {
  std::vector<std::string> lines;
  std::size_t start = head.find("\r\n");
  while (start != std::string_view::npos) {
    start += 2;
    const std::size_t end = head.find("\r\n", start);
    if (end == std::string_view::npos || end == start) break;
    lines.emplace_back(head.substr(start, end - start));
    start = end;
  }
  return lines;
}

void RawHttpListener::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 50) <= 0) continue;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::string received;
    std::size_t head_end = std::string::npos;
    std::size_t wanted = 0;
    char buffer[4096];
    while (!stopping_) {
      pollfd readable{connection, POLLIN, 0};
      if (::poll(&readable, 1, 2000) <= 0) break;
      const ssize_t n = ::read(connection, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
      if (head_end == std::string::npos) {
        head_end = received.find("\r\n\r\n");
        if (head_end == std::string::npos) continue;
        head_end += 4;
        for (const auto& line : header_lines(std::string_view(received).substr(0, head_end)))
          if (text::ascii_istarts_with(line, "content-length:")) wanted = std::strtoull(line.c_str() + 15, nullptr, 10);
      }
      if (received.size() >= head_end + wanted) break;
    }
    if (head_end != std::string::npos) {
      std::lock_guard lock(mutex_);
      heads_.push_back(received.substr(0, head_end));
    }
    static constexpr std::string_view kReply = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
    (void)::write(connection, kReply.data(), kReply.size());
    ::close(connection);
  }
}

}  // namespace tessaline::testing
