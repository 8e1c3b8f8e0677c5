// Language files of packs (.lang: key=value lines), and texts resolved through them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packs/pack_localization.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<LanguageMap> maps{parse_lang_file(text)};
  for (const auto& [key, value] : maps.front()) {
    (void)resolve_lang_text(key, maps);
    (void)resolve_lang_text(value, maps);
  }
  return 0;
}
