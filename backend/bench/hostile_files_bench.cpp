// Small hostile files through the running program, and what each costs it: the peak resident
// memory it gains and its CPU time while it answers.
//
//   LevelDatRead    worlds_read_level_dat of an 8 MiB level.dat holding a list of empty compounds
//   WorldsScan      worlds_scan of two such worlds
//   TgaIcon         four /local-file/icon requests at once for a 1 MiB run-length pack_icon.tga
//                   declaring 8192x8192
//   BankTinyPackets a 312 KiB Vorbis bank of 2-byte packets, asked once
//   BankOneByte     one byte of the small first stream of a 256 MiB bank
//   TgaTexture      a 4096x4096 colour-mapped TGA texture through /local-file/file
//   TgaTexturesEightAtOnce  eight such textures asked at once
//   IconGrid        twelve pack_icon.tga of the icon limit (2048x2047, 4 MiB) asked at once, as the
//                   library grid shows them
//   IconGridAgain   the same twelve unchanged, as the grid shows them again
//   PcmBankStreams  one byte of each of 7 streams of a PCM bank of 8 x 60 MiB, asked at once
//   BankLargeTables 16 streams of a bank with 15.6 MiB of stream headers and names, asked at once
//   BankToneThenSilence  a Vorbis bank (libvorbis, quality 0.4, 48 kHz stereo) of a 2 s tone and
//                   28 s of digital silence; `played` is 1 when it came back as Ogg audio
//   LargeGameFiles  the library listing of six packs, each with a manifest.json and an
//                   en_US.lang at the game file limit (on a program of its own)
//   EndlessUpdatePackage  updater_check of a program whose release host (fake_services) offers
//                   an update whose package is sent chunked without end, until the download
//                   is refused (on a program of its own)
//   RenameThroughLink  worlds_rename of a world holding a link named levelname.txt.tmp that
//                   points outside the game folder; `outside_written` is 1 when the rename
//                   wrote through it
//
// Each is measured three times on one program: the memory figure is the largest of the three, the
// CPU time their median with the least and the most. Run one case per process (a filter naming
// it) for figures that earlier cases do not change: memory a case gave back stays with the
// process and hides what the next one takes. The converted cases ask a new version of their
// files each time (a later modification time), so that nothing comes from what an earlier answer
// kept; IconGridAgain alone asks the same files again.

#include <benchmark/benchmark.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "../tests/support/fsb_fixture.hpp"
#include "bench_support.hpp"
#include "serve_program.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

void put_le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void put_entry(std::string& out, int tag, std::string_view name) {
  out.push_back(static_cast<char>(tag));
  put_le(out, name.size(), 2);
  out.append(name);
}

// A world's usual settings, then a list of empty compounds filling the file to `size` bytes.
std::string hostile_level_dat(std::size_t size) {
  std::string body;
  put_entry(body, 10, "");
  put_entry(body, 8, "LevelName");
  put_le(body, 5, 2);
  body += "Heavy";
  for (const char* name : {"Generator", "GameType", "Difficulty", "StorageVersion"}) {
    put_entry(body, 3, name);
    put_le(body, 1, 4);
  }
  for (const char* name : {"RandomSeed", "LastPlayed"}) {
    put_entry(body, 4, name);
    put_le(body, 1, 8);
  }
  put_entry(body, 9, "Padding");
  body.push_back(10);
  const std::size_t count = size - body.size() - 4 - 1 - 8;
  put_le(body, count, 4);
  body.append(count, '\0');
  body.push_back('\0');
  std::string out;
  put_le(out, 10, 4);
  put_le(out, body.size(), 4);
  return out + body;
}

// Run-length packets of 128 pixels of one colour, 4 bytes each.
std::string hostile_tga(std::uint32_t width, std::uint32_t height, std::size_t size) {
  std::string out(18, '\0');
  out[2] = 10;
  out[12] = static_cast<char>(width & 0xFF), out[13] = static_cast<char>(width >> 8);
  out[14] = static_cast<char>(height & 0xFF), out[15] = static_cast<char>(height >> 8);
  out[16] = 24;
  while (out.size() + 4 <= size) out += std::string("\xFF\x10\x20\x30", 4);
  return out;
}

