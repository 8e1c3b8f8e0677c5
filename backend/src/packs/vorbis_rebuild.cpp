#include "packs/vorbis_rebuild.hpp"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "packs/vorbis_setup_table.hpp"

namespace tessaline {
namespace {

constexpr std::string_view kVendor = "Tessaline";

// The largest file made of one stream.
constexpr std::size_t kVorbisOutputLimit = std::size_t(64) << 20;
// The most audio one stream may declare, in samples of all its channels: 20 minutes of 48 kHz
// stereo, longer than any sound of a pack, and a bound on what a few bytes stating hours can cost.
constexpr std::uint64_t kMaxChannelSamples = std::uint64_t(20) * 60 * 48000 * 2;
// A stream that does not state its length is weighed instead: work in samples of one channel,
// where a packet costs about as much to take in as this many samples. Real streams at the
// encoder's quality give far more than a byte for every 16 samples, while a stream of tiny silent
// packets gives a byte for thousands; the free part covers about 10 s of stereo 48 kHz audio.
constexpr std::uint64_t kWorkPerPacket = 64;
constexpr std::uint64_t kWorkPerOutputByte = 64;
constexpr std::uint64_t kFreeWork = std::uint64_t(1) << 20;
// What the decoder and encoder hold besides the packets and the file made.
constexpr std::uint64_t kCodecMemory = std::uint64_t(2) << 20;
// libvorbis caps VBR quality just below 1.0 itself.
constexpr float kQuality = 1.0f;

void put_u32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string comment_header() {
  std::string out("\x03vorbis", 7);
  put_u32(out, static_cast<std::uint32_t>(kVendor.size()));
  out.append(kVendor);
  put_u32(out, 0);  // no user comments
  out.push_back('\x01');
  return out;
}

ogg_packet packet_of(std::string_view bytes, ogg_int64_t number, bool first) {
  ogg_packet packet {};
  packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
  packet.bytes = static_cast<long>(bytes.size());
  packet.b_o_s = first ? 1 : 0;
  packet.granulepos = -1;
  packet.packetno = number;
  return packet;
}

// The libvorbis decoder state, cleared in the order libvorbis wants.
struct VorbisDecoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  bool dsp_ready = false;
  bool block_ready = false;
  VorbisDecoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~VorbisDecoder() {
    if (block_ready) vorbis_block_clear(&block);
    if (dsp_ready) vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;
};

struct VorbisEncoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state ogg;
  bool dsp_ready = false;
  bool block_ready = false;
  bool ogg_ready = false;
  std::string out;

  VorbisEncoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~VorbisEncoder() {
    if (ogg_ready) ogg_stream_clear(&ogg);
    if (block_ready) vorbis_block_clear(&block);
    if (dsp_ready) vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  VorbisEncoder(const VorbisEncoder&) = delete;
  VorbisEncoder& operator=(const VorbisEncoder&) = delete;

  bool start(std::uint32_t channels, std::uint32_t rate, std::uint32_t serial) {
    if (vorbis_encode_init_vbr(&info, static_cast<long>(channels), static_cast<long>(rate), kQuality) != 0) return false;
    vorbis_comment_add_tag(&comment, "ENCODER", std::string(kVendor).c_str());
    if (vorbis_analysis_init(&dsp, &info) != 0) return false;
    dsp_ready = true;
    if (vorbis_block_init(&dsp, &block) != 0) return false;
    block_ready = true;
    if (ogg_stream_init(&ogg, static_cast<int>(serial)) != 0) return false;
    ogg_ready = true;
    ogg_packet ident, comments, setup;
    if (vorbis_analysis_headerout(&dsp, &comment, &ident, &comments, &setup) != 0) return false;
    ogg_stream_packetin(&ogg, &ident);
    ogg_stream_packetin(&ogg, &comments);
    ogg_stream_packetin(&ogg, &setup);
    // The headers end on a page of their own, as players expect.
    ogg_page page;
    while (ogg_stream_flush(&ogg, &page) != 0) append(page);
    return true;
  }

  void append(const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
  }

  void write(float** channels, int count, int frames) {
    float** buffer = vorbis_analysis_buffer(&dsp, frames);
    for (int c = 0; c < count; ++c) std::memcpy(buffer[c], channels[c], sizeof(float) * static_cast<std::size_t>(frames));
    vorbis_analysis_wrote(&dsp, frames);
    drain();
  }

  void finish() {
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    ogg_page page;
    while (ogg_stream_flush(&ogg, &page) != 0) append(page);
  }

  void drain() {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&ogg, &packet);
        ogg_page page;
        while (ogg_stream_pageout(&ogg, &page) != 0) append(page);
      }
    }
  }
};

