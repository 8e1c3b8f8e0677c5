// Restoring a generated library of about 1 GB (30 worlds of 100 files of 320 KiB, 200 packs of
// 12 files of 24 KiB; half of the files text-like, half random) from the Google Drive fake on
// loopback (`fake_services`, a process of its own) into an empty game folder. The library is
// backed up once into the fake through the Drive client, before any timing, and the bytes
// uploaded are reported. Each round restores into a fresh empty folder through a fresh Drive
// client, then runs the reference, alternately, 5 rounds each; both medians and their
// ratio are printed. The reference fetches every item archive from the same fake in one curl
// process, then extracts each with unzip (unzip takes one archive per run):
//
//   curl --parallel --no-progress-meter --fail -H 'Authorization: Bearer test-access-token' -K urls.txt &&
//     for z in archives/*.zip; do n=${z#archives/}; unzip -q -d "out/${n%.zip}" "$z" || exit 1; done
//
// where urls.txt names, per archive, `url = "<fake>/drive/v3/files/<id>?alt=media"` and
// `output = "archives/<n>.zip"`. Then a preview of the restored library (everything in sync) next
// to a stat-only `find -printf` walk of it, the same way. The peak memory of the restore rounds is
// printed next to the largest archive: archives stream through a temporary file, so it stays far
// below the archives' size. The restore is measured twice: in process, and through the running
// program's `byos_restore` command.
//
// Last, six worlds restored through `byos_restore` with ample room and into a temporary folder of
// one world's size (a tmpfs the benchmark mounts; it needs a process that may mount one, for
// example under `unshare -Urm`), each with its time, CPU time and peak memory.

#include <benchmark/benchmark.h>

#include <sys/mount.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "backup/backup_items.hpp"
#include "backup/providers/google_drive.hpp"
#include "backup/providers/provider_config.hpp"
#include "backup/repository/keys.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/restore/restore.hpp"
#include "backup/restore/restore_preview.hpp"
#include "backup/run/run.hpp"
#include "backup/state_store.hpp"
#include "backup_library.hpp"
#include "bench_support.hpp"
#include "serve_program.hpp"
#include "platform/recycle_bin.hpp"
#include "settings/settings.hpp"
#include "support/sleeper.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using namespace bench::backup_library;
using bench::work_folder;

constexpr int kRounds = 5;
fs::path game_root() { return work_folder() / "com.mojang"; }
fs::path restored_root() { return work_folder() / "restored" / "com.mojang"; }
fs::path tool_folder() { return work_folder() / "tool"; }

fs::path endpoints_file() { return work_folder() / "endpoints.json"; }

bench::FakeServicesProcess& fakes() {
  static bench::FakeServicesProcess running({"google-drive"}, endpoints_file());
  return running;
}
const std::string& drive_url() { return fakes().urls["google-drive"]; }

// Made once, before any timing.
const Library& library() {
  static const Library made =
      generate(game_root(), Shape{.worlds = 30, .world_file_size = 320 * 1024, .pack_file_size = 24 * 1024});
  return made;
}

std::shared_ptr<backup::ByosService> make_service(const fs::path& game) {
  auto settings = std::make_shared<ByosSettingsPort>();
  ByosCloudSettings enabled;
  enabled.enabled = true;
  settings->store_byos_settings(enabled);
  auto state = backup::load_byos_state(std::nullopt);
  (void)backup::update_byos_state(*state, [](backup::BackupStoreState& s) { s.active_provider = ByosProvider::google_drive; });
  auto service = backup::ByosService::create({.state = state, .settings = settings});
  service->set_minecraft_root_path(game.string());
  return service;
}

struct BackedUp {
  bool ok = false;
  std::uint64_t uploaded = 0;
  std::uint64_t archive_bytes = 0;
  std::uint64_t largest_archive = 0;
  std::size_t archives = 0;
};