std::uint32_t vorbis_setup_id() {
  std::vector<std::vector<float>> silence(2, std::vector<float>(4800, 0.0f));
  return testing::encode_bank_vorbis(silence, 48000, 0.4f).setup_id;
}

std::string tiny_packet_bank() {
  testing::FixtureBank bank;
  bank.codec = 15;
  testing::FixtureStream stream{.rate = 48000, .channels = 2, .vorbis_setup_id = vorbis_setup_id()};
  for (int i = 0; i < 80'000; ++i) stream.data += std::string("\x02\x00\x00\x00", 4);
  bank.streams = {stream};
  return testing::write_fsb5(bank);
}

// A colour-mapped TGA of 8-bit indices into 256 colours, as textures are often kept.
std::string colour_mapped_tga(std::uint32_t width, std::uint32_t height) {
  std::string out(18, '\0');
  out[1] = 1;  // a colour map
  out[2] = 1;  // colour-mapped, not run-length encoded
  out[5] = 0, out[6] = 1;  // 256 entries
  out[7] = 24;
  out[12] = static_cast<char>(width & 0xFF), out[13] = static_cast<char>(width >> 8);
  out[14] = static_cast<char>(height & 0xFF), out[15] = static_cast<char>(height >> 8);
  out[16] = 8;
  out[17] = 0x20;  // top-down
  for (int i = 0; i < 256; ++i) {
    out.push_back(static_cast<char>(i));
    out.push_back(static_cast<char>(255 - i));
    out.push_back(static_cast<char>((i * 7) & 0xFF));
  }
  out.reserve(out.size() + std::size_t(width) * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) out.push_back(static_cast<char>((x / 3 + y / 5 + ((x * y) >> 9)) & 0xFF));
  return out;
}

void write_file(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Moves the files' modification times on, so that each round asks new versions of them.
void touch(const std::vector<fs::path>& files) {
  static int round = 0;
  ++round;
  for (const auto& file : files)
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(round));
}

// A PCM16 bank of `count` streams of `size` bytes each, written out block by block.
void write_pcm_bank(const fs::path& file, std::uint32_t count, std::uint64_t size) {
  std::string headers;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t word = (std::uint64_t(9) << 1) | (std::uint64_t(1) << 5) | ((i * size / 32) << 7);
    testing::fsb_detail::put_u64(headers, word);
  }
  std::string out = "FSB5";
  using testing::fsb_detail::put_u32;
  put_u32(out, 1);
  put_u32(out, count);
  put_u32(out, static_cast<std::uint32_t>(headers.size()));
  put_u32(out, 0);
  put_u32(out, static_cast<std::uint32_t>(count * size));
  put_u32(out, 2);
  put_u32(out, 0);
  put_u32(out, 0);
  out.append(24, '\0');
  out += headers;
  fs::create_directories(file.parent_path());
  std::ofstream bank(file, std::ios::binary);
  bank << out;
  std::string block(1 << 20, '\0');
  for (std::uint32_t i = 0; i < count; ++i) {
    std::fill(block.begin(), block.end(), static_cast<char>('a' + i));
    for (std::uint64_t done = 0; done < size; done += block.size()) bank << block;
  }
}

// 65,536 streams of 32 bytes, each named by 237 characters: 15.6 MiB of tables before the data.
std::string large_table_bank() {
  testing::FixtureBank bank;
  bank.codec = 2;
  bank.streams.resize(65536);
  for (std::size_t i = 0; i < bank.streams.size(); ++i) {
    std::string name = fmt::format("sound_{:06}_", i);
    name.resize(237, 'n');
    bank.streams[i] = {.data = std::string(32, 's'), .name = std::move(name)};
  }
  return testing::write_fsb5(bank);
}

// A 2 s tone then 28 s of digital silence, encoded by libvorbis as a bank keeps it.
std::string tone_then_silence_bank() {
  constexpr long kRate = 48000;
  auto samples = testing::tone(2, 2 * kRate, kRate);
  for (auto& channel : samples) channel.resize(30 * kRate, 0.0f);
  auto encoded = testing::encode_bank_vorbis(samples, kRate, 0.4f);
  testing::FixtureBank bank;
  bank.codec = 15;
  bank.streams = {{.data = encoded.packets,
                   .rate = kRate,
                   .channels = 2,
                   .num_samples = encoded.num_samples,
                   .vorbis_setup_id = encoded.setup_id}};
  return testing::write_fsb5(bank);
}

