#include "app/managed_state.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "support/log.hpp"

namespace tessaline {

std::string type_display_name(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

void missing_managed_state(const std::type_info& type) {
  log_line("state() called before manage() for " + type_display_name(type));
  std::abort();
}

}  // namespace tessaline
