#pragma once

#include <string_view>

#include <fmt/format.h>

namespace tessaline {

// One plain line on standard error; the caller starts it with its bracketed tag.
void log_line(std::string_view line);
// The same on standard output (the few lines that the system writes there).
void log_out(std::string_view line);

template <class... Args>
void logf(fmt::format_string<Args...> format, Args&&... args) {
  log_line(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace tessaline
