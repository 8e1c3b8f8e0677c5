#pragma once

// A sound bank's Vorbis stream made playable: the bank keeps only the audio packets (each after
// a 16-bit little-endian length) and names its setup header by id. The three stream headers are
// rebuilt from the channels, the rate and the setup table, the packets are decoded with libvorbis
// and the samples encoded again with vorbisenc (VBR, highest quality) into one Ogg stream.

#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tessaline {

struct BankVorbisStream {
  std::string_view packets;
  std::uint32_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint32_t setup_id = 0;
  // The stream's length in samples per channel as the bank states it; 0 when unknown. Decoding
  // stops there, which also drops the padding of the last block.
  std::uint64_t num_samples = 0;
};

// The Ogg Vorbis file. Its serial number comes from the stream's packets, so the same stream
// always gives the same bytes and byte ranges of separate requests fit together.
Result<std::string> reencode_bank_vorbis(const BankVorbisStream& stream);

// The most memory reencode_bank_vorbis takes for a stream of `packet_bytes` bytes of packets
// stating `num_samples` (0 when unknown), the packets included.
std::uint64_t bank_vorbis_memory(std::uint64_t packet_bytes, std::uint32_t channels, std::uint64_t num_samples);

// The Ogg serial number of the file made from these packets.
std::uint32_t bank_vorbis_serial(std::string_view packets);

// The identification header libvorbis expects for these channels, rate and block sizes.
std::string vorbis_identification_header(std::uint32_t channels, std::uint32_t sample_rate, std::uint8_t blocksizes);

}  // namespace tessaline
