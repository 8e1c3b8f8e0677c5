// Sound banks of pack previews: the list of streams, the stream a request plays, and a stream
// decoded to a playable file, from the bank in memory and from a bank read in parts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "packs/fsb_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const MemoryBankBytes bank(bytes);
  (void)inspect_fsb_bank(bank);
  // The stream chosen is one the bank lists.
  if (auto chosen = choose_fsb_stream(bank, 5)) {
    auto info = inspect_fsb_bank(bank);
    if (!info || *chosen >= info->streams.size()) std::abort();
  }
  (void)decode_fsb_stream(bytes, std::nullopt);
  (void)decode_fsb_stream(bank, 1);
  return 0;
}
