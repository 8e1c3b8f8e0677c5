#include "support/processors.hpp"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace tessaline {

std::size_t usable_processors() {
  // A fixed cpu_set_t holds 1024 processors; larger machines need a bigger set.
  for (int count = CPU_SETSIZE; count <= (1 << 16); count *= 2) {
    cpu_set_t* set = CPU_ALLOC(count);
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(count);
    CPU_ZERO_S(size, set);
    const int got = ::sched_getaffinity(0, size, set);
    const int usable = got == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (got == 0) return static_cast<std::size_t>(std::max(1, usable));
    if (errno != EINVAL) break;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace tessaline
