#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <functional>
#include <thread>

#include "backup/repository/keys.hpp"
#include "backup/providers/dropbox.hpp"
#include "backup/providers/google_drive.hpp"
#include "backup/providers/onedrive.hpp"
#include "backup/providers/provider_config.hpp"
#include "fakes/dropbox_fake.hpp"
#include "fakes/google_drive_fake.hpp"
#include "fakes/memory_provider.hpp"
#include "fakes/onedrive_fake.hpp"
#include "provider_rig.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup {
namespace {

using testing::DropboxFake;
using testing::GoogleDriveFake;
using testing::OneDriveFake;
using testing::ProviderFault;
using testing::ProviderRig;

// What a backup failure tells the user when the provider gave no usable reply: a sentence
// naming the provider, never the transport's or the JSON reader's own text.
TEST(ProviderErrors, FailuresWithoutAUsableReplyNameTheProviderInASentence) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups");
  OneDriveFake graph;
  DropboxFake dropbox;
  const http::Limits quick{.total_timeout = std::chrono::milliseconds(300)};
  auto nowhere = [&](ProviderConfig config) {
    config.hosts = ProviderHosts::all_at("http://127.0.0.1:9");
    return config;
  };
  struct Case {
    std::string name;
    std::function<ProviderStatus()> run;
    std::string message;
  };
  auto status_of = [](auto result) -> ProviderStatus {
    if (!result) return std::unexpected(result.error());
    return {};
  };
  const std::vector<Case> cases = {
      {"Drive unreachable",
       [&] { return status_of(GoogleDriveBackend(testing::fake_access(root), nowhere(rig.config(drive))).download("a.json")); },
       "Tessaline could not reach Google Drive: check your connection."},
      {"OneDrive unreachable",
       [&] { return status_of(OneDriveBackend(testing::fake_access(), nowhere(rig.config(graph))).download("a.json")); },
       "Tessaline could not reach OneDrive: check your connection."},
      {"Dropbox unreachable",
       [&] { return status_of(DropboxBackend(testing::fake_access(), nowhere(rig.config(dropbox))).download("a.json")); },
       "Tessaline could not reach Dropbox: check your connection."},
      {"Dropbox too slow",
       [&] {
         dropbox.inject(ProviderFault::delayed("POST", "/2/files/download", std::chrono::seconds(1)));
         return status_of(DropboxBackend(testing::fake_access(), rig.config(dropbox, quick)).download("a.json"));
       },
       "Dropbox did not answer in time: check your connection and try again."},
      {"Drive web page",
       [&] {
         drive.inject(ProviderFault::reply("GET", "/drive/v3/files", 200, "<html><body>Sign in to the hotel network</body></html>",
                                           "text/html"));
         return status_of(GoogleDriveBackend(testing::fake_access(root), rig.config(drive)).download("a.json"));
       },
       "Google Drive sent a reply Tessaline could not read. Try again later."},
      {"Dropbox listing not JSON",
       [&] {
         dropbox.put_file("/TessalineBackups/a.bin", "x");
         dropbox.inject(ProviderFault::reply("POST", "/2/files/list_folder", 200, "expected value", "text/plain"));
         return status_of(DropboxBackend(testing::fake_access(), rig.config(dropbox)).storage_usage());
       },
       "Dropbox sent a reply Tessaline could not read. Try again later."},
  };
  for (const auto& c : cases) {
    auto result = c.run();
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
    EXPECT_FALSE(result.error().status) << c.name;
  }
}

// A provider name that starts the sentence is written with a capital, whatever form the caller passed.
TEST(ProviderErrors, NoAnswerInTimeStartsWithACapital) {
  const http::TransportError late{.kind = http::FailureKind::timeout, .text = "Operation timed out"};
  EXPECT_EQ(transport_error(late).message, "Your cloud storage did not answer in time: check your connection and try again.");
  EXPECT_EQ(transport_error(late, "the cloud service").message,
            "The cloud service did not answer in time: check your connection and try again.");
  EXPECT_EQ(transport_error(late, "Dropbox").message, "Dropbox did not answer in time: check your connection and try again.");
  const http::TransportError refused{.kind = http::FailureKind::connect, .text = "Couldn't connect to server"};
  EXPECT_EQ(transport_error(refused).message, "Tessaline could not reach your cloud storage: check your connection.");
}

