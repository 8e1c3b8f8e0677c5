// The skin library of a generated game folder with 200 skin packs holding 2,000 skins and 500
// custom skins, and the skin PNG decoder next to libspng on the same 64x64 files.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <spng.h>

#include "bench_support.hpp"
#include "ratio_reporter.hpp"
#include "skins/skin_library.hpp"
#include "skins/skin_places.hpp"
#include "skins/skin_png.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

void write(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A compressed, filtered 64x64 RGBA skin as painting programs write them: flat areas with a
// little noise, the slim-arm columns transparent in every other skin.
std::string skin_file(std::mt19937& rng, bool slim) {
  std::vector<std::uint8_t> rgba(skins::kSkinRgbaBytes);
  for (std::size_t y = 0; y < 64; ++y)
    for (std::size_t x = 0; x < 64; ++x) {
      std::uint8_t* p = &rgba[(y * 64 + x) * 4];
      const std::uint8_t base = static_cast<std::uint8_t>((x / 8) * 30 + (y / 8) * 11);
      p[0] = static_cast<std::uint8_t>(base + rng() % 6);
      p[1] = static_cast<std::uint8_t>(base / 2 + rng() % 6);
      p[2] = static_cast<std::uint8_t>(255 - base);
      p[3] = (slim && x == 47 && y >= 20 && y < 32) || y >= 48 ? 0 : 255;
    }
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = 64;
  ihdr.height = 64;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(ctx, &ihdr);
  std::string out;
  if (spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
    std::size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(ctx, &length, &error);
    out.assign(static_cast<const char*>(buffer), length);
    std::free(buffer);
  }
  spng_ctx_free(ctx);
  if (out.empty()) std::abort();
  return out;
}

struct Setup {
  fs::path base;
  fs::path game;
  std::vector<std::string> files;  // the custom skins' bytes
};

const Setup& setup() {
  static const Setup made = [] {
    Setup s{bench::work_folder(), bench::work_folder() / "game", {}};
    ::setenv("APPDATA", (s.base / "appdata").c_str(), 1);
    std::mt19937 rng(3);
    for (int p = 0; p < 200; ++p) {
      const fs::path pack = s.game / "skin_packs" / ("Pack " + std::to_string(p));
      char uuid[40];
      std::snprintf(uuid, sizeof uuid, "%08x-0000-4000-8000-%012x", p, p * 7);
      write(pack / "manifest.json", std::string(R"({"format_version": 1, "header": {"name": "pack.name", "uuid": ")") +
                                        uuid + R"(", "version": [1, 0, 0]}, "modules": []})");
      std::string skins_json = R"({"serialize_name": "pack)" + std::to_string(p) +
                               R"(", "localization_name": "pack)" + std::to_string(p) + R"(", "skins": [)";
      std::string lang = "skinpack.pack" + std::to_string(p) + "=Pack " + std::to_string(p) + "\n";
      for (int k = 0; k < 10; ++k) {
        const std::string name = "skin_" + std::to_string(k);
        if (k) skins_json += ",";
        skins_json += R"({"localization_name": ")" + name + R"(", "geometry": "geometry.humanoid.custom", )"
                      R"("texture": ")" + name + R"(.png", "type": "free"})";
        lang += "skin.pack" + std::to_string(p) + "." + name + "=Skin " + std::to_string(k) + "\n";
        write(pack / (name + ".png"), skin_file(rng, k % 2 == 0));
      }
      write(pack / "skins.json", skins_json + "]}");
      write(pack / "texts" / "en_US.lang", lang);
    }
    for (int c = 0; c < 500; ++c) {
      s.files.push_back(skin_file(rng, c % 2 == 0));
      write(skins::custom_skins_dir() / ("Custom " + std::to_string(c) + ".png"), s.files.back());
    }
    return s;
  }();
  return made;
}

void ReadSkinLibrary(benchmark::State& state) {
  for (auto _ : state) {
    auto library = skins::read_skin_library_at(setup().game);
    if (library.packs.size() != 200 || library.custom_skins.size() != 500) state.SkipWithError("wrong library");
    benchmark::DoNotOptimize(library);
  }
}
BENCHMARK(ReadSkinLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

void DecodeOurs(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& file : setup().files) {
      auto info = skins::parse_png_chunks(file);
      auto pixels = skins::decode_png_rgba(*info, 64);
      if (!pixels) state.SkipWithError("decode failed");
      benchmark::DoNotOptimize(pixels);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(setup().files.size()));
}
BENCHMARK(DecodeOurs)->Unit(benchmark::kMillisecond)->UseRealTime();

void DecodeLibspng(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(skins::kSkinRgbaBytes);
  for (auto _ : state)
    for (const auto& file : setup().files) {
      spng_ctx* ctx = spng_ctx_new(0);
      spng_set_png_buffer(ctx, file.data(), file.size());
      if (spng_decode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
        state.SkipWithError("decode failed");
      spng_ctx_free(ctx);
      benchmark::DoNotOptimize(pixels);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(setup().files.size()));
}
BENCHMARK(DecodeLibspng)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::setup();  // made before timing starts
  tessaline::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("DecodeOurs / DecodeLibspng", "DecodeOurs", "DecodeLibspng", 3);
  benchmark::Shutdown();
  return 0;
}
