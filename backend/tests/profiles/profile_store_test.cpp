#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "profiles/profile_store.hpp"
#include "support/failing_store_fs.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

constexpr std::chrono::milliseconds kStart{1'740'820'527'042};  // 2025-03-01T09:15:27.042Z

struct Fixture {
  TempDir dir;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(SystemTime(kStart));
  SeededRandom random{7};
  std::shared_ptr<testing::FailingFileSystem> fs = std::make_shared<testing::FailingFileSystem>();

  fs::path file() const { return dir.path() / "addon-profiles.json"; }
  fs::path corrupt() const { return dir.path() / "addon-profiles.json.corrupt"; }

  std::shared_ptr<ProfileStore> load() {
    return ProfileStore::load_profiles(dir.path(), {.fs = fs, .clock = clock, .random = &random});
  }
};

ProfilePackRef named_pack(std::string uuid, std::string type, VersionList version = {1, 0, 0}) {
  std::string name = "Pack " + uuid;
  return {std::move(uuid), std::move(name), std::move(type), std::move(version)};
}

std::string compact(const std::vector<AddonProfile>& profiles) { return json::to_compact(json::encode(profiles)); }

std::vector<std::string> ids(const std::vector<AddonProfile>& profiles) {
  std::vector<std::string> out;
  for (const auto& profile : profiles) out.push_back(profile.id);
  return out;
}

// ------------------------------------------------------------------ the file form

TEST(ProfileFile, EmptyStoreAndProfileKeysAreWrittenInByteOrder) {
  Fixture f;
  auto store = f.load();
  ASSERT_TRUE(store->replace_all_profiles({}));
  EXPECT_EQ(read_file(f.file()), "{\n  \"profiles\": []\n}");

  auto created = store->create_addon_profile("  Survival \"Plus\"  ", " desc\n", {named_pack("r1", "resource", {2, 1})},
                                             4294967295u);
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(created->name, "Survival \"Plus\"");
  EXPECT_EQ(created->description, "desc");
  EXPECT_EQ(created->created_at, "2025-03-01T09:15:27.042Z");
  EXPECT_EQ(created->updated_at, created->created_at);
  EXPECT_EQ(created->id.size(), 36u);
  EXPECT_EQ(created->id[14], '4');
  EXPECT_EQ(read_file(f.file()), "{\n"
                                 "  \"profiles\": [\n"
                                 "    {\n"
                                 "      \"createdAt\": \"2025-03-01T09:15:27.042Z\",\n"
                                 "      \"description\": \"desc\",\n"
                                 "      \"iconSeed\": 4294967295,\n"
                                 "      \"id\": \"" + created->id + "\",\n"
                                 "      \"name\": \"Survival \\\"Plus\\\"\",\n"
                                 "      \"packs\": [\n"
                                 "        {\n"
                                 "          \"name\": \"Pack r1\",\n"
                                 "          \"type\": \"resource\",\n"
                                 "          \"uuid\": \"r1\",\n"
                                 "          \"version\": [\n"
                                 "            2,\n"
                                 "            1\n"
                                 "          ]\n"
                                 "        }\n"
                                 "      ],\n"
                                 "      \"updatedAt\": \"2025-03-01T09:15:27.042Z\"\n"
                                 "    }\n"
                                 "  ]\n"
                                 "}");
  EXPECT_EQ(testing::mode_of(f.file()), 0600u);
}

TEST(ProfileFile, ReadsLenientlyWithDefaults) {
  Fixture f;
  write_file(f.file(), R"({"other": 1, "profiles": [
    {"id": "only-id"},
    {"id": "s1", "iconSeed": -1}, {"id": "s2", "iconSeed": 4294967296}, {"id": "s3", "iconSeed": 3.5},
    {"id": "s4", "iconSeed": "7"}, {"id": "s5", "iconSeed": 7.0}, {"id": "s6", "iconSeed": null},
    {"id": "s7", "iconSeed": 4294967295, "iconSeed": 12},
    {"id": "v", "name": "V", "description": "d", "createdAt": "c", "updatedAt": "u", "packs": [
      {"uuid": "a", "version": [1, "2", "x", 3.5, null]},
      {"uuid": "b", "version": "1.2.3", "name": "B", "type": "skin"},
      {"uuid": "c", "version": []},
      {"uuid": "d", "version": [-1, 4294967297, "+5", "-6", " 7", 2147483648]}]}
  ]})");
  ::testing::internal::CaptureStderr();
  auto store = f.load();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  auto profiles = store->list_profiles();
  ASSERT_EQ(profiles.size(), 9u);

  const AddonProfile& bare = profiles[0];
  EXPECT_EQ(bare.name, "Untitled Profile");
  EXPECT_EQ(bare.description, "");
  EXPECT_TRUE(bare.packs.empty());
  EXPECT_FALSE(bare.icon_seed);
  EXPECT_EQ(bare.created_at.size(), 24u);  // the load time, millisecond form
  EXPECT_EQ(bare.created_at.back(), 'Z');

  for (std::size_t i = 1; i <= 6; ++i) EXPECT_FALSE(profiles[i].icon_seed) << profiles[i].id;
  EXPECT_EQ(profiles[7].icon_seed, 12u);  // a repeated key: the last one counts

  EXPECT_EQ(json::to_compact(json::encode(profiles[8])),
            R"({"id":"v","name":"V","description":"d","packs":[)"
            R"({"uuid":"a","name":"","type":"","version":[1,2,1,1,1]},)"
            R"({"uuid":"b","name":"B","type":"skin","version":[1,0,0]},)"
            R"({"uuid":"c","name":"","type":"","version":[]},)"
            R"({"uuid":"d","name":"","type":"","version":[-1,1,5,-6,1,-2147483648]}],)"
            R"("createdAt":"c","updatedAt":"u"})");
  // Loading never rewrites the file.
  EXPECT_FALSE(fs::exists(f.corrupt()));
}

