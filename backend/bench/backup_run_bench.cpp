// Whole backup runs through the Google Drive client to the Drive fake on loopback
// (`fake_services`, a process of its own), over a generated library of about 1 GB of worlds
// (40 worlds of 100 files of 256 KiB, half text-like and half random, and 200 small packs;
// TESSALINE_BENCH_LIBRARY_MIB sets another size).
//
// The first backup (every item packaged, hashed, uploaded, the manifests and indexes written)
// runs next to what the standard tools do for the same job, each in one process: `zip -q -r -6
// -X` of the library into one archive, `openssl dgst -sha256` of it, and one `curl -T` of it to
// a resumable session of the same fake. The two sides run alternately, 3 rounds each, each round
// against a fresh fake; the medians, their ratio and the bytes each side uploaded are printed.
// The unchanged second run runs alternately with a stat-only `find -printf` walk of the tree,
// and a world changed in one file reports the bytes its second run sent. First backups of 500
// and 5,000 small packs give the time per item at both sizes; a library with one large world
// first gives the run's peak memory and the most temporary space its archives took. The first
// backups of small packs are also measured through the running program's `byos_backup_now`:
// time and CPU per item at 2,000 and 10,000 packs, bytes written to the data folder per item,
// memory before, at the peak and after, and the bytes a one-file change then sends, fetches and
// writes to the data folder.
// The program's temporary folder is on /dev/shm there when it exists: the item archives it holds
// in memory up to a bound and spills beyond it are not the data folder's writes.

#include <benchmark/benchmark.h>

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "backup/providers/provider_config.hpp"
#include "backup/run/item_scan.hpp"
#include "backup/run/run.hpp"
#include "backup/state_store.hpp"
#include "backup_library.hpp"
#include "bench_support.hpp"
#include "drive_backups.hpp"
#include "serve_program.hpp"
#include "settings/settings.hpp"
#include "support/http_client.hpp"
#include "support/sleeper.hpp"
#include "support/task_pool.hpp"
#include "support/time.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

using namespace bench::backup_library;
using bench::work_folder;

constexpr int kRounds = 3;
std::uint64_t library_mib() {
  const char* text = std::getenv("TESSALINE_BENCH_LIBRARY_MIB");
  const long long value = text ? std::atoll(text) : 0;
  return value > 0 ? static_cast<std::uint64_t>(value) : 1024;
}

fs::path game_root() { return work_folder() / "com.mojang"; }

// Made once, before any timing; making it also warms the page cache for both sides.
const Library& library() {
  static const Library made = [] {
    Shape shape;
    shape.worlds = static_cast<int>(
        std::max<std::uint64_t>(1, (library_mib() << 20) / (shape.world_files * shape.world_file_size)));
    return generate(game_root(), shape);
  }();
  return made;
}

// The pool items are packaged on, as the application's blocking pool.
TaskPool& pool() {
  static TaskPool made(64, 2);
  return made;
}

// A backup service with its own fresh Drive fake.
struct Backups {
  bench::FakeServicesProcess fake{{"google-drive"}};
  std::shared_ptr<backup::ByosService> service;
  backup::BackupRunPorts ports;
  std::shared_ptr<CountingDrive> provider;  // the last run's

  explicit Backups(std::vector<backup::BackupScanItem> items) {
    auto settings = std::make_shared<ByosSettingsPort>();
    ByosCloudSettings enabled;
    enabled.enabled = true;
    settings->store_byos_settings(enabled);
    // A data folder of its own, as the program has: the run keeps its copies of manifests there.
    static int made = 0;
    auto state = backup::load_byos_state(work_folder() / ("data-" + std::to_string(++made)) /
                                         std::string(backup::kStateFileName));
    (void)backup::update_byos_state(*state, [](backup::BackupStoreState& s) {
      s.active_provider = ByosProvider::google_drive;
    });
    service = backup::ByosService::create({.state = state, .settings = settings});
    service->set_minecraft_root_path(game_root().string());
    ports.provider = [this]() -> Result<std::shared_ptr<backup::CloudStorageProvider>> {
      provider = std::make_shared<CountingDrive>(url());
      return std::shared_ptr<backup::CloudStorageProvider>(provider);
    };
    ports.list_candidates = [items = std::move(items)](const std::string&) { return items; };
    ports.signed_in = [] { return true; };
    ports.archive.temp_dir = work_folder();
    ports.spawn = [](std::function<void()> task) { return pool().post(std::move(task)); };
  }
  std::string url() { return fake.urls["google-drive"]; }
  bool ready() const { return fake.urls.contains("google-drive"); }
  ByosBackupNowResult run() { return backup::start_backup_run(*service, ports, "manual", false); }
  std::uint64_t uploaded() const { return provider ? provider->uploaded.load() : 0; }
};