// The library backed up once into the fake, and the reference's inputs: a curl config naming
// every item archive's Drive file.
const BackedUp& backed_up() {
  static const BackedUp result = [] {
    BackedUp out;
    if (drive_url().empty()) return out;
    auto drive = std::make_shared<CountingDrive>(drive_url());
    auto service = make_service(game_root());
    backup::BackupRunPorts ports;
    ports.provider = [drive]() -> Result<std::shared_ptr<backup::CloudStorageProvider>> { return drive; };
    ports.list_candidates = [](const std::string&) { return library().items; };
    ports.signed_in = [] { return true; };
    ports.archive.temp_dir = work_folder();
    auto run = backup::start_backup_run(*service, ports, "manual", false);
    if (!run.success) {
      std::fprintf(stderr, "backup failed: %s\n", run.message.c_str());
      return out;
    }
    out.uploaded = drive->uploaded.load();

    CountingDrive reader(drive_url());
    auto index = backup::load_v2_backup_index(reader);
    if (!index || index->snapshots.empty()) return out;
    auto loaded = backup::load_snapshot_manifest(reader, index->snapshots.back().snapshot_id);
    if (!loaded || !*loaded) return out;
    const backup::SnapshotManifest& manifest = (*loaded)->manifest;
    fs::create_directories(tool_folder());
    std::ofstream urls(tool_folder() / "urls.txt");
    for (const backup::BackupFileEntry& entry : manifest.entries) {
      const backup::SnapshotItemMetadata* item = nullptr;
      for (const auto& candidate : manifest.items)
        if (candidate.item_key == entry.item_key) item = &candidate;
      if (!item) continue;
      const std::string key = backup::item_archive_key(item->container_folder, item->folder_name, entry.relative_path);
      auto resolved = reader.drive().resolve_drive_key(key, false);
      if (!resolved || !resolved->file_id) {
        std::fprintf(stderr, "no Drive file for %s\n", key.c_str());
        return out;
      }
      ++out.archives;
      out.archive_bytes += entry.size;
      out.largest_archive = std::max<std::uint64_t>(out.largest_archive, entry.size);
      urls << "url = \"" << drive_url() << "/drive/v3/files/" << *resolved->file_id << "?alt=media\"\n"
           << "output = \"archives/" << out.archives << ".zip\"\n";
    }
    out.ok = out.archives == library().items.size();
    return out;
  }();
  return result;
}

backup::RestorePorts ports_for(std::shared_ptr<CountingDrive> drive) {
  backup::RestorePorts ports;
  ports.provider = [drive](bool) -> Result<std::shared_ptr<backup::CloudStorageProvider>> { return drive; };
  ports.overrides = [] { return backup::ItemOverrides{}; };
  ports.trash = std::make_shared<platform::FreedesktopTrash>(work_folder() / "trash");
  return ports;
}

// The kernel's high-water mark of this process's resident memory starts over.
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// That mark, in KiB (VmHWM).
long high_water_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return 0;
}

void empty_folder(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
}

