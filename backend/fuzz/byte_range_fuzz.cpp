// Range headers of local-file requests, against resources of several sizes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/byte_range.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view header(reinterpret_cast<const char*>(data), size);
  for (std::uint64_t total : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1000}, UINT64_MAX}) {
    auto range = parse_byte_range(header, total);
    if (range && (range->first > range->second || range->second >= total)) std::abort();
  }
  return 0;
}
