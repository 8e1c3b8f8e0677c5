// Sound banks: the stream list, PCM streams as WAV, Vorbis streams rebuilt and re-encoded as Ogg,
// the generated setup table, and banks that are cut, damaged or hostile.

#include <gtest/gtest.h>

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "packs/fsb_decoder.hpp"
#include "packs/vorbis_setup_table.hpp"
#include "support/fsb_fixture.hpp"
#include "support/hostile_input.hpp"

namespace tessaline {
namespace {

using testing::EncodedVorbis;
using testing::FixtureBank;
using testing::FixtureStream;
using testing::write_fsb5;

std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}
std::uint16_t u16_at(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::string bytes_from(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

FixtureBank pcm_bank(std::uint32_t codec, std::vector<FixtureStream> streams) {
  FixtureBank bank;
  bank.codec = codec;
  bank.streams = std::move(streams);
  return bank;
}

// What libvorbisfile reads from an Ogg file in memory.
struct OggFile {
  int channels = 0;
  long rate = 0;
  std::int64_t frames = 0;
  std::vector<std::vector<float>> samples;
  std::uint32_t serial = 0;
};

struct MemoryFile {
  const std::string* bytes;
  std::size_t pos = 0;
};

std::optional<OggFile> read_ogg(const std::string& bytes) {
  MemoryFile file{&bytes};
  ov_callbacks callbacks{};
  callbacks.read_func = [](void* out, size_t size, size_t count, void* source) -> size_t {
    auto* f = static_cast<MemoryFile*>(source);
    std::size_t n = std::min(size * count, f->bytes->size() - f->pos);
    std::memcpy(out, f->bytes->data() + f->pos, n);
    f->pos += n;
    return size ? n / size : 0;
  };
  callbacks.seek_func = [](void* source, ogg_int64_t offset, int whence) -> int {
    auto* f = static_cast<MemoryFile*>(source);
    std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? std::int64_t(f->pos) : std::int64_t(f->bytes->size());
    std::int64_t at = base + offset;
    if (at < 0 || at > std::int64_t(f->bytes->size())) return -1;
    f->pos = static_cast<std::size_t>(at);
    return 0;
  };
  callbacks.tell_func = [](void* source) -> long { return static_cast<long>(static_cast<MemoryFile*>(source)->pos); };
  OggVorbis_File vf;
  if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) return std::nullopt;
  OggFile out;
  vorbis_info* info = ov_info(&vf, -1);
  out.channels = info->channels;
  out.rate = info->rate;
  out.frames = ov_pcm_total(&vf, -1);
  out.serial = static_cast<std::uint32_t>(ov_serialnumber(&vf, -1));
  out.samples.resize(static_cast<std::size_t>(out.channels));
  int section = 0;
  float** pcm = nullptr;
  long got = 0;
  while ((got = ov_read_float(&vf, &pcm, 4096, &section)) > 0)
    for (int c = 0; c < out.channels; ++c) out.samples[c].insert(out.samples[c].end(), pcm[c], pcm[c] + got);
  ov_clear(&vf);
  return out;
}

// Correlation of two signals over their common length (1 = the same shape).
double correlation(const std::vector<float>& a, const std::vector<float>& b) {
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    ab += double(a[i]) * b[i];
    aa += double(a[i]) * a[i];
    bb += double(b[i]) * b[i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// ------------------------------------------------------------------ setup table

TEST(VorbisSetupTable, HoldsEachSetupOnceKeyedByItsCrc) {
  auto table = vorbis_setup_table();
  ASSERT_FALSE(table.empty());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& setup = table[i];
    EXPECT_EQ(crc32(0, setup.packet.data(), static_cast<uInt>(setup.packet.size())), setup.id) << i;
    if (i > 0) { EXPECT_LT(table[i - 1].id, setup.id); }
    EXPECT_EQ(find_vorbis_setup(setup.id), &setup);
  }
  const VorbisSetup* known = find_vorbis_setup(2959665);
  ASSERT_NE(known, nullptr);
  EXPECT_EQ(known->channels, 2);
  EXPECT_EQ(known->rate, 48000u);
  EXPECT_EQ(known->packet.size(), 3767u);
  EXPECT_EQ(find_vorbis_setup(1), nullptr);
}

// The setup header libvorbisenc writes for these settings, and its CRC.
std::optional<std::uint32_t> encoder_setup_id(int channels, long rate, float quality) {
  vorbis_info info;
  vorbis_info_init(&info);
  std::optional<std::uint32_t> id;
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) == 0) {
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    if (vorbis_analysis_init(&dsp, &info) == 0) {
      ogg_packet ident, comments, setup;
      if (vorbis_analysis_headerout(&dsp, &comment, &ident, &comments, &setup) == 0)
        id = static_cast<std::uint32_t>(crc32(0, setup.packet, static_cast<uInt>(setup.bytes)));
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
  }
  vorbis_info_clear(&info);
  return id;
}

// Bank tools take a quality from 1 to 100 and hand libvorbis 1.1 * q / 100 - 0.1.
float bank_tool_quality(int quality) { return static_cast<float>(quality) / 100.0f * 1.1f - 0.1f; }

constexpr long kBankRates[] = {4000, 8000, 11000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 96000};

TEST(VorbisSetupTable, HoldsEverySetupTheEncoderWritesForABank) {
  struct Point {
    int channels;
    long rate;
    float quality;
  };
  // At every rate a bank names by index: every quality of the bank tools' scale for mono, stereo
  // and 5.1 (the encoder's templates), every fifth for the other layouts up to 7.1, and every
  // other channel count the format allows at both ends of the range.
  std::vector<Point> points;
  for (long rate : kBankRates) {
    for (int channels = 1; channels <= 8; ++channels) {
      const int step = channels == 1 || channels == 2 || channels == 6 ? 1 : 5;
      for (int quality = 1; quality <= 100; quality += step)
        points.push_back({channels, rate, bank_tool_quality(quality)});
    }
    if (rate == 8000 || rate == 48000)
      for (int channels = 9; channels <= 255; ++channels)
        for (float quality : {-0.1f, 1.0f}) points.push_back({channels, rate, quality});
  }
  std::mutex mutex;
  std::vector<std::string> missing;
  std::atomic<std::size_t> next {0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (std::size_t i; (i = next++) < points.size();) {
        const Point& p = points[i];
        auto id = encoder_setup_id(p.channels, p.rate, p.quality);
        if (id && find_vorbis_setup(*id)) continue;
        std::lock_guard lock(mutex);
        missing.push_back(fmt::format("{} channels at {} Hz, quality {:.4f}: {}", p.channels, p.rate, p.quality,
                                      id ? fmt::format("setup {} not in the table", *id) : "encoder refused"));
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, e.g. " << missing.front();
}

// ------------------------------------------------------------------ inspection

TEST(InspectFsbBank, ListsFormatAndStreamsInBankOrder) {
  FixtureBank named = pcm_bank(2, {{.data = std::string(64, 'a'), .name = "step_1"},
                                   {.data = std::string(40, 'b'), .name = "Störung"},
                                   {.data = std::string(8, 'c'), .name = ""}});
  FixtureBank unnamed = pcm_bank(11, {{.data = "mp3 frame"}, {.data = "another"}});
  unnamed.version = 0;
  // The last stream's data is cut short: only the complete ones are listed.
  std::string cut = write_fsb5(pcm_bank(5, {{.data = std::string(32, 'x'), .name = "a"},
                                            {.data = std::string(32, 'y'), .name = "b"},
                                            {.data = std::string(100, 'z'), .name = "c"}}));
  cut.resize(cut.size() - 1);

  struct Case {
    std::string bank;
    std::string want;
  } cases[] = {
      {write_fsb5(named),
       R"({"format":"Pcm16","num_streams":3,"streams":[{"index":0,"name":"step_1"},{"index":1,"name":"Störung"},{"index":2,"name":""}]})"},
      {write_fsb5(unnamed), R"({"format":"Mpeg","num_streams":2,"streams":[{"index":0,"name":null},{"index":1,"name":null}]})"},
      {cut, R"({"format":"PcmFloat","num_streams":2,"streams":[{"index":0,"name":"a"},{"index":1,"name":"b"}]})"},
  };
  for (const auto& c : cases) {
    auto info = inspect_fsb_bank(c.bank);
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(json::to_compact(json::encode(*info)), c.want);
  }
}

TEST(InspectFsbBank, RefusesDamagedBanksWithTheReadersReason) {
  const std::string good = write_fsb5(pcm_bank(2, {{.data = std::string(64, 'a'), .name = "one"},
                                                   {.data = std::string(32, 'b'), .name = "two"}}));
  const std::size_t headers_at = testing::fsb5_header_size(1);
  auto with_u32 = [&](std::size_t at, std::uint32_t value) {
    std::string out = good;
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
  };
  const std::uint32_t headers_size = u32_at(good, 12);
  const std::size_t names_at = headers_at + headers_size;

  // Two streams at the same data offset: the first has no data.
  FixtureBank same_offset = pcm_bank(2, {{.data = std::string(32, 'a')}, {.data = std::string(32, 'b')}});
  std::string empty_stream = write_fsb5(same_offset);
  for (int i = 0; i < 8; ++i) empty_stream[headers_at + 8 + i] = empty_stream[headers_at + i];  // stream 0's word twice

  // Every offset points at one long name: the copies would grow with the square of the table.
  std::string shared_name = good.substr(0, names_at) + std::string(8, '\0') + std::string(40, 'n') + '\0';
  for (std::size_t i = 0; i < 2; ++i) shared_name[names_at + i * 4] = 8;
  shared_name += good.substr(names_at + u32_at(good, 16));
  for (int i = 0; i < 4; ++i) shared_name[16 + i] = static_cast<char>(((8 + 41) >> (8 * i)) & 0xFF);

  // A rate index without a rate and a chunk that claims more bytes than the headers hold.
  std::string bad_rate = good;
  bad_rate[headers_at] = static_cast<char>((static_cast<unsigned char>(bad_rate[headers_at]) & ~0x1E) | (12 << 1));
  std::string long_chunk = write_fsb5(pcm_bank(2, {{.data = std::string(8, 'a'), .rate = 12345}}));
  long_chunk[headers_at + 8 + 1] = '\x7F';

  struct Case {
    const char* what;
    std::string bank;
    std::string reason;
  } cases[] = {
      {"no signature", "RIFF" + good.substr(4), "the file does not start with \"FSB5\""},
      {"empty file", "", "the file does not start with \"FSB5\""},
      {"header cut", good.substr(0, 40), "the bank header is cut short"},
      {"version 2", with_u32(4, 2), "unsupported FSB5 version 2"},
      {"no streams", with_u32(8, 0), "the bank holds no streams"},
      {"no data", with_u32(20, 0), "the bank's stream data is empty"},
      {"codec 0", with_u32(24, 0), "unknown codec 0"},
      {"codec 18", with_u32(24, 18), "unknown codec 18"},
      {"huge count", with_u32(8, 0xFFFFFFFF), "the stream headers are cut short"},
      {"huge header size", with_u32(12, 0xFFFFFFF0), "the stream headers or the name table run past the end of the file"},
      {"name past the table", with_u32(names_at + 4, 0x7FFFFFFF), "the name of stream 1 lies outside the name table"},
      {"name not terminated", good.substr(0, names_at + 8) + std::string(u32_at(good, 16) - 8, 'n') +
                                  good.substr(names_at + u32_at(good, 16)),
       "the name of stream 0 is not terminated"},
      {"names sharing their bytes", shared_name, "the names overlap beyond the name table"},
      {"stream without data", empty_stream, "stream 0 has no data"},
      {"data past the section", with_u32(20, 40), "the data of stream 0 lies outside the data section"},
      {"unknown rate index", bad_rate, "stream 0 has an unknown sample rate index 12"},
      {"chunk past the headers", long_chunk, "a chunk of stream header 0 runs past its end"},
  };
  for (const auto& c : cases) {
    auto info = inspect_fsb_bank(c.bank);
    ASSERT_FALSE(info) << c.what;
    EXPECT_EQ(info.error(), "Failed to parse FSB sound bank: " + c.reason) << c.what;
    auto decoded = decode_fsb_stream(c.bank, 0);
    ASSERT_FALSE(decoded) << c.what;
    EXPECT_EQ(decoded.error(), info.error()) << c.what;
  }
}

// ------------------------------------------------------------------ PCM

TEST(DecodeFsbStream, WritesPcmStreamsAsWaveFiles) {
  std::string samples;
  for (int i = 0; i < 1000; ++i) samples.push_back(static_cast<char>(i * 7));
  auto audio = decode_fsb_stream(write_fsb5(pcm_bank(5, {{.data = samples, .rate = 48000, .channels = 1}})), {});
  ASSERT_TRUE(audio) << audio.error();
  EXPECT_EQ(audio->mime, "audio/wav");
  const std::string& wav = audio->bytes;
  ASSERT_EQ(wav.size(), 1044u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(u32_at(wav, 4), 1036u);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32_at(wav, 16), 16u);
  EXPECT_EQ(u16_at(wav, 20), 3);  // IEEE float
  EXPECT_EQ(u16_at(wav, 22), 1);
  EXPECT_EQ(u32_at(wav, 24), 48000u);
  EXPECT_EQ(u32_at(wav, 28), 192000u);
  EXPECT_EQ(u16_at(wav, 32), 4);
  EXPECT_EQ(u16_at(wav, 34), 32);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(u32_at(wav, 40), 1000u);
  EXPECT_EQ(wav.substr(44), samples);

  // Per format: tag, bits, block align; only flagged 16-bit data changes byte order.
  const std::string data = bytes_from({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  struct Case {
    std::uint32_t codec;
    std::uint32_t flags;
    std::uint32_t version;
    std::uint32_t channels;
    std::uint32_t rate;
    int tag, bits, align;
    std::string want;
  } cases[] = {
      {1, 0, 1, 2, 22050, 1, 8, 2, data},
      {2, 0, 1, 2, 44100, 1, 16, 4, data},
      {2, 1, 1, 1, 44100, 1, 16, 2, bytes_from({2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 12, 11})},
      {2, 1, 0, 1, 44100, 1, 16, 2, data},  // version 0 has no flags word: the bit reads as 0
      {3, 1, 1, 1, 12345, 1, 24, 3, data},  // a rate outside the index table comes in a chunk
      {4, 1, 1, 6, 8000, 1, 32, 24, data},
  };
  for (const auto& c : cases) {
    FixtureBank bank = pcm_bank(c.codec, {{.data = data, .rate = c.rate, .channels = c.channels}});
    bank.flags = c.flags;
    bank.version = c.version;
    auto out = decode_fsb_stream(write_fsb5(bank), 0);
    ASSERT_TRUE(out) << c.codec << ": " << out.error();
    EXPECT_EQ(out->mime, "audio/wav");
    EXPECT_EQ(u16_at(out->bytes, 20), c.tag) << c.codec;
    EXPECT_EQ(u16_at(out->bytes, 22), c.channels) << c.codec;
    EXPECT_EQ(u32_at(out->bytes, 24), c.rate) << c.codec;
    EXPECT_EQ(u32_at(out->bytes, 28), c.rate * c.align) << c.codec;
    EXPECT_EQ(u16_at(out->bytes, 32), c.align) << c.codec;
    EXPECT_EQ(u16_at(out->bytes, 34), c.bits) << c.codec;
    EXPECT_EQ(out->bytes.substr(44), c.want) << c.codec << " flags " << c.flags << " version " << c.version;
  }
}

TEST(DecodeFsbStream, PicksTheRequestedStreamAndFallsBackToTheFirst) {
  std::string bank = write_fsb5(pcm_bank(2, {{.data = std::string(32, 'a')},
                                             {.data = std::string(64, 'b')},
                                             {.data = std::string(16, 'c')}}));
  struct Case {
    std::optional<std::uint64_t> index;
    std::string want;
  } cases[] = {{std::nullopt, std::string(32, 'a')}, {1, std::string(64, 'b')}, {2, std::string(16, 'c')},
               {3, std::string(32, 'a')},            {5, std::string(32, 'a')}, {UINT64_MAX, std::string(32, 'a')}};
  for (const auto& c : cases) {
    auto audio = decode_fsb_stream(bank, c.index);
    ASSERT_TRUE(audio) << audio.error();
    EXPECT_EQ(audio->bytes.substr(44), c.want);
  }
}

TEST(DecodeFsbStream, UnsupportedCodecsNameTheRequestedIndex) {
  std::string mpeg = write_fsb5(pcm_bank(11, {{.data = "frame one"}, {.data = "frame two"}}));
  auto first = decode_fsb_stream(mpeg, std::nullopt);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), "Failed to decode FSB stream 0: encoding for Mpeg streams is not supported");
  // The index past the end falls back to stream 0, but the message keeps the one asked for.
  auto past = decode_fsb_stream(mpeg, 7);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error(), "Failed to decode FSB stream 7: encoding for Mpeg streams is not supported");

  std::string cut = write_fsb5(pcm_bank(2, {{.data = std::string(64, 'a')}}));
  cut.resize(cut.size() - 10);
  auto nothing = decode_fsb_stream(cut, 0);
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error(), "FSB bank contains no audio streams");
}

// ------------------------------------------------------------------ Vorbis

FixtureStream vorbis_stream(const EncodedVorbis& encoded, std::uint32_t rate, std::uint32_t channels) {
  return {.data = encoded.packets,
          .rate = rate,
          .channels = channels,
          .num_samples = encoded.num_samples,
          .vorbis_setup_id = encoded.setup_id};
}

TEST(DecodeFsbStream, RebuildsVorbisStreamsIntoOggThatPlayersRead) {
  struct Case {
    std::uint32_t channels;
    std::uint32_t rate;
    float quality;
  } cases[] = {{2, 48000, -0.1f}, {1, 22050, 0.4f}, {2, 44100, 1.0f}};
  for (const auto& c : cases) {
    const std::size_t frames = c.rate / 2;  // half a second
    auto source = testing::tone(c.channels, frames, c.rate);
    EncodedVorbis encoded = testing::encode_bank_vorbis(source, c.rate, c.quality);
    ASSERT_NE(find_vorbis_setup(encoded.setup_id), nullptr) << "the setup comes from the table's range";
    if (c.channels == 2 && c.rate == 48000) { EXPECT_EQ(encoded.setup_id, 2959665u); }

    FixtureBank bank;
    bank.codec = 15;
    bank.streams = {vorbis_stream(encoded, c.rate, c.channels)};
    bank.streams[0].data.append(20, '\0');  // padding after the last packet
    auto audio = decode_fsb_stream(write_fsb5(bank), 0);
    ASSERT_TRUE(audio) << audio.error();
    EXPECT_EQ(audio->mime, "audio/ogg");
    auto ogg = read_ogg(audio->bytes);
    ASSERT_TRUE(ogg) << "libvorbisfile opens the file";
    EXPECT_EQ(ogg->channels, int(c.channels));
    EXPECT_EQ(ogg->rate, long(c.rate));
    EXPECT_EQ(ogg->frames, std::int64_t(frames));
    for (std::uint32_t ch = 0; ch < c.channels; ++ch)
      EXPECT_GT(correlation(ogg->samples[ch], source[ch]), 0.95) << "channel " << ch << " keeps its tone";
  }
}

TEST(DecodeFsbStream, DecodesBanksOfEveryLayoutAndOfQualitiesBetweenTheCoarseSteps) {
  struct Case {
    std::uint32_t channels;
    std::uint32_t rate;
    float quality;
  } cases[] = {
      // Settings of the bank tools whose setups lie between steps of 0.01.
      {2, 44100, bank_tool_quality(9)},  {2, 44100, bank_tool_quality(54)}, {2, 44100, bank_tool_quality(55)},
      {2, 32000, bank_tool_quality(19)}, {2, 32000, bank_tool_quality(28)}, {1, 48000, bank_tool_quality(55)},
      {2, 48000, bank_tool_quality(55)},
      // 5.1 has coupled templates of its own; other counts share the uncoupled one.
      {6, 48000, 0.4f}, {6, 44100, 0.9f}, {4, 22050, 0.3f}, {8, 96000, 0.6f}, {3, 4000, 0.0f},
  };
  for (const auto& c : cases) {
    const std::size_t frames = c.rate / 4;
    auto source = testing::tone(c.channels, frames, c.rate);
    EncodedVorbis encoded = testing::encode_bank_vorbis(source, c.rate, c.quality);
    FixtureBank bank;
    bank.codec = 15;
    bank.streams = {vorbis_stream(encoded, c.rate, c.channels)};
    auto audio = decode_fsb_stream(write_fsb5(bank), 0);
    ASSERT_TRUE(audio) << c.channels << " channels at " << c.rate << " Hz, quality " << c.quality << ": "
                       << audio.error();
    auto ogg = read_ogg(audio->bytes);
    ASSERT_TRUE(ogg);
    EXPECT_EQ(ogg->channels, int(c.channels));
    EXPECT_EQ(ogg->rate, long(c.rate));
    EXPECT_EQ(ogg->frames, std::int64_t(frames));
  }
}

TEST(DecodeFsbStream, TheSameStreamAlwaysGivesTheSameFile) {
  auto encoded = testing::encode_bank_vorbis(testing::tone(1, 4000, 16000), 16000, 0.0f);
  auto other = testing::encode_bank_vorbis(testing::tone(1, 4000, 8000), 16000, 0.0f);
  FixtureBank bank;
  bank.codec = 15;
  bank.streams = {vorbis_stream(encoded, 16000, 1), vorbis_stream(other, 16000, 1)};
  const std::string bytes = write_fsb5(bank);
  auto a = decode_fsb_stream(bytes, 0);
  auto b = decode_fsb_stream(bytes, 0);
  auto c = decode_fsb_stream(bytes, 1);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->bytes, b->bytes);
  auto first = read_ogg(a->bytes);
  auto second = read_ogg(c->bytes);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->serial, second->serial) << "the serial follows the stream";
}

