#pragma once

// Our reader of FMOD FSB5 sound banks and the encoders that turn one of their streams into a file
// a web view can play: RIFF/WAVE for PCM, Ogg Vorbis for Vorbis. Bank bytes come from packs, so
// every field is checked before it is used; a bad bank is an error, never a crash.
//
// Layout (little-endian): a 60-byte header (64 in version 0, which has one more word after the
// codec), the stream headers, the name table, then the stream data. A stream header is a 64-bit
// word (bit 0: chunks follow; bits 1-4: rate index; bits 5-6: channels 1, 2, 6 or 8; bits
// 7-33: data offset / 32; bits 34-63: sample count) followed by its chunks, each a 32-bit word
// (bit 0: another follows; bits 1-24: size; bits 25-31: type) and its bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/install_records.hpp"
#include "support/result.hpp"

namespace tessaline::fsb5 {

struct StreamHeader {
  std::uint32_t sample_rate = 0;
  std::uint32_t channels = 0;
  std::uint64_t num_samples = 0;
  std::uint64_t data_offset = 0;  // inside the data section
  std::uint64_t data_size = 0;
  std::optional<std::uint32_t> vorbis_setup_id;  // CRC-32 of the setup header of a Vorbis stream
  std::optional<std::string> name;
};

// What one bank may hold: its stream tables are read whole, and one stream is decoded in memory.
// Real banks hold far less (a few kilobytes of tables, streams of some megabytes).
inline constexpr std::uint64_t kMaxTableBytes = 16ull << 20;
inline constexpr std::uint32_t kMaxStreams = 1u << 16;
inline constexpr std::uint64_t kMaxStreamBytes = 64ull << 20;

struct Bank {
  std::uint32_t version = 0;
  FsbFormat format = FsbFormat::pcm16;
  std::uint32_t flags = 0;  // version 1 headers only; 0 in version 0
  std::vector<StreamHeader> headers;
  std::uint64_t data_start = 0;      // where the data section begins in the file
  std::uint64_t data_available = 0;  // how much of it the file holds (a cut bank holds less)
  std::string_view data;             // the part of it within the bytes parsed
};

struct Stream {
  const StreamHeader* header = nullptr;
  std::uint64_t file_offset = 0;  // of its data in the file
  std::string_view data;          // empty when the bytes parsed did not reach it
};

// The size of the header and both tables, from the first bytes of the file (64 are enough) and
// the size of the whole file; an error when the header is not readable or the tables are too large.
Result<std::uint64_t> tables_end(std::string_view head, std::uint64_t file_size);

// Whether the streams' names are kept, or only checked (decoding a stream needs none of them).
enum class Names { keep, check };

// The bank from bytes holding at least its header and tables, and the size of the whole file; or
// the reason it cannot be read. The views point into `bytes`.
Result<Bank> parse(std::string_view bytes, std::uint64_t file_size, Names names = Names::keep);
// The bank from all of its bytes.
Result<Bank> parse(std::string_view bytes);

// The streams in bank order, up to the first one whose data runs past the end of the file.
std::vector<Stream> streams(const Bank& bank);

// "Pcm16", "Vorbis", ...
std::string format_name(FsbFormat format);
bool is_pcm(FsbFormat format);

// The 44 bytes of the WAV file of a PCM stream that come before its samples; "failed to encode
// PCM stream" when the stream's size, channels or rate do not fit its fields.
Result<std::string> wav_header(const Bank& bank, const StreamHeader& stream);
// Whether the WAV file holds the stream's 16-bit samples with their two bytes swapped.
bool wav_swaps_samples(const Bank& bank);

// Writes the stream as a WAV file (PCM formats) or an Ogg Vorbis file (Vorbis) into `out`.
// Errors: "encoding for <format> streams is not supported", "failed to encode PCM stream",
// "failed to encode Vorbis stream", "the stream is too large to decode".
Status encode(const Bank& bank, const Stream& stream, std::string& out);

}  // namespace tessaline::fsb5
