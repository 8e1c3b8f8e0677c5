#include "packs/fsb_decoder.hpp"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "packs/fsb5.hpp"
#include "packs/vorbis_rebuild.hpp"

namespace tessaline {
namespace {

constexpr std::string_view kParseFailed = "Failed to parse FSB sound bank: ";
constexpr std::string_view kDecoderPanicked = "Decoder panicked while parsing corrupted FSB data";

// The bank's header and tables, read once for requests of any of its streams.
struct FsbTables final : SoundBankTables {
  fsb5::Bank bank;
  std::size_t streams = 0;  // the complete ones, in bank order
  std::size_t memory() const override {
    std::size_t names = 0;
    for (const auto& header : bank.headers)
      if (header.name) names += header.name->capacity();
    return sizeof(*this) + bank.headers.capacity() * sizeof(fsb5::StreamHeader) + names;
  }
};

Result<std::uint64_t> tables_end(const SoundBankBytes& bank) {
  auto head = bank.read(0, static_cast<std::size_t>(std::min<std::uint64_t>(bank.size(), 64)));
  if (!head) return fail(std::string(kParseFailed) + head.error());
  auto end = fsb5::tables_end(*head, bank.size());
  if (!end) return fail(std::string(kParseFailed) + end.error());
  return end;
}

Result<std::shared_ptr<const FsbTables>> read_fsb_tables(const SoundBankBytes& bank, fsb5::Names names) {
  auto end = tables_end(bank);
  if (!end) return fail(std::move(end.error()));
  auto bytes = bank.read(0, static_cast<std::size_t>(*end));
  if (!bytes) return fail(std::string(kParseFailed) + bytes.error());
  auto parsed = fsb5::parse(*bytes, bank.size(), names);
  if (!parsed) return fail(std::string(kParseFailed) + parsed.error());
  auto tables = std::make_shared<FsbTables>();
  tables->bank = std::move(*parsed);
  // The bytes read end with the tables: no stream's data was among them.
  tables->bank.data = {};
  tables->streams = fsb5::streams(tables->bank).size();
  return tables;
}

const FsbTables* fsb_tables(const SoundBankTables& tables) { return dynamic_cast<const FsbTables*>(&tables); }

// The index played: the one asked for when the bank has it, else the first.
Result<std::size_t> played_index(const FsbTables& tables, std::optional<std::uint64_t> stream) {
  if (tables.streams == 0) return fail("FSB bank contains no audio streams");
  const std::uint64_t requested = stream.value_or(0);
  return requested < tables.streams ? static_cast<std::size_t>(requested) : 0;
}

std::string stream_failed(std::optional<std::uint64_t> stream, std::string_view reason) {
  return fmt::format("Failed to decode FSB stream {}: {}", stream.value_or(0), reason);
}

Result<DecodedAudio> decode_stream(const FsbTables& tables, const SoundBankBytes& source,
                                   std::optional<std::uint64_t> stream) {
  auto index = played_index(tables, stream);
  if (!index) return fail(std::move(index.error()));
  const fsb5::StreamHeader& header = tables.bank.headers[*index];
  // Only the stream played is read, and only one of a size a preview can hold.
  if (header.data_size > fsb5::kMaxStreamBytes) return fail(stream_failed(stream, "the stream is too large to decode"));
  const std::uint64_t offset = tables.bank.data_start + header.data_offset;
  auto data = source.read(offset, static_cast<std::size_t>(header.data_size));
  if (!data) return fail(stream_failed(stream, data.error()));
  const fsb5::Stream chosen{&header, offset, *data};
  DecodedAudio audio;
  if (auto encoded = fsb5::encode(tables.bank, chosen, audio.bytes); !encoded)
    return fail(stream_failed(stream, encoded.error()));
  audio.mime = fsb5::is_pcm(tables.bank.format) ? "audio/wav" : "audio/ogg";
  return audio;
}

}  // namespace

Result<FsbBankInfo> inspect_fsb_bank(const SoundBankBytes& source) {
  try {
    auto tables = read_fsb_tables(source, fsb5::Names::keep);
    if (!tables) return fail(std::move(tables.error()));
    FsbBankInfo info;
    info.format = (*tables)->bank.format;
    for (std::size_t index = 0; index < (*tables)->streams; ++index)
      info.streams.push_back({index, (*tables)->bank.headers[index].name});
    return info;
  } catch (...) {
    return fail("Inspector panicked while reading FSB header");
  }
}

Result<FsbBankInfo> inspect_fsb_bank(std::string_view bytes) { return inspect_fsb_bank(MemoryBankBytes(bytes)); }

Result<std::uint64_t> choose_fsb_stream(const SoundBankBytes& source, std::optional<std::uint64_t> stream) {
  try {
    auto tables = read_fsb_tables(source, fsb5::Names::check);
    if (!tables) return fail(std::move(tables.error()));
    auto index = played_index(**tables, stream);
    if (!index) return fail(std::move(index.error()));
    return *index;
  } catch (...) {
    return fail(std::string(kDecoderPanicked));
  }
}

Result<DecodedAudio> decode_fsb_stream(const SoundBankBytes& source, std::optional<std::uint64_t> stream) {
  try {
    auto tables = read_fsb_tables(source, fsb5::Names::check);
    if (!tables) return fail(std::move(tables.error()));
    return decode_stream(**tables, source, stream);
  } catch (...) {
    return fail(std::string(kDecoderPanicked));
  }
}

Result<DecodedAudio> decode_fsb_stream(std::string_view bytes, std::optional<std::uint64_t> stream) {
  return decode_fsb_stream(MemoryBankBytes(bytes), stream);
}

Result<std::uint64_t> FsbSoundBankDecoder::tables_memory(const SoundBankBytes& bank) {
  try {
    auto end = tables_end(bank);
    if (!end) return fail(std::move(end.error()));
    // The bytes and, for each stream header of at least 8 of them, its parsed form and its place.
    const std::uint64_t headers = std::min<std::uint64_t>(*end / 8, fsb5::kMaxStreams);
    return *end + headers * (sizeof(fsb5::StreamHeader) + sizeof(fsb5::Stream)) + sizeof(FsbTables);
  } catch (...) {
    return fail(std::string(kDecoderPanicked));
  }
}

Result<std::shared_ptr<const SoundBankTables>> FsbSoundBankDecoder::read_tables(const SoundBankBytes& bank) {
  try {
    auto tables = read_fsb_tables(bank, fsb5::Names::check);
    if (!tables) return fail(std::move(tables.error()));
    return std::shared_ptr<const SoundBankTables>(std::move(*tables));
  } catch (...) {
    return fail(std::string(kDecoderPanicked));
  }
}

Result<SoundBankPlan> FsbSoundBankDecoder::plan(const SoundBankTables& read, std::optional<std::uint64_t> stream) try {
  const FsbTables* tables = fsb_tables(read);
  if (!tables) return fail(std::string(kDecoderPanicked));
  auto index = played_index(*tables, stream);
  if (!index) return fail(std::move(index.error()));
  const fsb5::Bank& bank = tables->bank;
  const fsb5::StreamHeader& header = bank.headers[*index];
  SoundBankPlan plan;
  plan.stream = *index;
  if (fsb5::is_pcm(bank.format)) {
    auto head = fsb5::wav_header(bank, header);
    if (!head) return fail(stream_failed(stream, head.error()));
    plan.mime = "audio/wav";
    plan.file_part = SoundBankFilePart{std::move(*head), bank.data_start + header.data_offset, header.data_size,
                                       fsb5::wav_swaps_samples(bank)};
    return plan;
  }
  if (bank.format != FsbFormat::vorbis)
    return fail(stream_failed(stream, fmt::format("encoding for {} streams is not supported", fsb5::format_name(bank.format))));
  plan.mime = "audio/ogg";
  plan.decode_memory = bank_vorbis_memory(header.data_size, header.channels, header.num_samples);
  return plan;
} catch (...) {
  return fail(std::string(kDecoderPanicked));
}

Result<DecodedAudio> FsbSoundBankDecoder::decode(const SoundBankTables& read, const SoundBankBytes& bank,
                                                 std::optional<std::uint64_t> stream) {
  try {
    const FsbTables* tables = fsb_tables(read);
    if (!tables) return fail(std::string(kDecoderPanicked));
    return decode_stream(*tables, bank, stream);
  } catch (...) {
    return fail(std::string(kDecoderPanicked));
  }
}

}  // namespace tessaline
