// Free texts written elsewhere: catalogue descriptions (HTML) reduced before they are shown,
// their link addresses, and install-problem texts redacted before a report leaves.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "packs/redact.hpp"
#include "packs/sanitize.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)sanitize_description_html(text);
  (void)rewrite_description_link(text);
  (void)redact_personal_data(text, 64);
  return 0;
}
