/*
 * Runs the add-on profile commands against a simulated application and checks their replies
 * together with their side effects: the stored file, the events sent, the sync queue and the
 * world's pack lists. Tests go through call(), then read what happened with profile_events() and
 * queued(), which return what is new since the last reading. For that reason many tests call both
 * once after their preparation, to discard what it caused. The simulated clock moves only when a
 * test moves it, so time stamps can be compared as exact texts.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "app/app.hpp"
#include "profiles/profile_store.hpp"
#include "support/app_fixture.hpp"
#include "support/failing_store_fs.hpp"
#include "support/files.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/world_fixture.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// An error becomes "error: " followed by its message, so a single text comparison covers successes
// and failures alike.
std::string text(const Result<Json>& reply) { return testing::reply_text(reply); }

Json pack(const std::string& uuid, const std::string& type) {
  return Json{{"uuid", uuid}, {"name", "Pack " + uuid}, {"type", type}, {"version", Json::array({1, 0, 0})}};
}

// An application with a game folder holding one world, the stand-in sync queue and a record of
// the events sent.
class ProfileCommands : public ::testing::Test {
 protected:
  // The order matters: the file system is handed over before the application is created, and the
  // game path is set before any world is looked up. Subscribing comes last, so events caused by
  // this preparation are not recorded.
  void SetUp() override {
    AppOptions options;
    options.store_fs = store_fs_;
    auto created = testing::create_simulated_app(dir_.path(), std::move(options));
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);
    fs::create_directories(game());
    ASSERT_EQ(text(call("settings_set", {{"key", "minecraftPath"}, {"value", game().string()}})), "true");
    testing::write_world(world(), testing::fixture_level_root(), "World", 10);
    testing::write_world(outside(), testing::fixture_level_root(), "Outside", 10);
    app_.services().events->subscribe([this](std::string_view event, const Json& payload) {
      // The lock is needed because events can arrive from the application's background tasks while
      // a test reads the list.
      std::lock_guard lock(mutex_);
      // Stored as name, space and payload, so a change without details reads "profiles:changed
      // null".
      events_.push_back(std::string(event) + " " + payload.dump());
    });
  }

  // The application goes first: after a jump of the clock its background tasks may still send
  // events into the members.
  void TearDown() override { app_.app.reset(); }

  fs::path game() const { return dir_.path() / "game"; }
  fs::path world() const { return game() / "minecraftWorlds" / "w1"; }
  // Lies beside the game folder rather than in it, so it is a real world that profiles_apply has
  // to refuse.
  fs::path outside() const { return dir_.path() / "home" / "w2"; }
  fs::path profiles_file() { return app_.services().data_dir / "addon-profiles.json"; }

  Result<Json> call(const std::string& name, Json args) { return app_.app->commands().call(name, std::move(args)); }

  void set(const std::string& key, Json value) {
    ASSERT_EQ(text(call("settings_set", {{"key", key}, {"value", std::move(value)}})), "true") << key;
  }

  // Makes a profile without packs and with a null seed, so the application draws one; tests
  // compare with the seed in the reply. If creation fails, the test is marked failed and null is
  // returned.
  Json create(const std::string& name) {
    auto reply = call("profiles_create",
                      {{"name", name}, {"description", ""}, {"packs", Json::array()}, {"iconSeed", nullptr}});
    EXPECT_TRUE(reply) << reply.error();
    return reply ? *reply : Json();
  }

  // Returns the profile events since the last call. The whole record is cleared, including the
  // other events that the filter leaves out.
  std::vector<std::string> profile_events() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& event : events_)
      if (event.starts_with("profiles:")) out.push_back(event);
    events_.clear();
    return out;
  }

  // The queued operations as "type id", then forgotten.
  std::vector<std::string> queued() {
    // The application's queue is not emptied; seen_ remembers how long it was at the last call.
    // With seen_ at 2 and four entries now, entries 2 and 3 are returned and seen_ becomes 4.
    std::vector<std::string> out;
    auto operations = app_.sync()->service()->state().queue();
    for (std::size_t i = seen_; i < operations.size(); ++i)
      out.push_back(json::encode(operations[i].type).get<std::string>() + " " + operations[i].profile_id);
    seen_ = operations.size();
    return out;
  }

  // Must stay before env_, whose initial values are built from its path.
  TempDir dir_;
  // Set while the fixture is constructed, and so before SetUp() creates the application. Both
  // variables point into the temporary folder, away from the real user's data.
  ScopedEnv env_{{"APPDATA", (dir_.path() / "appdata").string()},
                 {"LOCALAPPDATA", (dir_.path() / "localappdata").string()}};
  // Shared with the application through its options, so a test can make writes fail after the
  // application is running.
  std::shared_ptr<testing::FailingFileSystem> store_fs_ = std::make_shared<testing::FailingFileSystem>();
  testing::SimulatedApp app_;
  std::mutex mutex_;
  std::vector<std::string> events_;
  std::size_t seen_ = 0;
};

TEST_F(ProfileCommands, CreateListAndTheIconSeedArgument) {
  EXPECT_EQ(text(call("profiles_list", Json::object())), "[]");

  // This input exercises three rules at once: the name is trimmed, a pack without a version gets
  // [1,0,0], and 4294967295, the largest unsigned 32-bit number, is still a valid seed.
  auto reply = call("profiles_create", {{"name", " Survival "},
                                        {"description", "d"},
                                        {"packs", Json::array({pack("r", "resource"), Json{{"uuid", "v"},
                                                                                            {"name", "V"},
                                                                                            {"type", "behavior"}}})},
                                        {"iconSeed", 4294967295ll}});
  ASSERT_TRUE(reply) << reply.error();
  const std::string id = (*reply)["id"].get<std::string>();
  // Comparing the compact text also fixes the order of the members, which a comparison of values
  // might not.
  EXPECT_EQ(json::to_compact(*reply),
            R"({"id":")" + id + R"(","name":"Survival","description":"d","packs":[)"
            R"({"uuid":"r","name":"Pack r","type":"resource","version":[1,0,0]},)"
            R"({"uuid":"v","name":"V","type":"behavior","version":[1,0,0]}],)"
            R"("createdAt":"2023-11-14T22:13:20.000Z","updatedAt":"2023-11-14T22:13:20.000Z","iconSeed":4294967295})");
  EXPECT_EQ(text(call("profiles_list", Json::object())), "[" + json::to_compact(*reply) + "]");
  EXPECT_EQ(profile_events(), (std::vector<std::string>{"profiles:changed null"}));

  // Left out or null: a seed is drawn.
  auto drawn = call("profiles_create", {{"name", "n"}, {"description", ""}, {"packs", Json::array()}});
  ASSERT_TRUE(drawn) << drawn.error();
  EXPECT_TRUE((*drawn)["iconSeed"].is_number_unsigned());

  // Taken after two successful creations; the refused calls below must leave the file exactly as
  // it is.
  const std::string stored = read_file(profiles_file());
  // A negative number, a fraction, one more than the largest 32-bit value, and a number written as
  // text. Creation refuses each of them, whereas an update ignores a bad seed.
  for (Json bad : {Json(-1), Json(1.5), Json(4294967296ll), Json("7")}) {
    auto refused = call("profiles_create", {{"name", "x"}, {"description", ""}, {"packs", Json::array()},
                                            {"iconSeed", bad}});
    ASSERT_FALSE(refused) << bad;
    EXPECT_TRUE(refused.error().starts_with("invalid args `iconSeed` for command `profiles_create`: ")) << refused.error();
  }
  // A pack argument missing its type is refused too.
  auto bad_pack = call("profiles_create", {{"name", "x"}, {"description", ""},
                                           {"packs", Json::array({Json{{"uuid", "u"}, {"name", "n"}}})}});
  ASSERT_FALSE(bad_pack);
  EXPECT_EQ(bad_pack.error(), "invalid args `packs` for command `profiles_create`: missing field `type`");
  EXPECT_EQ(read_file(profiles_file()), stored);
  // "Survival" and "n" are the two profiles; the store in memory must not have gained one from the
  // refused calls either.
  EXPECT_EQ(app_.services().managed.state<ProfileStore>()->list_profiles().size(), 2u);
  (void)profile_events();
}

TEST_F(ProfileCommands, UpdatesAreReadLeniently) {
  const Json created = create("Base");
  const std::string id = created["id"];
  (void)profile_events();
  // Moves the clock to 22:13:22, past the creation time. The three updates below are then stamped
  // .000, .001 and .002 of that second, and the last one is looked for in the file.
  app_.clock->advance(std::chrono::seconds(2));

  // Nothing to change still saves a new time and announces it; so does a value that is no object.
  for (Json updates : {Json::object(), Json(nullptr), Json("text")}) {
    auto reply = call("profiles_update", {{"id", id}, {"updates", updates}});
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ((*reply)["name"], "Base");
    EXPECT_EQ((*reply)["iconSeed"], created["iconSeed"]);
    EXPECT_NE((*reply)["updatedAt"], created["updatedAt"]);
    EXPECT_EQ(profile_events(), (std::vector<std::string>{"profiles:changed null"}));
  }
  // The clock stood still: each update is stamped 1 ms after the version it replaced.
  EXPECT_NE(read_file(profiles_file()).find("2023-11-14T22:13:22.002Z"), std::string::npos);

  // A bad seed keeps the stored one; a bad pack keeps the stored packs; the other fields apply.
  for (Json seed : {Json(-1), Json(1.5), Json(4294967296ll)}) {
    auto reply = call("profiles_update",
                      {{"id", id},
                       {"updates", {{"name", " Renamed "}, {"iconSeed", seed},
                                    {"packs", Json::array({pack("ok", "resource"), Json{{"name", "no uuid"}}})}}}});
    // The call succeeds although two of its three fields are unusable; the name is still trimmed
    // and applied.
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ((*reply)["name"], "Renamed");
    EXPECT_EQ((*reply)["iconSeed"], created["iconSeed"]) << seed;
    // One pack without a uuid rejects the whole list, so the good pack "ok" is not taken over and
    // the stored empty list remains.
    EXPECT_EQ((*reply)["packs"], Json::array());
  }
  auto reply = call("profiles_update",
                    {{"id", id}, {"updates", {{"iconSeed", 4294967295ll}, {"packs", Json::array({Json{{"uuid", "u"}}})}}}});
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ((*reply)["iconSeed"], 4294967295ll);
  // Only the uuid is required of a pack in an update: name and type become empty texts and the
  // version [1,0,0]. Creation is stricter and refuses a pack without a type.
  EXPECT_EQ(json::to_compact((*reply)["packs"]), R"([{"uuid":"u","name":"","type":"","version":[1,0,0]}])");

  // Leaving out `updates` is an error, although null was accepted above: the key has to be
  // present, whatever its value.
  auto missing = call("profiles_update", {{"id", id}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "invalid args `updates` for command `profiles_update`: command profiles_update missing required key updates");
}

TEST_F(ProfileCommands, AnUnknownIdChangesNothingAndAnnouncesNothing) {
  create("Kept");
  (void)profile_events();
  (void)queued();
  // The profile created first guarantees that there is a file to compare with at the end.
  const std::string stored = read_file(profiles_file());
  // An unknown id is an ordinary answer and not an error: null where a profile would be returned,
  // false for the deletion.
  EXPECT_EQ(text(call("profiles_update", {{"id", "nope"}, {"updates", {{"name", "x"}}}})), "null");
  EXPECT_EQ(text(call("profiles_duplicate", {{"id", "nope"}})), "null");
  EXPECT_EQ(text(call("profiles_delete", {{"id", "nope"}})), "false");
  EXPECT_TRUE(profile_events().empty());
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(read_file(profiles_file()), stored);
}

// Upserts follow cloudSyncProfiles alone; deletes are queued whatever the settings say. Every
// saved change is announced.
TEST_F(ProfileCommands, ChangesAreQueuedForSync) {
  struct Case {
    bool sync_enabled;
    bool profiles_enabled;
    bool upserts;
  };
  // The first two rounds each make four queued changes: create, duplicate, update and delete. The
  // last two queue just the delete. That makes 4 + 4 + 1 + 1 = 10, stamped .000 to .009, which the
  // check after the loop relies on. Adding a row changes that time.
  const Case cases[] = {{true, true, true}, {false, true, true}, {true, false, false}, {false, false, false}};
  for (const auto& c : cases) {
    set("cloudSyncEnabled", c.sync_enabled);
    set("cloudSyncProfiles", c.profiles_enabled);
    (void)queued();
    (void)profile_events();
    const std::string id = create("P")["id"];
    auto copy = call("profiles_duplicate", {{"id", id}});
    ASSERT_TRUE(copy) << copy.error();
    const std::string copy_id = (*copy)["id"];
    // An empty update is enough, since it still saves the profile with a new time.
    ASSERT_TRUE(call("profiles_update", {{"id", id}, {"updates", Json::object()}}));
    EXPECT_EQ(text(call("profiles_delete", {{"id", copy_id}})), "true");

    std::vector<std::string> expected;
    // The queue holds one change per profile: the update took the create's place, and the
    // delete replaced the copy's upsert.
    if (c.upserts) expected = {"upsert " + id};
    // Expected in every round, because a deletion is queued even when upserts are switched off.
    expected.push_back("delete " + copy_id);
    EXPECT_EQ(queued(), expected) << c.sync_enabled << c.profiles_enabled;
    // One event for each saved change, also in the rounds where fewer operations were queued.
    EXPECT_EQ(profile_events().size(), 4u);
  }
  // The queue stamps the time of the change; while the clock stands still, each change is stamped
  // a millisecond after the one before (ten changes were queued).
  EXPECT_EQ(app_.sync()->service()->state().queue().back().timestamp, "2023-11-14T22:13:20.009Z");
}

// A profile last stamped by a computer whose clock runs ahead: an edit made here is stamped after
// that version, and so is the deletion, so neither is taken for an older state elsewhere. (Upserts
// are not queued here, so the queue's own clock has no earlier reading.)
TEST_F(ProfileCommands, EditsAndDeletionsAreStampedAfterTheVersionTheyReplace) {
  set("cloudSyncProfiles", false);
  const Json ahead = create("P");
  const std::string id = ahead["id"];
  EXPECT_EQ(ahead["updatedAt"], "2023-11-14T22:13:20.000Z");
  // Now 21:13:20, an hour before the stored version. Using the clock's time would make the edits
  // look older than what they replace, so each one takes the previous stamp plus 1 ms: .001, then
  // .002, and .003 for the deletion.
  app_.clock->set(app_.clock->now() - std::chrono::hours(1));
  for (const char* stamp : {"2023-11-14T22:13:20.001Z", "2023-11-14T22:13:20.002Z"}) {
    auto edited = call("profiles_update", {{"id", id}, {"updates", {{"name", "Q"}}}});
    ASSERT_TRUE(edited) << edited.error();
    EXPECT_EQ((*edited)["updatedAt"], stamp);
  }
  EXPECT_EQ(text(call("profiles_delete", {{"id", id}})), "true");
  // The whole queue is compared, which also proves that neither the creation nor the edits put
  // anything in it.
  EXPECT_EQ(app_.sync()->service()->state().queue(),
            (std::vector{SyncQueueOperation{SyncQueueOperationType::del, id, "2023-11-14T22:13:20.003Z"}}));

  // With the clock past the profile's time, both take the clock's time.
  const std::string later = create("R")["id"];
  // "R" was created at 21:13:20, so the clock now reads 23:13:20. That is later than the stored
  // time, and the edit takes it unchanged; five seconds more give the deletion 23:13:25.
  app_.clock->advance(std::chrono::hours(2));
  auto edited = call("profiles_update", {{"id", later}, {"updates", {{"name", "S"}}}});
  ASSERT_TRUE(edited) << edited.error();
  EXPECT_EQ((*edited)["updatedAt"], "2023-11-14T23:13:20.000Z");
  app_.clock->advance(std::chrono::seconds(5));
  EXPECT_EQ(text(call("profiles_delete", {{"id", later}})), "true");
  EXPECT_EQ(app_.sync()->service()->state().queue().back().timestamp, "2023-11-14T23:13:25.000Z");
}

TEST_F(ProfileCommands, AStoreFailureIsReportedAndNeitherQueuedNorAnnounced) {
  const std::string id = create("P")["id"];
  (void)queued();
  (void)profile_events();
  // Switched on only after the profile was stored, so that update, duplicate and delete find it
  // and get as far as saving.
  store_fs_->fail_rename = true;
  // The system's reason is passed on to the caller, after a prefix that names the command's task.
  const std::string reason = "cannot replace " + profiles_file().string() + ": No space left on device (os error 28)";
  ::testing::internal::CaptureStderr();
  const std::pair<const char*, Json> calls[] = {
      {"profiles_create", {{"name", "n"}, {"description", ""}, {"packs", Json::array()}}},
      {"profiles_update", {{"id", id}, {"updates", Json::object()}}},
      {"profiles_duplicate", {{"id", id}}},
      {"profiles_delete", {{"id", id}}},
  };
  // Matched to the calls above by position, so both lists must keep the same order and length.
  const char* prefixes[] = {"Failed to create profile: ", "Failed to update profile: ", "Failed to duplicate profile: ",
                            "Failed to delete profile: "};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(text(call(calls[i].first, calls[i].second)), "error: " + std::string(prefixes[i]) + reason);
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(queued().empty());
  EXPECT_TRUE(profile_events().empty());
}

TEST_F(ProfileCommands, ApplyWritesTheWorldsPackLists) {
  // The profile is passed in whole and need not be in the store. Its times are not dates, and no
  // seed is given, yet it is accepted: the fields must be present, but these texts are not checked
  // here.
  const Json profile = {{"id", "not-stored"},
                        {"name", "Mix"},
                        {"description", ""},
                        {"packs", Json::array({pack("r", "resource"), pack("B", "Behavior"), pack("s", "skin"),
                                               pack("b", "behavior")})},
                        {"createdAt", "c"},
                        {"updatedAt", "u"}};
  EXPECT_EQ(text(call("profiles_apply", {{"profile", profile}, {"worldPath", world().string()}})),
            R"({"success":true,"message":"Applied \"Mix\" to world"})");
  auto resource = json::parse_text(read_file(world() / "world_resource_packs.json"));
  auto behaviour = json::parse_text(read_file(world() / "world_behavior_packs.json"));
  ASSERT_TRUE(resource && behaviour);
  // Each list takes the packs of its own type, compared exactly: "B" with type "Behavior" and the
  // skin pack "s" end up in neither file. Only the id and version are written.
  EXPECT_EQ(json::to_compact(*resource), R"([{"pack_id":"r","version":[1,0,0]}])");
  EXPECT_EQ(json::to_compact(*behaviour), R"([{"pack_id":"b","version":[1,0,0]}])");

  // A profile without packs clears the world: both files are overwritten with an empty list,
  // instead of keeping the packs applied before.
  Json empty = profile;
  empty["packs"] = Json::array();
  empty["name"] = "None";
  EXPECT_EQ(text(call("profiles_apply", {{"profile", empty}, {"worldPath", world().string()}})),
            R"({"success":true,"message":"Applied \"None\" to world"})");
  EXPECT_EQ(read_file(world() / "world_resource_packs.json"), "[]");
  EXPECT_EQ(read_file(world() / "world_behavior_packs.json"), "[]");

  // Nothing outside the scanned game folders is written, and a missing world is not made.
  for (const fs::path& path : {outside(), game() / "minecraftWorlds" / "none", game(), fs::path("relative")}) {
    // The paths are a real world elsewhere, a world that does not exist, the game folder itself
    // and a relative path. All get the same reply, a value with success false rather than an
    // error.
    EXPECT_EQ(text(call("profiles_apply", {{"profile", profile}, {"worldPath", path.string()}})),
              R"({"success":false,"message":"World folder not found"})")
        << path;
  }
  EXPECT_FALSE(fs::exists(outside() / "world_resource_packs.json"));
  EXPECT_FALSE(fs::exists(game() / "minecraftWorlds" / "none"));
  // Applying neither stores, queues nor announces anything.
  EXPECT_TRUE(profile_events().empty());
  EXPECT_TRUE(queued().empty());
  // No test step here created a profile, so the store's file must not exist even after successful
  // applies.
  EXPECT_FALSE(fs::exists(profiles_file()));

  Json bad = profile;
  // A bad seed is refused when applying, unlike in an update, because here the profile is read as
  // a complete argument.
  bad["iconSeed"] = -1;
  auto refused = call("profiles_apply", {{"profile", bad}, {"worldPath", world().string()}});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("invalid args `profile` for command `profiles_apply`: ")) << refused.error();
  // Starts again from the good profile, so that the missing `updatedAt` is the sole reason for the
  // refusal.
  bad = profile;
  bad.erase("updatedAt");
  EXPECT_FALSE(call("profiles_apply", {{"profile", bad}, {"worldPath", world().string()}}));
}

}  // namespace
}  // namespace tessaline
