// Sound banks of pack previews: the list of streams, and a stream decoded to a playable file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "packs/fsb_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)inspect_fsb_bank(bytes);
  (void)decode_fsb_stream(bytes, std::nullopt);
  (void)decode_fsb_stream(bytes, 1);
  return 0;
}