TEST(DecodeFsbStream, VorbisStreamsThatCannotBeRebuiltFail) {
  auto encoded = testing::encode_bank_vorbis(testing::tone(2, 8000, 32000), 32000, 0.3f);
  auto bank_with = [&](auto change) {
    FixtureBank bank;
    bank.codec = 15;
    bank.streams = {vorbis_stream(encoded, 32000, 2)};
    change(bank.streams[0]);
    return write_fsb5(bank);
  };
  const std::string kFailed = "Failed to decode FSB stream 0: failed to encode Vorbis stream";
  struct Case {
    const char* what;
    std::string bank;
  } cases[] = {
      {"unknown setup id", bank_with([](FixtureStream& s) { s.vorbis_setup_id = 1; })},
      {"no Vorbis chunk", bank_with([](FixtureStream& s) { s.vorbis_setup_id.reset(); })},
      // A stereo setup cannot describe a mono stream.
      {"channels that do not fit the setup", bank_with([](FixtureStream& s) { s.channels = 1; })},
      {"garbage packets", bank_with([](FixtureStream& s) {
         s.data.clear();
         for (int i = 0; i < 50; ++i) s.data += bytes_from({3, 0, 0xFF, 0xFF, 0xFF});
       })},
      {"only a cut packet", bank_with([](FixtureStream& s) { s.data = bytes_from({200, 0, 1, 2, 3}); })},
  };
  for (const auto& c : cases) {
    auto audio = decode_fsb_stream(c.bank, 0);
    ASSERT_FALSE(audio) << c.what;
    EXPECT_EQ(audio.error(), kFailed) << c.what;
  }
}