// A manifest just under the game file limit that only the last repair pass reads (a comment and
// a number with a leading zero), naming its pack by language keys.
std::string large_manifest(int n) {
  std::string out = fmt::format(
      "{{\"format_version\": 02, // a comment\n \"header\": {{\"name\": \"pack.name\", \"description\": "
      "\"pack.description\", \"uuid\": \"{:08x}-0000-4000-8000-000000000000\", \"version\": [1, 0, 0]}},\n"
      " \"modules\": [], \"padding\": [",
      n);
  const std::string value = fmt::format("\"{}\",", std::string(31, 'p'));
  while (out.size() + value.size() + 4 < (32u << 20) - 4096) out += value;
  out += "\"end\"]}";
  return out;
}

// An en_US.lang just under the game file limit holding the pack's keys and 200,000 others.
std::string large_lang(int n) {
  std::string out = fmt::format("pack.name=Large {}\npack.description=A pack at the limits\n", n);
  const std::string value(140, 'v');
  for (int i = 0; i < 199'000 && out.size() + 200 < (32u << 20); ++i) out += fmt::format("key.{:06}={}\n", i, value);
  return out;
}

struct Setup {
  fs::path game;
  fs::path heavy_world;
  fs::path icon;
  fs::path tiny_bank;
  fs::path large_bank;
  std::unique_ptr<bench::ServeProgram> program;
};

Setup& setup() {
  static Setup s = [] {
    Setup out;
    const fs::path home = bench::work_folder() / "hostile-home";
    const fs::path appdata = home / "appdata";
    out.game = bench::game_folder_in(appdata);
    const std::string level = hostile_level_dat(8u << 20);
    for (const char* id : {"heavy1", "heavy2"}) {
      const fs::path world = out.game / "minecraftWorlds" / id;
      fs::create_directories(world);
      std::ofstream(world / "level.dat", std::ios::binary) << level;
      std::ofstream(world / "levelname.txt") << id;
    }
    out.heavy_world = out.game / "minecraftWorlds" / "heavy1";

    const fs::path pack = out.game / "resource_packs" / "Hostile";
    fs::create_directories(pack / "sounds");
    std::ofstream(pack / "manifest.json") << R"({"format_version":2,"header":{"name":"Hostile"}})";
    out.icon = pack / "pack_icon.tga";
    std::ofstream(out.icon, std::ios::binary) << hostile_tga(8192, 8192, 1u << 20);
    out.tiny_bank = pack / "sounds" / "tiny.fsb";
    std::ofstream(out.tiny_bank, std::ios::binary) << tiny_packet_bank();

    // A short PCM stream first, then 256 MiB of another, written out so that reading costs
    // what a real file does.
    testing::FixtureBank bank;
    bank.codec = 2;
    bank.streams = {{.data = std::string(4000, 'a')}, {.data = std::string(32, 'b')}};
    std::string bytes = testing::write_fsb5(bank);
    const std::uint64_t large = 256ull << 20;
    for (int i = 0; i < 4; ++i) bytes[20 + i] = static_cast<char>(((4000 + 32 + large) >> (8 * i)) & 0xFF);
    out.large_bank = pack / "sounds" / "large.fsb";
    {
      std::ofstream file(out.large_bank, std::ios::binary);
      file << bytes;
      const std::string block(1 << 20, 'b');
      for (std::uint64_t done = 0; done < large; done += block.size()) file << block;
    }
    out.program = std::make_unique<bench::ServeProgram>(bench::ProgramStart{.home = home, .appdata = appdata});
    return out;
  }();
  return s;
}

// Runs `work` three times on the program (after `prepare`, which is not measured) and reports the
// largest memory gain, and the median CPU time with the least and the most.
void measure(benchmark::State& state, const std::function<bool()>& work, bench::ServeProgram* on = nullptr,
             const std::function<void()>& prepare = {}) {
  auto& program = on ? *on : *setup().program;
  if (!program.started()) {
    state.SkipWithError("the program did not print its address");
    return;
  }
  long gained_kib = 0;
  std::vector<double> cpu;
  for (auto _ : state) {
    state.PauseTiming();
    if (prepare) prepare();
    program.reset_peak_rss();
    const auto before = program.usage();
    state.ResumeTiming();
    const bool answered = work();
    state.PauseTiming();
    const auto after = program.usage();
    gained_kib = std::max(gained_kib, after.peak_rss_kib - before.peak_rss_kib);
    cpu.push_back(after.cpu_ms() - before.cpu_ms());
    state.ResumeTiming();
    if (!answered) {
      state.SkipWithError("the program did not answer");
      return;
    }
  }
  std::sort(cpu.begin(), cpu.end());
  state.counters["peak_gain_mib"] = static_cast<double>(gained_kib) / 1024.0;
  if (cpu.empty()) return;
  state.counters["cpu_ms"] = cpu[cpu.size() / 2];
  state.counters["cpu_ms_min"] = cpu.front();
  state.counters["cpu_ms_max"] = cpu.back();
}

// A local-file request: true when any answer came.
bool get(const std::string& target, std::vector<std::pair<std::string, std::string>> headers = {}) {
  auto& program = *setup().program;
  httplib::Client client("127.0.0.1", program.port());
  client.set_read_timeout(std::chrono::minutes(5));
  httplib::Headers all = {{"X-Tessaline-Token", program.token()}};
  for (auto& [name, value] : headers) all.emplace(name, value);
  auto res = client.Get(target, all);
  return res && (res->status == 200 || res->status == 206);
}

void LevelDatRead(benchmark::State& state) {
  measure(state, [] {
    std::string error;
    auto reply = setup().program->call("worlds_read_level_dat", {{"worldPath", setup().heavy_world.string()}}, &error);
    // A reply, or the refusal.
    return reply.has_value() || !error.starts_with("no reply");
  });
}
BENCHMARK(LevelDatRead)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void WorldsScan(benchmark::State& state) {
  measure(state, [] { return setup().program->call("worlds_scan").has_value(); });
}
BENCHMARK(WorldsScan)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void TgaIcon(benchmark::State& state) {
  measure(state, [] {
    std::atomic<bool> ok{true};
    std::vector<std::thread> requests;
    for (int i = 0; i < 4; ++i)
      requests.emplace_back([&] {
        if (!get("/local-file/icon?path=" + bench::local_file_path_value(setup().icon.string()))) ok = false;
      });
    for (auto& request : requests) request.join();
    return ok.load();
  });
}
BENCHMARK(TgaIcon)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BankTinyPackets(benchmark::State& state) {
  // A new bank version each time, so that no answer comes from the cache.
  int round = 0;
  measure(state, [&] {
    fs::last_write_time(setup().tiny_bank, fs::file_time_type::clock::now() + std::chrono::seconds(++round));
    return get("/local-file/file?path=" + bench::local_file_path_value(setup().tiny_bank.string()));
  });
}
BENCHMARK(BankTinyPackets)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BankOneByte(benchmark::State& state) {
  int round = 0;
  measure(state, [&] {
    fs::last_write_time(setup().large_bank, fs::file_time_type::clock::now() + std::chrono::seconds(++round));
    return get("/local-file/file?path=" + bench::local_file_path_value(setup().large_bank.string()), {{"Range", "bytes=0-0"}});
  });
}
BENCHMARK(BankOneByte)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Requests at once, one thread each: true when every one was answered.
bool get_all(const std::vector<std::string>& targets, std::vector<std::pair<std::string, std::string>> headers = {}) {
  std::atomic<bool> ok{true};
  std::vector<std::thread> requests;
  for (const auto& target : targets)
    requests.emplace_back([&, target] {
      if (!get(target, headers)) ok = false;
    });
  for (auto& request : requests) request.join();
  return ok.load();
}

std::string file_target(const fs::path& file, std::string_view kind = "file", std::string_view extra = "") {
  return fmt::format("/local-file/{}?path={}{}", kind, bench::local_file_path_value(file.string()), extra);
}

const std::vector<fs::path>& textures() {
  static const std::vector<fs::path> files = [] {
    std::vector<fs::path> out;
    const std::string bytes = colour_mapped_tga(4096, 4096);
    for (int i = 0; i < 8; ++i) {
      out.push_back(setup().game / "resource_packs" / "Hostile" / "textures" / fmt::format("large{}.tga", i));
      write_file(out.back(), bytes);
    }
    return out;
  }();
  return files;
}

void TgaTexture(benchmark::State& state) {
  measure(state, [] { return get(file_target(textures()[0])); }, nullptr, [] { touch({textures()[0]}); });
}
BENCHMARK(TgaTexture)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void TgaTexturesEightAtOnce(benchmark::State& state) {
  std::vector<std::string> targets;
  for (const auto& file : textures()) targets.push_back(file_target(file));
  measure(state, [&] { return get_all(targets); }, nullptr, [] { touch(textures()); });
}
BENCHMARK(TgaTexturesEightAtOnce)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::vector<fs::path>& grid_icons() {
  static const std::vector<fs::path> files = [] {
    std::vector<fs::path> out;
    // Just under the icon file limit: 2048x2047 indices and the colour map.
    const std::string bytes = colour_mapped_tga(2048, 2047);
    for (int i = 0; i < 12; ++i) {
      const fs::path pack = setup().game / "resource_packs" / fmt::format("Grid{:02}", i);
      write_file(pack / "manifest.json", fmt::format(R"({{"format_version":2,"header":{{"name":"Grid {}"}}}})", i));
      out.push_back(pack / "pack_icon.tga");
      write_file(out.back(), bytes);
    }
    return out;
  }();
  return files;
}

std::vector<std::string> grid_targets() {
  std::vector<std::string> targets;
  for (const auto& file : grid_icons()) targets.push_back(file_target(file, "icon"));
  return targets;
}

void IconGrid(benchmark::State& state) {
  measure(state, [] { return get_all(grid_targets()); }, nullptr, [] { touch(grid_icons()); });
}
BENCHMARK(IconGrid)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void IconGridAgain(benchmark::State& state) {
  touch(grid_icons());
  get_all(grid_targets());
  measure(state, [] { return get_all(grid_targets()); });
}
BENCHMARK(IconGridAgain)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

const fs::path& pcm_bank() {
  static const fs::path file = [] {
    const fs::path out = setup().game / "resource_packs" / "Hostile" / "sounds" / "pcm.fsb";
    write_pcm_bank(out, 8, 60ull << 20);
    return out;
  }();
  return file;
}

void PcmBankStreams(benchmark::State& state) {
  std::vector<std::string> targets;
  for (int stream = 1; stream <= 7; ++stream)
    targets.push_back(file_target(pcm_bank(), "file", fmt::format("&stream={}", stream)));
  measure(state, [&] { return get_all(targets, {{"Range", "bytes=0-0"}}); }, nullptr, [] { touch({pcm_bank()}); });
}
BENCHMARK(PcmBankStreams)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

const fs::path& table_bank() {
  static const fs::path file = [] {
    const fs::path out = setup().game / "resource_packs" / "Hostile" / "sounds" / "tables.fsb";
    write_file(out, large_table_bank());
    return out;
  }();
  return file;
}

void BankLargeTables(benchmark::State& state) {
  std::vector<std::string> targets;
  for (int stream = 0; stream < 16; ++stream)
    targets.push_back(file_target(table_bank(), "file", fmt::format("&stream={}", stream)));
  measure(state, [&] { return get_all(targets, {{"Range", "bytes=0-0"}}); }, nullptr, [] { touch({table_bank()}); });
}
BENCHMARK(BankLargeTables)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BankToneThenSilence(benchmark::State& state) {
  static const fs::path bank = [] {
    const fs::path out = setup().game / "resource_packs" / "Hostile" / "sounds" / "silence.fsb";
    write_file(out, tone_then_silence_bank());
    return out;
  }();
  bool played = true;
  const auto ask = [&] {
    auto& program = *setup().program;
    httplib::Client client("127.0.0.1", program.port());
    client.set_read_timeout(std::chrono::minutes(5));
    auto res = client.Get(file_target(bank), {{"X-Tessaline-Token", program.token()}});
    if (!res) return false;
    played = played && res->status == 200 && res->get_header_value("Content-Type") == "audio/ogg";
    return true;
  };
  measure(state, ask, nullptr, [] { touch({bank}); });
  state.counters["played"] = played ? 1 : 0;
}
BENCHMARK(BankToneThenSilence)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A program of its own, whose game folder holds the six packs at the limits.
bench::ServeProgram& large_files_program() {
  static const std::unique_ptr<bench::ServeProgram> program = [] {
    const fs::path home = bench::work_folder() / "large-files-home";
    const fs::path appdata = home / "appdata";
    const fs::path game = bench::game_folder_in(appdata);
    for (int i = 0; i < 6; ++i) {
      const fs::path pack = game / "resource_packs" / fmt::format("Large{}", i);
      write_file(pack / "manifest.json", large_manifest(i));
      write_file(pack / "texts" / "en_US.lang", large_lang(i));
    }
    return std::make_unique<bench::ServeProgram>(bench::ProgramStart{.home = home, .appdata = appdata});
  }();
  return *program;
}

void LargeGameFiles(benchmark::State& state) {
  auto& program = large_files_program();
  std::size_t listed = 0;
  const auto list = [&] {
    auto reply = program.call("addons_scan_grouped");
    if (reply) listed = reply->value("addons", Json::array()).size();
    return reply.has_value();
  };
  measure(state, list, &program, [&] { program.call("library_refresh_addons"); });
  state.counters["packs"] = static_cast<double>(listed);
}
BENCHMARK(LargeGameFiles)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A program of its own, updated from the release host fake, whose package for the release it
// offers never ends.
struct EndlessUpdate {
  std::unique_ptr<bench::FakeServicesProcess> fakes;
  std::unique_ptr<bench::ServeProgram> program;
};

EndlessUpdate& endless_update() {
  static EndlessUpdate s = [] {
    EndlessUpdate out;
    const fs::path home = bench::work_folder() / "endless-update-home";
    fs::create_directories(home);
    const fs::path endpoints = home / "endpoints.json";
    // Starting the fakes has been seen to widen this process's pin; the program must run where
    // the benchmark was pinned.
    cpu_set_t pin;
    CPU_ZERO(&pin);
    ::sched_getaffinity(0, sizeof pin, &pin);
    out.fakes = std::make_unique<bench::FakeServicesProcess>(std::vector<std::string>{"release"}, endpoints);
    ::sched_setaffinity(0, sizeof pin, &pin);
    httplib::Client host(out.fakes->urls["release"]);
    auto published = host.Post("/__fake/release", R"({"version":"2.3.0"})", "application/json");
    auto endless = host.Post("/__fake/reply",
                             R"({"method":"GET","path":"/releases/tessaline-2.3.0.zip","endless":true,)"
                             R"("body":"","contentType":"application/zip"})",
                             "application/json");
    if (!published || !endless || published->status / 100 != 2 || endless->status / 100 != 2) return out;
    out.program = std::make_unique<bench::ServeProgram>(bench::ProgramStart{.home = home, .endpoints = endpoints});
    return out;
  }();
  return s;
}

void EndlessUpdatePackage(benchmark::State& state) {
  auto& update = endless_update();
  if (!update.program) {
    state.SkipWithError("the release host fake did not start");
    return;
  }
  auto& program = *update.program;
  std::string error;
  const auto refused = [&] {
    auto events = program.listen();
    if (!program.call("updater_check")) return false;
    // The check finds the release and starts its download, which ends in the refusal.
    auto status = events->wait_for(
        "updater:status", [](const Json& payload) { return payload.value("status", std::string()) == "error"; },
        std::chrono::minutes(5));
    if (status) error = status->value("error", std::string());
    return status.has_value();
  };
  measure(state, refused, &program);
  state.counters["refused"] = error == "Update package is larger than allowed" ? 1 : 0;
}
BENCHMARK(EndlessUpdatePackage)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void RenameThroughLink(benchmark::State& state) {
  auto& program = *setup().program;
  const fs::path world = setup().game / "minecraftWorlds" / "linked";
  const fs::path outside = bench::work_folder() / "outside.txt";
  int written = 0;
  const auto prepare = [&] {
    fs::remove_all(world);
    fs::create_directories(world);
    std::ofstream(world / "levelname.txt") << "Linked";
    std::ofstream(outside) << "not the world's";
    fs::create_symlink(outside, world / "levelname.txt.tmp");
  };
  const auto rename = [&] {
    auto reply = program.call("worlds_rename", {{"worldPath", world.string()}, {"newName", "Renamed"}});
    std::ifstream in(outside);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    written = std::max(written, text != "not the world's" ? 1 : 0);
    return reply.has_value();
  };
  measure(state, rename, nullptr, prepare);
  state.counters["outside_written"] = written;
}
BENCHMARK(RenameThroughLink)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

BENCHMARK_MAIN();
