// A 64 MiB release package (a ZIP of an install folder, Deflate) signed with the minisign tool:
// checking its signature next to `minisign -Vm`, and staging it (unpacked beside the install
// folder, flushed, its program asked for its version) next to `unzip -q` of the same archive onto
// the same disk. Both read the package from disk in each round. The time ratios are printed at
// the end.

#include <benchmark/benchmark.h>

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "bench_support.hpp"
#include "ratio_reporter.hpp"
#include "support/encoding.hpp"
#include "updater/minisign.hpp"
#include "updater/update_package.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr std::size_t kFiles = 256;
constexpr std::size_t kFileBytes = 256 * 1024;  // 64 MiB in all

// As the updater reads a kept package: one buffer of the file's size.
std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(fs::file_size(file)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

struct Fixture {
  fs::path base;
  fs::path package;
  fs::path public_key;
  std::string key_text;        // base64 of the key file
  std::string signature_text;  // base64 of the signature file
  fs::path root;               // an install folder
  bool ready = false;
};

const Fixture& fixture() {
  static const Fixture made = [] {
    Fixture f;
    f.base = bench::work_folder();
    f.package = f.base / "tessaline-2.3.0.zip";
    int error = 0;
    zip_t* zip = zip_open(f.package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> symbol(0, 127);
    std::size_t part_number = 0;
    auto add = [&](const std::string& name, const std::string& bytes, std::uint32_t mode) {
      const fs::path part = f.base / "parts" / std::to_string(part_number++);
      fs::create_directories(part.parent_path());
      std::ofstream(part, std::ios::binary) << bytes;
      zip_source_t* source = zip_source_file(zip, part.c_str(), 0, -1);
      const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
      zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
      zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, (0100000u | mode) << 16);
    };
    add(".tessaline-install", "release\n", 0644);
    add("bin/tessaline", "#!/bin/sh\necho tessaline 2.3.0\n", 0755);
    for (std::size_t i = 0; i < kFiles; ++i) {
      std::string bytes(kFileBytes, '\0');
      for (auto& byte : bytes) byte = static_cast<char>(symbol(random));
      add("lib/part-" + std::to_string(i) + ".dat", bytes, 0644);
    }
    zip_close(zip);
    fs::remove_all(f.base / "parts");

    const fs::path secret = f.base / "release.key";
    f.public_key = f.base / "release.pub";
    f.ready = bench::run_shell("minisign -G -W -p '" + f.public_key.string() + "' -s '" + secret.string() + "' >/dev/null") &&
              bench::run_shell("minisign -S -s '" + secret.string() + "' -m '" + f.package.string() + "' >/dev/null");
    if (f.ready) {
      f.key_text = encoding::base64_encode(read_all(f.public_key));
      f.signature_text = encoding::base64_encode(read_all(f.package.string() + ".minisig"));
    }
    f.root = f.base / "install" / "tessaline";
    fs::create_directories(f.root / "bin");
    std::ofstream(f.root / updater::kInstallMarker) << "release\n";
    return f;
  }();
  return made;
}

void BM_VerifyPackage(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.ready) return state.SkipWithError("the minisign tool is missing");
  for (auto _ : state) {
    const std::string bytes = read_all(f.package);
    if (!updater::verify_package(f.key_text, f.signature_text, bytes)) state.SkipWithError("not verified");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(f.package)));
}

void BM_MinisignVerify(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.ready) return state.SkipWithError("the minisign tool is missing");
  const std::string command =
      "minisign -Vm '" + f.package.string() + "' -p '" + f.public_key.string() + "' -q >/dev/null";
  for (auto _ : state)
    bench::tool_round(state, command, "minisign refused the package");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(f.package)));
}

void BM_StagePackage(benchmark::State& state) {
  const Fixture& f = fixture();
  updater::InstallSteps steps;
  for (auto _ : state) {
    auto bytes = std::make_shared<const std::string>(read_all(f.package));
    auto staged = updater::stage_package(bytes, f.root, "2.3.0", steps);
    if (!staged) {
      state.SkipWithError(staged.error().c_str());
      break;
    }
    state.PauseTiming();
    fs::remove_all(*staged);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFiles * kFileBytes));
}

void BM_UnzipPackage(benchmark::State& state) {
  const Fixture& f = fixture();
  const fs::path out = f.base / "install" / "unzipped";
  const std::string command = "unzip -q -o '" + f.package.string() + "' -d '" + out.string() + "'";
  bench::tool_rounds(state, command, "unzip failed", out);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFiles * kFileBytes));
}

// Real time throughout: the tools work in child processes, whose CPU time this process does not see.
BENCHMARK(BM_VerifyPackage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_MinisignVerify)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_StagePackage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_UnzipPackage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tessaline::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("verify / minisign -Vm", "BM_VerifyPackage", "BM_MinisignVerify");
  reporter.print_ratio("stage / unzip -q", "BM_StagePackage", "BM_UnzipPackage");
  benchmark::Shutdown();
  return 0;
}
