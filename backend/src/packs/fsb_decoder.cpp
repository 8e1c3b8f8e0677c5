#include "packs/fsb_decoder.hpp"

#include <exception>

#include <fmt/format.h>

#include "packs/fsb5.hpp"

namespace tessaline {

Result<FsbBankInfo> inspect_fsb_bank(std::string_view bytes) {
  try {
    auto bank = fsb5::parse(bytes);
    if (!bank) return fail("Failed to parse FSB sound bank: " + bank.error());
    FsbBankInfo info;
    info.format = bank->format;
    std::uint64_t index = 0;
    for (const auto& stream : fsb5::streams(*bank)) info.streams.push_back({index++, stream.header->name});
    return info;
  } catch (...) {
    return fail("Inspector panicked while reading FSB header");
  }
}

Result<DecodedAudio> decode_fsb_stream(std::string_view bytes, std::optional<std::uint64_t> stream) {
  const std::uint64_t requested = stream.value_or(0);
  try {
    auto bank = fsb5::parse(bytes);
    if (!bank) return fail("Failed to parse FSB sound bank: " + bank.error());
    auto streams = fsb5::streams(*bank);
    if (streams.empty()) return fail("FSB bank contains no audio streams");
    // An index past the end plays the first stream rather than nothing.
    const auto& chosen = requested < streams.size() ? streams[requested] : streams.front();
    DecodedAudio audio;
    if (auto encoded = fsb5::encode(*bank, chosen, audio.bytes); !encoded)
      return fail(fmt::format("Failed to decode FSB stream {}: {}", requested, encoded.error()));
    audio.mime = fsb5::is_pcm(bank->format) ? "audio/wav" : "audio/ogg";
    return audio;
  } catch (...) {
    return fail("Decoder panicked while parsing corrupted FSB data");
  }
}

}  // namespace tessaline