void BM_RestoreAgainstCurlUnzip(benchmark::State& state) {
  const BackedUp& stored = backed_up();
  if (!stored.ok) {
    state.SkipWithError("the library could not be backed up into the Drive fake");
    return;
  }
  const std::string tool = tool_folder().string();
  const std::string reference =
      "cd '" + tool + "' && curl --parallel --no-progress-meter --fail -H 'Authorization: Bearer " + kToken +
      "' -K urls.txt && for z in archives/*.zip; do n=${z#archives/}; unzip -q -d \"out/${n%.zip}\" \"$z\" || exit 1; "
      "done";
  std::vector<double> ours, theirs;
  std::uint64_t downloaded = 0;
  std::uint32_t restored_files = 0;
  reset_peak_rss();
  const long before = high_water_kib();
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      empty_folder(restored_root());
      auto service = make_service(restored_root());
      auto drive = std::make_shared<CountingDrive>(drive_url());
      auto ports = ports_for(drive);
      ByosRestoreResult result;
      ours.push_back(bench::timed_ms([&] { result = backup::restore_snapshot(*service, ports, {}); }));
      downloaded = drive->downloaded.load();
      restored_files = result.restored;

      empty_folder(tool_folder() / "archives");
      empty_folder(tool_folder() / "out");
      bool fetched = true;
      theirs.push_back(bench::timed_ms([&] { fetched = bench::run_shell(reference); }));
      if (!result.success || !fetched) {
        state.SkipWithError(result.success ? "curl or unzip failed" : ("the restore failed: " + result.message).c_str());
        break;
      }
    }
  }
  const long peak = high_water_kib();
  if (ours.size() < kRounds || theirs.size() < kRounds) return;
  const double ours_ms = bench::median(ours), theirs_ms = bench::median(theirs);
  const double mib = 1024.0 * 1024.0;
  state.counters["restore_median_ms"] = ours_ms;
  state.counters["curl_unzip_median_ms"] = theirs_ms;
  state.counters["ratio"] = ours_ms / theirs_ms;
  state.counters["content_MiB"] = static_cast<double>(library().bytes) / mib;
  state.counters["restored_files"] = restored_files;
  state.counters["downloaded_MiB"] = static_cast<double>(downloaded) / mib;
  std::printf("library: %.0f MiB in %zu files, %zu items; backed up into the Drive fake: %.0f MiB uploaded, "
              "item archives %.0f MiB (largest %.1f MiB)\n",
              static_cast<double>(library().bytes) / mib, library().files, library().items.size(),
              static_cast<double>(stored.uploaded) / mib, static_cast<double>(stored.archive_bytes) / mib,
              static_cast<double>(stored.largest_archive) / mib);
  std::printf("restore rounds (ms):");
  for (double t : ours) std::printf(" %.0f", t);
  std::printf("\ncurl + unzip rounds (ms):");
  for (double t : theirs) std::printf(" %.0f", t);
  std::printf("\ncores %s: in-process restore / curl --parallel + unzip: %.0f ms / %.0f ms (medians of %d alternated "
              "rounds), ratio %.2f\n",
              bench::pinned_cores().c_str(), ours_ms, theirs_ms, kRounds, ours_ms / theirs_ms);
  std::printf("restore peak memory: %.1f MiB (%.1f MiB when the rounds began); %.0f MiB downloaded per restore\n",
              peak / 1024.0, before / 1024.0, static_cast<double>(downloaded) / mib);
  std::fflush(stdout);
}

// A fresh home for the program: an empty game folder, and a backup state connected to Google
// Drive with the token the fake takes.
void make_connected_home(const fs::path& home) {
  fs::remove_all(home);
  const fs::path data = bench::data_folder_in(home / "appdata");
  fs::create_directories(data);
  fs::create_directories(bench::game_folder_in(home / "appdata"));
  const Json access = {{"accessToken", kToken}, {"refreshToken", "r"}, {"expiresAt", 253402300000000LL},
                       {"connectedAt", "2026-01-01T00:00:00.000Z"}};
  std::ofstream(data / "byos-cloud-backup.json")
      << json::to_compact(Json{{"tokensByProvider", {{"google_drive", access}}}, {"activeProvider", "google_drive"}});
}