TEST(ProviderErrors, DetailedFormTakesTheBodysDetail) {
  struct Case {
    long status;
    std::string body;
    std::string message;
  };
  const std::string head = "Google Drive delete failed";
  const std::vector<Case> cases = {
      {403,
       R"({"error":{"code":403,"message":"Rate Limit Exceeded","errors":[{"reason":"rateLimitExceeded","domain":"usageLimits"}]}})",
       "Google Drive delete failed: HTTP 403: rateLimitExceeded: Rate Limit Exceeded"},
      // Nothing useful in the body: the head alone.
      {404, R"({"error":{"code":404}})", "Google Drive delete failed: HTTP 404"},
      {502, "<html>Bad Gateway</html>", "Google Drive delete failed: HTTP 502"},
      {500, "", "Google Drive delete failed: HTTP 500"},
      {400, R"({"error":"invalid_grant","error_description":"Bad Request"})",
       "Google Drive delete failed: HTTP 400: Bad Request"},
      {409, R"({"error_summary":"path/conflict/file/..","error":{".tag":"path"}})",
       "Google Drive delete failed: HTTP 409: path/conflict/file/.."},
      {403, R"({"error":{"message":"Quota","errors":[{"reason":"quotaExceeded"},{"reason":"  "}]}})",
       "Google Drive delete failed: HTTP 403: quotaExceeded: Quota"},
  };
  for (const auto& c : cases) {
    ProviderError error = provider_http_error(c.status, c.body, head);
    EXPECT_EQ(error.message, c.message) << c.body;
    EXPECT_EQ(error.status, c.status) << c.body;
  }

  // A long detail is cut with the head in front.
  ProviderError long_error = provider_http_error(500, R"({"message":")" + std::string(700, 'x') + R"("})", head);
  EXPECT_EQ(long_error.message, head + ": HTTP 500: " + std::string(512 - head.size() - 12, 'x') + "\u2026");

  // provider_error_message gives the detail alone, with its status.
  EXPECT_EQ(provider_error_message(409, R"({"error_summary":"path/conflict/folder/.."})"),
            (ProviderError{"path/conflict/folder/..", 409, std::nullopt}));
}