// ------------------------------------------------------------------ hostile input

// A bank of `size` bytes of which only the first ones are stored: the rest reads as zeros. Keeps
// the ranges read.
class SparseBank final : public SoundBankBytes {
 public:
  SparseBank(std::string head, std::uint64_t size) : head_(std::move(head)), size_(size) {}
  std::uint64_t size() const override { return size_; }
  Result<std::string> read(std::uint64_t offset, std::size_t length) const override {
    if (offset > size_ || length > size_ - offset) return fail("the sound bank ends early");
    reads.emplace_back(offset, length);
    std::string out(length, '\0');
    for (std::size_t i = 0; i < length && offset + i < head_.size(); ++i) out[i] = head_[offset + i];
    return out;
  }
  std::uint64_t bytes_read() const {
    std::uint64_t total = 0;
    for (const auto& [offset, length] : reads) total += length;
    return total;
  }
  mutable std::vector<std::pair<std::uint64_t, std::size_t>> reads;

 private:
  std::string head_;
  std::uint64_t size_;
};

TEST(FsbDecoderBudget, OnlyTheTablesAndThePlayedStreamAreRead) {
  const std::string bank = write_fsb5(pcm_bank(2, {{.data = std::string(4000, 'a'), .name = "one"},
                                                   {.data = std::string(3008, 'b'), .name = "two"},
                                                   {.data = std::string(5000, 'c'), .name = "three"}}));
  const std::uint64_t tables = testing::fsb5_header_size(1) + u32_at(bank, 12) + u32_at(bank, 16);
  SparseBank source(bank, bank.size());
  auto info = inspect_fsb_bank(source);
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->streams.size(), 3u);
  EXPECT_LE(source.bytes_read(), 64 + tables);

  source.reads.clear();
  auto audio = decode_fsb_stream(source, 1);
  ASSERT_TRUE(audio) << audio.error();
  EXPECT_EQ(audio->bytes.substr(44), std::string(3008, 'b'));
  EXPECT_LE(source.bytes_read(), 64 + tables + 3008) << "stream 1 and the tables, nothing of the others";

  // Tables far larger than any bank's are refused before they are read, also in a bank of the
  // largest size the preview accepts.
  std::string huge_tables = bank.substr(0, 64);
  for (int i = 0; i < 4; ++i) huge_tables[8 + i] = static_cast<char>(((1u << 24) >> (8 * i)) & 0xFF);   // streams
  for (int i = 0; i < 4; ++i) huge_tables[12 + i] = static_cast<char>(((1u << 27) >> (8 * i)) & 0xFF);  // 128 MiB
  SparseBank large(huge_tables, 512ull << 20);
  auto refused = inspect_fsb_bank(large);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Failed to parse FSB sound bank: the stream headers and the name table are too large");
  EXPECT_FALSE(decode_fsb_stream(large, 0));
  for (const auto& [offset, length] : large.reads) EXPECT_LE(length, 64u);
}

