// A release package of 56 MiB (a ZIP of an install folder, Deflate) signed with the minisign tool,
// with a key pair made in the benchmark's temporary folder: the check of a kept package (read
// from disk and hashed as it is read) through the running program's `updater_check` next to
// `minisign -Vm`, alternated on the same cores; and staging it next to `unzip -q`.

#include <benchmark/benchmark.h>

#include <sched.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <httplib.h>

#include "bench_support.hpp"
#include "serve_program.hpp"
#include "support/json.hpp"
#include "ratio_reporter.hpp"
#include "support/encoding.hpp"
#include "updater/minisign.hpp"
#include "updater/update_package.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

constexpr std::size_t kFiles = 256;
constexpr std::size_t kFileBytes = 256 * 1024;  // 64 MiB unpacked, a package of 56 MiB
constexpr int kVerifyRounds = 5;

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

// The check of a kept package as the updater makes it, in process, for profiling.
void BM_CheckKeptPackage(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.ready) return state.SkipWithError("the minisign tool is missing");
  for (auto _ : state) {
    auto read = updater::check_package_file(f.package, f.key_text, f.signature_text);
    if (!read || !read->verified) return state.SkipWithError("not verified");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(f.package)));
}

// The check through the running program's command, as the title bar's button makes it:
// `updater_check` of a program whose data folder keeps the 56 MiB package of the release the
// release host fake offers, with its signature beside it and the key in the endpoints file.
// Each call asks the fake for the release manifest, finds the kept package, checks it and
// reports "downloaded"; it alternates with `minisign -Vm` of the same package on the same cores.
void BM_CheckThroughCommand(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.ready) return state.SkipWithError("the minisign tool is missing");
  const fs::path home = f.base / "serve-check";
  fs::remove_all(home);
  const fs::path fake_endpoints = home / "fake-endpoints.json";
  fs::create_directories(home);
  cpu_set_t pin;
  CPU_ZERO(&pin);
  ::sched_getaffinity(0, sizeof pin, &pin);
  bench::FakeServicesProcess fakes({"release"}, fake_endpoints);
  // Starting the fakes has been seen to widen this process's pin; the program and the tool must
  // run where the benchmark was pinned.
  ::sched_setaffinity(0, sizeof pin, &pin);
  const std::string host = fakes.urls["release"];
  auto endpoints = json::parse_text(read_all(fake_endpoints));
  if (host.empty() || !endpoints || !endpoints->is_object()) return state.SkipWithError("the release host fake did not start");
  (*endpoints)["release-public-key"] = f.key_text;
  const fs::path endpoints_file = home / "endpoints.json";
  std::ofstream(endpoints_file) << json::to_indented(*endpoints);
  httplib::Client client(host.substr(host.find("//") + 2, host.rfind(':') - host.find("//") - 2),
                         std::stoi(host.substr(host.rfind(':') + 1)));
  auto published = client.Post("/__fake/release", R"({"version":"2.3.0"})", "application/json");
  if (!published || published->status / 100 != 2) return state.SkipWithError("the release could not be published");

  bench::ProgramStart start{.home = home, .endpoints = endpoints_file};
  const fs::path data = bench::data_folder_in(home / "appdata");
  fs::create_directories(data);
  fs::copy_file(f.package, data / "pending_update_2.3.0.bin", fs::copy_options::overwrite_existing);
  std::ofstream(data / "pending_update_2.3.0.bin.sig") << f.signature_text;
  bench::ServeProgram program(start);
  if (!program.started()) return state.SkipWithError("the program did not start");
  std::string last_reply;
  bench::Comparison comparison("update check of a kept 56 MiB package", kVerifyRounds);
  comparison.add("updater_check", [&] {
    return program.measure([&] {
      std::string error;
      auto reply = program.call("updater_check", Json::object(), &error);
      last_reply = reply ? json::to_compact(*reply) : error;
      return reply && reply->is_object() && reply->value("status", std::string()) == "downloaded";
    });
  });
  comparison.add("minisign -Vm", [&] {
    return bench::run_measured({"minisign", "-Vm", f.package.string(), "-p", f.public_key.string(), "-q"});
  });
  comparison.ratio("updater_check", "minisign -Vm");
  comparison.run_in(state);
  if (!comparison.failure().empty()) std::printf("last reply of the check: %s\n", last_reply.c_str());
  std::printf("program peak memory %.1f MiB\n", program.stop().peak_rss_kib / 1024.0);
}

// Staging the package (unpacked beside the install folder, flushed, its program asked for its
// version) next to `unzip -q` of the same archive onto the same disk. No command stages an update
// alone (installing one replaces the running program), so ours runs in process, its CPU time that
// of this process.
void BM_StageAgainstUnzip(benchmark::State& state) {
  const Fixture& f = fixture();
  updater::InstallSteps steps;
  const fs::path out = f.base / "install" / "unzipped";
  bench::Comparison comparison("staging a 56 MiB package", kVerifyRounds);
  comparison.add("stage in process", [&] {
    bench::CommandCost cost;
    const double cpu_before = bench::process_cpu_ms(::getpid());
    Result<fs::path> staged = fail("not run");
    cost.wall_ms = bench::timed_ms([&] {
      auto bytes = std::make_shared<const std::string>(read_all(f.package));
      staged = updater::stage_package(bytes, f.root, "2.3.0", steps);
    });
    cost.cpu_ms = bench::process_cpu_ms(::getpid()) - cpu_before;
    cost.exit_status = staged ? 0 : 1;
    if (staged) fs::remove_all(*staged);
    return cost;
  });
  comparison.add("unzip -q", [&] {
    auto cost = bench::run_measured({"unzip", "-q", "-o", f.package.string(), "-d", out.string()});
    fs::remove_all(out);
    return cost;
  });
  comparison.ratio("stage in process", "unzip -q");
  comparison.run_in(state);
}

// Real time throughout: the tools work in child processes, whose CPU time this process does not see.
BENCHMARK(BM_CheckKeptPackage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CheckThroughCommand)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_StageAgainstUnzip)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