TEST(ProviderErrors, RetryableByStatusAndByTheWordsInTheMessageOnly) {
  struct Case {
    ProviderError error;
    bool retryable;
  };
  const std::vector<Case> cases = {
      {{"Couldn't connect to server", std::nullopt, std::nullopt}, true},
      {{"x: HTTP 429", 429, std::nullopt}, true},
      {{"x: HTTP 500", 500, std::nullopt}, true},
      {{"x: HTTP 599", 599, std::nullopt}, true},
      {provider_http_error(502, "not json", "x"), true},
      {provider_http_error(403, R"({"error":{"message":"Quota","errors":[{"reason":"quotaExceeded"}]}})", "x"), true},
      {provider_http_error(403, R"({"error":{"message":"x","errors":[{"reason":"dailyLimitExceeded"}]}})", "x"), true},
      {provider_http_error(403, R"({"error":{"message":"x","errors":[{"reason":"userRateLimitExceeded"}]}})", "x"), true},
      // A full storage is not a rate limit, though Drive's reason holds "quotaExceeded".
      {provider_http_error(403, R"({"error":{"message":"Full","errors":[{"reason":"storageQuotaExceeded"}]}})", "x"),
       false},
      // Dropbox's 409 that its reference says to retry, next to one that is final.
      {provider_http_error(
           409, R"({"error_summary":"too_many_write_operations/..","error":{".tag":"too_many_write_operations"}})", "x"),
       true},
      {provider_http_error(409, R"({"error_summary":"path/conflict/file/..","error":{".tag":"path"}})", "x"), false},
      {{"x: HTTP 507", 507, std::nullopt}, false},
      {{"x: HTTP 401", 401, std::nullopt}, false},
      {{"x: HTTP 403", 403, std::nullopt}, false},
      {{"x: HTTP 404", 404, std::nullopt}, false},
      {{"x: HTTP 400", 400, std::nullopt}, false},
      // The rate word sits in a member the detail does not read: the message has none, no retry.
      {provider_http_error(403, R"({"error":{"message":"Forbidden"},"note":"rateLimitExceeded"})", "x"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_retryable_provider_error(c.error), c.retryable) << c.error.message;
}

TEST(ProviderErrors, RetryWaitsDoubleAndHonourALongerRetryAfter) {
  using std::chrono::seconds;
  const auto base = seconds(1);
  testing::HighestDraws highest;
  auto ceiling = [&](unsigned attempt, std::optional<seconds> asked) {
    return RetryPacing(base, std::chrono::hours(1), highest).next(attempt, asked);
  };
  EXPECT_EQ(ceiling(1, std::nullopt), seconds(1));
  EXPECT_EQ(ceiling(4, std::nullopt), seconds(8));
  EXPECT_EQ(ceiling(1, seconds(3)), seconds(3));
  EXPECT_EQ(ceiling(4, seconds(3)), seconds(8));  // the larger of the two
  EXPECT_EQ(ceiling(1, seconds(3600)), seconds(60));

  // Below the ceiling the waits are spread: calls refused together do not come back together.
  std::vector<std::chrono::nanoseconds> drawn;
  for (int call = 0; call < 8; ++call) {
    RetryPacing pacing(base, std::chrono::hours(1), system_random());
    for (unsigned attempt = 1; attempt <= 4; ++attempt) {
      auto wait = pacing.next(attempt, std::nullopt);
      ASSERT_TRUE(wait);
      EXPECT_LE(*wait, base * (1 << (attempt - 1)));
      if (attempt == 1) drawn.push_back(*wait);
    }
  }
  EXPECT_GT(std::set<std::chrono::nanoseconds>(drawn.begin(), drawn.end()).size(), 1u);
  // A Retry-After is honoured whatever the draw.
  EXPECT_GE(RetryPacing(base, std::chrono::hours(1), system_random()).next(1, seconds(3)), seconds(3));

  // The waits of one call stay within its budget: the wait that would pass it is not taken.
  RetryPacing budgeted(base, seconds(10), highest);
  std::vector<std::optional<std::chrono::nanoseconds>> waits;
  for (unsigned attempt = 1; attempt <= 4; ++attempt) waits.push_back(budgeted.next(attempt, std::nullopt));
  EXPECT_EQ(waits, (std::vector<std::optional<std::chrono::nanoseconds>>{seconds(1), seconds(2), seconds(4), std::nullopt}));

  const SystemTime now = std::chrono::sys_days(std::chrono::year(2024) / 5 / 1) + std::chrono::hours(10);
  EXPECT_EQ(http::parse_retry_after("3", now), seconds(3));
  EXPECT_EQ(http::parse_retry_after(" 120 ", now), seconds(120));
  EXPECT_EQ(http::parse_retry_after("Wed, 01 May 2024 10:00:42 GMT", now), seconds(42));
  EXPECT_EQ(http::parse_retry_after("Wed, 01 May 2024 09:00:00 GMT", now), seconds(0));
  EXPECT_EQ(http::parse_retry_after("Wed, 01 May 2024 10:00:42 GMT", now + std::chrono::milliseconds(500)), seconds(42));
  // Later than a nanosecond clock reaches (2262): a bounded wait that any caller can count in
  // nanoseconds, as a number too long is.
  EXPECT_EQ(http::parse_retry_after("Fri, 31 Dec 9999 23:59:59 GMT", now), seconds(999'999'999));
  EXPECT_EQ(http::parse_retry_after("99999999999999999999", now), seconds(999'999'999));
  EXPECT_EQ(http::parse_retry_after("0000000000003", now), seconds(3));
  for (const char* bad : {"", "-1", "1.5", "soon", "Wed, 31 Feb 2024 10:00:00 GMT", "Wed, 01 May 2024 10:00:42 UTC"})
    EXPECT_FALSE(http::parse_retry_after(bad, now)) << bad;
}

TEST(RemoteKeys, NormalisedAndSpelledPerProvider) {
  EXPECT_EQ(normalize_remote_key("\\a\\b"), "a/b");
  EXPECT_EQ(normalize_remote_key("//x//y/"), "x//y/");
  EXPECT_EQ(google_flat_file_name("\\a"), "YQ.tsl");
  EXPECT_EQ(google_flat_file_name("index.json"), "aW5kZXguanNvbg.tsl");
  EXPECT_EQ(google_flat_file_name("\xC3\xBF\xFF?"), "w7__Pw.tsl");  // URL-safe alphabet, no padding
  EXPECT_EQ(onedrive_encode_path("\xC3\x84"), "%C3%84");
  EXPECT_EQ(onedrive_encode_path("~a-b_c.d"), "~a-b_c.d");
  EXPECT_EQ(onedrive_encode_path("a//b/"), "a/b");
  EXPECT_EQ(onedrive_encode_path("TessalineBackups/skins/My Skin.png"), "TessalineBackups/skins/My%20Skin.png");
  EXPECT_EQ(onedrive_encode_path("a#b?c%d"), "a%23b%3Fc%25d");
}

TEST(RemoteKeys, UnsafeKeysAreRefusedBeforeAnyRequestInEveryClient) {
  ProviderRig rig;
  GoogleDriveFake drive;
  OneDriveFake graph;
  DropboxFake dropbox;
  std::vector<std::pair<std::shared_ptr<CloudStorageProvider>, testing::ProviderFake*>> clients = {
      {std::make_shared<GoogleDriveBackend>(testing::fake_access(), rig.config(drive)), &drive},
      {std::make_shared<OneDriveBackend>(testing::fake_access(), rig.config(graph)), &graph},
      {std::make_shared<DropboxBackend>(testing::fake_access(), rig.config(dropbox)), &dropbox},
  };
  for (const auto& [client, fake] : clients) {
    for (std::string key : {"", "/", "v2/", "a/../index.json", "./x", "a/.", "\\..\\x"}) {
      const std::string expected = "Refused unsafe backup key '" + key + "'.";
      auto uploaded = client->upload(key, std::string("x"), "application/json");
      ASSERT_FALSE(uploaded);
      ProviderError refusal{expected, std::nullopt, std::nullopt};
      refusal.name_refused = true;
      EXPECT_EQ(uploaded.error(), refusal);
      auto downloaded = client->download(key);
      ASSERT_FALSE(downloaded);
      EXPECT_EQ(downloaded.error().message, expected);
      auto deleted = client->delete_object(key);
      ASSERT_FALSE(deleted);
      EXPECT_EQ(deleted.error().message, expected);
    }
    EXPECT_TRUE(fake->requests().empty()) << fake->requests().front().target;
    // Keys that only look odd pass.
    EXPECT_TRUE(safe_remote_key("a..b/.c/..d"));
  }
}

// A name the service refuses is told apart from the failures that concern every request, and
// its storable form goes through.
TEST(RemoteKeys, NamesTheServiceRefusesAreToldApartAndTheirStorableFormsPass) {
  ProviderRig rig;
  OneDriveFake graph;
  DropboxFake dropbox;
  OneDriveBackend onedrive(testing::fake_access(), rig.config(graph));
  DropboxBackend box(testing::fake_access(), rig.config(dropbox));
  struct Case {
    std::string name;
    CloudStorageProvider& client;
    std::string file;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"Dropbox, an emoji", box, "Fun \xF0\x9F\x98\x80.mcpack", "malformed_path"},
      {"OneDrive, a colon", onedrive, "a:b.mcpack", "invalid characters"},
      {"OneDrive, a leading space", onedrive, " a.mcpack", "invalid characters"},
      {"OneDrive, a question mark", onedrive, "why?.mcpack", "invalid characters"},
      {"OneDrive, a lock file's name", onedrive, "~$a.mcpack", "invalid characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& file = c.file;
    auto refused = c.client.upload("resource_packs/" + file, std::string("x"), "application/zip");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().name_refused);
    EXPECT_NE(refused.error().message.find(c.detail), std::string::npos) << refused.error().message;
    const std::string storable = "resource_packs/" + storable_file_name(file);
    auto stored = c.client.upload(storable, std::string("x"), "application/zip");
    ASSERT_TRUE(stored) << storable << ": " << stored.error().message;
    auto back = c.client.download(storable);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back->value_or(""), "x");
  }
  // Failures that concern every request are not the name's.
  dropbox.inject(ProviderFault::reply("POST", "/2/files/upload", 409,
                                      R"({"error_summary":"path/insufficient_space/..","error":{".tag":"path"}})"));
  auto full = box.upload("resource_packs/A.mcpack", std::string("x"), "application/zip");
  ASSERT_FALSE(full);
  EXPECT_FALSE(full.error().name_refused);
}