// The reference of one round: zip, hash and one upload of the library, with the session opened
// before the timing. Gives the milliseconds, or a negative number when a tool failed.
double reference_round(const std::string& url, std::uint64_t& uploaded) {
  const fs::path archive = work_folder() / "library.zip";
  http::Client http;
  auto opened = http.send(http::post(url + "/upload/drive/v3/files?uploadType=resumable")
                              .bearer(kToken)
                              .json({{"name", "library.zip"}, {"parents", Json::array({"root"})}}));
  if (!opened || !opened->header("location")) return -1;
  const std::string session(*opened->header("location"));
  const std::string zip = "'" + archive.string() + "'";
  const std::string script = "cd '" + game_root().string() + "' && zip -q -r -6 -X " + zip +
                             " . && openssl dgst -sha256 " + zip + " > /dev/null && size=$(stat -c %s " + zip +
                             ") && curl -sf -o /dev/null -T " + zip +
                             " -H \"Content-Range: bytes 0-$((size - 1))/$size\" '" + session + "'";
  bool done = false;
  const double ms = bench::timed_ms([&] { done = bench::run_shell(script); });
  std::error_code ec;
  uploaded = fs::file_size(archive, ec);
  fs::remove(archive, ec);
  return done ? ms : -1;
}

double mib(std::uint64_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

// The run after the first one, kept for the unchanged runs.
std::unique_ptr<Backups>& committed() {
  static std::unique_ptr<Backups> kept;
  return kept;
}

void BM_FirstBackupAgainstTools(benchmark::State& state) {
  const Library& lib = library();
  std::vector<double> ours, theirs;
  std::uint64_t ours_bytes = 0, theirs_bytes = 0;
  const long before = bench::peak_rss_kib();
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      committed().reset();
      auto backups = std::make_unique<Backups>(lib.items);
      if (!backups->ready()) {
        state.SkipWithError("fake_services did not start");
        return;
      }
      ByosBackupNowResult result;
      ours.push_back(bench::timed_ms([&] { result = backups->run(); }));
      if (!result.success || result.uploaded != lib.items.size()) {
        state.SkipWithError(result.message.c_str());
        return;
      }
      ours_bytes = backups->uploaded();
      committed() = std::move(backups);

      bench::FakeServicesProcess fake({"google-drive"});
      const double ms = reference_round(fake.urls["google-drive"], theirs_bytes);
      if (ms < 0) {
        state.SkipWithError("zip, openssl or curl failed");
        return;
      }
      theirs.push_back(ms);
    }
  }
  const double ours_ms = bench::median(ours), theirs_ms = bench::median(theirs);
  state.counters["backup_median_ms"] = ours_ms;
  state.counters["tools_median_ms"] = theirs_ms;
  state.counters["ratio"] = ours_ms / theirs_ms;
  state.counters["library_MiB"] = mib(lib.bytes);
  state.counters["uploaded_MiB"] = mib(ours_bytes);
  state.counters["tools_uploaded_MiB"] = mib(theirs_bytes);
  state.counters["peak_rss_growth_MiB"] = static_cast<double>(bench::peak_rss_kib() - before) / 1024.0;
  std::printf(
      "first backup of %.0f MiB (%zu items) / zip -6 + openssl dgst -sha256 + curl upload: %.0f ms / %.0f ms "
      "(medians of %d alternated rounds), ratio %.2f (limit 1.20); uploaded %.1f MiB / %.1f MiB\n",
      mib(lib.bytes), lib.items.size(), ours_ms, theirs_ms, kRounds, ours_ms / theirs_ms, mib(ours_bytes),
      mib(theirs_bytes));
  for (std::size_t round = 0; round < ours.size() && round < theirs.size(); ++round)
    std::printf("  round %zu: %.0f ms / %.0f ms\n", round + 1, ours[round], theirs[round]);
  std::fflush(stdout);
}