TEST(ProfileFile, AByteOrderMarkIsSkippedAndNotWrittenBack) {
  Fixture f;
  write_file(f.file(), "\xEF\xBB\xBF{\"profiles\": [{\"id\": \"a\"}, {\"id\": \"b\"}]}");
  ::testing::internal::CaptureStderr();
  auto store = f.load();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ids(store->list_profiles()), (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(store->delete_addon_profile("a"));
  EXPECT_TRUE(read_file(f.file()).starts_with("{\n  \"profiles\": [\n"));
  EXPECT_FALSE(fs::exists(f.corrupt()));
}

// A file that does not load completely: the readable profiles load, the fault is logged once,
// and the old bytes are kept aside before the next save overwrites the file.
TEST(ProfileFile, LoadFaultsKeepTheReadableProfilesAndACopy) {
  struct Case {
    std::string bytes;
    std::vector<std::string> loaded;
    std::string log;  // the start of the one load line
  };
  const Case cases[] = {
      {"", {}, "[ProfileStore] corrupt JSON in profiles file: "},
      {"{\"profiles\": [}", {}, "[ProfileStore] corrupt JSON in profiles file: "},
      {"{\"profiles\": []} // note", {}, "[ProfileStore] corrupt JSON in profiles file: "},
      {"[{\"id\": \"a\"}]", {}, "[ProfileStore] profiles file holds no \"profiles\" list"},
      {"{\"profiles\": 3}", {}, "[ProfileStore] profiles file holds no \"profiles\" list"},
      {"{\"profiles\": [{\"id\": \"\xFF\"}]}", {}, "[ProfileStore] failed to read profiles file: "},
      {R"({"profiles": [{"name": "no id"}, {"id": "kept"}]})", {"kept"},
       "[ProfileStore] failed to deserialize individual profile item: missing field `id`. Item: {\"name\":\"no id\"}"},
      {R"({"profiles": [{"id": "n", "name": null}, {"id": "p", "packs": [{"uuid": 1}]}, {"id": "kept"}]})", {"kept"},
       "[ProfileStore] failed to deserialize individual profile item: invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    Fixture f;
    write_file(f.file(), c.bytes);
    ::testing::internal::CaptureStderr();
    auto store = f.load();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log.starts_with(c.log)) << c.bytes << "\n" << log;
    EXPECT_EQ(ids(store->list_profiles()), c.loaded) << c.bytes;
    EXPECT_EQ(read_file(f.file()), c.bytes);
    EXPECT_FALSE(fs::exists(f.corrupt()));

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(store->create_addon_profile("New", "", {}, std::nullopt)) << c.bytes;
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(f.corrupt()), c.bytes);
    auto reloaded = f.load();
    EXPECT_EQ(compact(reloaded->list_profiles()), compact(store->list_profiles())) << c.bytes;
  }
}

TEST(ProfileFile, AFileThatCannotBeReadIsNeverOverwritten) {
  Fixture f;
  write_file(f.file(), R"({"profiles": [{"id": "a"}]})");
  f.fs->fail_read = true;
  ::testing::internal::CaptureStderr();
  auto store = f.load();
  auto created = store->create_addon_profile("X", "", {}, std::nullopt);
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(created);
  EXPECT_EQ(read_file(f.file()), R"({"profiles": [{"id": "a"}]})");
}

TEST(ProfileFile, NoFileLoadsEmptyAndSilentlyAndTheFirstSaveMakesTheFolder) {
  TempDir dir;
  const fs::path folder = dir.path() / "roaming" / "com.tessaline.app";
  ::testing::internal::CaptureStderr();
  auto store = ProfileStore::load_profiles(folder);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(store->list_profiles().empty());
  ASSERT_TRUE(store->create_addon_profile("First", "", {}, std::nullopt));
  EXPECT_EQ(ids(ProfileStore::load_profiles(folder)->list_profiles()), ids(store->list_profiles()));
  EXPECT_EQ(testing::mode_of(folder), 0700u);
}

