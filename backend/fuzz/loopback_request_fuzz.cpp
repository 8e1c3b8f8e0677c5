// What the loopback sign-in listener reads from a browser: the request line, its target and the
// redirect's query checked against a state.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "account/auth_loopback.hpp"
#include "account/auth_validation.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto target = loopback_request_target(bytes)) {
    (void)parse_loopback_query(*target, "S");
    (void)loopback_reply_page(false, *target);
  }
  return 0;
}
