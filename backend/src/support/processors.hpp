#pragma once

#include <cstddef>

namespace tessaline {

// How many processors the calling thread may run on: its CPU affinity, which a `taskset` pin or a
// container's CPU set narrows, rather than every processor of the machine. Pools sized from this
// never start more busy workers than the process can run at once.
std::size_t usable_processors();

}  // namespace tessaline