// The same restore through the running program's `byos_restore`, as the Recovery Center asks
// for it: each round starts the program on a fresh home whose backup state is connected to the
// Drive fake and whose game folder is empty, times the command alone, and alternates with the
// reference on the same cores.
void BM_RestoreThroughCommand(benchmark::State& state) {
  // The pin it was started with; told again at the end, in case something outside changed it.
  const std::string cores = bench::pinned_cores();
  const BackedUp& stored = backed_up();
  if (!stored.ok) return state.SkipWithError("the library could not be backed up into the Drive fake");
  const std::string tool = tool_folder().string();
  const std::string reference =
      "cd '" + tool + "' && curl --parallel --no-progress-meter --fail -H 'Authorization: Bearer " + kToken +
      "' -K urls.txt && for z in archives/*.zip; do n=${z#archives/}; unzip -q -d \"out/${n%.zip}\" \"$z\" || exit 1; "
      "done";
  std::vector<double> ours, theirs, cpu;
  long peak_kib = 0;
  std::uint32_t restored_files = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const fs::path home = work_folder() / "serve-restore";
      make_connected_home(home);
      bench::ServeProgram program({.home = home, .endpoints = endpoints_file()});
      if (!program.started()) return state.SkipWithError("the program did not start");
      std::optional<Json> reply;
      std::string error;
      const double cpu_before = program.usage().cpu_ms();
      ours.push_back(bench::timed_ms([&] { reply = program.call("byos_restore", {{"input", Json::object()}}, &error); }));
      // Read from the running program: the rusage of an ended one also counts the memory this
      // process had when it started the program.
      const bench::ProcessUsage usage = program.usage();
      cpu.push_back(usage.cpu_ms() - cpu_before);
      peak_kib = std::max(peak_kib, usage.peak_rss_kib);
      program.stop();
      if (!reply || !reply->is_object() || !reply->value("success", false)) {
        return state.SkipWithError(("the restore failed: " + (reply ? json::to_compact(*reply) : error)).c_str());
      }
      restored_files = reply->value("restored", 0u);

      empty_folder(tool_folder() / "archives");
      empty_folder(tool_folder() / "out");
      bool fetched = true;
      theirs.push_back(bench::timed_ms([&] { fetched = bench::run_shell(reference); }));
      if (!fetched) return state.SkipWithError("curl or unzip failed");
    }
  }
  const double ours_ms = bench::median(ours), theirs_ms = bench::median(theirs);
  state.counters["restore_median_ms"] = ours_ms;
  state.counters["curl_unzip_median_ms"] = theirs_ms;
  state.counters["ratio"] = ours_ms / theirs_ms;
  state.counters["restored_files"] = restored_files;
  std::printf("cores %s: byos_restore through the command / curl --parallel + unzip: %.0f ms / %.0f ms (medians of %d "
              "alternated rounds), ratio %.2f; program CPU %.0f ms per restore (median), peak memory %.1f MiB\n",
              (cores + (bench::pinned_cores() == cores ? "" : ", then " + bench::pinned_cores())).c_str(), ours_ms, theirs_ms, kRounds, ours_ms / theirs_ms, bench::median(cpu),
              peak_kib / 1024.0);
  std::fflush(stdout);
}

void BM_PreviewAgainstFind(benchmark::State& state) {
  if (!backed_up().ok || !fs::exists(restored_root() / "minecraftWorlds")) {
    state.SkipWithError("nothing restored to preview");
    return;
  }
  auto service = make_service(restored_root());
  const std::string find = "find '" + restored_root().string() + "' -printf '%T@ %s\\n' > /dev/null";
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      auto ports = ports_for(std::make_shared<CountingDrive>(drive_url()));
      ByosRestorePreview preview;
      ours.push_back(bench::timed_ms([&] {
        preview = backup::preview_restore(*service, ports, std::nullopt, std::nullopt, backup::PreviewReads::direct);
      }));
      bool walked = true;
      theirs.push_back(bench::timed_ms([&] { walked = bench::run_shell(find); }));
      if (!preview.success || preview.pending_restore_count != 0 || preview.in_sync_count != preview.total_files) {
        state.SkipWithError(("the restored library is not in sync: " + preview.message + " (" +
                             std::to_string(preview.in_sync_count) + " of " + std::to_string(preview.total_files) +
                             " in sync, " + std::to_string(preview.pending_restore_count) + " pending)")
                                .c_str());
        return;
      }
      if (!walked) {
        state.SkipWithError("find failed");
        return;
      }
    }
  }
  const double ours_ms = bench::median(ours), theirs_ms = bench::median(theirs);
  state.counters["preview_median_ms"] = ours_ms;
  state.counters["find_median_ms"] = theirs_ms;
  state.counters["ratio"] = ours_ms / theirs_ms;
  std::printf("preview / find -printf: %.0f ms / %.0f ms (medians of %d alternated rounds), ratio %.2f\n", ours_ms,
              theirs_ms, kRounds, ours_ms / theirs_ms);
  std::fflush(stdout);
}

