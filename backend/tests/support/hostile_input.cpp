#include "support/hostile_input.hpp"

#include <algorithm>
#include <random>

namespace tessaline::testing {

void for_each_hostile_input(const std::vector<std::string>& seeds, std::size_t count, std::uint32_t seed,
                            const std::function<void(const std::string&)>& check) {
  std::mt19937 rng(seed);
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  static constexpr char kInteresting[] = "{}[]\",:\\0123456789eE+-.tfnu \n\t\xff\xc3\xa9\xef\xbb\xbf%?#/@";
  for (std::size_t n = 0; n < count; ++n) {
    std::string input;
    if (seeds.empty() || pick(8) == 0) {
      input.resize(pick(64));
      for (char& c : input) c = static_cast<char>(pick(256));
    } else {
      input = seeds[pick(seeds.size())];
      const std::size_t edits = 1 + pick(6);
      for (std::size_t e = 0; e < edits; ++e) {
        switch (pick(7)) {
          case 0:  // flip a byte
            if (!input.empty()) input[pick(input.size())] = static_cast<char>(pick(256));
            break;
          case 1:  // insert an interesting byte
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(pick(input.size() + 1)),
                         kInteresting[pick(sizeof kInteresting - 1)]);
            break;
          case 2:  // remove a range
            if (!input.empty()) {
              std::size_t at = pick(input.size());
              input.erase(at, 1 + pick(std::min<std::size_t>(8, input.size() - at)));
            }
            break;
          case 3:  // duplicate a range
            if (!input.empty()) {
              std::size_t at = pick(input.size());
              std::string piece = input.substr(at, 1 + pick(16));
              input.insert(pick(input.size() + 1), piece);
            }
            break;
          case 4:  // cut short
            input.resize(pick(input.size() + 1));
            break;
          case 5: {  // splice with another seed
            const std::string& other = seeds[pick(seeds.size())];
            input = input.substr(0, pick(input.size() + 1)) + other.substr(pick(other.size() + 1));
            break;
          }
          default:  // repeat an opening byte many times
            input.insert(pick(input.size() + 1), std::string(1 + pick(300), "[{\""[pick(3)]));
            break;
        }
      }
    }
    check(input);
  }
}

std::string repeated_to(std::string_view unit, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out.append(unit);
  out.resize(bytes);
  return out;
}

}  // namespace tessaline::testing
