/*
 * Checks the sync state file: its exact text, how much of a damaged file is kept, what a failed
 * save leaves behind and that arbitrary bytes can be read. Several tests change one
 * CloudSyncFileStore and then load a second one from the same folder, so the values they compare
 * have gone through the disk. The store's setters save at once, and a file that was not read in
 * full is first kept aside under the .corrupt name. The fixture passes its own file system to the
 * store so that a rename can be made to fail.
 */
#include <gtest/gtest.h>

#include "support/failing_store_fs.hpp"
#include "support/files.hpp"
#include "support/hostile_input.hpp"
#include "support/temp_dir.hpp"
#include "sync/sync_state.hpp"

namespace tessaline::sync {
namespace {

namespace fs = std::filesystem;
using tessaline::testing::read_file;
using tessaline::testing::write_file;

struct StateFixture {
  TempDir dir;
  // Shares its name with the namespace alias without a clash: before "::" the lookup considers
  // only namespaces and types, so fs::path still means std::filesystem::path.
  std::shared_ptr<tessaline::testing::FailingFileSystem> fs = std::make_shared<tessaline::testing::FailingFileSystem>();
  fs::path file() const { return dir.path() / "cloud-profile-sync.json"; }
  fs::path corrupt() const { return dir.path() / "cloud-profile-sync.json.corrupt"; }
  std::shared_ptr<CloudSyncFileStore> load() { return CloudSyncFileStore::load(dir.path(), fs); }
};

const SyncQueueOperation kUpsertA{SyncQueueOperationType::upsert, "A", "2025-03-01T09:15:27.042Z"};
const SyncQueueOperation kDeleteB{SyncQueueOperationType::del, "B", "2025-03-01T09:15:28.000Z"};

TEST(SyncStateFile, IsWrittenIndentedWithSortedKeysAndNoFinalNewline) {
  StateFixture f;
  auto store = f.load();
  store->set_queue({kUpsertA});
  // Pins the text byte for byte. Times that are not set are written as null and not left out,
  // because an object without its keys, such as "{}", counts as incomplete when loaded.
  EXPECT_EQ(read_file(f.file()),
            "{\n"
            "  \"lastPullAt\": null,\n"
            "  \"lastPushAt\": null,\n"
            "  \"queue\": [\n"
            "    {\n"
            "      \"profileId\": \"A\",\n"
            "      \"timestamp\": \"2025-03-01T09:15:27.042Z\",\n"
            "      \"type\": \"upsert\"\n"
            "    }\n"
            "  ]\n"
            "}");
  store->set_last_pull_at("2025-03-01T10:00:00.000Z");
  store->set_queue({kUpsertA, kDeleteB});

  // Each setter saves the whole state, so the pull time set before the second set_queue must still
  // be there.
  auto again = f.load();
  EXPECT_EQ(again->queue(), (std::vector{kUpsertA, kDeleteB}));
  EXPECT_EQ(again->last_pull_at(), "2025-03-01T10:00:00.000Z");
  EXPECT_EQ(again->last_push_at(), std::nullopt);
  EXPECT_FALSE(fs::exists(f.corrupt()));
}

TEST(SyncStateFile, LoadsKeyByKeyAndElementByElement) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<SyncQueueOperation> queue;
    std::optional<std::string> pull;
    std::optional<std::string> push;
    // False if any part was missing or dropped. The old text must then be kept aside before it is
    // overwritten.
    bool complete;
  };
  // The unknown key "extra" is ignored and does not make the file incomplete.
  const std::string a = R"({"type":"upsert","profileId":"A","timestamp":"2025-03-01T09:15:27.042Z","extra":1})";
  const std::vector<Case> cases = {
      {"complete", R"({"queue":[)" + a + R"(],"lastPullAt":"p","lastPushAt":null})", {kUpsertA}, "p", std::nullopt, true},
      // A delete must survive its broken neighbour, or a pull would bring the profile back.
      {"element without timestamp",
       R"({"queue":[{"type":"delete","profileId":"B","timestamp":"2025-03-01T09:15:28.000Z"},)"
       R"({"type":"upsert","profileId":"C"}],"lastPullAt":"p","lastPushAt":"q"})",
       {kDeleteB}, "p", "q", false},
      {"unknown type", R"({"queue":[{"type":"rename","profileId":"C","timestamp":"t"},)" + a + "]}", {kUpsertA},
       std::nullopt, std::nullopt, false},
      {"numeric time", R"({"queue":[)" + a + R"(],"lastPullAt":5})", {kUpsertA}, std::nullopt, std::nullopt, false},
      {"queue not an array", R"({"queue":{"0":1},"lastPushAt":"q"})", {}, std::nullopt, "q", false},
      {"empty array", "[]", {}, std::nullopt, std::nullopt, false},
      {"empty object", "{}", {}, std::nullopt, std::nullopt, false},
      {"not JSON", "x", {}, std::nullopt, std::nullopt, false},
      {"not UTF-8", "{\"lastPullAt\":\"\xff\"}", {}, std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StateFixture f;
    write_file(f.file(), c.text);
    ::testing::internal::CaptureStderr();
    auto store = f.load();
    EXPECT_EQ(store->queue(), c.queue);
    EXPECT_EQ(store->last_pull_at(), c.pull);
    EXPECT_EQ(store->last_push_at(), c.push);
    // The first save after loading; for an incomplete file this is the step that would otherwise
    // destroy the old text.
    store->set_last_push_at("n");
    // Captured across both load and save, so the one line counted below is the total for the two.
    const std::string log = ::testing::internal::GetCapturedStderr();
    if (c.complete) {
      EXPECT_FALSE(fs::exists(f.corrupt()));
      EXPECT_EQ(log, "");
    } else {
      // The old text is kept aside, with one line, before the first overwrite.
      EXPECT_EQ(read_file(f.corrupt()), c.text);
      EXPECT_NE(log.find("[CloudSync]"), std::string::npos);
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
    EXPECT_EQ(f.load()->last_push_at(), "n");
  }
}

TEST(SyncStateFile, MissingFileIsEmptyWithoutALine) {
  StateFixture f;
  ::testing::internal::CaptureStderr();
  auto store = f.load();
  EXPECT_TRUE(store->queue().empty());
  EXPECT_EQ(store->last_pull_at(), std::nullopt);
  // A missing file has lost nothing, so the first save must not leave a .corrupt file or a log
  // line either.
  store->set_queue({kUpsertA});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(fs::exists(f.corrupt()));
}

TEST(SyncStateFile, AFailedRenameKeepsTheOldFileAndTheNewStateInMemory) {
  StateFixture f;
  auto store = f.load();
  store->set_queue({kUpsertA});
  const std::string before = read_file(f.file());
  // A save reaches the real file through a rename, so when that fails the old content stays whole.
  f.fs->fail_rename = true;
  ::testing::internal::CaptureStderr();
  store->set_queue({kUpsertA, kDeleteB});
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_file(f.file()), before);
  EXPECT_EQ(store->queue(), (std::vector{kUpsertA, kDeleteB}));
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_TRUE(log.starts_with("[CloudSync] failed to save")) << log;

  f.fs->fail_rename = false;
  // Changes just the pull time, but writes the whole state from memory, so the deletion of B that
  // could not be saved before reaches the file now.
  store->set_last_pull_at("p");
  EXPECT_EQ(f.load()->queue(), (std::vector{kUpsertA, kDeleteB}));
}

TEST(SyncStateFile, HostileTextsReadWithoutCrashingAndWhatReadsWritesBack) {
  const std::vector<std::string> seeds = {
      sync_state_file_text({{kUpsertA, kDeleteB}, "2025-03-01T10:00:00.000Z", std::nullopt}),
      R"({"queue":[{"type":{"delete":null},"profileId":"B","timestamp":"t"}],"lastPushAt":"q"})"};
  tessaline::testing::for_each_hostile_input(seeds, 3000, 61, [&](const std::string& bytes) {
    const CloudSyncStateFile state = read_sync_state(bytes);
    const std::string text = sync_state_file_text(state);
    bool complete = false;
    // The state is compared with its own rewritten text and not with the input, since damaged
    // input may lose parts on the first read. What was kept must then read back equal and
    // complete.
    EXPECT_EQ(read_sync_state(text, &complete), state);
    EXPECT_TRUE(complete);
  });
}

}  // namespace
}  // namespace tessaline::sync
