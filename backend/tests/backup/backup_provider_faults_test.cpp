// Backup runs of the whole application against the loopback Google Drive and Dropbox while the
// storage misbehaves: access refused or expiring mid-run, rate limits, manifest uploads failing
// and the connection lost while the index is written. Nothing committed is lost, and the next
// run commits.
#include <fmt/format.h>

#include <algorithm>
#include <future>

#include "backup/repository/content.hpp"
#include "backup/repository/repository.hpp"
#include "backup/connection/storage_connect_fixture.hpp"
#include "remote_snapshot_checks.hpp"
#include "support/eventually.hpp"
#include "support/files.hpp"
#include "support/game_root_fixture.hpp"
#include "support/sleeper.hpp"
#include "support/time.hpp"

namespace tessaline::backup::testing_connect {
namespace {

namespace fs = std::filesystem;
using tessaline::testing::eventually;
using tessaline::testing::ProviderFake;
using tessaline::testing::ProviderFault;
using tessaline::testing::RecordedRequest;

constexpr std::int64_t kNow = 1'700'000'000'000;  // the application's and the fakes' clocks at start

struct ProviderCase {
  const char* name;
  ByosProvider provider;
  const char* wire;  // the provider as the connection record names it
  const char* upload_method;
  const char* upload_path;
};

const ProviderCase kDropbox{"Dropbox", ByosProvider::dropbox, "dropbox", "POST", "/2/files/upload"};
const ProviderCase kDrive{"GoogleDrive", ByosProvider::google_drive, "google_drive", "POST", "/upload/drive/v3/files"};

class BackupProviderFaultsTest : public StorageConnectTest {
 protected:
  // The account's connection to the provider exists on the service; the game folder holds three
  // small packs; backups are on, started by hand only.
  void prepare(const ProviderCase& c) {
    kind = c;
    recorded_waits = std::make_shared<FakeSleeper>(std::make_shared<FakeClock>());
    provider_sleeper = recorded_waits;
    connections.on_credentials([this](const std::string& token, std::int64_t expires_at_ms) {
      dropbox.accept_token(token, expires_at_ms);
      drive.accept_token(token, expires_at_ms);
    });
    set_fake_now(kNow);
    connections.set_row(user, {.provider = c.wire, .provider_subject = "subject-1", .revision = 1,
                               .status = "connected", .refresh_token = "refresh"});
    tessaline::testing::GameRootFixture root(game);
    for (const auto& [name, uuid] : {std::pair{"Amber", "aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa"},
                                     std::pair{"Birch", "bbbbbbbb-bbbb-bbbb-bbbb-bbbbbbbbbbbb"},
                                     std::pair{"Cedar", "cccccccc-cccc-cccc-cccc-cccccccccccc"}})
      packs.push_back(root.pack("resource_packs", name, tessaline::testing::pack_manifest(name, uuid)));
    // The account's synced settings say the same, so that no pull of them undoes these.
    ByosCloudSettings settings;
    settings.enabled = true;
    settings.provider = c.provider;
    settings.schedule_mode = ByosScheduleMode::manual_only;
    hosted.byos_table().put_row(user, serialize_byos_cloud_settings(user, settings));
    start_app();
    ASSERT_EQ(simulated.services().settings->write_setting("minecraftPath", game.string()),
              SettingsState::WriteOutcome::saved);
    service()->settings_port()->store_byos_settings(settings);
  }

  void set_fake_now(std::int64_t now_ms) {
    connections.set_now_ms(now_ms);
    dropbox.set_now_ms(now_ms);
    drive.set_now_ms(now_ms);
  }

  ProviderFake& fake() {
    if (std::string_view(kind.wire) == "dropbox") return dropbox;
    return drive;
  }
  std::vector<RecordedRequest> uploads() { return fake().requests(kind.upload_method, kind.upload_path); }

  // A file of the backup folder on the fake, by its backup key.
  std::optional<std::string> remote(std::string_view key) {
    if (std::string_view(kind.wire) == "dropbox") return dropbox.content_at(fmt::format("/TessalineBackups/{}", key));
    return drive.content_at(fmt::format("TessalineBackups/{}", key));
  }

