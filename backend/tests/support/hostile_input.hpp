#pragma once

// Random and mutated byte strings for checking that a parser returns an error on hostile input
// instead of crashing. Deterministic for a given seed.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::testing {

// Calls `check` with `count` inputs: random bytes, and the seeds with bytes flipped, inserted,
// removed, duplicated, cut short or spliced with each other.
void for_each_hostile_input(const std::vector<std::string>& seeds, std::size_t count, std::uint32_t seed,
                            const std::function<void(const std::string&)>& check);

// `unit` repeated up to exactly `bytes` bytes (the last copy cut short): the long runs that make a
// backtracking matcher retry every start.
std::string repeated_to(std::string_view unit, std::size_t bytes);

}  // namespace tessaline::testing