// Packets that decode into far more audio than any recording of their size would are hostile:
// the output stays within a multiple of the input (a real stream grows about tenfold).
std::size_t vorbis_output_limit(std::size_t packet_bytes) {
  return std::min(kVorbisOutputLimit, std::max<std::size_t>(std::size_t(16) << 20, packet_bytes * 64));
}

}  // namespace

std::uint64_t bank_vorbis_memory(std::uint64_t packet_bytes, std::uint32_t channels, std::uint64_t num_samples) {
  std::uint64_t output = vorbis_output_limit(static_cast<std::size_t>(std::min<std::uint64_t>(packet_bytes, SIZE_MAX / 64)));
  // At the highest quality a stream takes less than a byte for each sample of each channel.
  if (num_samples > 0 && num_samples <= kMaxChannelSamples)
    output = std::min<std::uint64_t>(output, num_samples * std::max<std::uint32_t>(channels, 1) + (64u << 10));
  // The file grows by doubling while it is written.
  return packet_bytes + 2 * output + kCodecMemory;
}

std::string vorbis_identification_header(std::uint32_t channels, std::uint32_t sample_rate, std::uint8_t blocksizes) {
  std::string out("\x01vorbis", 7);
  put_u32(out, 0);  // version
  out.push_back(static_cast<char>(channels));
  put_u32(out, sample_rate);
  put_u32(out, 0);  // maximum, nominal and minimum bit rates: not stated
  put_u32(out, 0);
  put_u32(out, 0);
  out.push_back(static_cast<char>(blocksizes));
  out.push_back('\x01');
  return out;
}

std::uint32_t bank_vorbis_serial(std::string_view packets) {
  uLong crc = crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(packets.data()), packets.size());
  return static_cast<std::uint32_t>(crc);
}