void BM_UnchangedBackupAgainstFind(benchmark::State& state) {
  if (!committed()) {
    state.SkipWithError("the first backup did not run");
    return;
  }
  const std::string find = "find '" + game_root().string() + "' -printf '%T@ %s\\n' > /dev/null";
  std::vector<double> ours, theirs;
  std::uint64_t sent = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      ByosBackupNowResult result;
      ours.push_back(bench::timed_ms([&] { result = committed()->run(); }));
      if (!result.success || result.snapshot_id) {
        state.SkipWithError(result.message.c_str());
        return;
      }
      sent += committed()->uploaded();
      bool found = true;
      theirs.push_back(bench::timed_ms([&] { found = bench::run_shell(find); }));
      if (!found) {
        state.SkipWithError("find failed");
        return;
      }
    }
  }
  const double ours_ms = bench::median(ours), theirs_ms = bench::median(theirs);
  state.counters["unchanged_median_ms"] = ours_ms;
  state.counters["find_median_ms"] = theirs_ms;
  state.counters["ratio"] = ours_ms / theirs_ms;
  state.counters["uploaded_bytes"] = static_cast<double>(sent);
  std::printf("unchanged backup / find -printf: %.0f ms / %.0f ms (medians of %d alternated rounds), ratio %.2f; "
              "uploaded %llu bytes\n",
              ours_ms, theirs_ms, kRounds, ours_ms / theirs_ms, static_cast<unsigned long long>(sent));
  std::fflush(stdout);
}

// One world of 20 MiB that does not compress, backed up, then changed in one file and backed
// up again: the second run's bytes sent, which the world's archive should account for once.
void BM_ChangedWorldBackup(benchmark::State& state) {
  const fs::path world = work_folder() / "changed-world" / "minecraftWorlds" / "big";
  std::mt19937_64 random(84);
  auto noise = [&](std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
      const std::uint64_t value = random();
      std::memcpy(bytes.data() + i, &value, 8);
    }
    return bytes;
  };
  for (int i = 0; i < 20; ++i) bench::write_bytes(world / "db" / (std::to_string(i) + ".ldb"), noise(1 << 20));
  Backups backups({scan_item(world, "minecraftWorlds", BackupItemType::world, 0)});
  if (!backups.ready()) {
    state.SkipWithError("fake_services did not start");
    return;
  }
  if (auto first = backups.run(); !first.success) state.SkipWithError(first.message.c_str());
  std::vector<double> times;
  std::uint64_t sent = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      bench::write_bytes(world / "db" / "0.ldb", noise(1 << 20));
      ByosBackupNowResult result;
      times.push_back(bench::timed_ms([&] { result = backups.run(); }));
      if (!result.success || result.uploaded != 1) {
        state.SkipWithError(result.message.c_str());
        return;
      }
      sent = backups.uploaded();
    }
  }
  state.counters["changed_median_ms"] = bench::median(times);
  state.counters["world_MiB"] = 20.0;
  state.counters["uploaded_MiB"] = mib(sent);
  std::printf("changed 20 MiB world: %.0f ms (median of %d rounds); uploaded %.1f MiB\n", bench::median(times),
              kRounds, mib(sent));
  std::fflush(stdout);
  std::error_code ignored;
  fs::remove_all(work_folder() / "changed-world", ignored);
}

// The kernel's high-water mark of this process's resident memory starts over.
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// That mark, and the resident memory now, in KiB.
long status_kib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  return 0;
}

// Small packs only: `count` packs of four files of 4 KiB, made once per count.
std::vector<backup::BackupScanItem> small_packs(int count) {
  const fs::path root = work_folder() / ("packs-" + std::to_string(count)) / "resource_packs";
  std::mt19937_64 random(count);
  std::string bytes(4096, '\0');
  std::vector<backup::BackupScanItem> items;
  for (int p = 0; p < count; ++p) {
    const fs::path pack = root / ("pack" + std::to_string(p));
    for (int i = 0; i < 4; ++i) {
      bench::fill_game_bytes(bytes, random, i);
      bench::write_bytes(pack / (std::to_string(i) + ".json"), bytes);
    }
    items.push_back(scan_item(pack, "resource_packs", BackupItemType::resource, p));
  }
  return items;
}

