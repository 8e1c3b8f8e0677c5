// Writes the table of Vorbis setup headers that sound banks refer to by id.
//
//   vorbis_setup_table <out.cpp>
//
// A bank's Vorbis stream carries audio packets only and names its setup header by the zlib
// CRC-32 of that packet. The banks are made with libvorbisenc, so every setup they can name is
// one that libvorbisenc writes for some channel count, sample rate and quality. This program
// walks that whole space and keeps each distinct packet once, with the block sizes of its
// identification header:
//
// - Channels: libvorbisenc picks its mode and mapping templates by channel count: coupled
//   templates for 2 and for 6 (5.1), and one uncoupled template (one submap, no coupling, so no
//   field that depends on the count) for every other count from 1 to 255. Each count is asked
//   for; those whose setup at a probe quality equals the mono one are walked as mono.
// - Sample rates: every rate a bank's header can name by index.
// - Quality: -0.1 to 1.0. Within a template the setup changes only where the integer step of
//   the template or a rounded residue bound moves, and each of those rises with the quality, so a
//   setup holds on one interval of qualities. A 0.01 grid is walked and every pair of
//   neighbours that differ is bisected down to adjacent float values, which finds every setup
//   between them however narrow its interval.
//
// The packets are stored zlib-compressed (the setups share most of their code books) and
// unpacked on first use. The output is rewritten only when its content changes.

#include <vorbis/vorbisenc.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Setup {
  int channels = 0;
  long rate = 0;
  int blocksizes = 0;  // byte 28 of the identification header: log2 sizes, short in the low nibble
  std::string packet;
};

constexpr long kRates[] = {4000, 8000, 11000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
constexpr int kMaxChannels = 255;
constexpr float kLowest = -0.1f;
constexpr float kHighest = 1.0f;

bool make_setup(int channels, long rate, float quality, Setup& out) {
  vorbis_info info;
  vorbis_info_init(&info);
  bool ok = false;
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) == 0) {
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    if (vorbis_analysis_init(&dsp, &info) == 0) {
      ogg_packet ident, comments, setup;
      if (vorbis_analysis_headerout(&dsp, &comment, &ident, &comments, &setup) == 0 && ident.bytes >= 30) {
        out = {channels, rate, ident.packet[28], std::string(reinterpret_cast<const char*>(setup.packet),
                                                             static_cast<std::size_t>(setup.bytes))};
        ok = true;
      }
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
  }
  vorbis_info_clear(&info);
  return ok;
}

std::uint32_t crc_of(const std::string& packet) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(packet.data()), static_cast<uInt>(packet.size())));
}

class Collector {
 public:
  // The setup id at this point, 0 when libvorbisenc refuses it.
  std::uint32_t probe(int channels, long rate, float quality) {
    Setup setup;
    if (!make_setup(channels, rate, quality, setup)) return 0;
    std::uint32_t id = crc_of(setup.packet);
    std::lock_guard lock(mutex_);
    auto [at, added] = setups_.try_emplace(id, std::move(setup));
    // The first channel count and rate in walking order name the entry, whatever thread came first.
    if (!added && std::make_pair(channels, rate) < std::make_pair(at->second.channels, at->second.rate)) {
      at->second.channels = channels;
      at->second.rate = rate;
    }
    return id;
  }

  // Every setup strictly between two qualities whose setups differ.
  void bisect(int channels, long rate, float low, std::uint32_t low_id, float high, std::uint32_t high_id) {
    if (low_id == high_id) return;
    float middle = low + (high - low) / 2;
    if (middle <= low || middle >= high) return;  // adjacent floats: nothing lies between
    std::uint32_t middle_id = probe(channels, rate, middle);
    bisect(channels, rate, low, low_id, middle, middle_id);
    bisect(channels, rate, middle, middle_id, high, high_id);
  }

  // The whole quality range of one channel count and rate.
  void walk(int channels, long rate) {
    float previous = kLowest;
    std::uint32_t previous_id = probe(channels, rate, previous);
    for (int step = -9; step <= 100; ++step) {
      float quality = static_cast<float>(step) / 100.0f;
      std::uint32_t id = probe(channels, rate, quality);
      bisect(channels, rate, previous, previous_id, quality, id);
      previous = quality;
      previous_id = id;
    }
  }

  std::map<std::uint32_t, Setup> take() { return std::move(setups_); }

 private:
  std::mutex mutex_;
  std::map<std::uint32_t, Setup> setups_;
};

