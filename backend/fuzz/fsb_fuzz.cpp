// Sound banks of pack previews: the list of streams, the stream a request plays, and a stream
// decoded to a playable file, from the bank in memory and from a bank read in parts; and the
// local-file scheme's answer from the bank's tables, whose PCM streams go out from the file.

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
  auto decoded = decode_fsb_stream(bank, 1);

  FsbSoundBankDecoder decoder;
  (void)decoder.tables_memory(bank);
  auto tables = decoder.read_tables(bank);
  if (!tables) return 0;
  auto plan = decoder.plan(**tables, 1);
  if (!plan) return 0;
  if (plan->file_part) {
    // A PCM stream sent from the file is the file the decoder makes in memory.
    const auto& part = *plan->file_part;
    if (part.offset > size || part.length > size - part.offset) std::abort();
    std::string sent = part.head + std::string(bytes.substr(part.offset, part.length));
    if (part.swap_pairs)
      for (std::size_t i = part.head.size(); i + 1 < sent.size(); i += 2) std::swap(sent[i], sent[i + 1]);
    if (decoded && decoded->bytes != sent) std::abort();
  } else {
    (void)decoder.decode(**tables, bank, 1);
  }
  return 0;
}
