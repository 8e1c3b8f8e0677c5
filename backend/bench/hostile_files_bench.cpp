// Small hostile files through the running program, and what each costs it: the peak resident
// memory it gains and its CPU time while it answers.
//
//   LevelDatRead    worlds_read_level_dat of an 8 MiB level.dat holding a list of empty compounds
//   WorldsScan      worlds_scan of two such worlds
//   TgaIcon         four /local-file/icon requests at once for a 1 MiB run-length pack_icon.tga
//                   declaring 8192x8192
//   BankTinyPackets a 312 KiB Vorbis bank of 2-byte packets, asked once
//   BankOneByte     one byte of the small first stream of a 256 MiB bank
//
// Each is measured three times on one program; the figures are the largest of the three.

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

// Runs `work` three times on the program and reports the largest memory gain and CPU time.
void measure(benchmark::State& state, const std::function<bool()>& work) {
  auto& program = *setup().program;
  if (!program.started()) {
    state.SkipWithError("the program did not print its address");
    return;
  }
  long gained_kib = 0;
  double cpu_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    program.reset_peak_rss();
    const auto before = program.usage();
    state.ResumeTiming();
    const bool answered = work();
    state.PauseTiming();
    const auto after = program.usage();
    gained_kib = std::max(gained_kib, after.peak_rss_kib - before.peak_rss_kib);
    cpu_ms = std::max(cpu_ms, after.cpu_ms() - before.cpu_ms());
    state.ResumeTiming();
    if (!answered) {
      state.SkipWithError("the program did not answer");
      return;
    }
  }
  state.counters["peak_gain_mib"] = static_cast<double>(gained_kib) / 1024.0;
  state.counters["cpu_ms"] = cpu_ms;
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

}  // namespace
}  // namespace tessaline

BENCHMARK_MAIN();