TEST(FsbDecoderBudget, AToneFollowedByLongDigitalSilencePlaysToItsEnd) {
  // libvorbis writes a block of digital silence as a packet of one byte: as small as a hostile
  // stream's packets, but the stream states its length.
  constexpr long kRate = 48000;
  constexpr int kSilenceSeconds = 28;
  auto samples = testing::tone(2, 2 * kRate, kRate);
  const auto tone = samples;
  for (auto& channel : samples) channel.resize((2 + kSilenceSeconds) * kRate, 0.0f);
  FixtureBank bank;
  bank.codec = 15;
  bank.streams = {vorbis_stream(testing::encode_bank_vorbis(samples, kRate, 0.4f), kRate, 2)};
  auto audio = decode_fsb_stream(write_fsb5(bank), 0);
  ASSERT_TRUE(audio) << audio.error();
  auto ogg = read_ogg(audio->bytes);
  ASSERT_TRUE(ogg);
  EXPECT_EQ(ogg->frames, std::int64_t(samples[0].size()));
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_GT(correlation(ogg->samples[ch], tone[ch]), 0.95) << ch;
    float loudest = 0;
    for (std::size_t i = 3 * kRate; i < ogg->samples[ch].size(); ++i) loudest = std::max(loudest, std::abs(ogg->samples[ch][i]));
    EXPECT_LT(loudest, 0.01f) << "the silence stays silent";
  }
}

