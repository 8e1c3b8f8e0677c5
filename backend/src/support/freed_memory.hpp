#pragma once

// Giving freed memory back to the system. The allocator keeps what each thread freed in that
// thread's arena: after a large piece of work (a listing of thousands of items, a backup run, a
// catalogue load) the process would stay as large as that work made it.

#include <malloc.h>

#include <cstddef>

namespace tessaline {

// A reply at least this large was built from a JSON tree of many small blocks, freed once it was
// written out.
inline constexpr std::size_t kLargeReplyBytes = std::size_t{1} << 20;

inline void give_back_freed_memory() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator holds all of it. The system's, never set up then, sets itself up
  // on this first call, and two first calls at once crash it.
#else
  ::malloc_trim(0);
#endif
}

}  // namespace tessaline