// ------------------------------------------------------------------ a small temporary folder

// Six worlds of 60 files of 320 KiB (19 MiB each), backed up into a Drive fake of their own, and
// restored through `byos_restore` into an empty game folder: with ample room (the program's
// temporary folder on the same disk as the game folder), with a temporary folder that holds one
// world twice over but not all of them, and with one of one world's size (tmpfs folders; in the
// last an archive and its unpacked files never fit together). Rounds take the three in turn,
// each round starting with the next; the time of the command, the program's CPU time and its
// peak memory are given as medians with their range.
constexpr int kSmallTempWorlds = 6;
const Shape kSmallTempShape{.worlds = kSmallTempWorlds, .world_files = 60, .world_file_size = 320 * 1024, .packs = 0};

fs::path worlds_work() { return work_folder() / "worlds-only"; }

bench::FakeServicesProcess& worlds_fakes() {
  static bench::FakeServicesProcess running({"google-drive"}, worlds_work() / "endpoints.json");
  return running;
}

// The worlds, backed up once into their fake; their bytes, or 0 when the backup failed.
std::uint64_t worlds_backed_up() {
  static const std::uint64_t bytes = []() -> std::uint64_t {
    fs::create_directories(worlds_work());
    const std::string url = worlds_fakes().urls["google-drive"];
    if (url.empty()) return 0;
    const Library worlds = generate(worlds_work() / "com.mojang", kSmallTempShape);
    auto drive = std::make_shared<CountingDrive>(url);
    auto service = make_service(worlds_work() / "com.mojang");
    backup::BackupRunPorts ports;
    ports.provider = [drive]() -> Result<std::shared_ptr<backup::CloudStorageProvider>> { return drive; };
    ports.list_candidates = [worlds](const std::string&) { return worlds.items; };
    ports.signed_in = [] { return true; };
    ports.archive.temp_dir = worlds_work();
    auto run = backup::start_backup_run(*service, ports, "manual", false);
    if (!run.success) {
      std::fprintf(stderr, "backup of the worlds failed: %s\n", run.message.c_str());
      return 0;
    }
    return worlds.bytes;
  }();
  return bytes;
}

