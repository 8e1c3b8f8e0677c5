// RFC 3339 times of state files and replies; a time that parses formats and parses back to
// itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "support/time.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = parse_rfc3339(text);
  if (!parsed) return 0;
  auto again = parse_rfc3339(format_rfc3339_offset(*parsed));
  if (!again || *again != *parsed) std::abort();
  (void)format_rfc3339_millis(*parsed);
  return 0;
}
