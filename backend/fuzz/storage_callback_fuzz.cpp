// What the storage connection reads from outside: the first line a browser sends to the loopback
// listener, and callback addresses (loopback redirects and deep links) with their query.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backup/connection/oauth.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)backup::parse_callback_url(bytes);
  if (auto url = Url::parse(bytes)) (void)backup::parse_oauth_callback_query(*url);
  if (auto line = backup::first_request_line(bytes)) {
    const auto space = line->find(' ');
    const std::string target = space == std::string::npos ? "/" : line->substr(space + 1);
    if (auto url = Url::parse("http://127.0.0.1" + target)) (void)backup::parse_oauth_callback_query(*url);
    (void)backup::html_escape(*line);
  }
  return 0;
}