// A first backup of 500 and of 5,000 small packs: the time per item should not grow with the
// number of items (limit 1.3×).
void BM_PerItemCostAtTwoSizes(benchmark::State& state) {
  std::vector<std::pair<int, double>> per_item;
  for (auto _ : state) {
    for (const int count : {500, 5000}) {
      auto items = small_packs(count);
      Backups backups(items);
      if (!backups.ready()) {
        state.SkipWithError("fake_services did not start");
        return;
      }
      ByosBackupNowResult result;
      const double ms = bench::timed_ms([&] { result = backups.run(); });
      if (!result.success || result.uploaded != items.size()) {
        state.SkipWithError(result.message.c_str());
        return;
      }
      per_item.emplace_back(count, ms / count);
      std::error_code ignored;
      fs::remove_all(work_folder() / ("packs-" + std::to_string(count)), ignored);
    }
  }
  const double ratio = per_item[1].second / per_item[0].second;
  state.counters["ms_per_item_500"] = per_item[0].second;
  state.counters["ms_per_item_5000"] = per_item[1].second;
  state.counters["ratio"] = ratio;
  std::printf("first backup of small packs: %.2f ms per item at 500, %.2f ms per item at 5,000; ratio %.2f "
              "(limit 1.30)\n",
              per_item[0].second, per_item[1].second, ratio);
  std::fflush(stdout);
}

struct CommandBackup {
  double ms = 0;
  double cpu_ms = 0;
  std::uint64_t written_to_files = 0;  // by the program during the first backup
  long rss_start_kib = 0;              // before the first backup
  long rss_peak_kib = 0;               // during it
  long rss_after_kib = 0;              // once it answered
  // The backup after one file of one pack changed: what the fake received and sent, and its time.
  std::uint64_t change_up = 0;
  std::uint64_t change_down = 0;
  std::uint64_t change_written = 0;  // to files
  double change_ms = 0;
  std::string error;  // empty when both backups succeeded with every item
};

// A first backup of `count` small packs through the program, as a user does it: signed in on the
// hosted back end's fake, Google Drive connected through the connection service's page, then
// `byos_backup_now` timed alone; then one file of one pack changed and backed up again.
CommandBackup backup_through_command(int count) {
  CommandBackup out;
  bench::DriveBackups backups(work_folder() / ("serve-backup-" + std::to_string(count)), count, std::to_string(count));
  if (!backups.error().empty()) {
    out.error = backups.error();
    return out;
  }
  bench::ServeProgram& program = backups.program();
  const fs::path game = backups.game();
  http::Client http;
  std::string error;
  auto backup = [&](int expected) -> std::optional<std::string> {
    auto reply = program.call("byos_backup_now", Json::object(), &error);
    if (!reply || !reply->is_object() || !reply->value("success", false) || reply->value("uploaded", 0) != expected)
      return "the backup failed: " + (reply ? json::to_compact(*reply) : error);
    return std::nullopt;
  };
  std::optional<std::string> failed;
  out.rss_start_kib = bench::resident_kib(program.pid());
  program.reset_peak_rss();
  const double cpu_before = program.usage().cpu_ms();
  const auto io_before = bench::process_io(program.pid());
  out.ms = bench::timed_ms([&] { failed = backup(count); });
  out.cpu_ms = program.usage().cpu_ms() - cpu_before;
  out.written_to_files = bench::process_io(program.pid()).written_to_files - io_before.written_to_files;
  out.rss_peak_kib = program.usage().peak_rss_kib;
  // What it still holds once its work is done, the status it sends included.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  out.rss_after_kib = bench::resident_kib(program.pid());
  if (failed) {
    out.error = *failed;
    return out;
  }

  std::mt19937_64 random(count + 1);
  std::string bytes(4096, '\0');
  bench::fill_game_bytes(bytes, random, 1);
  bench::write_bytes(game / "resource_packs" / "pack0" / "1.json", bytes);
  const std::string drive = backups.drive_url();
  (void)http.send(http::post(drive + "/__fake/clear"));
  const auto change_io_before = bench::process_io(program.pid());
  out.change_ms = bench::timed_ms([&] { failed = backup(1); });
  out.change_written = bench::process_io(program.pid()).written_to_files - change_io_before.written_to_files;
  // What the Drive fake received (request bodies) and sent (the files it was asked for).
  if (auto listed = http.send(http::get(drive + "/__fake/requests")); listed && listed->status == 200) {
    auto requests = json::parse_text(listed->body);
    for (const auto& request : requests && requests->is_array() ? *requests : Json::array()) {
      out.change_up += request.value("bodySize", std::uint64_t{0});
      const std::string path = request.value("path", std::string());
      if (request.value("method", std::string()) != "GET" || request.value("query", std::string()).find("alt=media") ==
                                                                 std::string::npos)
        continue;
      // Fetched again with the program's own access, which the fake takes, to count its bytes.
      std::string authorization;
      if (request.contains("headers") && request["headers"].is_object())
        for (const auto& [name, value] : request["headers"].items())
          if (value.is_string() && (name == "Authorization" || name == "authorization"))
            authorization = value.get<std::string>();
      auto file = http.send(http::get(drive + path + "?alt=media").header("Authorization", authorization));
      if (file && file->status == 200) out.change_down += file->body.size();
    }
  }
  if (failed) out.error = "the changed run: " + *failed;
  return out;
}

