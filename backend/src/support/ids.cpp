#include "support/ids.hpp"

#include <openssl/rand.h>

#include <climits>
#include <stdexcept>

#include "support/encoding.hpp"

namespace tessaline {
namespace {

class SystemRandom : public RandomSource {
 public:
  void fill(std::span<unsigned char> out) override {
    // Without secure randomness no state or key may be made: stop rather than go on weakly.
    for (std::size_t done = 0; done < out.size();) {
      int chunk = static_cast<int>(std::min<std::size_t>(out.size() - done, INT_MAX));
      if (RAND_bytes(out.data() + done, chunk) != 1) throw std::runtime_error("no secure random bytes available");
      done += static_cast<std::size_t>(chunk);
    }
  }
};

}  // namespace

RandomSource& system_random() {
  static SystemRandom source;
  return source;
}

void SeededRandom::fill(std::span<unsigned char> out) {
  std::lock_guard lock(mutex_);
  for (auto& byte : out) {
    // splitmix64, one byte per step: plenty for tests.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    byte = static_cast<unsigned char>(z ^ (z >> 31));
  }
}

std::string random_bytes(std::size_t count, RandomSource& source) {
  std::string out(count, '\0');
  source.fill(std::span(reinterpret_cast<unsigned char*>(out.data()), out.size()));
  return out;
}

std::string new_uuid_v4(RandomSource& source) {
  std::string bytes = random_bytes(16, source);
  bytes[6] = static_cast<char>((static_cast<unsigned char>(bytes[6]) & 0x0F) | 0x40);
  bytes[8] = static_cast<char>((static_cast<unsigned char>(bytes[8]) & 0x3F) | 0x80);
  std::string hex = encoding::to_hex(bytes);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

}  // namespace tessaline
