#include "packs/fsb5.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include <fmt/format.h>

#include "packs/vorbis_rebuild.hpp"
#include "support/text.hpp"

namespace tessaline::fsb5 {
namespace {

constexpr std::size_t kHeaderSizeV0 = 64;
constexpr std::size_t kHeaderSizeV1 = 60;

constexpr std::array<std::uint32_t, 11> kRates = {4000,  8000,  11000, 11025, 16000, 22050,
                                                  24000, 32000, 44100, 48000, 96000};
constexpr std::array<std::uint32_t, 4> kChannels = {1, 2, 6, 8};

enum ChunkType : std::uint32_t { kChannelsChunk = 1, kRateChunk = 2, kVorbisChunk = 11 };

// Bounded little-endian reads over one region of the bank.
class BankReader {
 public:
  explicit BankReader(std::string_view bytes) : bytes_(bytes) {}
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }

  bool read(std::size_t width, std::uint64_t& value) {
    if (remaining() < width) return false;
    value = 0;
    for (std::size_t i = 0; i < width; ++i)
      value |= std::uint64_t(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    pos_ += width;
    return true;
  }
  bool u32(std::uint32_t& value) {
    std::uint64_t wide = 0;
    if (!read(4, wide)) return false;
    value = static_cast<std::uint32_t>(wide);
    return true;
  }
  bool u64(std::uint64_t& value) { return read(8, value); }
  bool take(std::size_t size, std::string_view& out) {
    if (remaining() < size) return false;
    out = bytes_.substr(pos_, size);
    pos_ += size;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

std::uint32_t read_u32_at(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

Result<StreamHeader> read_stream_header(BankReader& in, std::size_t index) {
  std::uint64_t word = 0;
  if (!in.u64(word)) return fail(fmt::format("stream header {} is cut short", index));
  StreamHeader header;
  std::uint32_t rate_index = static_cast<std::uint32_t>((word >> 1) & 0xF);
  header.channels = kChannels[(word >> 5) & 0x3];
  header.data_offset = ((word >> 7) & 0x7FFFFFF) << 5;
  header.num_samples = (word >> 34) & 0x3FFFFFFF;
  std::optional<std::uint32_t> rate;
  if (rate_index < kRates.size()) rate = kRates[rate_index];

  bool more = (word & 1) != 0;
  while (more) {
    std::uint32_t chunk = 0;
    if (!in.u32(chunk)) return fail(fmt::format("a chunk of stream header {} is cut short", index));
    more = (chunk & 1) != 0;
    std::uint32_t size = (chunk >> 1) & 0xFFFFFF;
    std::uint32_t type = (chunk >> 25) & 0x7F;
    std::string_view body;
    if (!in.take(size, body)) return fail(fmt::format("a chunk of stream header {} runs past its end", index));
    switch (type) {
      case kChannelsChunk:
        if (body.empty() || body[0] == 0) return fail(fmt::format("stream {} has an unreadable channel count", index));
        header.channels = static_cast<unsigned char>(body[0]);
        break;
      case kRateChunk:
        if (body.size() < 4 || read_u32_at(body, 0) == 0)
          return fail(fmt::format("stream {} has an unreadable sample rate", index));
        rate = read_u32_at(body, 0);
        break;
      case kVorbisChunk:
        if (body.size() < 4) return fail(fmt::format("stream {} has an unreadable Vorbis chunk", index));
        header.vorbis_setup_id = read_u32_at(body, 0);
        break;
      default:
        break;  // loop points, seek tables and the like do not change what is played
    }
  }
  if (!rate) return fail(fmt::format("stream {} has an unknown sample rate index {}", index, rate_index));
  header.sample_rate = *rate;
  return header;
}

Status read_names(std::string_view table, std::vector<StreamHeader>& headers, Names names) {
  if (table.empty()) return ok();
  if (table.size() / 4 < headers.size()) return fail("the name table is cut short");
  // Names of a real table each take their own bytes; offsets that share one long name would
  // multiply it by the stream count.
  std::size_t budget = table.size();
  for (std::size_t i = 0; i < headers.size(); ++i) {
    std::uint32_t offset = read_u32_at(table, i * 4);
    if (offset >= table.size()) return fail(fmt::format("the name of stream {} lies outside the name table", i));
    std::string_view rest = table.substr(offset);
    std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) return fail(fmt::format("the name of stream {} is not terminated", i));
    if (end > budget) return fail("the names overlap beyond the name table");
    budget -= end;
    if (names == Names::keep) headers[i].name = text::to_valid_utf8(rest.substr(0, end));
  }
  return ok();
}

void put_u16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
void put_u32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t bytes_per_sample(FsbFormat format) {
  switch (format) {
    case FsbFormat::pcm8: return 1;
    case FsbFormat::pcm16: return 2;
    case FsbFormat::pcm24: return 3;
    default: return 4;
  }
}

Status encode_wav(const Bank& bank, const Stream& stream, std::string& out) {
  auto header = wav_header(bank, *stream.header);
  if (!header) return fail(std::move(header.error()));
  if (stream.data.size() != stream.header->data_size) return fail("failed to encode PCM stream");
  out = std::move(*header);
  out.reserve(out.size() + stream.data.size());
  const std::size_t start = out.size();
  out.append(stream.data);
  if (wav_swaps_samples(bank))
    for (std::size_t i = start; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  return ok();
}

}  // namespace

Result<std::string> wav_header(const Bank& bank, const StreamHeader& stream) {
  const std::uint64_t size = stream.data_size;
  const std::uint64_t channels = stream.channels;
  const std::uint64_t rate = stream.sample_rate;
  const std::uint64_t width = bytes_per_sample(bank.format);
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  // Fields that do not fit their 16 or 32 bits would describe another file than the one written.
  if (size > kMax - 36 || channels * width > 0xFFFF || rate * channels * width > kMax)
    return fail("failed to encode PCM stream");
  std::string out;
  out.reserve(44);
  out.append("RIFF");
  put_u32(out, static_cast<std::uint32_t>(36 + size));
  out.append("WAVEfmt ");
  put_u32(out, 16);
  put_u16(out, bank.format == FsbFormat::pcm_float ? 3 : 1);
  put_u16(out, static_cast<std::uint32_t>(channels));
  put_u32(out, static_cast<std::uint32_t>(rate));
  put_u32(out, static_cast<std::uint32_t>(rate * channels * width));
  put_u16(out, static_cast<std::uint32_t>(channels * width));
  put_u16(out, static_cast<std::uint32_t>(width * 8));
  out.append("data");
  put_u32(out, static_cast<std::uint32_t>(size));
  return out;
}

// Big-endian 16-bit samples are flagged in the header; WAV wants them little-endian.
bool wav_swaps_samples(const Bank& bank) { return bank.format == FsbFormat::pcm16 && (bank.flags & 1) != 0; }

std::string format_name(FsbFormat format) { return json::encode(format).get<std::string>(); }

bool is_pcm(FsbFormat format) {
  switch (format) {
    case FsbFormat::pcm8:
    case FsbFormat::pcm16:
    case FsbFormat::pcm24:
    case FsbFormat::pcm32:
    case FsbFormat::pcm_float: return true;
    default: return false;
  }
}

Result<std::uint64_t> tables_end(std::string_view head, std::uint64_t file_size) {
  if (head.size() < 4 || head.substr(0, 4) != "FSB5") return fail("the file does not start with \"FSB5\"");
  if (head.size() < 8) return fail("the bank header is cut short");
  const std::uint32_t version = read_u32_at(head, 4);
  if (version > 1) return fail(fmt::format("unsupported FSB5 version {}", version));
  const std::size_t header_size = version == 0 ? kHeaderSizeV0 : kHeaderSizeV1;
  if (head.size() < header_size) return fail("the bank header is cut short");
  const std::uint64_t tables = std::uint64_t(read_u32_at(head, 12)) + read_u32_at(head, 16);
  // Both tables must lie within the file; only the data section may be cut short.
  if (header_size + tables > file_size) return fail("the stream headers or the name table run past the end of the file");
  if (tables > kMaxTableBytes) return fail("the stream headers and the name table are too large");
  return header_size + tables;
}

Result<Bank> parse(std::string_view bytes) { return parse(bytes, bytes.size()); }

Result<Bank> parse(std::string_view bytes, std::uint64_t file_size, Names names) {
  auto end = tables_end(bytes, file_size);
  if (!end) return fail(std::move(end.error()));
  if (*end > bytes.size()) return fail("the stream headers or the name table run past the end of the file");
  Bank bank;
  bank.version = read_u32_at(bytes, 4);
  const std::size_t header_size = bank.version == 0 ? kHeaderSizeV0 : kHeaderSizeV1;
  const std::uint32_t count = read_u32_at(bytes, 8);
  const std::uint32_t headers_size = read_u32_at(bytes, 12);
  const std::uint32_t names_size = read_u32_at(bytes, 16);
  const std::uint32_t data_size = read_u32_at(bytes, 20);
  const std::uint32_t codec = read_u32_at(bytes, 24);
  if (bank.version == 1) bank.flags = read_u32_at(bytes, 32);

  if (count == 0) return fail("the bank holds no streams");
  if (data_size == 0) return fail("the bank's stream data is empty");
  if (codec < 1 || codec > 17) return fail(fmt::format("unknown codec {}", codec));
  bank.format = static_cast<FsbFormat>(codec - 1);
  // Every stream header takes at least 8 bytes: a larger count cannot be true.
  if (count > headers_size / 8) return fail("the stream headers are cut short");
  if (count > kMaxStreams) return fail(fmt::format("the bank lists more than {} streams", kMaxStreams));

  BankReader headers(bytes.substr(header_size, headers_size));
  bank.headers.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto header = read_stream_header(headers, i);
    if (!header) return fail(std::move(header.error()));
    bank.headers.push_back(std::move(*header));
  }
  for (std::size_t i = 0; i < bank.headers.size(); ++i) {
    std::uint64_t begin = bank.headers[i].data_offset;
    std::uint64_t end = i + 1 < bank.headers.size() ? bank.headers[i + 1].data_offset : data_size;
    if (begin > data_size || end > data_size || end < begin)
      return fail(fmt::format("the data of stream {} lies outside the data section", i));
    if (end == begin) return fail(fmt::format("stream {} has no data", i));
    bank.headers[i].data_size = end - begin;
  }
  if (auto read = read_names(bytes.substr(header_size + headers_size, names_size), bank.headers, names); !read)
    return fail(std::move(read.error()));
  bank.data_start = *end;
  bank.data_available = file_size - *end;
  bank.data = bytes.substr(static_cast<std::size_t>(*end));
  return bank;
}

std::vector<Stream> streams(const Bank& bank) {
  std::vector<Stream> out;
  for (const auto& header : bank.headers) {
    if (header.data_offset > bank.data_available || header.data_size > bank.data_available - header.data_offset)
      break;
    Stream stream{&header, bank.data_start + header.data_offset, {}};
    if (header.data_offset + header.data_size <= bank.data.size())
      stream.data = bank.data.substr(header.data_offset, header.data_size);
    out.push_back(stream);
  }
  return out;
}

Status encode(const Bank& bank, const Stream& stream, std::string& out) {
  if (stream.data.size() > kMaxStreamBytes) return fail("the stream is too large to decode");
  if (is_pcm(bank.format)) return encode_wav(bank, stream, out);
  if (bank.format != FsbFormat::vorbis)
    return fail(fmt::format("encoding for {} streams is not supported", format_name(bank.format)));
  const StreamHeader& header = *stream.header;
  if (!header.vorbis_setup_id) return fail("failed to encode Vorbis stream");
  auto ogg = reencode_bank_vorbis({.packets = stream.data,
                                   .channels = header.channels,
                                   .sample_rate = header.sample_rate,
                                   .setup_id = *header.vorbis_setup_id,
                                   .num_samples = header.num_samples});
  if (!ogg) return fail("failed to encode Vorbis stream");
  out = std::move(*ogg);
  return ok();
}

}  // namespace tessaline::fsb5
