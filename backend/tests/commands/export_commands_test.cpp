/*
 * Runs the single and bulk export commands through the command table of a test app, with queued
 * answers in place of real file dialogs. A test queues the answer, sends the command, then checks
 * the reply text, the requests the dialog object recorded and the files left on disk. Archives are
 * opened again with libzip, so the entry names compared are the ones really written. Packs, worlds
 * and outputs share one temporary folder, part of which the fixture sets as the game folder.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <set>

#include "app/app.hpp"
#include "platform/file_dialogs.hpp"
#include "records/library_records.hpp"
#include "support/app_fixture.hpp"
#include "support/files.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using platform::DialogKind;
using testing::write_file;
using NameSet = std::set<std::string>;

NameSet entry_names(const fs::path& archive) {
  NameSet names;
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  // An archive that cannot be opened gives one marker name, so a comparison fails with a readable
  // difference instead of looking like an empty archive.
  if (zip == nullptr) return {"<not an archive>"};
  // The entry count is signed and the index parameter unsigned, hence the cast. The names belong
  // to the open archive, so they are copied into the set before it is closed.
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) names.insert(zip_get_name(zip, static_cast<zip_uint64_t>(i), 0));
  zip_close(zip);
  return names;
}

// Gives direct children only, by bare name. The folder must exist, because directory_iterator
// throws on a missing one.
NameSet files_in(const fs::path& folder) {
  NameSet names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Worlds are sent through this helper too and so carry the type "resource"; the world exports
// below succeed with it.
Json item(const std::string& name, const fs::path& path) {
  AddonInfo info;
  info.name = name;
  info.path = path.string();
  info.type = "resource";
  return json::encode(info);
}

class ExportCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = testing::create_test_app(dir_.path());
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);
    // The app has to get the queued dialogs before the first export command, since the answers a
    // test pushes go to this object.
    app_->services().dialogs = dialogs_;
    auto set = app_->commands().call("settings_set", Json{{"key", "minecraftPath"}, {"value", game().string()}});
    ASSERT_TRUE(set) << set.error();
  }

  fs::path game() const { return dir_.path() / "game"; }
  fs::path at(const std::string& relative) const { return dir_.path() / relative; }
  // Flattens both outcomes to text: a reply becomes compact JSON, a refused call becomes a line
  // starting with "error: ".
  std::string call(const std::string& name, Json args) { return testing::reply_text(app_->commands().call(name, std::move(args))); }
  fs::path pack(const std::string& folder, const std::string& uuid) {
    const fs::path path = game() / "resource_packs" / folder;
    // The uuid is spliced in unescaped, so it must hold no quotes or backslashes.
    write_file(path / "manifest.json", R"({"header": {"uuid": ")" + uuid + R"(", "version": [1, 0, 0]}})");
    return path;
  }

  // Declared first because the environment below is built from its path; members are destroyed in
  // reverse order, so the folder outlives the app.
  TempDir dir_;
  ScopedEnv env_{{"APPDATA", (dir_.path() / "appdata").string()},
                 {"LOCALAPPDATA", (dir_.path() / "localappdata").string()}};
  // Shared with the app's services, so a test can push answers and read requests while the app
  // uses the same object.
  std::shared_ptr<platform::QueuedFileDialogs> dialogs_ = std::make_shared<platform::QueuedFileDialogs>();
  std::unique_ptr<App> app_;
};

TEST_F(ExportCommands, SingleExportsAskForAFileAndWriteTheArchiveThere) {
  const fs::path folder = pack("Stone", "stone-uuid");
  write_file(folder / "textures/a.png", "png");
  const fs::path chosen = at("out/Stone Pack.zip");
  fs::create_directories(chosen.parent_path());

  // The chosen name ends in .zip although .mcpack is proposed; the archive is written under
  // exactly the chosen path.
  dialogs_->push(std::vector<std::string>{chosen.string()});
  EXPECT_EQ(call("addons_export", {{"addon", item("Stone/Pack", folder)}}),
            R"({"success":true,"message":"Exported to )" + chosen.string() + R"("})");
  // Entry names are relative to the pack folder, with no leading "Stone/".
  EXPECT_EQ(entry_names(chosen), (NameSet{"manifest.json", "textures/a.png"}));

  const fs::path world = game() / "minecraftWorlds/W";
  write_file(world / "level.dat", "level");
  // The world refers to the pack only by uuid. The export finds the matching folder in the game
  // folder and adds its files below resource_packs/Stone/.
  write_file(world / "world_resource_packs.json", R"([{"pack_id": "stone-uuid", "version": [1, 0, 0]}])");
  dialogs_->push(std::vector<std::string>{at("out/W.mcworld").string()});
  EXPECT_EQ(call("worlds_export", {{"world", item("My World", world)}}),
            R"({"success":true,"message":"Exported to )" + at("out/W.mcworld").string() + R"("})");
  EXPECT_EQ(entry_names(at("out/W.mcworld")),
            (NameSet{"level.dat", "world_resource_packs.json", "resource_packs/Stone/manifest.json",
                   "resource_packs/Stone/textures/a.png"}));

  // Requests are kept in call order: index 0 is the add-on, index 1 the world. The size assertions
  // end the test before an index could run past the end.
  const auto requests = dialogs_->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].kind, DialogKind::SaveFile);
  // The slash stays in the proposed name, whereas the bulk export turns "A/B" into "A_B".
  EXPECT_EQ(requests[0].proposed_name, "Stone/Pack.mcpack");
  ASSERT_EQ(requests[0].filters.size(), 2u);
  EXPECT_EQ(requests[0].filters[0].name, "Minecraft Pack");
  EXPECT_EQ(requests[0].filters[0].extensions, std::vector<std::string>{"mcpack"});
  EXPECT_EQ(requests[0].filters[1].name, "Zip Archive");
  EXPECT_EQ(requests[0].filters[1].extensions, std::vector<std::string>{"zip"});
  EXPECT_EQ(requests[1].proposed_name, "My World.mcworld");
  EXPECT_EQ(requests[1].filters[0].name, "Minecraft World");
  EXPECT_EQ(requests[1].filters[0].extensions, std::vector<std::string>{"mcworld"});
}

TEST_F(ExportCommands, SingleExportRepliesForCancelBadPathsAndMissingFolders) {
  const fs::path folder = pack("Stone", "stone-uuid");
  // No value stands for a cancelled dialog, which is answered as a failure with an empty message.
  dialogs_->push(std::nullopt);
  EXPECT_EQ(call("addons_export", {{"addon", item("Stone", folder)}}), R"({"success":false,"message":""})");
  dialogs_->push(std::vector<std::string>{"relative/Stone.mcpack"});
  EXPECT_EQ(call("addons_export", {{"addon", item("Stone", folder)}}),
            R"({"success":false,"message":"Invalid output path"})");
  // A usable destination is queued, so the refusal comes from the absent source folder and not
  // from the path.
  dialogs_->push(std::vector<std::string>{at("Stone.mcpack").string()});
  EXPECT_EQ(call("addons_export", {{"addon", item("Stone", at("vanished"))}}),
            R"({"success":false,"message":"Addon folder not found"})");
  dialogs_->push(std::vector<std::string>{at("W.mcworld").string()});
  EXPECT_EQ(call("worlds_export", {{"world", item("W", at("vanished"))}}),
            R"({"success":false,"message":"World folder not found"})");
  // An empty name is offered as "export".
  dialogs_->push(std::nullopt);
  call("addons_export", {{"addon", item("", folder)}});
  EXPECT_EQ(dialogs_->requests().back().proposed_name, "export.mcpack");

  // A malformed argument is refused before any dialog opens.
  const std::size_t asked = dialogs_->requests().size();
  EXPECT_TRUE(call("addons_export", {{"addon", "Stone"}}).starts_with("error: invalid args `addon`"));
  EXPECT_TRUE(call("worlds_bulk_export", {{"worlds", Json::object()}}).starts_with("error: invalid args `worlds`"));
  // No answer was queued for the two malformed calls, and the unchanged count shows that neither
  // of them asked.
  EXPECT_EQ(dialogs_->requests().size(), asked);
  // The destination offered for the vanished add-on must not be left behind as an empty archive.
  EXPECT_FALSE(fs::exists(at("Stone.mcpack")));
}

TEST_F(ExportCommands, BulkExportsNameEachArchiveAndCountWhatFailed) {
  const fs::path stone = pack("Stone", "stone-uuid");
  const fs::path out = at("out");
  fs::create_directories(out);

  dialogs_->push(std::nullopt);
  EXPECT_EQ(call("addons_bulk_export", {{"addons", Json::array({item("Stone", stone)})}}),
            R"({"success":false,"exported":0,"failed":0})");
  // An empty list with a folder chosen counts as success; only the cancelled dialog above gives
  // false with the same zero counts.
  dialogs_->push(std::vector<std::string>{out.string()});
  EXPECT_EQ(call("addons_bulk_export", {{"addons", Json::array()}}), R"({"success":true,"exported":0,"failed":0})");
  EXPECT_EQ(dialogs_->requests().back().kind, DialogKind::OpenFolder);
  EXPECT_EQ(dialogs_->requests().back().title, "Select Export Folder");
  EXPECT_TRUE(files_in(out).empty());

  dialogs_->push(std::vector<std::string>{out.string()});
  // "A/B" becomes A_B, "Pack?" becomes Pack_, "Pack*" also becomes Pack_ and so gets " (2)", and
  // the empty name becomes export. The absent folder is the one failure, which makes 4 exported
  // and 1 failed without turning success to false.
  const Json items = Json::array({item("A/B", stone), item("Pack?", stone), item("Missing", at("gone")),
                                  item("Pack*", stone), item("", stone)});
  EXPECT_EQ(call("addons_bulk_export", {{"addons", items}}), R"({"success":true,"exported":4,"failed":1})");
  EXPECT_EQ(files_in(out), (NameSet{"A_B.mcpack", "Pack_.mcpack", "Pack_ (2).mcpack", "export.mcpack"}));
  EXPECT_EQ(entry_names(out / "Pack_ (2).mcpack"), (NameSet{"manifest.json"}));

  const fs::path world = game() / "minecraftWorlds/W";
  write_file(world / "level.dat", "level");
  dialogs_->push(std::vector<std::string>{out.string()});
  EXPECT_EQ(call("worlds_bulk_export", {{"worlds", Json::array({item("One", world), item("Gone", at("gone")),
                                                                 item("One", world)})}}),
            R"({"success":true,"exported":2,"failed":1})");
  // The folder still holds the add-on archives from above, so single names are looked up instead
  // of comparing the whole set.
  EXPECT_TRUE(files_in(out).contains("One.mcworld"));
  EXPECT_TRUE(files_in(out).contains("One (2).mcworld"));
  EXPECT_FALSE(files_in(out).contains("Gone.mcworld"));
}

}  // namespace
}  // namespace tessaline
