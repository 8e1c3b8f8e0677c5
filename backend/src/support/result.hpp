#pragma once

#include <expected>
#include <string>
#include <utility>

namespace tessaline {

// An operation's value or the user-facing text of its failure.
template <class T>
using Result = std::expected<T, std::string>;

using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

inline Status ok() { return {}; }

}  // namespace tessaline