// Runs the jobs on a few threads; each setup costs a few milliseconds of libvorbisenc's set-up.
template <typename Job>
void run_parallel(const std::vector<Job>& jobs, const auto& work) {
  unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::atomic<std::size_t> next {0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (std::size_t i; (i = next++) < jobs.size();) work(jobs[i]);
    });
  for (auto& thread : pool) thread.join();
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vorbis_setup_table <out.cpp>\n";
    return 2;
  }
  Collector collector;

  // Which channel counts have a setup of their own: those whose setup at a probe quality differs
  // from the mono one at the same rate.
  struct Layout {
    int channels;
    long rate;
  };
  std::vector<Layout> probes;
  for (long rate : kRates)
    for (int channels = 1; channels <= kMaxChannels; ++channels) probes.push_back({channels, rate});
  std::vector<std::uint32_t> probe_ids(probes.size());
  std::vector<std::size_t> order(probes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  run_parallel(order, [&](std::size_t i) { probe_ids[i] = collector.probe(probes[i].channels, probes[i].rate, 0.5f); });

  std::vector<Layout> walks;
  for (std::size_t i = 0; i < probes.size(); ++i) {
    if (probe_ids[i] == 0) {
      std::cerr << "vorbis_setup_table: libvorbisenc refused " << probes[i].channels << " channels at "
                << probes[i].rate << " Hz\n";
      return 1;
    }
    const std::size_t mono = i - static_cast<std::size_t>(probes[i].channels - 1);
    if (probes[i].channels == 1 || probe_ids[i] != probe_ids[mono]) walks.push_back(probes[i]);
  }
  run_parallel(walks, [&](const Layout& layout) { collector.walk(layout.channels, layout.rate); });
  std::map<std::uint32_t, Setup> setups = collector.take();
  setups.erase(0);

  std::string packets;
  for (const auto& [id, setup] : setups) packets += setup.packet;
  uLongf packed_size = compressBound(static_cast<uLong>(packets.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(packets.data()),
                static_cast<uLong>(packets.size()), Z_BEST_COMPRESSION) != Z_OK) {
    std::cerr << "vorbis_setup_table: cannot compress the setups\n";
    return 1;
  }
  packed.resize(packed_size);

  std::ostringstream out;
  out << "// Generated by tools/vorbis_setup_table.cpp from libvorbisenc; do not edit.\n"
      << "#include \"packs/vorbis_setup_table.hpp\"\n\n"
      << "#include <zlib.h>\n\n#include <string>\n#include <vector>\n\n"
      << "namespace tessaline {\nnamespace {\n\n"
      << "// The packets one after another, zlib-compressed.\n"
      << "const unsigned char kPacked[] = {";
  std::size_t column = 0;
  for (unsigned char byte : packed) out << (column++ % 24 == 0 ? "\n" : "") << static_cast<unsigned>(byte) << ',';
  out << "\n};\nconstexpr std::size_t kUnpackedSize = " << packets.size() << ";\n\n"
      << "struct Entry {\n  std::uint32_t id;\n  std::uint8_t channels;\n  std::uint32_t rate;\n"
      << "  std::uint8_t blocksizes;\n  std::size_t offset;\n  std::size_t size;\n};\n\n"
      << "const Entry kEntries[] = {\n";
  std::size_t offset = 0;
  for (const auto& [id, setup] : setups) {
    out << "    {" << id << "u, " << setup.channels << ", " << setup.rate << ", " << setup.blocksizes << ", " << offset
        << ", " << setup.packet.size() << "},\n";
    offset += setup.packet.size();
  }
  out << "};\n\n"
      << "std::string unpack() {\n"
      << "  std::string packets(kUnpackedSize, '\\0');\n"
      << "  uLongf size = kUnpackedSize;\n"
      << "  if (uncompress(reinterpret_cast<Bytef*>(packets.data()), &size, kPacked, sizeof kPacked) != Z_OK ||\n"
      << "      size != kUnpackedSize)\n"
      << "    return {};\n"
      << "  return packets;\n"
      << "}\n\n"
      << "const std::vector<VorbisSetup>& setups() {\n"
      << "  static const std::string packets = unpack();\n"
      << "  static const std::vector<VorbisSetup> list = [] {\n"
      << "    std::vector<VorbisSetup> out;\n"
      << "    if (packets.size() != kUnpackedSize) return out;\n"
      << "    const auto* base = reinterpret_cast<const unsigned char*>(packets.data());\n"
      << "    for (const Entry& e : kEntries)\n"
      << "      out.push_back({e.id, e.channels, e.rate, e.blocksizes, {base + e.offset, e.size}});\n"
      << "    return out;\n"
      << "  }();\n"
      << "  return list;\n"
      << "}\n\n"
      << "}  // namespace\n\n"
      << "std::span<const VorbisSetup> vorbis_setup_table() { return setups(); }\n\n"
      << "}  // namespace tessaline\n";

  std::filesystem::path path(argv[1]);
  std::string content = out.str();
  std::error_code ec;
  if (std::filesystem::exists(path, ec) && read_file(path) == content) return 0;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!file) {
      std::cerr << "vorbis_setup_table: cannot write " << tmp << "\n";
      return 1;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::cerr << "vorbis_setup_table: cannot write " << path << ": " << ec.message() << "\n";
    return 1;
  }
  return 0;
}