Result<std::string> reencode_bank_vorbis(const BankVorbisStream& stream) {
  const VorbisSetup* setup = find_vorbis_setup(stream.setup_id);
  if (!setup) return fail(fmt::format("unknown Vorbis setup id {}", stream.setup_id));
  if (stream.channels == 0 || stream.channels > 255 || stream.sample_rate == 0 ||
      stream.sample_rate > std::uint32_t(INT32_MAX))
    return fail("unsupported channel count or sample rate");

  VorbisDecoder decoder;
  std::string ident = vorbis_identification_header(stream.channels, stream.sample_rate, setup->blocksizes);
  std::string comments = comment_header();
  std::string_view setup_bytes(reinterpret_cast<const char*>(setup->packet.data()), setup->packet.size());
  ogg_packet headers[3] = {packet_of(ident, 0, true), packet_of(comments, 1, false), packet_of(setup_bytes, 2, false)};
  for (auto& header : headers)
    if (vorbis_synthesis_headerin(&decoder.info, &decoder.comment, &header) != 0)
      return fail("the Vorbis headers do not fit the stream");
  if (vorbis_synthesis_init(&decoder.dsp, &decoder.info) != 0) return fail("the Vorbis decoder cannot start");
  decoder.dsp_ready = true;
  if (vorbis_block_init(&decoder.dsp, &decoder.block) != 0) return fail("the Vorbis decoder cannot start");
  decoder.block_ready = true;

  VorbisEncoder encoder;
  if (!encoder.start(stream.channels, stream.sample_rate, bank_vorbis_serial(stream.packets)))
    return fail("the Vorbis encoder cannot start");

  const std::string_view data = stream.packets;
  const std::size_t output_limit = vorbis_output_limit(data.size());
  const int channels = static_cast<int>(stream.channels);
  const bool limited = stream.num_samples > 0;
  // A stream that states its length decodes no further than that, which bounds its work however
  // little its packets hold (digital silence is a byte for every block). Every packet but the first
  // gives at least half a short block, so a real stream needs no more packets than that length
  // allows: further ones, which would decode to nothing, are refused.
  if (limited && stream.num_samples > kMaxChannelSamples / stream.channels)
    return fail("the stream is longer than any sound a pack plays");
  const std::uint64_t short_block = std::uint64_t(1) << (setup->blocksizes & 0x0F);
  const std::uint64_t long_block = std::uint64_t(1) << (setup->blocksizes >> 4);
  const std::uint64_t packet_limit = (stream.num_samples + 2 * long_block) / std::max<std::uint64_t>(short_block / 2, 1) + 16;
  std::uint64_t produced = 0;
  std::uint64_t work = 0;
  std::uint64_t packets = 0;
  std::size_t pos = 0;
  ogg_int64_t number = 3;
  while (pos + 2 <= data.size() && !(limited && produced >= stream.num_samples)) {
    std::size_t size = static_cast<unsigned char>(data[pos]) | (static_cast<std::size_t>(static_cast<unsigned char>(data[pos + 1])) << 8);
    pos += 2;
    if (size == 0 || size > data.size() - pos) break;  // padding after the last packet, or a cut one
    ogg_packet packet = packet_of(data.substr(pos, size), number++, false);
    pos += size;
    if (limited) {
      if (++packets > packet_limit) return fail("the stream holds more packets than its length needs");
    } else {
      // Without a length the work follows the packets and samples, the file made follows what they
      // hold: silence costs as much to encode as music but comes out in a few bytes. Past the first
      // seconds, every packet and sample must show in the output.
      work += kWorkPerPacket;
      if (work > kFreeWork + kWorkPerOutputByte * encoder.out.size())
        return fail("the stream decodes into far more work than audio");
    }
    // A packet the decoder refuses is skipped, as a player would.
    if (vorbis_synthesis(&decoder.block, &packet) != 0) continue;
    if (vorbis_synthesis_blockin(&decoder.dsp, &decoder.block) != 0) continue;
    float** pcm = nullptr;
    int frames = 0;
    while ((frames = vorbis_synthesis_pcmout(&decoder.dsp, &pcm)) > 0) {
      int take = frames;
      if (limited) take = static_cast<int>(std::min<std::uint64_t>(std::uint64_t(frames), stream.num_samples - produced));
      if (!limited) work += static_cast<std::uint64_t>(std::max(take, 0)) * static_cast<std::uint64_t>(channels);
      if (take > 0) encoder.write(pcm, channels, take);
      if (encoder.out.size() > output_limit) return fail("the stream decodes into far more audio than it can hold");
      produced += static_cast<std::uint64_t>(take);
      vorbis_synthesis_read(&decoder.dsp, frames);
      if (limited && produced >= stream.num_samples) break;
    }
  }
  if (produced == 0) return fail("the stream holds no decodable audio");
  encoder.finish();
  return std::move(encoder.out);
}

const VorbisSetup* find_vorbis_setup(std::uint32_t id) {
  auto table = vorbis_setup_table();
  auto found = std::lower_bound(table.begin(), table.end(), id,
                                [](const VorbisSetup& setup, std::uint32_t key) { return setup.id < key; });
  return found != table.end() && found->id == id ? &*found : nullptr;
}

}  // namespace tessaline