// ------------------------------------------------------------------ operations

TEST(ProfileStoreOps, CreateTrimsAndFillsIn) {
  Fixture f;
  auto store = f.load();
  auto blank = store->create_addon_profile("   ", "  ", {}, std::nullopt);
  auto word = store->create_addon_profile("\u3000 word \t", "", {named_pack("x", "resource")}, 0);
  ASSERT_TRUE(blank && word);
  EXPECT_EQ(blank->name, "Untitled Profile");
  EXPECT_EQ(word->name, "word");
  EXPECT_EQ(word->icon_seed, 0u);
  EXPECT_TRUE(blank->icon_seed.has_value());  // drawn at random
  // Made in the same millisecond: the same times, different ids.
  EXPECT_EQ(blank->created_at, word->created_at);
  EXPECT_NE(blank->id, word->id);
  EXPECT_EQ(compact(store->list_profiles()), compact({*blank, *word}));
}

TEST(ProfileStoreOps, UpdateAppliesOnlyThePresentValues) {
  Fixture f;
  auto store = f.load();
  auto original = store->create_addon_profile("Name", "Desc", {named_pack("a", "resource")}, 5);
  ASSERT_TRUE(original);
  f.clock->advance(std::chrono::milliseconds(1500));

  auto same = store->update_addon_profile(original->id, {});
  ASSERT_TRUE(same && *same);
  AddonProfile expected = *original;
  expected.updated_at = "2025-03-01T09:15:28.542Z";
  EXPECT_EQ(**same, expected);
  EXPECT_NE(read_file(f.file()).find("\"updatedAt\": \"2025-03-01T09:15:28.542Z\""), std::string::npos);

  ProfileUpdates updates;
  updates.name = "  ";
  updates.packs = std::vector<ProfilePackRef>{};
  updates.icon_seed = 9;
  auto changed = store->update_addon_profile(original->id, updates);
  ASSERT_TRUE(changed && *changed);
  EXPECT_EQ((*changed)->name, "Untitled Profile");
  EXPECT_EQ((*changed)->description, "Desc");
  EXPECT_TRUE((*changed)->packs.empty());
  EXPECT_EQ((*changed)->icon_seed, 9u);
  EXPECT_EQ((*changed)->created_at, original->created_at);
}

TEST(ProfileStoreOps, DuplicateAppendsACopyWithASeed) {
  Fixture f;
  write_file(f.file(), R"({"profiles": [{"id": "abc", "name": "Base", "description": "D",
    "packs": [{"uuid": "p", "type": "behavior"}]}, {"id": "other", "iconSeed": 3}]})");
  auto store = f.load();
  auto copy = store->duplicate_addon_profile("abc");
  ASSERT_TRUE(copy && *copy);
  EXPECT_EQ((*copy)->name, "Base (Copy)");
  EXPECT_EQ((*copy)->icon_seed, 440920331u);
  EXPECT_EQ((*copy)->description, "D");
  EXPECT_EQ((*copy)->packs, store->list_profiles()[0].packs);
  EXPECT_EQ((*copy)->created_at, "2025-03-01T09:15:27.042Z");
  EXPECT_EQ(ids(store->list_profiles()), (std::vector<std::string>{"abc", "other", (*copy)->id}));

  auto again = store->duplicate_addon_profile((*copy)->id);
  ASSERT_TRUE(again && *again);
  EXPECT_EQ((*again)->name, "Base (Copy) (Copy)");
  EXPECT_EQ((*again)->icon_seed, 440920331u);
}

TEST(ProfileStoreOps, AnUnknownIdChangesAndSavesNothing) {
  Fixture f;
  write_file(f.file(), R"({"profiles": [{"id": "a"}, {"id": "a", "name": "second"}]})");
  auto store = f.load();
  auto update = store->update_addon_profile("b", {});
  auto duplicate = store->duplicate_addon_profile("A");
  auto removed = store->delete_addon_profile("a ");
  ASSERT_TRUE(update && duplicate && removed);
  EXPECT_FALSE(*update);
  EXPECT_FALSE(*duplicate);
  EXPECT_FALSE(*removed);
  EXPECT_EQ(read_file(f.file()), R"({"profiles": [{"id": "a"}, {"id": "a", "name": "second"}]})");

  // With two profiles of one id the first is the one acted on.
  ASSERT_TRUE(store->delete_addon_profile("a").value());
  ASSERT_EQ(store->list_profiles().size(), 1u);
  EXPECT_EQ(store->list_profiles()[0].name, "second");
}

