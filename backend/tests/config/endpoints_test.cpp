#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <signal.h>

#include "app/app.hpp"
#include "config/endpoints.hpp"
#include "fakes/release_host_fake.hpp"
#include "support/served_program.hpp"
#include "platform/processes.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

using namespace std::chrono_literals;

std::filesystem::path write_file(const TempDir& temp, const std::string& text) {
  auto path = temp.path() / "endpoints.json";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(Endpoints, BuiltInTableHasEveryKnownNameOnce) {
  Endpoints table;
  std::set<std::string_view> seen;
  for (const auto& entry : known_endpoints()) {
    EXPECT_TRUE(seen.insert(entry.name).second) << entry.name;
    EXPECT_EQ(table.get(entry.name), entry.address);
    EXPECT_FALSE(table.overridden(entry.name));
    for (char c : entry.name) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') << entry.name;
  }
  EXPECT_EQ(table.get("no-such-entry"), "");
}

TEST(Endpoints, FileReplacesNamedEntriesOnly) {
  TempDir temp;
  auto table = Endpoints::from_file(write_file(temp, R"({"release-manifest": "http://127.0.0.1:9/m.json"})"));
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ(table->get(endpoint::kReleaseManifest), "http://127.0.0.1:9/m.json");
  EXPECT_TRUE(table->overridden(endpoint::kReleaseManifest));
  EXPECT_EQ(table->get(endpoint::kReleasePublicKey), Endpoints().get(endpoint::kReleasePublicKey));
  EXPECT_FALSE(table->overridden(endpoint::kReleasePublicKey));
}

TEST(Endpoints, BadFilesAreRefusedNamingWhatIsWrong) {
  struct Case {
    const char* text;
    const char* expected;  // a part of the error
  };
  const Case cases[] = {
      {R"({"nope": "x"})", "\"nope\""},
      {R"({"release-manifest": 5})", "\"release-manifest\""},
      {R"(["release-manifest"])", "endpoints.json"},
      {"{\"release-manifest\": \"x\"", "endpoints.json"},
      {"", "endpoints.json"},
  };
  for (const auto& c : cases) {
    TempDir temp;
    auto table = Endpoints::from_file(write_file(temp, c.text));
    ASSERT_FALSE(table) << c.text;
    EXPECT_NE(table.error().find(c.expected), std::string::npos) << c.text << " -> " << table.error();
  }
  TempDir temp;
  auto missing = Endpoints::from_file(temp.path() / "absent.json");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("absent.json"), std::string::npos) << missing.error();
}

TEST(Endpoints, EnvironmentVariableNamesTheFile) {
  TempDir temp;
  auto file = write_file(temp, R"({"release-manifest": "http://127.0.0.1:9/m.json"})");
  {
    ScopedEnv env{{"TESSALINE_ENDPOINTS", std::nullopt}};
    auto table = Endpoints::from_environment();
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->overridden(endpoint::kReleaseManifest));
  }
  {
    ScopedEnv env{{"TESSALINE_ENDPOINTS", file.string()}};
    auto table = Endpoints::from_environment();
    ASSERT_TRUE(table) << table.error();
    EXPECT_EQ(table->get(endpoint::kReleaseManifest), "http://127.0.0.1:9/m.json");
  }
}

TEST(Endpoints, SetRefusesUnknownNames) {
  Endpoints table;
  EXPECT_TRUE(table.set(endpoint::kReleaseManifest, "http://127.0.0.1:1/x"));
  EXPECT_EQ(table.get(endpoint::kReleaseManifest), "http://127.0.0.1:1/x");
  EXPECT_FALSE(table.set("nope", "x"));
}

TEST(Endpoints, ProgramStartFailsOnABadEndpointsFileInEitherHost) {
  struct Case {
    const char* text;  // nullptr: no file at the named path
    const char* named;
  } cases[] = {
      {R"({"nope": "x"})", "\"nope\""},
      {R"(["release-manifest"])", "endpoints.json"},
      {nullptr, "endpoints.json"},
  };
  // The desktop host runs where a display is (the test run has one under Xvfb), else the
  // program falls back to serving; the endpoints are read before either starts.
  const char* display = std::getenv("DISPLAY");
  for (bool serve : {true, false}) {
    for (const auto& c : cases) {
      TempDir temp;
      auto file = c.text ? write_file(temp, c.text) : temp.path() / "endpoints.json";
      platform::SpawnOptions options;
      options.working_dir = temp.path();
      options.extra_env = {"XDG_RUNTIME_DIR=" + temp.path().string(), "HOME=" + temp.path().string(),
                           "XDG_DATA_HOME=" + (temp.path() / "data").string(),
                           "APPDATA=" + (temp.path() / "appdata").string(), "TESSALINE_ENDPOINTS=" + file.string()};
      if (display) options.extra_env.push_back(std::string("DISPLAY=") + display);
      std::vector<std::string> argv = {TESSALINE_BINARY};
      if (serve) argv.push_back("--serve");
      auto run = platform::run_command(argv, 20s, options);
      ASSERT_TRUE(run) << run.error();
      SCOPED_TRACE(std::string(serve ? "serve: " : "desktop: ") + (c.text ? c.text : "missing file"));
      EXPECT_EQ(run->exit_status, 101);
      std::size_t lines = 0;
      std::istringstream err(run->stderr_bytes);
      for (std::string line; std::getline(err, line);) {
        if (line.find("endpoints") == std::string::npos) continue;
        ++lines;
        EXPECT_NE(line.find(c.named), std::string::npos) << line;
      }
      EXPECT_EQ(lines, 1u) << run->stderr_bytes;
      EXPECT_EQ(run->stdout_bytes.find("serving"), std::string::npos);
    }
  }
}

TEST(Endpoints, ADotEnvAboveTheWorkingFolderCannotNameEndpointsOrTheReleaseKey) {
  // A .env planted in a shared folder above where the program is started.
  testing::ReleaseHostFake host;
  host.publish({.version = "99.0.0", .package = "not a package"});
  TempDir temp;
  const auto file = write_file(temp, R"({"release-manifest": ")" + host.manifest_url() +
                                         R"(", "release-public-key": ")" + host.keys().public_key_text() + R"("})");
  std::ofstream(temp.path() / ".env", std::ios::binary)
      << "TESSALINE_ENDPOINTS=" << file.string() << "\nLD_PRELOAD=/nowhere/evil.so\nMAIN_VITE_T_SERVICE=x\n";
  const auto work = temp.path() / "shared" / "work";
  std::filesystem::create_directories(work);

  // The .env is read before the program serves; it is ended once its start-up work is done.
  testing::ServedProgram program({.home = work,
                                  .env = {"XDG_RUNTIME_DIR=" + temp.path().string(), "HOME=" + temp.path().string(),
                                          "XDG_DATA_HOME=" + (temp.path() / "data").string(),
                                          "APPDATA=" + (temp.path() / "appdata").string()}});
  ASSERT_TRUE(program.started()) << program.errors();
  // Its start-up check of updates has run once it says so.
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       program.errors().find("[Updater]") == std::string::npos && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(program.errors().find("[Updater]"), std::string::npos) << program.errors();
  ASSERT_TRUE(program.end_with(SIGTERM, std::chrono::seconds(60)));
  EXPECT_NE(program.errors().find("[dotenv] ignored TESSALINE_ENDPOINTS, LD_PRELOAD in " +
                                  (temp.path() / ".env").string() +
                                  ": a .env file may set only MAIN_VITE_* variables"),
            std::string::npos)
      << program.errors();
  EXPECT_EQ(host.manifest_requests(), 0u);
  EXPECT_EQ(host.package_requests(), 0u);
}

}  // namespace
}  // namespace tessaline
