#pragma once

// The running program as a user backs up with it: a game folder of small packs, fake_services
// serving the hosted back end and Google Drive, the program signed in there with Google Drive
// connected through the connection service's page, and backups by hand only (no scheduled run
// starts before a timed one).

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "bench_support.hpp"
#include "serve_program.hpp"
#include "support/http_client.hpp"
#include "support/json.hpp"

namespace tessaline::bench {

// `count` packs as the program finds them in a game folder: a manifest and three files of 4 KiB
// each.
inline void write_small_packs(const std::filesystem::path& game, int count) {
  std::mt19937_64 random(count);
  std::string bytes(4096, '\0');
  for (int p = 0; p < count; ++p) {
    const std::filesystem::path pack = game / "resource_packs" / ("pack" + std::to_string(p));
    char uuid[40];
    std::snprintf(uuid, sizeof uuid, "%08x-0000-4000-8000-%012x", p, p * 7 + 1);
    char module_uuid[40];
    std::snprintf(module_uuid, sizeof module_uuid, "%08x-0000-4000-9000-%012x", p, p * 7 + 2);
    const Json manifest = {
        {"format_version", 2},
        {"header", {{"name", "Pack " + std::to_string(p)}, {"uuid", uuid}, {"version", {1, 0, 0}}}},
        {"modules", Json::array({{{"type", "resources"}, {"uuid", module_uuid}, {"version", {1, 0, 0}}}})}};
    write_bytes(pack / "manifest.json", manifest.dump(2));
    for (int i = 1; i < 4; ++i) {
      fill_game_bytes(bytes, random, i);
      write_bytes(pack / (std::to_string(i) + ".json"), bytes);
    }
  }
}

// The account every benchmark program signs in with.
inline constexpr const char* kBenchEmail = "sam@example.test";
inline constexpr const char* kBenchPassword = "snowfall42";

// Adds that account to the hosted back end's fake at `hosted`: empty once added, else what failed.
inline std::string add_bench_account(const std::string& hosted) {
  http::Client http;
  auto added =
      http.send(http::post(hosted + "/__fake/add-user").json({{"email", kBenchEmail}, {"password", kBenchPassword}}));
  if (!added || added->status != 200) return "the hosted fake took no account";
  return {};
}

// Signs the started program in and connects Google Drive through the connection service's page,
// as the browser would open it, with backups by hand only: empty once connected, else what failed.
inline std::string connect_google_drive(ServeProgram& program) {
  std::string error;
  std::optional<Json> connect;
  if (!program.call("settings_set", {{"key", "byosScheduleMode"}, {"value", "manual_only"}}, &error) ||
      !program.call("auth_sign_in", {{"input", {{"email", kBenchEmail}, {"password", kBenchPassword}}}}, &error) ||
      !(connect = program.call("byos_start_connect", {{"provider", "google_drive"}}, &error)))
    return "setting up failed: " + error;
  const std::string url = connect->is_object() ? connect->value("authUrl", std::string()) : std::string();
  if (url.empty()) return "no connection page: " + json::to_compact(*connect);
  http::Client http;
  if (auto page = http.send(http::get(url)); !page)
    return "the connection page " + url + " did not answer: " + page.error().text;
  for (int i = 0; i < 1500; ++i) {
    auto status = program.call("byos_status", Json::object(), &error);
    if (status && status->is_object() && status->value("enabled", false) && status->value("connected", false))
      return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "Google Drive did not connect";
}

class DriveBackups {
 public:
  // Everything below `home`, the game folder holding `packs` small packs; the program's temporary
  // folder on /dev/shm where there is one (`name` tells it apart), so that the archives it holds
  // there are not counted as its writes.
  DriveBackups(const std::filesystem::path& home, int packs, const std::string& name) : home_(home) {
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
    const std::filesystem::path appdata = home_ / "appdata";
    game_ = game_folder_in(appdata);
    write_small_packs(game_, packs);
    std::filesystem::create_directories(data_folder_in(appdata));
    fakes_ = std::make_unique<FakeServicesProcess>(std::vector<std::string>{"hosted-backend", "google-drive"},
                                                   home_ / "endpoints.json");
    const std::string hosted = fakes_->urls["hosted-backend"];
    if (hosted.empty() || fakes_->urls["google-drive"].empty()) {
      error_ = "fake_services did not start";
      return;
    }
    if (error_ = add_bench_account(hosted); !error_.empty()) return;
    const std::filesystem::path shm = "/dev/shm";
    std::error_code shm_error;
    tmpdir_ = std::filesystem::is_directory(shm, shm_error)
                  ? shm / ("tessaline-bench-" + std::to_string(getpid()) + "-" + name)
                  : home_;
    program_ = std::make_unique<ServeProgram>(ProgramStart{
        .home = home_,
        .tmpdir = tmpdir_,
        .endpoints = home_ / "endpoints.json",
        .env = {"MAIN_VITE_SUPABASE_URL=" + hosted, "MAIN_VITE_SUPABASE_PUBLISHABLE_KEY=test-publishable-key"}});
    if (!program_->started()) {
      error_ = "the program did not start: " + program_->errors();
      return;
    }
    error_ = connect_google_drive(*program_);
  }
  ~DriveBackups() {
    if (program_) program_->stop();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
    if (!tmpdir_.empty() && tmpdir_ != home_) std::filesystem::remove_all(tmpdir_, ignored);
  }
  DriveBackups(const DriveBackups&) = delete;
  DriveBackups& operator=(const DriveBackups&) = delete;

  // Empty once the program is connected.
  const std::string& error() const { return error_; }
  ServeProgram& program() { return *program_; }
  const std::filesystem::path& game() const { return game_; }
  std::string drive_url() { return fakes_->urls["google-drive"]; }

 private:
  std::filesystem::path home_;
  std::filesystem::path game_;
  std::filesystem::path tmpdir_;
  std::unique_ptr<FakeServicesProcess> fakes_;
  std::unique_ptr<ServeProgram> program_;
  std::string error_;
};

}  // namespace tessaline::bench