TEST(ProviderHostsTable, RealHostsByDefaultAndFakesFromAnEndpointsFile) {
  const ProviderHosts standard = ProviderHosts::from(Endpoints());
  EXPECT_EQ(standard.google_apis, "https://www.googleapis.com");
  EXPECT_EQ(standard.microsoft_graph, "https://graph.microsoft.com");
  EXPECT_EQ(standard.dropbox_api, "https://api.dropboxapi.com");
  EXPECT_EQ(standard.dropbox_content, "https://content.dropboxapi.com");

  // An endpoints file pointing "google-apis" at the fake: the upload reaches it.
  GoogleDriveFake drive;
  TempDir temp;
  const auto file = temp.path() / "endpoints.json";
  std::ofstream(file) << R"({"google-apis": ")" << drive.base_url() << R"(/"})";
  auto endpoints = Endpoints::from_file(file);
  ASSERT_TRUE(endpoints) << endpoints.error();
  ProviderConfig config = ProviderConfig::standard(*endpoints);
  EXPECT_EQ(config.hosts.google_apis, drive.base_url());
  EXPECT_EQ(config.hosts.dropbox_api, "https://api.dropboxapi.com");
  auto client = make_provider(ByosProvider::google_drive, testing::fake_access(), config);
  ASSERT_EQ(client->kind(), ByosProvider::google_drive);
  ASSERT_TRUE(client->upload("index.json", std::string("{}"), "application/json"));
  EXPECT_EQ(drive.content_at("TessalineBackups/index.json"), "{}");
}