  // The snapshot ids "v2/index.json" lists, newest first.
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    auto bytes = remote(kV2BackupIndexKey);
    if (!bytes) return out;
    auto index = parse_v2_backup_index(*bytes);
    EXPECT_TRUE(index) << index.error();
    if (index)
      for (const auto& row : index->snapshots) out.push_back(row.snapshot_id);
    return out;
  }

  // Every entry of the snapshot's manifest is on the fake with its size and hash where a restore
  // reads it first (its version copy), and the manifest covers every pack.
  void expect_whole(const std::string& snapshot_id) {
    expect_snapshot_whole([this](std::string_view key) { return remote(key); }, snapshot_id, packs.size());
  }

  // A newer file in the first pack, so that the next run has something to commit.
  void change_first_pack() {
    const fs::path file = packs.front() / "texts" / "en_US.lang";
    tessaline::testing::write_file(file, "changed " + std::to_string(++changes));
    tessaline::testing::set_mtime_ms(file, unix_millis(std::chrono::system_clock::now()) + 60'000 * changes);
  }

  // Access requests that name a refused access token: the renewals.
  std::size_t renewals() {
    std::size_t n = 0;
    for (const auto& body : connections.raw_bodies()) {
      auto parsed = json::parse_text(body);
      if (parsed && parsed->is_object() && parsed->value("action", "") == "access" &&
          parsed->contains("failedAccessToken") && (*parsed)["failedAccessToken"].is_string())
        ++n;
    }
    return n;
  }

  Json backup_now() { return command("byos_backup_now"); }
  Json status() { return command("byos_status"); }

  ProviderCase kind = kDropbox;
  std::shared_ptr<FakeSleeper> recorded_waits;
  fs::path game = dir.path() / "game";
  std::vector<fs::path> packs;
  int changes = 0;
};

// Refused access, access running out on the provider's clock while an upload is under way, and a
// rate limit: each run completes and every entry it lists is stored whole.
class PassingFaults : public BackupProviderFaultsTest, public ::testing::WithParamInterface<ProviderCase> {};

TEST_P(PassingFaults, ARefusedAccessOnTheThirdUploadIsRenewedOnceAndTheRunCompletes) {
  prepare(GetParam());
  fake().inject(ProviderFault::reply(kind.upload_method, kind.upload_path, 401, R"({"error":"invalid_access_token"})").at(3));
  const Json reply = backup_now();
  ASSERT_EQ(reply.at("success"), true) << reply.dump();
  EXPECT_EQ(renewals(), 1u);
  const auto sent = uploads();
  ASSERT_GT(sent.size(), 3u);
  // The refused upload went again with the renewed access.
  EXPECT_NE(sent[2].header("authorization"), sent[3].header("authorization"));
  EXPECT_EQ(listed(), std::vector<std::string>{reply.at("snapshotId").get<std::string>()});
  expect_whole(reply.at("snapshotId").get<std::string>());
}

TEST_P(PassingFaults, AccessExpiringWhileAnUploadIsUnderWayIsRenewedAndTheRunCompletes) {
  prepare(GetParam());
  // The second upload is held long enough for the test to move the provider's clock past the
  // access's expiry; the provider then refuses it.
  fake().inject(ProviderFault::delayed(kind.upload_method, kind.upload_path, 1500ms).at(2));
  auto running = std::async(std::launch::async, [this] { return backup_now(); });
  ASSERT_TRUE(eventually([&] { return uploads().size() >= 2; }, 20s));
  set_fake_now(kNow + 2 * 3'600'000);
  const Json reply = running.get();
  ASSERT_EQ(reply.at("success"), true) << reply.dump();
  EXPECT_EQ(renewals(), 1u);
  const auto sent = uploads();
  EXPECT_NE(sent.front().header("authorization"), sent.back().header("authorization"));
  expect_whole(reply.at("snapshotId").get<std::string>());
  EXPECT_EQ(status().at("pausedReason"), nullptr);
}

TEST_P(PassingFaults, ARateLimitIsWaitedOutForItsRetryAfterAndTheRunCompletes) {
  prepare(GetParam());
  fake().inject(ProviderFault::reply(kind.upload_method, kind.upload_path, 429, R"({"error":"too_many_requests"})")
                    .with_header("Retry-After", "3")
                    .at(2));
  const Json reply = backup_now();
  ASSERT_EQ(reply.at("success"), true) << reply.dump();
  const std::vector<std::chrono::nanoseconds> waits = recorded_waits->sleeps();
  EXPECT_EQ(waits, std::vector<std::chrono::nanoseconds>{std::chrono::seconds(3)});
  expect_whole(reply.at("snapshotId").get<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Providers, PassingFaults, ::testing::Values(kDropbox, kDrive),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupProviderFaultsTest, ManifestUploadsFailingEveryTimeFailTheRunAndTheRetryAMinuteLaterCommits) {
  prepare(kDropbox);
  const Json first = backup_now();
  ASSERT_EQ(first.at("success"), true) << first.dump();
  const std::string committed = first.at("snapshotId").get<std::string>();
  const std::optional<std::string> index_before = remote(kV2BackupIndexKey);

  change_first_pack();
  dropbox.clear_requests();
  dropbox.inject(ProviderFault::reply("POST", "/2/files/upload", 503, R"({"error":"unavailable"})")
                     .on_file("/v2/manifests/")
                     .repeated(0));
  const Json failed = backup_now();
  EXPECT_EQ(failed.at("success"), false) << failed.dump();
  // Five attempts of the manifest upload, with the back-off between them.
  std::size_t manifest_attempts = 0;
  for (const auto& request : dropbox.requests("POST", "/2/files/upload"))
    manifest_attempts += request.header("dropbox-api-arg").value_or("").find("/v2/manifests/") != std::string::npos;
  EXPECT_EQ(manifest_attempts, 5u);
  // Drawn below the doubling ceilings, so that clients refused together spread out.
  const auto waits = recorded_waits->sleeps();
  ASSERT_EQ(waits.size(), 4u);
  for (std::size_t i = 0; i < waits.size(); ++i) EXPECT_LE(waits[i], std::chrono::seconds(1 << i)) << i;
  const Json after_failure = status();
  EXPECT_EQ(after_failure.at("pausedReason"), "sync_error");
  EXPECT_EQ(after_failure.at("running"), false);
  EXPECT_EQ(after_failure.at("retryNextAt"),
            format_rfc3339_millis(simulated.clock->now() + std::chrono::seconds(60)));
  EXPECT_EQ(remote(kV2BackupIndexKey), index_before);
  EXPECT_EQ(listed(), std::vector<std::string>{committed});

  // The storage recovers; the background retry a minute later commits the change.
  dropbox.clear_faults();
  ASSERT_TRUE(simulated.sleeper->run_until(std::chrono::seconds(70)));
  const auto now_listed = listed();
  ASSERT_EQ(now_listed.size(), 2u) << status().dump();
  EXPECT_EQ(now_listed[1], committed);
  expect_whole(now_listed[0]);
  expect_whole(committed);
  const Json recovered = status();
  EXPECT_EQ(recovered.at("pausedReason"), nullptr);
  EXPECT_EQ(recovered.at("retryNextAt"), nullptr);
}

TEST_F(BackupProviderFaultsTest, AConnectionLostWhileTheIndexIsWrittenKeepsTheOldIndexAndTheNextRunCommits) {
  prepare(kDropbox);
  const Json first = backup_now();
  ASSERT_EQ(first.at("success"), true) << first.dump();
  const std::string committed = first.at("snapshotId").get<std::string>();
  const std::optional<std::string> index_before = remote(kV2BackupIndexKey);
  ASSERT_TRUE(index_before);

  change_first_pack();
  // Every attempt of the run loses its connection before the service stored the index.
  dropbox.inject(ProviderFault::dropped("POST", "/2/files/upload", ProviderFault::Drop::before_store)
                     .on_file("/v2/index.json")
                     .repeated(5));
  const Json failed = backup_now();
  EXPECT_EQ(failed.at("success"), false) << failed.dump();
  EXPECT_EQ(remote(kV2BackupIndexKey), index_before);
  EXPECT_EQ(listed(), std::vector<std::string>{committed});
  expect_whole(committed);

  dropbox.clear_faults();
  const Json next = backup_now();
  ASSERT_EQ(next.at("success"), true) << next.dump();
  const std::string newest = next.at("snapshotId").get<std::string>();
  EXPECT_EQ(listed(), (std::vector<std::string>{newest, committed}));
  expect_whole(newest);
  expect_whole(committed);
}

}  // namespace
}  // namespace tessaline::backup::testing_connect
