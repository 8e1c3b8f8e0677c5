// The lenient reader of the game's own JSON files (manifests, world pack lists): comments,
// trailing commas, byte order marks and other encodings.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/game_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)parse_json_lenient_bytes(bytes);
  (void)parse_game_json_strict(bytes);
  return 0;
}
