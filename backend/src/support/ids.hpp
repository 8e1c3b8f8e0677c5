#pragma once

// Random identifiers and bytes, drawn from a source that tests can replace.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

namespace tessaline {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void fill(std::span<unsigned char> out) = 0;
};

// The operating system's secure generator (OpenSSL RAND_bytes).
RandomSource& system_random();

// A repeatable sequence for tests: the same seed gives the same bytes.
class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  void fill(std::span<unsigned char> out) override;

 private:
  std::mutex mutex_;
  std::uint64_t state_;
};

std::string random_bytes(std::size_t count, RandomSource& source = system_random());

// A version-4 UUID in its lower-case 36-character form.
std::string new_uuid_v4(RandomSource& source = system_random());

}  // namespace tessaline
