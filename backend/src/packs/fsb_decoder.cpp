#include "packs/fsb_decoder.hpp"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "packs/fsb5.hpp"

namespace tessaline {
namespace {

constexpr std::string_view kParseFailed = "Failed to parse FSB sound bank: ";

// The bank's header and tables, read from its first bytes; `tables` keeps the bytes the bank's
// views point into.
Result<fsb5::Bank> read_tables(const SoundBankBytes& bank, std::string& tables) {
  auto head = bank.read(0, static_cast<std::size_t>(std::min<std::uint64_t>(bank.size(), 64)));
  if (!head) return fail(std::string(kParseFailed) + head.error());
  auto end = fsb5::tables_end(*head, bank.size());
  if (!end) return fail(std::string(kParseFailed) + end.error());
  auto read = bank.read(0, static_cast<std::size_t>(*end));
  if (!read) return fail(std::string(kParseFailed) + read.error());
  tables = std::move(*read);
  auto parsed = fsb5::parse(tables, bank.size());
  if (!parsed) return fail(std::string(kParseFailed) + parsed.error());
  return parsed;
}

}  // namespace

Result<FsbBankInfo> inspect_fsb_bank(const SoundBankBytes& source) {
  try {
    std::string tables;
    auto bank = read_tables(source, tables);
    if (!bank) return fail(std::move(bank.error()));
    FsbBankInfo info;
    info.format = bank->format;
    std::uint64_t index = 0;
    for (const auto& stream : fsb5::streams(*bank)) info.streams.push_back({index++, stream.header->name});
    return info;
  } catch (...) {
    return fail("Inspector panicked while reading FSB header");
  }
}

Result<FsbBankInfo> inspect_fsb_bank(std::string_view bytes) { return inspect_fsb_bank(MemoryBankBytes(bytes)); }

Result<std::uint64_t> choose_fsb_stream(const SoundBankBytes& source, std::optional<std::uint64_t> stream) {
  try {
    std::string tables;
    auto bank = read_tables(source, tables);
    if (!bank) return fail(std::move(bank.error()));
    const std::size_t count = fsb5::streams(*bank).size();
    if (count == 0) return fail("FSB bank contains no audio streams");
    // An index past the end plays the first stream rather than nothing.
    return stream.value_or(0) < count ? stream.value_or(0) : 0;
  } catch (...) {
    return fail("Decoder panicked while parsing corrupted FSB data");
  }
}

Result<DecodedAudio> decode_fsb_stream(const SoundBankBytes& source, std::optional<std::uint64_t> stream) {
  const std::uint64_t requested = stream.value_or(0);
  try {
    std::string tables;
    auto bank = read_tables(source, tables);
    if (!bank) return fail(std::move(bank.error()));
    auto streams = fsb5::streams(*bank);
    if (streams.empty()) return fail("FSB bank contains no audio streams");
    fsb5::Stream chosen = requested < streams.size() ? streams[requested] : streams.front();
    const auto failed = [&](std::string_view reason) {
      return fail(fmt::format("Failed to decode FSB stream {}: {}", requested, reason));
    };
    // Only the stream played is read, and only one of a size a preview can hold.
    if (chosen.header->data_size > fsb5::kMaxStreamBytes) return failed("the stream is too large to decode");
    auto data = source.read(chosen.file_offset, static_cast<std::size_t>(chosen.header->data_size));
    if (!data) return failed(data.error());
    chosen.data = *data;
    DecodedAudio audio;
    if (auto encoded = fsb5::encode(*bank, chosen, audio.bytes); !encoded) return failed(encoded.error());
    audio.mime = fsb5::is_pcm(bank->format) ? "audio/wav" : "audio/ogg";
    return audio;
  } catch (...) {
    return fail("Decoder panicked while parsing corrupted FSB data");
  }
}

Result<DecodedAudio> decode_fsb_stream(std::string_view bytes, std::optional<std::uint64_t> stream) {
  return decode_fsb_stream(MemoryBankBytes(bytes), stream);
}

}  // namespace tessaline
