/*
 * Runs the world commands against real folders on disk and checks both the reply and the files
 * left behind. The fixture points the application at a temporary game folder with one world in it
 * and puts a second world outside, so that tests can show which paths a command refuses. Failures
 * come in two forms that the tests keep apart: arguments that cannot be read make the call itself
 * fail, while most problems with the world come back as a normal reply with success false and a
 * message. Refused calls are followed by a check that the files did not change.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/app.hpp"
#include "support/app_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/world_fixture.hpp"
#include "worlds/world.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::fixture_level_root;
using testing::level_dat_bytes;
using testing::read_file;
using testing::write_file;
using testing::write_world;

std::string world_text(const Result<Json>& reply) { return testing::reply_text(reply); }

// Builds the expected text through the same serializer as the reply, so the comparison does not
// depend on the order in which the keys are written here.
std::string world_result(bool success, const std::string& message) {
  return json::to_compact(Json{{"success", success}, {"message", message}});
}


// An application whose game folder holds one world, and a world outside every game folder.
class WorldCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = testing::create_test_app(dir_.path());
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);
    fs::create_directories(game());
    ASSERT_EQ(world_text(call("settings_set", {{"key", "minecraftPath"}, {"value", game().string()}})), "true");
    write_world(world(), fixture_level_root(), "Fixture World", 10);
    // The outside world is as complete as the one in the game folder, so a refusal can only be due
    // to where it lies.
    write_world(outside(), fixture_level_root(), "Outside", 10);
  }

  fs::path game() const { return dir_.path() / "game"; }
  fs::path world() const { return game() / "minecraftWorlds" / "w1"; }
  fs::path outside() const { return dir_.path() / "home" / "w2"; }

  Result<Json> call(const std::string& name, Json args) { return app_->commands().call(name, std::move(args)); }

  TempDir dir_;
  // Declared after dir_, whose path it uses, and before app_, so the variables are set before
  // SetUp creates the application and stay set until it is destroyed.
  ScopedEnv env_{{"APPDATA", (dir_.path() / "appdata").string()},
                 {"LOCALAPPDATA", (dir_.path() / "localappdata").string()}};
  std::unique_ptr<App> app_;
};

TEST_F(WorldCommands, ReadLevelDat) {
  auto reply = call("worlds_read_level_dat", {{"worldPath", world().string()}});
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ((*reply)["parsed"], fixture_level_root());
  EXPECT_EQ((*reply)["version"], 10);
  // Checks the raw text as well, because comparing parsed values would not notice a change in key
  // order.
  EXPECT_TRUE(json::to_compact(*reply).starts_with(R"({"parsed":{"name":"","type":"compound","value":{)"));

  // Unreadable level data and paths outside the game folders answer null, not an error.
  write_file(game() / "minecraftWorlds/short/level.dat", level_dat_bytes(fixture_level_root()).substr(0, 8));
  // The short file keeps only the eight bytes of the header, with no NBT after it. The second
  // folder does not exist, and the third is a readable world in the wrong place.
  for (const fs::path& path : {game() / "minecraftWorlds/short", game() / "minecraftWorlds/none", outside()}) {
    reply = call("worlds_read_level_dat", {{"worldPath", path.string()}});
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_TRUE(reply->is_null()) << path;
  }
}

TEST_F(WorldCommands, AWorldWhoseLevelDatIsTooLargeToReadListsButItsSettingsAreRefused) {
  const fs::path big = game() / "minecraftWorlds" / "big";
  const std::string bytes = testing::hostile_level_dat_bytes();
  write_file(big / "level.dat", bytes);
  write_file(big / "levelname.txt", "Big World");

  // The scan must not drop a world because its level.dat cannot be read; the name it lists here is
  // the one in levelname.txt.
  auto listed = call("worlds_scan", {});
  ASSERT_TRUE(listed) << listed.error();
  std::set<std::string> names;
  for (const Json& item : *listed) names.insert(item["name"].get<std::string>());
  EXPECT_EQ(names, (std::set<std::string>{"Big World", "Fixture World"}));

  // Unlike a truncated file, which reads as null, a file over the limit is a command error with a
  // message for the user.
  auto read = call("worlds_read_level_dat", {{"worldPath", big.string()}});
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "This world's level.dat is too large to read.");

  EXPECT_EQ(world_text(call("worlds_rename", {{"worldPath", big.string()}, {"newName", "Renamed"}})),
            world_result(false, "This world's level.dat is too large to read."));
  // Rename changes both files when it succeeds, so a refusal has to come before either is written,
  // or the two names would no longer agree.
  EXPECT_EQ(read_file(big / "level.dat"), bytes);
  EXPECT_EQ(read_file(big / "levelname.txt"), "Big World");
}

TEST_F(WorldCommands, WriteLevelDat) {
  // An older backup is already there, to show that a save replaces it.
  write_file(world() / "level.dat_old", "old");
  const std::string before = read_file(world() / "level.dat");
  auto document = call("worlds_read_level_dat", {{"worldPath", world().string()}});
  ASSERT_TRUE(document);

  auto write = [&](const fs::path& path, Json data, Json version) {
    return call("worlds_write_level_dat", {{"worldPath", path.string()}, {"newData", data}, {"version", version}});
  };
  // Writing back what was just read must give the same bytes. The backup then holds the level.dat
  // from before the save and no longer the text "old".
  EXPECT_EQ(world_text(write(world(), (*document)["parsed"], (*document)["version"])),
            world_result(true, "Settings saved successfully"));
  EXPECT_EQ(read_file(world() / "level.dat"), before);
  EXPECT_EQ(read_file(world() / "level.dat_old"), before);
  // The listing shows that the save leaves no temporary file in the world folder.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(world())) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"level.dat", "level.dat_old", "levelname.txt"}));

  // Versions that are not 32-bit integers are argument errors; nothing is written.
  for (Json bad : {Json(10.0), Json("10"), Json(2147483648ll)}) {
    // 10.0 is refused although it is a whole number, "10" is not converted, and 2147483648 is one
    // more than the largest 32-bit integer.
    auto reply = write(world(), (*document)["parsed"], bad);
    ASSERT_FALSE(reply) << bad;
    EXPECT_TRUE(reply.error().starts_with("invalid args `version` for command `worlds_write_level_dat`"))
        << reply.error();
  }
  EXPECT_EQ(read_file(world() / "level.dat"), before);

  // Whether the document is NBT is the body's question, answered in the reply.
  EXPECT_EQ(world_text(write(world(), Json::object(), 10)), world_result(false, "Failed to save settings: root missing type"));
  EXPECT_EQ(world_text(write(world(), Json::array(), 10)), world_result(false, "Failed to save settings: root must be object"));

  // The version fills the first four bytes of the file. As a signed 32-bit integer, -1 is four
  // bytes of 0xFF, so negative versions are accepted and stored as they are.
  ASSERT_TRUE(write(world(), (*document)["parsed"], -1)->at("success").get<bool>());
  EXPECT_EQ(read_file(world() / "level.dat").substr(0, 4), std::string(4, '\xFF'));

  // A world outside the game folders is not written.
  const std::string outside_before = read_file(outside() / "level.dat");
  // The file does exist, but a path outside the game folders is reported as if it did not.
  EXPECT_EQ(world_text(write(outside(), (*document)["parsed"], 3)),
            world_result(false, "Failed to save settings: No such file or directory (os error 2)"));
  EXPECT_EQ(read_file(outside() / "level.dat"), outside_before);
}

TEST_F(WorldCommands, Rename) {
  // The spaces around the new name are trimmed before it is stored, both in levelname.txt and in
  // the LevelName tag of level.dat.
  EXPECT_EQ(world_text(call("worlds_rename", {{"worldPath", world().string()}, {"newName", " Castle "}})),
            world_result(true, "World renamed successfully"));
  EXPECT_EQ(read_file(world() / "levelname.txt"), "Castle");
  EXPECT_EQ(read_level_dat(world())->root["value"]["LevelName"]["value"], "Castle");

  // The last path is the game folder itself: it exists and is inside the allowed area, but it is
  // not a world.
  for (const fs::path& path : {outside(), game() / "minecraftWorlds/none", game()}) {
    EXPECT_EQ(world_text(call("worlds_rename", {{"worldPath", path.string()}, {"newName", "X"}})),
              world_result(false, "World folder not found"))
        << path;
  }
  EXPECT_EQ(read_file(outside() / "levelname.txt"), "Outside");
  // Without newName the arguments cannot be read, so the call fails instead of replying with
  // success false.
  EXPECT_FALSE(call("worlds_rename", {{"worldPath", world().string()}}).has_value());
}

TEST_F(WorldCommands, Create) {
  auto worlds_now = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(game() / "minecraftWorlds"))
      names.insert(entry.path().filename().string());
    return names;
  };
  const auto before = worlds_now();

  // Options that do not read are errors and touch no folder.
  auto reply = call("worlds_create", {{"options", nullptr}});
  ASSERT_FALSE(reply);
  EXPECT_NE(reply.error().find("struct CreateWorldOptions"), std::string::npos) << reply.error();
  reply = call("worlds_create", {{"options", {{"gameMode", "1"}}}});
  ASSERT_FALSE(reply);
  EXPECT_TRUE(reply.error().starts_with("invalid type: string \"1\", expected i32")) << reply.error();
  reply = call("worlds_create", Json::object());
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(),
            "invalid args `options` for command `worlds_create`: "
            "command worlds_create missing required key options");
  EXPECT_EQ(worlds_now(), before);

  // The unknown key is ignored, so extra options do not stop a world from being created.
  reply =
      call("worlds_create", {{"options", {{"name", "Watchers"}, {"gameMode", 6}, {"seed", "abc"}, {"unknown", true}}}});
  EXPECT_EQ(world_text(reply), world_result(true, "World created successfully"));
  auto after = worlds_now();
  ASSERT_EQ(after.size(), before.size() + 1);
  fs::path made;
  // The reply does not name the new folder, so it is found as the one entry that was not there
  // before.
  for (const auto& name : after)
    if (!before.contains(name)) made = game() / "minecraftWorlds" / name;
  EXPECT_EQ(read_file(made / "levelname.txt"), "Watchers");
  auto level = read_level_dat(made);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->root["value"]["GameType"]["value"], 6);
  EXPECT_EQ(level->root["value"]["hasBeenLoadedInCreative"]["value"], 0);
  // A seed that is not a number is hashed as Java hashes strings: for "abc", 97 * 961 + 98 * 31 +
  // 99 = 96354. The 64-bit value is held as a high and a low half, here 0 and 96354.
  EXPECT_EQ(level->root["value"]["RandomSeed"]["value"], Json::array({0, 96354}));
}

TEST_F(WorldCommands, UpdatePacks) {
  // The world already lists two packs, one of them with a subpack, a field that the packs argument
  // below does not carry.
  write_file(world() / "world_resource_packs.json",
             R"([{"pack_id":"uninstalled","version":[1,0,0]},{"pack_id":"kept","version":[1,0,0],"subpack":"hi"}])");
  Json packs = Json::array({
      {{"uuid", "added"}, {"name", "Added"}, {"type", "resource"}, {"version", {1, 2, 3}}},
      {{"uuid", "kept"}, {"name", "Kept"}, {"type", "resource"}, {"version", {2, 0, 0}}},
      {{"uuid", "uninstalled"}, {"name", "?"}, {"type", "resource"}, {"version", {1, 0, 0}}},
      {{"uuid", "beh"}, {"name", "Beh"}, {"type", "behavior"}},
  });
  EXPECT_EQ(world_text(call("worlds_update_packs", {{"worldPath", world().string()}, {"packs", packs}})),
            world_result(true, "Packs updated"));
  auto resource = json::parse_text(read_file(world() / "world_resource_packs.json"));
  ASSERT_TRUE(resource);
  // The file follows the order of the packs argument. "added" is new, "kept" moves to version
  // 2.0.0 but holds on to its subpack from the old file, and "uninstalled" stays as it was.
  EXPECT_EQ(json::to_compact(*resource),
            R"([{"pack_id":"added","version":[1,2,3]},{"pack_id":"kept","subpack":"hi","version":[2,0,0]},)"
            R"({"pack_id":"uninstalled","version":[1,0,0]}])");
  // Behavior packs go to a file of their own. "beh" was sent without a version and gets 1.0.0.
  EXPECT_EQ(read_file(world() / "world_behavior_packs.json"),
            "[\n  {\n    \"pack_id\": \"beh\",\n    \"version\": [\n      1,\n      0,\n      0\n    ]\n  }\n]");

  EXPECT_EQ(world_text(call("worlds_update_packs", {{"worldPath", outside().string()}, {"packs", Json::array()}})),
            world_result(false, "World folder not found"));
  // Even an empty list must not create a pack file in a folder that was refused.
  EXPECT_FALSE(fs::exists(outside() / "world_resource_packs.json"));

  // The strict pack reader: a pack without a name is refused before anything is written.
  auto reply = call("worlds_update_packs",
                    {{"worldPath", world().string()}, {"packs", Json::array({{{"uuid", "x"}, {"type", "resource"}}})}});
  EXPECT_FALSE(reply);
}

TEST_F(WorldCommands, GlobalResourcePacks) {
  fs::path other = dir_.path() / "other";
  // The file starts with a UTF-8 byte order mark, which has to be skipped before parsing, or this
  // folder's packs would be missing from the list.
  write_file(game() / "minecraftpe/global_resource_packs.json",
             "\xEF\xBB\xBF[{\"pack_id\":\"a\"},{\"pack_id\":\"b\",\"version\":[1,0,0]}]");
  write_file(other / "minecraftpe/global_resource_packs.json", R"([{"pack_id":"b"},{"pack_id":"c"}])");
  // The third entry is the game folder again with a trailing slash, so the same file is reachable
  // through two spellings.
  ASSERT_TRUE(call("settings_set", {{"key", "minecraftPathOverrides"},
                                    {"value", Json::array({game().string(), other.string(), game().string() + "/"})}}));
  // Each id is listed once, although "b" is in both files and the first folder is given twice.
  EXPECT_EQ(world_text(call("addons_global_resource_packs", Json::object())), json::to_compact(Json::array({"a", "b", "c"})));
}

}  // namespace
}  // namespace tessaline
