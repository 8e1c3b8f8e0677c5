// Coverage for libFuzzer from code built by GCC. GCC's -fsanitize-coverage=trace-pc calls
// __sanitizer_cov_trace_pc at every basic block, which libFuzzer no longer counts; the link
// sends those calls here (--wrap) instead. Each call marks the edge from the previous block to
// this one in a table that libFuzzer reads as extra counters, as AFL does with its bitmap.

#include <cstddef>
#include <cstdint>

namespace {

constexpr unsigned kBits = 17;

}  // namespace

extern "C" {

__attribute__((section("__libfuzzer_extra_counters"), used)) std::uint8_t tessaline_edge_counters[1u << kBits];

__attribute__((no_sanitize("address", "undefined"))) void __wrap___sanitizer_cov_trace_pc() {
  static thread_local std::uintptr_t previous = 0;
  const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  const std::uintptr_t block = (pc * 0x9E3779B97F4A7C15ull) >> (64 - kBits);
  std::uint8_t& counter = tessaline_edge_counters[block ^ previous];
  counter = static_cast<std::uint8_t>(counter + 1);
  previous = block >> 1;
}

// GCC reports float comparisons too; libFuzzer has no use for them.
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}

}