// The first backups of 2,000 and of 10,000 small packs through the program's command: the time
// and the program's CPU per item at both sizes (limit 1.3x), what it wrote to its files per item,
// its memory before, at the peak of (at 10,000 within 96 MiB) and after the run (after-run within
// 64 MiB of the start), and what a one-file change then sent and fetched (at the Drive fake:
// request bodies, and the files it was asked for).
void BM_PerItemCostThroughCommand(benchmark::State& state) {
  constexpr int kSmall = 2000;
  constexpr int kLarge = 5 * kSmall;
  // The pin it was started with; told again at the end, in case something outside changed it.
  const std::string cores = bench::pinned_cores();
  std::vector<std::pair<int, CommandBackup>> runs;
  for (auto _ : state) {
    for (const int count : {kSmall, kLarge}) {
      CommandBackup run = backup_through_command(count);
      if (!run.error.empty()) return state.SkipWithError(run.error.c_str());
      runs.emplace_back(count, std::move(run));
    }
  }
  auto per_item = [](const std::pair<int, CommandBackup>& run) { return run.second.ms / run.first; };
  auto cpu_per_item = [](const std::pair<int, CommandBackup>& run) { return run.second.cpu_ms / run.first; };
  const double ratio = per_item(runs[1]) / per_item(runs[0]);
  const double cpu_ratio = cpu_per_item(runs[1]) / cpu_per_item(runs[0]);
  const CommandBackup& large = runs[1].second;
  state.counters["ms_per_item_" + std::to_string(kSmall)] = per_item(runs[0]);
  state.counters["ms_per_item_" + std::to_string(kLarge)] = per_item(runs[1]);
  state.counters["ratio"] = ratio;
  state.counters["cpu_ratio"] = cpu_ratio;
  std::printf("cores %s: first backup of small packs (4 files each) through byos_backup_now\n",
              (cores + (bench::pinned_cores() == cores ? "" : ", then " + bench::pinned_cores())).c_str());
  for (const auto& [count, run] : runs) {
    std::printf("  %5d items: %.0f ms, %.2f ms per item (CPU %.2f ms), %.1f KiB written to the data folder per item; "
                "RSS %.1f MiB at the start, %.1f MiB at the peak (%+.1f MiB), %.1f MiB after (%+.1f MiB); one-file "
                "change: %.1f KiB up, %.1f KiB down, %.1f KiB written, %.0f ms\n",
                count, run.ms, run.ms / count, run.cpu_ms / count, run.written_to_files / 1024.0 / count,
                run.rss_start_kib / 1024.0, run.rss_peak_kib / 1024.0, (run.rss_peak_kib - run.rss_start_kib) / 1024.0,
                run.rss_after_kib / 1024.0, (run.rss_after_kib - run.rss_start_kib) / 1024.0, run.change_up / 1024.0,
                run.change_down / 1024.0, run.change_written / 1024.0, run.change_ms);
    const std::string at = "_" + std::to_string(count);
    state.counters["written_KiB_per_item" + at] = run.written_to_files / 1024.0 / count;
    state.counters["rss_peak_MiB" + at] = run.rss_peak_kib / 1024.0;
    state.counters["rss_after_growth_MiB" + at] = (run.rss_after_kib - run.rss_start_kib) / 1024.0;
    state.counters["change_up_KiB" + at] = run.change_up / 1024.0;
    state.counters["change_down_KiB" + at] = run.change_down / 1024.0;
    state.counters["change_written_KiB" + at] = run.change_written / 1024.0;
  }
  std::printf("  per item, %d against %d: wall %.2f, CPU %.2f (limit 1.30); peak RSS at %d %.1f MiB (limit 96); "
              "after-run RSS growth at %d %.1f MiB (limit 64)\n",
              kLarge, kSmall, ratio, cpu_ratio, kLarge, large.rss_peak_kib / 1024.0, kLarge,
              (large.rss_after_kib - large.rss_start_kib) / 1024.0);
  std::fflush(stdout);
}