TEST(ProviderObjects, KindPrepareAndSweepOfThePathClients) {
  ProviderRig rig;
  OneDriveFake graph;
  DropboxFake dropbox;
  OneDriveBackend onedrive(testing::fake_access(), rig.config(graph));
  DropboxBackend box(testing::fake_access(), rig.config(dropbox));
  EXPECT_EQ(onedrive.kind(), ByosProvider::onedrive);
  EXPECT_EQ(box.kind(), ByosProvider::dropbox);
  EXPECT_TRUE(onedrive.prepare());
  EXPECT_TRUE(box.prepare());
  EXPECT_EQ(onedrive.legacy_sweep(1000), 0u);
  EXPECT_EQ(box.legacy_sweep(1000), 0u);
  EXPECT_TRUE(graph.requests().empty());
  EXPECT_TRUE(dropbox.requests().empty());
}

TEST(MemoryProviderFake, StoresLogsFailsAndHolds) {
  testing::MemoryProvider provider(ByosProvider::dropbox);
  ASSERT_TRUE(provider.upload("\\v2\\index.json", std::string("{}"), "application/json"));
  EXPECT_EQ(provider.object("v2/index.json"), "{}");
  EXPECT_EQ(provider.content_type("v2/index.json"), "application/json");
  auto missing = provider.download("missing.json");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);

  provider.fail("upload", "v2/index.json", {"Dropbox upload failed: HTTP 503", 503, std::nullopt}, 1);
  auto failed = provider.upload("v2/index.json", std::string("[]"), "application/json");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().status, 503);
  EXPECT_EQ(provider.object("v2/index.json"), "{}");  // the failed call stored nothing
  ASSERT_TRUE(provider.upload("v2/index.json", std::string("[]"), "application/json"));
  EXPECT_EQ(provider.storage_usage(), 2u);

  auto latch = provider.hold("delete", "v2/index.json");
  std::thread worker([&] { EXPECT_TRUE(provider.delete_object("v2/index.json")); });
  latch->wait_reached();
  EXPECT_EQ(provider.object("v2/index.json"), "[]");  // held before it acts
  latch->release();
  worker.join();
  EXPECT_FALSE(provider.object("v2/index.json"));

  const auto calls = provider.calls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].operation, "upload");
  EXPECT_EQ(calls[0].key, "v2/index.json");
  EXPECT_EQ(calls[0].content_type, "application/json");
  EXPECT_EQ(calls[0].size, 2u);
  EXPECT_EQ(calls[5].operation, "delete");
}

}  // namespace
}  // namespace tessaline::backup
