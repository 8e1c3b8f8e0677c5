#pragma once

// The Vorbis setup headers that sound banks name by id, generated from libvorbisenc when the
// program is built (tools/vorbis_setup_table.cpp).

#include <cstdint>
#include <span>

namespace tessaline {

struct VorbisSetup {
  std::uint32_t id;        // zlib CRC-32 of the packet
  std::uint8_t channels;   // the first channel count and rate that libvorbisenc wrote it for
  std::uint32_t rate;
  std::uint8_t blocksizes;  // as in the identification header: log2 short size | log2 long size << 4
  std::span<const unsigned char> packet;
};

// Every setup once, in ascending order of id.
std::span<const VorbisSetup> vorbis_setup_table();

// The setup with this id, or null.
const VorbisSetup* find_vorbis_setup(std::uint32_t id);

}  // namespace tessaline