// One large world first in item order (it finishes last) and 400 packs of 300 KB that do not
// compress after it: the run's peak memory above what it started with, and the most the item
// archives held in the temporary folder at once, sampled every 5 ms.
void BM_PeakMemoryWithALargeItemFirst(benchmark::State& state) {
  const fs::path root = work_folder() / "large-first";
  std::mt19937_64 random(97);
  auto noise = [&](std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
      const std::uint64_t value = random();
      std::memcpy(bytes.data() + i, &value, 8);
    }
    return bytes;
  };
  std::vector<backup::BackupScanItem> items;
  const fs::path world = root / "minecraftWorlds" / "large";
  for (int i = 0; i < 128; ++i) bench::write_bytes(world / "db" / (std::to_string(i) + ".ldb"), noise(1 << 20));
  items.push_back(scan_item(world, "minecraftWorlds", BackupItemType::world, 0));
  for (int p = 0; p < 400; ++p) {
    const fs::path pack = root / "resource_packs" / ("pack" + std::to_string(p));
    bench::write_bytes(pack / "textures" / "atlas.png", noise(300'000));
    items.push_back(scan_item(pack, "resource_packs", BackupItemType::resource, p + 1));
  }
  const fs::path temp = work_folder() / "large-first-tmp";
  fs::create_directories(temp);
  Backups backups(items);
  backups.ports.archive.temp_dir = temp;
  if (!backups.ready()) {
    state.SkipWithError("fake_services did not start");
    return;
  }
  std::atomic<bool> running = true;
  std::atomic<std::uint64_t> most_temp = 0;
  std::thread sampler([&] {
    while (running) {
      std::uint64_t used = 0;
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(temp, ec)) used += entry.file_size(ec);
      most_temp = std::max<std::uint64_t>(most_temp, used);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const long start_kib = status_kib("VmRSS:");
  reset_peak_rss();
  ByosBackupNowResult result;
  double ms = 0;
  for (auto _ : state) ms = bench::timed_ms([&] { result = backups.run(); });
  const long peak_kib = status_kib("VmHWM:");
  running = false;
  sampler.join();
  if (!result.success || result.uploaded != items.size()) {
    state.SkipWithError(result.message.c_str());
    return;
  }
  const double growth = static_cast<double>(peak_kib - start_kib) / 1024.0;
  state.counters["peak_growth_MiB"] = growth;
  state.counters["temp_peak_MiB"] = mib(most_temp);
  state.counters["run_ms"] = ms;
  std::printf("large world (128 MiB) first, then 400 packs of 300 KB, %u cores: peak memory +%.1f MiB over the "
              "run's start, temporary space at most %.1f MiB, %.0f ms\n",
              static_cast<unsigned>(backup::default_packaging_tasks()), growth, mib(most_temp), ms);
  std::fflush(stdout);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  fs::remove_all(temp, ignored);
}

// A library of 80,000 small files (40 worlds of 2,000), backed up once, then changed in one file
// per run until retention prunes: the bytes each changed run sends and fetches, retention pass
// included, against the changed world's archive and file list. The manifest should stay a few
// hundred bytes per item; what grows with the library's files is only the one list sent.
void BM_OneFileChangeInALargeLibrary(benchmark::State& state) {
  constexpr int kWorlds = 40;
  constexpr int kFiles = 2000;
  constexpr int kChangedRuns = 12;  // past the default retention count of 10
  const fs::path root = work_folder() / "large-library";
  std::vector<backup::BackupScanItem> items;
  std::mt19937_64 random(97);
  std::string bytes(512, '\0');
  for (int w = 0; w < kWorlds; ++w) {
    const fs::path world = root / "minecraftWorlds" / ("w" + std::to_string(w));
    for (int i = 0; i < kFiles; ++i) {
      bench::fill_game_bytes(bytes, random, i);
      bench::write_bytes(world / "db" / (std::to_string(i) + ".ldb"), bytes);
    }
    items.push_back(scan_item(world, "minecraftWorlds", BackupItemType::world, w));
  }
  Backups backups(items);
  if (!backups.ready()) {
    state.SkipWithError("fake_services did not start");
    return;
  }
  if (auto first = backups.run(); !first.success) {
    state.SkipWithError(first.message.c_str());
    return;
  }
  std::vector<double> times;
  std::uint64_t up = 0, down = 0, archive = 0, list = 0, manifest = 0;
  for (auto _ : state) {
    for (int round = 0; round < kChangedRuns; ++round) {
      const fs::path world = root / "minecraftWorlds" / ("w" + std::to_string(round % kWorlds));
      bench::fill_game_bytes(bytes, random, round);
      bench::write_bytes(world / "db" / "0.ldb", bytes);
      ByosBackupNowResult result;
      times.push_back(bench::timed_ms([&] { result = backups.run(); }));
      if (!result.success || result.uploaded != 1) {
        state.SkipWithError(result.message.c_str());
        return;
      }
      up = backups.provider->uploaded.load();
      down = backups.provider->downloaded.load();
      archive = backups.provider->uploaded_to("", ".mcworld");
      list = backups.provider->uploaded_to("versions/", ".json");
      manifest = backups.provider->uploaded_to("v2/manifests/");
    }
  }
  state.counters["changed_median_ms"] = bench::median(times);
  state.counters["uploaded_KiB"] = up / 1024.0;
  state.counters["downloaded_KiB"] = down / 1024.0;
  state.counters["manifest_bytes"] = static_cast<double>(manifest);
  std::printf(
      "one-file change in %d files (%d worlds), run %d of %d with retention at 10 snapshots: %.0f ms (median); "
      "uploaded %.1f KiB (archive %.1f KiB, its list %.1f KiB, manifest %llu bytes, the index the rest), "
      "downloaded %.1f KiB (the indexes, and manifests this device holds no matching copy of)\n",
      kWorlds * kFiles, kWorlds, kChangedRuns, kChangedRuns, bench::median(times), up / 1024.0, archive / 1024.0,
      list / 1024.0, static_cast<unsigned long long>(manifest), down / 1024.0);
  std::fflush(stdout);
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

// Real time: the tools and the fake work in child processes, whose CPU time this one does not see.
BENCHMARK(BM_FirstBackupAgainstTools)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnchangedBackupAgainstFind)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChangedWorldBackup)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PerItemCostAtTwoSizes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PerItemCostThroughCommand)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakMemoryWithALargeItemFirst)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneFileChangeInALargeLibrary)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  using namespace tessaline;
  signal(SIGPIPE, SIG_IGN);
  benchmark::Initialize(&argc, argv);
  library();
  const long before = bench::peak_rss_kib();
  benchmark::RunSpecifiedBenchmarks();
  std::printf("peak memory: %.1f MiB before the runs, %.1f MiB after\n", before / 1024.0,
              bench::peak_rss_kib() / 1024.0);
  committed().reset();
  pool().shutdown();
  benchmark::Shutdown();
  return 0;
}
