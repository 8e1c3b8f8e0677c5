// The URL subset: absolute addresses, addresses relative to a base (the text after the first
// line break), the setters, and the iframe rule of the description sanitiser.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = text.find('\n');
  const std::string_view first = text.substr(0, cut);
  const std::string_view second = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);

  if (auto url = Url::parse(first)) {
    (void)url->href();
    (void)url->query_pairs();
    if (auto relative = Url::parse(second, &*url)) (void)relative->href();
    (void)url->set_scheme(second);
    url->set_query(second);
    url->set_fragment(second);
    (void)url->href();
  }
  (void)is_http_url(first);
  (void)filter_iframe_src("iframe", "src", first);
  return 0;
}
