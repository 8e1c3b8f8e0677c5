#pragma once

// FSB5 sound banks written from a table for tests and benchmarks, with Vorbis streams encoded
// here by libvorbisenc (the bank keeps the audio packets and the CRC-32 of the setup header).
// Header-only so that the benchmarks can use it without the test library.

#include <vorbis/vorbisenc.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaline::testing {

struct FixtureStream {
  std::string data;
  std::uint32_t rate = 48000;  // written as a rate index when it has one, else as a rate chunk
  std::uint32_t channels = 1;  // 1, 2, 6 and 8 fit the header word, others need a chunk
  std::uint64_t num_samples = 0;
  std::optional<std::uint32_t> vorbis_setup_id;
  std::optional<std::string> name;
};

struct FixtureBank {
  std::uint32_t version = 1;
  std::uint32_t codec = 2;  // header value: 1 Pcm8 … 5 PcmFloat, 11 Mpeg, 15 Vorbis
  std::uint32_t flags = 0;
  bool name_table = true;  // written when any stream has a name
  std::vector<FixtureStream> streams;
};

namespace fsb_detail {

inline void put_u32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
inline void put_u64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
inline int rate_index(std::uint32_t rate) {
  const std::uint32_t rates[] = {4000, 8000, 11000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
  for (int i = 0; i < 11; ++i)
    if (rates[i] == rate) return i;
  return -1;
}
inline int channel_code(std::uint32_t channels) {
  switch (channels) {
    case 1: return 0;
    case 2: return 1;
    case 6: return 2;
    case 8: return 3;
    default: return -1;
  }
}
inline std::uint32_t chunk_word(std::uint32_t type, std::uint32_t size, bool more) {
  return (type << 25) | (size << 1) | (more ? 1u : 0u);
}

}  // namespace fsb_detail

// The bank's bytes. Stream data is padded to 32-byte offsets, except after the last stream.
inline std::string write_fsb5(const FixtureBank& bank) {
  using namespace fsb_detail;
  std::string headers;
  std::string data;
  for (std::size_t i = 0; i < bank.streams.size(); ++i) {
    const auto& stream = bank.streams[i];
    while (data.size() % 32 != 0) data.push_back('\0');
    std::vector<std::pair<std::uint32_t, std::string>> chunks;
    int index = rate_index(stream.rate);
    int code = channel_code(stream.channels);
    if (code < 0) chunks.push_back({1, std::string(1, static_cast<char>(stream.channels))});
    if (index < 0) {
      std::string body;
      put_u32(body, stream.rate);
      chunks.push_back({2, body});
    }
    if (stream.vorbis_setup_id) {
      std::string body;
      put_u32(body, *stream.vorbis_setup_id);
      chunks.push_back({11, body});
    }
    std::uint64_t word = (chunks.empty() ? 0u : 1u) | (std::uint64_t(index < 0 ? 0 : index) << 1) |
                         (std::uint64_t(code < 0 ? 0 : code) << 5) | (std::uint64_t(data.size() / 32) << 7) |
                         (stream.num_samples << 34);
    put_u64(headers, word);
    for (std::size_t c = 0; c < chunks.size(); ++c) {
      put_u32(headers, chunk_word(chunks[c].first, static_cast<std::uint32_t>(chunks[c].second.size()),
                                  c + 1 < chunks.size()));
      headers += chunks[c].second;
    }
    data += stream.data;
  }
  std::string names;
  bool any_name = false;
  for (const auto& stream : bank.streams) any_name = any_name || stream.name.has_value();
  if (bank.name_table && any_name) {
    std::string strings;
    std::size_t base = bank.streams.size() * 4;
    for (const auto& stream : bank.streams) {
      put_u32(names, static_cast<std::uint32_t>(base + strings.size()));
      strings += stream.name.value_or("");
      strings.push_back('\0');
    }
    names += strings;
  }
  std::string out = "FSB5";
  put_u32(out, bank.version);
  put_u32(out, static_cast<std::uint32_t>(bank.streams.size()));
  put_u32(out, static_cast<std::uint32_t>(headers.size()));
  put_u32(out, static_cast<std::uint32_t>(names.size()));
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  put_u32(out, bank.codec);
  if (bank.version == 0) put_u32(out, 0);
  put_u32(out, 0);
  put_u32(out, bank.flags);
  out.append(24, '\0');  // hash and reserved words
  return out + headers + names + data;
}

// Offsets of one written bank's sections, for tests that damage a field.
inline std::size_t fsb5_header_size(std::uint32_t version) { return version == 0 ? 64 : 60; }

struct EncodedVorbis {
  std::uint32_t setup_id = 0;
  std::string packets;  // each after its 16-bit little-endian length
  std::uint64_t num_samples = 0;
};

// Encodes the samples (one vector per channel) as a bank keeps a Vorbis stream.
inline EncodedVorbis encode_bank_vorbis(const std::vector<std::vector<float>>& channels, long rate, float quality) {
  EncodedVorbis out;
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, static_cast<long>(channels.size()), rate, quality);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_packet ident, comments, setup;
  vorbis_analysis_headerout(&dsp, &comment, &ident, &comments, &setup);
  out.setup_id = static_cast<std::uint32_t>(crc32(0, setup.packet, static_cast<uInt>(setup.bytes)));
  auto drain = [&] {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        out.packets.push_back(static_cast<char>(packet.bytes & 0xFF));
        out.packets.push_back(static_cast<char>((packet.bytes >> 8) & 0xFF));
        out.packets.append(reinterpret_cast<const char*>(packet.packet), static_cast<std::size_t>(packet.bytes));
      }
    }
  };
  const std::size_t frames = channels.empty() ? 0 : channels[0].size();
  for (std::size_t at = 0; at < frames; at += 4096) {
    int count = static_cast<int>(std::min<std::size_t>(4096, frames - at));
    float** buffer = vorbis_analysis_buffer(&dsp, count);
    for (std::size_t c = 0; c < channels.size(); ++c)
      for (int i = 0; i < count; ++i) buffer[c][i] = channels[c][at + static_cast<std::size_t>(i)];
    vorbis_analysis_wrote(&dsp, count);
    drain();
  }
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  out.num_samples = frames;
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// A tone per channel (frequencies 440 Hz, 660 Hz, …) at half scale.
inline std::vector<std::vector<float>> tone(std::size_t channels, std::size_t frames, double rate) {
  std::vector<std::vector<float>> out(channels, std::vector<float>(frames));
  for (std::size_t c = 0; c < channels; ++c)
    for (std::size_t i = 0; i < frames; ++i)
      out[c][i] = static_cast<float>(0.5 * std::sin(2 * M_PI * (440.0 + 220.0 * double(c)) * double(i) / rate));
  return out;
}

}  // namespace tessaline::testing
