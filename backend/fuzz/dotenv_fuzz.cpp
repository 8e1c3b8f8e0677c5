// .env files: KEY=VALUE lines with quotes, escapes, comments and ${NAME} substitution.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "app/dotenv.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  std::map<std::string, std::string> variables{{"HOME", "/home/player"}};
  (void)parse_dotenv(
      std::string_view(reinterpret_cast<const char*>(data), size),
      [&](const std::string& name) {
        auto found = variables.find(name);
        return found == variables.end() ? std::string() : found->second;
      },
      [&](const std::string& key, const std::string& value) { variables.emplace(key, value); });
  return 0;
}
