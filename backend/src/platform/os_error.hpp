#pragma once

#include <string>

namespace tessaline::platform {

// An operating-system error as users see it: "<strerror> (os error N)".
std::string os_error_text(int error_number);

}  // namespace tessaline::platform
