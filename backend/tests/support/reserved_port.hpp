#pragma once

// A loopback port kept for its holder's life: bound but never listening, with SO_REUSEADDR, which
// the program's sign-in listener sets too. The listener can still take the port, while the system
// gives it to no other socket: none bound to port 0 and no outgoing connection (whose local ends
// come from a range that holds the fixed Dropbox port). A port merely free a moment ago could be
// taken by either and answer, or block, the test's own listener.

#include <chrono>
#include <cstdint>

#include "support/unique_fd.hpp"

namespace tessaline::testing {

class ReservedPort {
 public:
  // Any free port.
  ReservedPort();
  // That port, once no other socket holds it (waited for up to `limit`).
  ReservedPort(std::uint16_t port, std::chrono::milliseconds limit);

  // The port kept, or 0 when none could be.
  std::uint16_t port() const { return port_; }

 private:
  bool bind_to(std::uint16_t port);

  UniqueFd fd_;
  std::uint16_t port_ = 0;
};

}  // namespace tessaline::testing