// A tmpfs of the given size at the folder while it lives; not mounted where this process may not
// mount one (run the benchmark under `unshare -Urm` then).
class SmallTemporaryFolder {
 public:
  SmallTemporaryFolder(fs::path folder, std::uint64_t bytes) : folder_(std::move(folder)) {
    fs::create_directories(folder_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    mounted_ = ::mount("tessaline-bench", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallTemporaryFolder() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

struct RestoreRound {
  double ms = 0;
  double cpu_ms = 0;
  long peak_kib = 0;
  std::uint32_t restored = 0;
  std::uint32_t failed = 0;
  std::string message;
};

// One restore through the command by a program started on a fresh home whose backup state is
// connected to the worlds' fake; its temporary folder is `tmpdir`.
std::optional<RestoreRound> restore_through_command(const fs::path& tmpdir) {
  const fs::path home = worlds_work() / "serve-home";
  make_connected_home(home);
  bench::ServeProgram program({.home = home, .tmpdir = tmpdir, .endpoints = worlds_work() / "endpoints.json"});
  if (!program.started()) return std::nullopt;
  std::optional<Json> reply;
  std::string error;
  RestoreRound round;
  const double cpu_before = program.usage().cpu_ms();
  round.ms = bench::timed_ms([&] { reply = program.call("byos_restore", {{"input", Json::object()}}, &error); });
  // Read from the running program: the rusage of an ended one also counts the memory this process
  // had when it started the program.
  const bench::ProcessUsage used = program.usage();
  round.cpu_ms = used.cpu_ms() - cpu_before;
  round.peak_kib = used.peak_rss_kib;
  program.stop();
  if (!reply || !reply->is_object()) return std::nullopt;
  round.restored = reply->value("restored", 0u);
  round.failed = reply->value("failed", 0u);
  round.message = reply->value("message", std::string());
  return round;
}

void BM_RestoreWorldsIntoASmallTemporaryFolder(benchmark::State& state) {
  const std::uint64_t world_bytes = worlds_backed_up() / kSmallTempWorlds;
  if (world_bytes == 0) return state.SkipWithError("the worlds could not be backed up into their Drive fake");
  const fs::path ample = worlds_work() / "ample-tmp";
  fs::create_directories(ample);
  SmallTemporaryFolder one(worlds_work() / "one-world-tmp", world_bytes);
  SmallTemporaryFolder twice(worlds_work() / "two-worlds-tmp", 2 * world_bytes + (4 << 20));
  if (!one.mounted() || !twice.mounted())
    return state.SkipWithError("this process may not mount a tmpfs: run it under unshare -Urm");
  struct Side {
    const char* name;
    fs::path tmpdir;
    std::vector<RestoreRound> rounds;
  } sides[] = {{"one device, ample room (the baseline)", ample, {}},
               {"a temporary folder holding one world twice over", twice.folder(), {}},
               {"a temporary folder of one world's size", one.folder(), {}}};
  constexpr int kSides = 3;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round)
      for (int turn = 0; turn < kSides; ++turn) {
        Side& side = sides[(round + turn) % kSides];
        auto done = restore_through_command(side.tmpdir);
        if (!done) return state.SkipWithError("the program did not start or did not answer");
        side.rounds.push_back(*done);
      }
  }
  const std::string cores = bench::pinned_cores();
  std::printf("%d worlds of %.1f MiB restored through byos_restore on cores %s, %d rounds each, alternated:\n",
              kSmallTempWorlds, static_cast<double>(world_bytes) / (1024.0 * 1024.0), cores.c_str(), kRounds);
  for (const Side& side : sides) {
    std::vector<double> ms, cpu, peak;
    std::uint32_t failed = 0;
    for (const RestoreRound& r : side.rounds) {
      ms.push_back(r.ms);
      cpu.push_back(r.cpu_ms);
      peak.push_back(static_cast<double>(r.peak_kib) / 1024.0);
      failed = std::max(failed, r.failed);
    }
    auto range = [](const std::vector<double>& v) {
      return fmt::format("{:.0f} ({:.0f}-{:.0f})", bench::median(v), *std::ranges::min_element(v),
                         *std::ranges::max_element(v));
    };
    std::printf("  %s: %s ms, program CPU %s ms, peak memory %s MiB; %u of %u files restored, %u failed (%s)\n",
                side.name, range(ms).c_str(), range(cpu).c_str(), range(peak).c_str(), side.rounds.back().restored,
                side.rounds.back().restored + side.rounds.back().failed, failed, side.rounds.back().message.c_str());
    state.counters[std::string(side.name) + " median_ms"] = bench::median(ms);
  }
  std::fflush(stdout);
}

// Real time: the fake and the tools work in other processes.
BENCHMARK(BM_RestoreAgainstCurlUnzip)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreThroughCommand)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewAgainstFind)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreWorldsIntoASmallTemporaryFolder)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  using namespace tessaline;
  benchmark::Initialize(&argc, argv);
  // Each benchmark makes what it needs (the library and its backup into the fake) before its
  // timing, so that one chosen alone does not wait for the others' libraries.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
