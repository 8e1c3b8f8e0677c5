#pragma once

#include <cstdint>
#include <limits>

namespace tessaline {

// a + b, or the largest value where the sum would wrap: sizes read from outside add up safely.
constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace tessaline
