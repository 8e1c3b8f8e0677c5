/*
 * Changes environment variables through setenv and unsetenv, and puts the earlier values back on
 * destruction.
 */
#include "support/scoped_env.hpp"

#include <cstdlib>
#include <ctime>

namespace tessaline {

ScopedEnv::ScopedEnv(std::initializer_list<std::pair<const std::string, std::optional<std::string>>> values) {
  for (const auto& [name, value] : values) set(name, value);
}

void ScopedEnv::set(const std::string& name, std::optional<std::string> value) {
  // Only the first change of a name saves its value, so setting A to 1 and then 2 still restores
  // what A held before; nullopt means it was unset.
  if (!saved_.contains(name)) {
    const char* old = std::getenv(name.c_str());
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  if (value) ::setenv(name.c_str(), value->c_str(), 1);
  else ::unsetenv(name.c_str());
  // The C library reads TZ once unless told to read it again.
  if (name == "TZ") ::tzset();
}

ScopedEnv::~ScopedEnv() {
  for (const auto& [name, value] : saved_) {
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
  if (saved_.contains("TZ")) ::tzset();
}

}  // namespace tessaline
