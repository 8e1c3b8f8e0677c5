#pragma once

// The one byte range a Range header asks of a resource, as the local-file scheme answers it.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace tessaline {

// (first, last), inclusive, first <= last < total; nothing when the header gives no usable
// range. Only "bytes=" (any letter case) and only the first range of a list count.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_byte_range(std::string_view header,
                                                                        std::uint64_t total);

}  // namespace tessaline