TEST(FsbDecoderBudget, TinyPacketsDecodeNoFurtherThanTheStatedLength) {
  // 80,000 packets of two zero bytes: each decodes as a silent block, minutes of audio in all
  // from 312 KiB, which would be encoded again at full cost for a few kilobytes of file.
  auto real = testing::encode_bank_vorbis(testing::tone(2, 4800, 48000), 48000, 0.4f);
  auto bank_of = [&](std::uint64_t stated, const std::string& packet) {
    FixtureBank bank;
    bank.codec = 15;
    bank.streams = {vorbis_stream(real, 48000, 2)};
    bank.streams[0].num_samples = stated;
    bank.streams[0].data.clear();
    for (int i = 0; i < 80'000; ++i) bank.streams[0].data += packet;
    return write_fsb5(bank);
  };
  const std::string silent = bytes_from({2, 0, 0, 0});
  // A packet of one byte that the decoder refuses (a header's type bit): it decodes to nothing.
  const std::string refused = bytes_from({1, 0, 1});
  struct Case {
    const char* what;
    std::string bank;
    std::int64_t frames;  // -1: refused
  } cases[] = {
      {"no stated length", bank_of(0, silent), -1},
      {"a stated length of 4800 samples", bank_of(4800, silent), 4800},
      {"a stated length of hours", bank_of(std::uint64_t(3) * 3600 * 48000, silent), -1},
      {"packets that decode to nothing", bank_of(4800, refused), -1},
  };
  for (const auto& c : cases) {
    auto audio = decode_fsb_stream(c.bank, 0);
    if (c.frames < 0) {
      ASSERT_FALSE(audio) << c.what << ": " << audio->bytes.size() << " bytes made";
      EXPECT_EQ(audio.error(), "Failed to decode FSB stream 0: failed to encode Vorbis stream") << c.what;
      continue;
    }
    ASSERT_TRUE(audio) << c.what << ": " << audio.error();
    auto ogg = read_ogg(audio->bytes);
    ASSERT_TRUE(ogg) << c.what;
    EXPECT_EQ(ogg->frames, c.frames) << c.what;
  }
}

TEST(FsbDecoderHostileInput, DamagedBanksGiveErrorsNeverCrashes) {
  auto vorbis = testing::encode_bank_vorbis(testing::tone(2, 2000, 8000), 8000, 0.0f);
  FixtureBank vorbis_bank;
  vorbis_bank.codec = 15;
  vorbis_bank.streams = {vorbis_stream(vorbis, 8000, 2)};
  FixtureBank pcm = pcm_bank(2, {{.data = std::string(64, 'a'), .name = "a"}, {.data = std::string(40, 'b'), .name = "b"}});
  pcm.flags = 1;
  FixtureBank old = pcm_bank(5, {{.data = std::string(16, 'q'), .rate = 777, .channels = 3}});
  old.version = 0;
  const std::vector<std::string> seeds = {write_fsb5(vorbis_bank), write_fsb5(pcm), write_fsb5(old)};

  const std::string prefixes[] = {"Failed to parse FSB sound bank: ", "FSB bank contains no audio streams",
                                  "Failed to decode FSB stream "};
  auto known = [&](const std::string& error) {
    for (const auto& prefix : prefixes)
      if (error.rfind(prefix, 0) == 0) return true;
    return false;
  };
  std::size_t decoded = 0;
  testing::for_each_hostile_input(seeds, 1500, 30, [&](const std::string& input) {
    auto info = inspect_fsb_bank(input);
    if (!info) { EXPECT_TRUE(known(info.error())) << info.error(); }
    auto audio = decode_fsb_stream(input, 1);
    if (audio) {
      ++decoded;
      EXPECT_TRUE(audio->mime == "audio/wav" || audio->mime == "audio/ogg");
    } else {
      EXPECT_TRUE(known(audio.error())) << audio.error();
    }
  });
  EXPECT_GT(decoded, 0u) << "some mutations keep a playable stream";
}

}  // namespace
}  // namespace tessaline
