/*
 * Runs the removal commands through a test app and checks the reply together with the disk, the
 * trash folder, the library cache and the emitted events. The fixture builds a small game folder
 * in a temporary directory and swaps the app's recycle bin for one that writes there. An event
 * subscription fills a list that events() hands over and empties, so an assertion sees what was
 * emitted since the last read. Tests plant cache entries beforehand, because an empty cache could
 * not show whether a removal cleared it.
 */
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "library/library_cache.hpp"
#include "platform/recycle_bin.hpp"
#include "support/app_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/world_fixture.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;
using Names = std::vector<std::string>;

std::string removal_text(const Result<Json>& reply) { return testing::reply_text(reply); }

// Replies are compared as whole text, so an extra or missing field fails a test just as a wrong
// message does.
std::string removal_result(bool success, const std::string& message) {
  return json::to_compact(Json{{"success", success}, {"message", message}});
}

// A game folder with a pack, a world and a pack linked in from elsewhere; the trash is a folder
// of the test.
class RemovalCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = testing::create_test_app(dir_.path());
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);
    // Swapped before any removal runs, so removed items land in the test's own directory, where
    // trashed() can list them.
    app_->services().recycle_bin = std::make_shared<platform::FreedesktopTrash>(trash());
    ASSERT_EQ(removal_text(call("settings_set", {{"key", "minecraftPath"}, {"value", game().string()}})), "true");

    write_file(pack() / "manifest.json", "{}");
    write_file(world() / "level.dat", "level");
    write_file(outside() / "manifest.json", "{}");
    fs::create_directories(game() / "development_resource_packs");
    fs::create_directory_symlink(outside(), game() / "development_resource_packs" / "Linked");

    // Changing minecraftPath emits the same two event names as a removal, so subscribing after
    // that call keeps them out of the list.
    id_ = app_->events().subscribe([this](std::string_view name, const Json&) {
      std::lock_guard lock(mutex_);
      events_.emplace_back(name);
    });
  }
  // The callback uses mutex_ and events_, which are declared after app_ and so destroyed before
  // it; unsubscribing here keeps a late event from touching them.
  void TearDown() override { app_->events().unsubscribe(id_); }

  fs::path game() const { return dir_.path() / "game"; }
  fs::path pack() const { return game() / "resource_packs" / "Pack"; }
  fs::path world() const { return game() / "minecraftWorlds" / "World"; }
  fs::path outside() const { return dir_.path() / "home" / "MyPack"; }
  fs::path trash() const { return dir_.path() / "Trash"; }

  Result<Json> call(const std::string& name, Json args) { return app_->commands().call(name, std::move(args)); }
  Result<Json> remove(const fs::path& path) { return call("addons_remove", {{"addonPath", path.string()}}); }
  Result<Json> bulk(const Names& paths) { return call("addons_bulk_remove", {{"addonPaths", paths}}); }

  Names events() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }
  // The values stay empty: cache_cleared() asks whether an entry exists under the key, not what it
  // holds.
  void fill_cache() {
    app_->services().library_cache->store_addons("k", {});
    app_->services().library_cache->store_worlds("k", {});
  }
  // True when both entries are gone, so a false result means that at least one of them survived.
  bool cache_cleared() {
    auto& cache = *app_->services().library_cache;
    return !cache.addons("k") && !cache.worlds("k");
  }
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  // Without a files folder, as before the first move, the result is empty.
  std::vector<std::string> trashed() {
    std::vector<std::string> names;
    if (fs::exists(trash() / "files"))
      for (const auto& entry : fs::directory_iterator(trash() / "files")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
  // Reads dir_, so it has to be declared after it; standing before app_, it is also destroyed
  // after the app.
  ScopedEnv env_{{"APPDATA", (dir_.path() / "appdata").string()},
                 {"LOCALAPPDATA", (dir_.path() / "localappdata").string()}};
  std::unique_ptr<App> app_;
  std::uint64_t id_ = 0;
  std::mutex mutex_;
  Names events_;
};

TEST_F(RemovalCommands, RemovesToTheTrashAndMakesTheLibraryStale) {
  fill_cache();
  EXPECT_EQ(removal_text(remove(pack())), removal_result(true, "Addon removed successfully"));
  EXPECT_FALSE(fs::exists(pack()));
  EXPECT_EQ(trashed(), Names{"Pack"});
  EXPECT_EQ(read_file(trash() / "files" / "Pack" / "manifest.json"), "{}");
  // A freedesktop trash keeps the item itself under files and a record of the same name plus
  // .trashinfo under info, which is what a later restore relies on.
  EXPECT_TRUE(fs::exists(trash() / "info" / "Pack.trashinfo"));
  EXPECT_TRUE(cache_cleared());
  // A pack was removed, yet the worlds event is expected too: one removal announces both lists.
  EXPECT_EQ(events(), (Names{"addons-updated", "worlds-updated"}));

  // A single file, and a linked pack: the link goes, what it points to stays.
  write_file(game() / "resource_packs" / "stray.mcpack", "zip");
  EXPECT_EQ(removal_text(remove(game() / "resource_packs" / "stray.mcpack")), removal_result(true, "Addon removed successfully"));
  EXPECT_EQ(removal_text(remove(game() / "development_resource_packs" / "Linked")), removal_result(true, "Addon removed successfully"));
  // symlink_status looks at the link itself instead of following it, so a link left behind would
  // be seen even if its target had gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(game() / "development_resource_packs" / "Linked")));
  EXPECT_EQ(read_file(outside() / "manifest.json"), "{}");
  EXPECT_EQ(trashed(), (Names{"Linked", "Pack", "stray.mcpack"}));
  events();
}

TEST_F(RemovalCommands, MissingRefusedAndOutsidePathsMoveNothing) {
  fill_cache();
  write_file(dir_.path() / "home" / "notes.txt", "mine");
  // Missing and refused paths get the same reply, so the message does not tell which rule applied.
  // The path with two ".." steps starts inside a content folder but climbs from resource_packs to
  // game and then to the test directory, ending at the existing home/notes.txt; a check on the
  // leading part alone would let it through.
  const fs::path cases[] = {
      game() / "resource_packs" / "Gone",
      dir_.path() / "home" / "notes.txt",                          // outside every game folder
      outside(),                                                   // the linked pack's own folder
      game() / "resource_packs",                                   // a content folder itself
      game(),                                                      // the game folder
      game() / "resource_packs" / ".." / ".." / "home" / "notes.txt",
      // Through the link this is home/notes.txt; what would be moved is not there.
      game() / "development_resource_packs" / "Linked" / ".." / "notes.txt",
      "",
  };
  for (const auto& path : cases) EXPECT_EQ(removal_text(remove(path)), removal_result(false, "Addon folder not found")) << path;
  EXPECT_EQ(read_file(dir_.path() / "home" / "notes.txt"), "mine");
  EXPECT_TRUE(fs::exists(outside() / "manifest.json"));
  EXPECT_TRUE(fs::exists(pack()));
  EXPECT_EQ(trashed(), Names{});
  EXPECT_EQ(events(), Names{});
  EXPECT_FALSE(cache_cleared());

  // An argument of the wrong type fails the call itself, unlike a refused path, which is a normal
  // reply with success false.
  auto bad = call("addons_remove", {{"addonPath", 5}});
  EXPECT_FALSE(bad);
}

TEST_F(RemovalCommands, TrashRefusalIsReportedAndChangesNothing) {
  auto bin = std::make_shared<platform::RecordingRecycleBin>();
  bin->fail_with("Device or resource busy (os error 16)");
  app_->services().recycle_bin = bin;
  fill_cache();
  EXPECT_EQ(removal_text(remove(world())), removal_result(false, "Failed to remove addon: Device or resource busy (os error 16)"));
  // The bulk reply keeps success true and reports the refusal through the count and the path; the
  // bin's reason appears in the single removal's message but not here.
  EXPECT_EQ(removal_text(bulk({world().string()})),
            json::to_compact(Json{{"success", true}, {"removed", 0}, {"failed", 1}, {"failedPaths", {world().string()}}}));
  EXPECT_EQ(events(), Names{});
  EXPECT_FALSE(cache_cleared());
}

TEST_F(RemovalCommands, BulkRemovalCountsEachPathInOrder) {
  auto reply = [](int removed, Names failed) {
    return json::to_compact(Json{{"success", true},
                                 {"removed", removed},
                                 {"failed", failed.size()},
                                 {"failedPaths", failed}});
  };
  EXPECT_EQ(removal_text(bulk({})), reply(0, {}));
  EXPECT_EQ(events(), Names{});

  // The same path twice: the second finds nothing. Failed paths come back exactly as given.
  fill_cache();
  // The "." step and the trailing slash name the same World folder. The path has to be normalised
  // first, since the last component after a trailing slash is empty and could not name the item in
  // the trash.
  const std::string spelled = (game() / "minecraftWorlds" / "." / "World").string() + "/";
  const std::string outside_file = (outside() / "manifest.json").string();
  // Traced: the pack moves, its repeat finds nothing, the odd spelling moves the world, the
  // outside file is refused and the relative path is missing. That gives 2 removed and 3 failed,
  // listed in input order.
  EXPECT_EQ(removal_text(bulk({pack().string(), pack().string(), spelled, outside_file, "relative/Missing"})),
            reply(2, {pack().string(), outside_file, "relative/Missing"}));
  EXPECT_FALSE(fs::exists(world()));
  EXPECT_TRUE(fs::exists(outside_file));
  EXPECT_EQ(trashed(), (Names{"Pack", "World"}));
  EXPECT_TRUE(cache_cleared());
  // Two items were removed but one pair of events is expected: the announcement belongs to the
  // whole call, not to each path.
  EXPECT_EQ(events(), (Names{"addons-updated", "worlds-updated"}));

  // Nothing removed: no events.
  EXPECT_EQ(removal_text(bulk({pack().string()})), reply(0, {pack().string()}));
  EXPECT_EQ(events(), Names{});
}

}  // namespace
}  // namespace tessaline
