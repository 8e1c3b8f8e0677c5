// Two computers on one account backing up at the same moment, through the running program as a
// user drives it: two programs (`tessaline --serve`), each with a home and a game folder of its
// own holding small packs (none shared between the two), signed in to one account of the hosted
// fake and connected to one Google Drive fake, call `byos_backup_now` at once; then one pack of
// each changes and both back up at once again. For each run and device: wall time, the program's
// CPU time and peak resident memory during the run, the packs it uploaded, and afterwards how many
// of the snapshots both devices made `byos_list_snapshots` (the list the page shows) names.
// Beside it, one program alone over the first device's library, the same two runs. Each round
// starts fresh fakes and programs, the runs at once and alone taking turns to go first; medians
// with their range.
//
//   taskset -c 10,11 build-release/two_devices_bench
// TESSALINE_BENCH_PACKS sets another number of packs per device (300), TESSALINE_BENCH_ROUNDS of
// rounds (5).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "drive_backups.hpp"
#include "serve_program.hpp"
#include "support/http_client.hpp"
#include "support/json.hpp"

namespace tessaline {
namespace {
using bench::spread;
using bench::from_environment;
namespace fs = std::filesystem;

using bench::work_folder;

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// The second device's packs: the same shape under other folder names, pack names and UUIDs, so
// that the two libraries have no item in common.
void write_other_packs(const fs::path& game, int count) {
  bench::write_small_packs(game, count);
  for (int p = 0; p < count; ++p) {
    const fs::path from = game / "resource_packs" / ("pack" + std::to_string(p));
    const fs::path to = game / "resource_packs" / ("other" + std::to_string(p));
    fs::rename(from, to);
    std::string manifest = read_text(to / "manifest.json");
    replace_all(manifest, "-4000-8000-", "-4000-a000-");
    replace_all(manifest, "-4000-9000-", "-4000-b000-");
    replace_all(manifest, "\"Pack ", "\"Other pack ");
    bench::write_bytes(to / "manifest.json", manifest);
  }
}

// One computer: its home, game folder and temporary folder (on /dev/shm where there is one, so
// that the archives it holds there are not counted as its writes), and the program running there
// signed in and connected to Google Drive.
class Device {
 public:
  Device(const fs::path& home, const std::string& name) : home_(home) {
    std::error_code ignored;
    fs::remove_all(home_, ignored);
    game_ = bench::game_folder_in(home_ / "appdata");
    fs::create_directories(bench::data_folder_in(home_ / "appdata"));
    std::error_code shm_error;
    tmpdir_ = fs::is_directory("/dev/shm", shm_error)
                  ? fs::path("/dev/shm") / ("tessaline-two-devices-" + std::to_string(getpid()) + "-" + name)
                  : home_;
  }
  ~Device() {
    if (program_) program_->stop();
    std::error_code ignored;
    fs::remove_all(home_, ignored);
    if (tmpdir_ != home_) fs::remove_all(tmpdir_, ignored);
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  const fs::path& game() const { return game_; }
  bench::ServeProgram& program() { return *program_; }

  // Starts the program against the running fakes, signs it in and connects Google Drive through
  // the connection service's page, backups by hand only: empty once connected, else what failed.
  std::string connect(const bench::FakeServicesProcess& fakes, const fs::path& endpoints) {
    const std::string hosted = fakes.urls.at("hosted-backend");
    program_ = std::make_unique<bench::ServeProgram>(bench::ProgramStart{
        .home = home_,
        .tmpdir = tmpdir_,
        .endpoints = endpoints,
        .env = {"MAIN_VITE_SUPABASE_URL=" + hosted, "MAIN_VITE_SUPABASE_PUBLISHABLE_KEY=test-publishable-key"}});
    if (!program_->started()) return "the program did not start: " + program_->errors();
    return bench::connect_google_drive(*program_);
  }

 private:
  fs::path home_;
  fs::path game_;
  fs::path tmpdir_;
  std::unique_ptr<bench::ServeProgram> program_;
};

// fake_services with the hosted back end and Google Drive, the account both devices sign in to
// added.
struct Fakes {
  explicit Fakes(const fs::path& folder) : endpoints(folder / "endpoints.json") {
    fs::create_directories(folder);
    process = std::make_unique<bench::FakeServicesProcess>(std::vector<std::string>{"hosted-backend", "google-drive"},
                                                          endpoints);
    const auto hosted = process->urls.find("hosted-backend");
    if (hosted == process->urls.end() || !process->urls.contains("google-drive")) {
      error = "fake_services did not start";
      return;
    }
    error = bench::add_bench_account(hosted->second);
  }
  fs::path endpoints;
  std::unique_ptr<bench::FakeServicesProcess> process;
  std::string error;
};

struct RunCost {
  double ms = 0;
  double cpu_ms = 0;
  long peak_kib = 0;
  int uploaded = 0;
  bool success = false;
  std::string snapshot_id;
  std::string message;
};

// One `byos_backup_now` of the program, started once `start` opens.
RunCost backup_now(bench::ServeProgram& program, std::latch& start) {
  RunCost cost;
  program.reset_peak_rss();
  start.arrive_and_wait();
  const double cpu_before = program.cpu_ms();
  std::string error;
  std::optional<Json> reply;
  cost.ms = bench::timed_ms([&] { reply = program.call("byos_backup_now", Json::object(), &error); });
  cost.cpu_ms = program.cpu_ms() - cpu_before;
  cost.peak_kib = program.usage().peak_rss_kib;
  if (!reply || !reply->is_object()) {
    cost.message = error;
    return cost;
  }
  cost.success = reply->value("success", false);
  cost.uploaded = reply->value("uploaded", 0);
  cost.snapshot_id = reply->value("snapshotId", std::string());
  cost.message = reply->value("message", std::string());
  return cost;
}

// The snapshot ids the page's list names, as the program answers it.
std::set<std::string> listed_snapshots(bench::ServeProgram& program) {
  std::set<std::string> ids;
  auto rows = program.call("byos_list_snapshots");
  if (rows && rows->is_array())
    for (const auto& row : *rows)
      if (row.is_object()) ids.insert(row.value("snapshotId", std::string()));
  return ids;
}

// A new content for one file of the pack.
void change_pack(const fs::path& pack, std::mt19937_64& random, int run) {
  std::string bytes(4096, '\0');
  bench::fill_game_bytes(bytes, random, run);
  bench::write_bytes(pack / "1.json", bytes);
}

constexpr int kRuns = 2;  // the first backup, then one changed pack
const char* const kRunNames[kRuns] = {"first backup", "one pack changed"};

struct Round {
  RunCost together[kRuns][2];  // devices A and B at once
  RunCost alone[kRuns];        // device A by itself
  int made[kRuns] = {};        // snapshots both devices made up to that run
  int listed[kRuns] = {};      // of them, listed by both programs afterwards
  std::string error;
};

// The two runs of both devices at once (`together`), or of the first device alone, in fresh fakes.
void backups(Round& out, const fs::path& folder, int packs, int round, bool together) {
  Fakes fakes(folder / "fakes");
  if (!fakes.error.empty()) {
    out.error = fakes.error;
    return;
  }
  const std::string tag = (together ? "-" : "-alone-") + std::to_string(round);
  std::vector<std::unique_ptr<Device>> devices;
  devices.push_back(std::make_unique<Device>(folder / "a", "a" + tag));
  bench::write_small_packs(devices[0]->game(), packs);
  if (together) {
    devices.push_back(std::make_unique<Device>(folder / "b", "b" + tag));
    write_other_packs(devices[1]->game(), packs);
  }
  for (auto& device : devices)
    if (auto failed = device->connect(*fakes.process, fakes.endpoints); !failed.empty()) {
      out.error = failed;
      return;
    }
  std::mt19937_64 random(round + 11);
  std::set<std::string> made;
  for (int run = 0; run < kRuns; ++run) {
    if (run > 0)
      for (std::size_t d = 0; d < devices.size(); ++d)
        change_pack(devices[d]->game() / "resource_packs" / ((d == 0 ? "pack" : "other") + std::to_string(run)), random,
                    run);
    RunCost* costs = together ? out.together[run] : &out.alone[run];
    std::latch start(static_cast<std::ptrdiff_t>(devices.size()) + 1);
    std::vector<std::thread> calls;
    for (std::size_t d = 0; d < devices.size(); ++d)
      calls.emplace_back([&, d] { costs[d] = backup_now(devices[d]->program(), start); });
    start.arrive_and_wait();
    for (auto& call : calls) call.join();
    if (!together) continue;
    for (std::size_t d = 0; d < devices.size(); ++d)
      if (costs[d].success && !costs[d].snapshot_id.empty()) made.insert(costs[d].snapshot_id);
    // Listed only when the pages of both devices show it.
    const auto seen_a = listed_snapshots(devices[0]->program());
    const auto seen_b = listed_snapshots(devices[1]->program());
    out.made[run] = static_cast<int>(made.size());
    for (const auto& id : made) out.listed[run] += seen_a.contains(id) && seen_b.contains(id);
  }
}

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

void print_row(const char* run, const char* device, const std::vector<const RunCost*>& costs) {
  std::vector<double> ms, cpu, peak, uploaded;
  int failed = 0;
  for (const RunCost* cost : costs) {
    ms.push_back(cost->ms);
    cpu.push_back(cost->cpu_ms);
    peak.push_back(mib(cost->peak_kib));
    uploaded.push_back(cost->uploaded);
    failed += !cost->success;
  }
  std::printf("  %-18s %-8s %-22s %-22s %-19s %-14s %d\n", run, device, spread(ms, "%.0f (%.0f-%.0f)").c_str(),
              spread(cpu, "%.0f (%.0f-%.0f)").c_str(), spread(peak, "%.1f (%.1f-%.1f)").c_str(),
              spread(uploaded, "%.0f (%.0f-%.0f)").c_str(), failed);
}

void BM_TwoDevicesAtOnce(benchmark::State& state) {
  const std::string cores = bench::pinned_cores();
  const int packs = from_environment("TESSALINE_BENCH_PACKS", 300);
  const int rounds = from_environment("TESSALINE_BENCH_ROUNDS", 5);
  std::vector<Round> done;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      Round result;
      const fs::path folder = work_folder() / ("two-devices-" + std::to_string(round));
      // Taking turns to go first, so that a drift of the machine weighs on both sides alike.
      for (int side = 0; side < 2 && result.error.empty(); ++side) {
        const bool together = (side + round) % 2 == 0;
        backups(result, folder / (together ? "at-once" : "alone"), packs, round, together);
      }
      std::error_code ignored;
      fs::remove_all(folder, ignored);
      if (!result.error.empty()) return state.SkipWithError(result.error.c_str());
      done.push_back(std::move(result));
    }
  }
  std::printf("cores %s: %d packs on each of two devices (one account, one Google Drive fake), backed up at once "
              "through byos_backup_now, beside one device alone with the first library; median (range) of %d rounds\n",
              cores.c_str(), packs, rounds);
  std::printf("  %-18s %-8s %-22s %-22s %-19s %-14s %s\n", "run", "device", "wall ms", "CPU ms", "peak MiB",
              "uploaded", "failed");
  for (int run = 0; run < kRuns; ++run) {
    std::vector<const RunCost*> a, b, by_itself;
    for (const auto& round : done) {
      a.push_back(&round.together[run][0]);
      b.push_back(&round.together[run][1]);
      by_itself.push_back(&round.alone[run]);
    }
    print_row(kRunNames[run], "A", a);
    print_row("", "B", b);
    print_row("", "A alone", by_itself);
  }
  for (int run = 0; run < kRuns; ++run) {
    int complete = 0;
    std::string per_round;
    for (const auto& round : done) {
      complete += round.listed[run] == round.made[run] && round.made[run] == 2 * (run + 1);
      per_round += (per_round.empty() ? "" : ", ") + std::to_string(round.listed[run]) + "/" +
                   std::to_string(round.made[run]);
    }
    std::printf("  after \"%s\" at once: every snapshot listed on both devices in %d of %zu rounds (listed/made: "
                "%s)\n",
                kRunNames[run], complete, done.size(), per_round.c_str());
    state.counters[run == 0 ? "complete_after_first" : "complete_after_change"] = complete;
  }
  for (const auto& round : done)
    for (int run = 0; run < kRuns; ++run)
      for (const RunCost* cost : {&round.together[run][0], &round.together[run][1], &round.alone[run]})
        if (!cost->success) {
          std::printf("  a failed run said: %s\n", cost->message.c_str());
          std::fflush(stdout);
          return;
        }
  std::fflush(stdout);
}

BENCHMARK(BM_TwoDevicesAtOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline

BENCHMARK_MAIN();