TEST(ProfileStoreOps, ReplaceAllNormalises) {
  Fixture f;
  auto store = f.load();
  AddonProfile a{.id = "a", .name = " \t", .description = " d ", .packs = {named_pack("p", "resource", {})},
                 .created_at = "c", .updated_at = "u", .icon_seed = std::nullopt};
  AddonProfile b{.id = "b", .name = " B ", .description = "", .packs = {named_pack("q", "behavior", {3})},
                 .created_at = "c", .updated_at = "u", .icon_seed = 1};
  ASSERT_TRUE(store->replace_all_profiles({b, a}));
  auto profiles = store->list_profiles();
  EXPECT_EQ(ids(profiles), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(profiles[0].name, "B");
  EXPECT_EQ(profiles[1].name, "Untitled Profile");
  EXPECT_EQ(profiles[1].description, "d");
  EXPECT_EQ(profiles[1].packs[0].version, (VersionList{1, 0, 0}));
  EXPECT_EQ(profiles[0].packs[0].version, (VersionList{3}));
  EXPECT_EQ(compact(f.load()->list_profiles()), compact(profiles));
}

TEST(ProfileStoreOps, ConcurrentCreatesLeaveTheFileEqualToTheList) {
  Fixture f;
  auto store = f.load();
  std::vector<std::thread> threads;
  std::atomic<int> failures = 0;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i)
        if (!store->create_addon_profile("P" + std::to_string(t) + "-" + std::to_string(i), "", {}, std::nullopt))
          ++failures;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  auto listed = store->list_profiles();
  EXPECT_EQ(listed.size(), 200u);
  EXPECT_EQ(compact(f.load()->list_profiles()), compact(listed));
  EXPECT_FALSE(fs::exists(f.dir.path() / "addon-profiles.json.tmp"));
}

TEST(ProfileStoreOps, AFailedRenameKeepsTheOldFileAndTheChangeInMemory) {
  Fixture f;
  auto store = f.load();
  auto first = store->create_addon_profile("First", "", {}, 1);
  ASSERT_TRUE(first);
  const std::string before = read_file(f.file());

  f.fs->fail_rename = true;
  ::testing::internal::CaptureStderr();
  auto second = store->create_addon_profile("Second", "", {}, 2);
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "cannot replace " + f.file().string() + ": No space left on device (os error 28)");
  EXPECT_NE(log.find("[ProfileStore] failed to save"), std::string::npos);
  EXPECT_EQ(read_file(f.file()), before);
  auto listed = store->list_profiles();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1].name, "Second");

  // The next successful save stores both changes.
  f.fs->fail_rename = false;
  ASSERT_TRUE(store->delete_addon_profile(first->id));
  EXPECT_EQ(compact(f.load()->list_profiles()), compact({listed[1]}));
}

// ------------------------------------------------------------------ updates and seeds

TEST(ProfileUpdatesArgument, ReadsLeniently) {
  struct Case {
    Json value;
    ProfileUpdates expected;
  };
  ProfileUpdates names;
  names.name = " n ";
  names.description = "";
  ProfileUpdates seed;
  seed.icon_seed = 4294967295u;
  ProfileUpdates packs;
  packs.packs = std::vector<ProfilePackRef>{{"u", "", "", {1, 0, 0}}};
  const Case cases[] = {
      {Json(nullptr), {}},
      {Json(5), {}},
      {Json::array({Json{{"name", "x"}}}), {}},
      {Json::object(), {}},
      {Json{{"name", " n "}, {"description", ""}, {"iconSeed", -1}}, names},
      {Json{{"name", 3}, {"description", nullptr}, {"iconSeed", 1.5}, {"packs", Json::object()}}, {}},
      {Json{{"iconSeed", 4294967296ll}}, {}},
      {Json{{"iconSeed", "7"}}, {}},
      {Json{{"iconSeed", 4294967295ll}}, seed},
      {Json{{"packs", Json::array({Json{{"uuid", "u"}}})}}, packs},
      {Json{{"packs", Json::array({Json{{"uuid", "u"}}, Json{{"name", "no uuid"}}})}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_profile_updates(c.value), c.expected) << c.value.dump();
}

TEST(ProfileIconSeed, IsFnv1aOverUtf16CodeUnits) {
  EXPECT_EQ(icon_seed_from_id(""), 2166136261u);
  EXPECT_EQ(icon_seed_from_id("abc"), 440920331u);
  EXPECT_EQ(icon_seed_from_id("\u00e9"), 1812687940u);
  EXPECT_EQ(icon_seed_from_id("\U0001F600"), 3409036472u);  // a surrogate pair
  EXPECT_EQ(icon_seed_from_id("ab\u00e9\U0001F600"), 4257014468u);
}

}  // namespace
}  // namespace tessaline
