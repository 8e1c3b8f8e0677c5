// A three-minute stereo 48 kHz Vorbis stream of a sound bank through decode_fsb_stream (headers
// rebuilt, decoded, re-encoded at the highest quality) next to `oggenc -q 10` encoding the same
// samples from a WAV file; and the same bank asked of the local-file scheme: the first request
// (read and decode) against later ones answered from the decoded-stream cache, whole and as a
// byte range.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "../tests/support/fsb_fixture.hpp"
#include "bench_support.hpp"
#include "packs/fsb_decoder.hpp"
#include "ratio_reporter.hpp"
#include "shell/local_file.hpp"
#include "shell/sound_bank_cache.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr long kRate = 48000;
constexpr std::size_t kFrames = 180 * kRate;

// Chords that change every two seconds with a little noise: closer to game music than a tone.
const std::vector<std::vector<float>>& samples() {
  static const auto pcm = [] {
    std::vector<std::vector<float>> out(2, std::vector<float>(kFrames));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
    const double roots[] = {220.0, 246.9, 261.6, 293.7, 329.6};
    for (std::size_t i = 0; i < kFrames; ++i) {
      double root = roots[(i / (2 * kRate)) % 5];
      double t = double(i) / kRate;
      double chord = std::sin(2 * M_PI * root * t) + 0.6 * std::sin(2 * M_PI * root * 1.25 * t) +
                     0.4 * std::sin(2 * M_PI * root * 1.5 * t);
      out[0][i] = static_cast<float>(0.25 * chord) + noise(rng);
      out[1][i] = static_cast<float>(0.25 * chord * (0.8 + 0.2 * std::sin(t))) + noise(rng);
    }
    return out;
  }();
  return pcm;
}

const std::string& bank() {
  static const std::string bytes = [] {
    auto encoded = testing::encode_bank_vorbis(samples(), kRate, 0.5f);
    testing::FixtureBank bank;
    bank.codec = 15;
    bank.streams = {{.data = encoded.packets,
                     .rate = kRate,
                     .channels = 2,
                     .num_samples = encoded.num_samples,
                     .vorbis_setup_id = encoded.setup_id,
                     .name = "music"}};
    return testing::write_fsb5(bank);
  }();
  return bytes;
}

// The same samples as a 16-bit WAV file for oggenc, written once.
const fs::path& wav_file() {
  static const fs::path path = [] {
    const fs::path& dir = bench::work_folder();
    auto put = [](std::string& out, std::uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    std::string wav = "RIFF";
    put(wav, static_cast<std::uint32_t>(36 + kFrames * 4), 4);
    wav += "WAVEfmt ";
    put(wav, 16, 4);
    put(wav, 1, 2);
    put(wav, 2, 2);
    put(wav, kRate, 4);
    put(wav, kRate * 4, 4);
    put(wav, 4, 2);
    put(wav, 16, 2);
    wav += "data";
    put(wav, static_cast<std::uint32_t>(kFrames * 4), 4);
    for (std::size_t i = 0; i < kFrames; ++i)
      for (int c = 0; c < 2; ++c)
        put(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(samples()[c][i] * 32767.0f))), 2);
    std::ofstream(dir / "music.wav", std::ios::binary) << wav;
    return dir / "music.wav";
  }();
  return path;
}

void DecodeFsbVorbisStream(benchmark::State& state) {
  const std::string& bytes = bank();
  std::size_t out_size = 0;
  for (auto _ : state) {
    auto audio = decode_fsb_stream(bytes, 0);
    if (!audio) {
      state.SkipWithError(audio.error().c_str());
      break;
    }
    out_size = audio->bytes.size();
  }
  state.counters["bank_bytes"] = static_cast<double>(bytes.size());
  state.counters["ogg_bytes"] = static_cast<double>(out_size);
}
BENCHMARK(DecodeFsbVorbisStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The bank inside a game folder's resource pack, as the scheme serves it.
struct ServedBank {
  std::vector<fs::path> roots;
  std::string uri;
};

const ServedBank& served_bank() {
  static const ServedBank served = [] {
    const fs::path game = bench::work_folder() / "com.mojang";
    const fs::path file = game / "resource_packs" / "Music" / "sounds" / "music.fsb";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bank();
    return ServedBank{game_pack_roots({game}), "local-file://localhost/file?path=" + file.string()};
  }();
  return served;
}

LocalFileResponse request(SoundBankDecoder& decoder, std::optional<std::string> range = std::nullopt) {
  LocalFileRequest request;
  request.uri = served_bank().uri;
  request.header = [range](std::string_view name) -> std::optional<std::string> {
    return name == "Range" ? range : std::nullopt;
  };
  return serve_local_file(request, served_bank().roots, &decoder);
}

void FirstRequest(benchmark::State& state) {
  std::size_t out_size = 0;
  for (auto _ : state) {
    CachingSoundBankDecoder decoder(std::make_unique<FsbSoundBankDecoder>());
    auto response = request(decoder);
    if (response.header("Content-Type") != "audio/ogg") {
      state.SkipWithError("the stream was not decoded");
      break;
    }
    out_size = response.body_size();
  }
  state.counters["ogg_bytes"] = static_cast<double>(out_size);
}
BENCHMARK(FirstRequest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void CachedRequest(benchmark::State& state) {
  CachingSoundBankDecoder decoder(std::make_unique<FsbSoundBankDecoder>());
  const std::uint64_t first = request(decoder).body_size();
  for (auto _ : state) {
    auto response = request(decoder);
    if (response.body_size() != first) {
      state.SkipWithError("the cached answer differs");
      break;
    }
  }
}
BENCHMARK(CachedRequest)->Unit(benchmark::kMillisecond)->UseRealTime();

// What seeking asks for: 64 KiB from the middle of the stream.
void CachedRangeRequest(benchmark::State& state) {
  CachingSoundBankDecoder decoder(std::make_unique<FsbSoundBankDecoder>());
  const std::uint64_t size = request(decoder).body_size();
  const std::string range = "bytes=" + std::to_string(size / 2) + "-" + std::to_string(size / 2 + 65535);
  for (auto _ : state) {
    auto response = request(decoder, range);
    if (response.status != 206) {
      state.SkipWithError("no partial answer");
      break;
    }
  }
}
BENCHMARK(CachedRangeRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();

void OggencQuality10(benchmark::State& state) {
  const fs::path& wav = wav_file();
  const std::string out = (wav.parent_path() / "music.ogg").string();
  for (auto _ : state) {
    if (!bench::tool_round(state, {"oggenc", "-Q", "-q", "10", "-o", out, wav.string()}, std::chrono::minutes(5),
                           "oggenc failed (is vorbis-tools installed?)"))
      break;
  }
  std::error_code ec;
  state.counters["ogg_bytes"] = static_cast<double>(fs::file_size(out, ec));
}
BENCHMARK(OggencQuality10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::bank();  // made before timing starts
  tessaline::wav_file();
  tessaline::served_bank();
  tessaline::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("decode_fsb_stream / oggenc -q 10", "DecodeFsbVorbisStream", "OggencQuality10");
  reporter.print_ratio("cached request / first request", "CachedRequest", "FirstRequest", 5);
  benchmark::Shutdown();
  return 0;
}
