// Language files of packs (.lang: key=value lines), and texts resolved through them, also from a
// pack's files in memory.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "packs/pack_localization.hpp"
#include "support/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<LanguageMap> maps{parse_lang_file(text)};
  for (const auto& [key, value] : maps.front()) {
    (void)resolve_lang_text(key, maps);
    (void)resolve_lang_text(value, maps);
  }
  const std::map<std::string, std::string> files = {{"texts/en_US.lang", std::string(text.substr(size / 2))},
                                                    {"texts/fr_FR.lang", std::string(text)}};
  auto pack = load_pack_lang_maps_from_files(files, {"texts/fr_FR.lang"});
  // The preferred file comes first when it is readable and holds a pair.
  if (text::is_valid_utf8(text) && !maps.front().empty() && (!pack || pack->front() != maps.front())) std::abort();
  return 0;
}
