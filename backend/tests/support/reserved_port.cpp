/*
 * Holds a loopback TCP port by binding a socket to it and keeping the descriptor as long as the
 * object lives.
 */
#include "support/reserved_port.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <thread>
#include <utility>

namespace tessaline::testing {

ReservedPort::ReservedPort() { bind_to(0); }

ReservedPort::ReservedPort(std::uint16_t port, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Tries at least once even with a zero limit; when time runs out, port_ stays 0 and no
  // descriptor is kept.
  while (!bind_to(port) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

bool ReservedPort::bind_to(std::uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return false;
  const int on = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // Port 0 lets the system choose, so getsockname must read back the real number before it is
  // stored.
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return false;
  fd_ = std::move(fd);
  port_ = ntohs(address.sin_port);
  return true;
}

}  // namespace tessaline::testing
