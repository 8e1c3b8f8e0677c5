// The avatar picture of a 4000 × 3000 photo-like JPEG (just under the 2 MiB limit): our
// pipeline (read, decode, centre crop, Lanczos-3 to 512 × 512, PNG) next to ImageMagick's
// convert doing the same crop, resize and PNG write.

#include <benchmark/benchmark.h>

#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "account/avatar_image.hpp"
#include "bench_support.hpp"
#include "platform/file_dialogs.hpp"
#include "ratio_reporter.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const fs::path& photo() {
  static const fs::path file = [] {
    const fs::path& dir = bench::work_folder();
    // Soft gradients with a little grain, as a photo has.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::mt19937 rng(5);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
        const double u = x / double(kWidth), v = y / double(kHeight);
        const int grain = static_cast<int>(rng() % 5);
        p[0] = static_cast<std::uint8_t>(120 + 100 * std::sin(6 * u + 2 * v) + grain);
        p[1] = static_cast<std::uint8_t>(120 + 90 * std::cos(5 * v - 3 * u) + grain);
        p[2] = static_cast<std::uint8_t>(110 + 80 * std::sin(9 * u * v) + grain);
      }
    std::string bytes;
    tjhandle handle = tjInitCompress();
    for (int quality = 90; quality >= 40; quality -= 5) {
      unsigned char* out = nullptr;
      unsigned long size = 0;
      tjCompress2(handle, rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &out, &size, TJSAMP_420, quality, 0);
      bytes.assign(reinterpret_cast<char*>(out), size);
      tjFree(out);
      if (bytes.size() <= kAvatarFileLimit) break;
    }
    tjDestroy(handle);
    fs::path path = dir / "photo.jpg";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }();
  return file;
}

void BM_PrepareAvatar(benchmark::State& state) {
  platform::QueuedFileDialogs dialogs;
  FakeClock clock;
  for (auto _ : state) {
    dialogs.push(std::vector<std::string>{photo().string()});
    auto result = prepare_avatar_png(dialogs, clock);
    if (!std::holds_alternative<AvatarPng>(result)) state.SkipWithError(std::get<Json>(result).dump().c_str());
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_PrepareAvatar)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertAvatar(benchmark::State& state) {
  const fs::path out = photo().parent_path() / "convert.png";
  const std::string square = std::to_string(std::min(kWidth, kHeight));
  for (auto _ : state) {
    bench::tool_round(state,
                      {"/usr/bin/convert", photo().string(), "-gravity", "center", "-crop", square + "x" + square + "+0+0",
                       "+repage", "-filter", "Lanczos", "-resize", "512x512!", out.string()},
                      std::chrono::seconds(120), "ImageMagick's convert did not run");
  }
}
BENCHMARK(BM_ConvertAvatar)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::RatioReporter reporter;
  std::printf("picture: %s, %ju bytes\n", tessaline::photo().c_str(),
              static_cast<std::uintmax_t>(std::filesystem::file_size(tessaline::photo())));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("prepare_avatar_png / convert", "BM_PrepareAvatar", "BM_ConvertAvatar");
  benchmark::Shutdown();
  return 0;
}
