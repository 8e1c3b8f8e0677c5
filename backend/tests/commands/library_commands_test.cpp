/*
 * Checks the library listings, their caches and the folder watcher through the command table. The
 * fixture lays out two game folders with packs and worlds; tests list them, change the disk or the
 * settings, and list again to see whether the answer came from the cache or from a new scan.
 * Refreshing add-ons and refreshing worlds clear different caches, and much of the checking
 * depends on calling them in a given order. Folder sizes arrive later through an event, so
 * listings are compared with sizes removed.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <set>

#include "app/app.hpp"
#include "game/minecraft_paths.hpp"
#include "library/folder_size_cache.hpp"
#include "library/library_watch.hpp"
#include "support/app_fixture.hpp"
#include "support/game_root_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::GameRootFixture;
using testing::pack_manifest;
using testing::write_file;

std::string library_text(const Result<Json>& reply) { return testing::reply_text(reply); }

// Gives the text of a world's pack list file, with every pack at version 1.0.0. The ids must match
// the uuids in the pack manifests for the packs to be named.
std::string pack_list(std::initializer_list<const char*> ids) {
  Json list = Json::array();
  for (const char* id : ids) list.push_back({{"pack_id", id}, {"version", {1, 0, 0}}});
  return list.dump();
}

// The applied packs of the listed world named `name`, as "id=name".
std::vector<std::string> applied(const Json& worlds, const std::string& name) {
  // A pack that no lookup could name is written as "id=null", which keeps it visible in
  // comparisons. An unknown world name gives an empty list.
  std::vector<std::string> out;
  for (const auto& world : worlds)
    if (world.at("name") == name)
      for (const auto& pack : world.at("activePacks"))
        out.push_back(pack.at("packId").get<std::string>() + "=" +
                      (pack.at("name").is_null() ? "null" : pack.at("name").get<std::string>()));
  return out;
}

// The size worker patches measured sizes into the cache between calls: listings are compared
// without them.
Json without_sizes(Json value) {
  // Works on its own copy and goes down through objects and arrays, so a size deep inside, such as
  // that of addonPairs[0].resourcePack, is removed too.
  if (value.is_object()) {
    value.erase("size");
    for (auto& [key, member] : value.items()) member = without_sizes(member);
  } else if (value.is_array()) {
    for (auto& member : value) member = without_sizes(member);
  }
  return value;
}

// A set drops order and repeats, so these comparisons say which names are listed but not how often
// or in what order.
std::set<std::string> names(const Json& items) {
  std::set<std::string> out;
  for (const auto& item : items) out.insert(item.at("name").get<std::string>());
  return out;
}

// Two game folders the way the game lays them out: the shared one (the setting) and a player's.
class LibraryCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = testing::create_test_app(dir_.path());
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);

    shared_.pack("resource_packs", "RP", pack_manifest("Textures", "r"));
    // The dependency on "r" makes this pack and the resource pack above a pair in the grouped
    // listing.
    shared_.pack("behavior_packs", "BP", pack_manifest("Logic", "b", {"r"}));
    const fs::path w1 = shared_.world("w1", "Shared World");
    write_file(w1 / "world_resource_packs.json", pack_list({"r"}));
    write_file(w1 / "world_behavior_packs.json", pack_list({"b"}));
    player_.pack("resource_packs", "PlayerRP", pack_manifest("Player Pack", "p-1"));
    write_file(player_.world("w2", "Player World") / "world_resource_packs.json", pack_list({"p-1"}));

    // Only the shared folder is put in the setting. The next assertion makes sure the player's
    // folder is still found and comes second, which the world tests rely on.
    ASSERT_EQ(set_game_folder(shared_.text()), "true");
    ASSERT_EQ(library_text(call("minecraft_get_scanned_paths")), json::to_compact(Json{shared_.text(), player_.text()}));
  }

  std::string set_game_folder(const std::string& path) {
    return library_text(call("settings_set", {{"key", "minecraftPath"}, {"value", path}}));
  }
  Result<Json> call(const std::string& name, Json args = Json::object()) {
    return app_->commands().call(name, std::move(args));
  }
  // For calls that are expected to succeed: a refusal is recorded as a failure and a null value
  // returned. Tests of refusals use call() and read the error text.
  Json reply(const std::string& name, Json args = Json::object()) {
    auto answer = call(name, std::move(args));
    EXPECT_TRUE(answer) << name << ": " << answer.error();
    return answer ? *answer : Json();
  }

  TempDir dir_;
  ScopedEnv env_{{"APPDATA", (dir_.path() / "appdata").string()},
                 {"LOCALAPPDATA", (dir_.path() / "localappdata").string()}};
  // Both folders sit below one Users folder and apart from the application-data folders, so the
  // default game folder is a third place that starts without these packs.
  GameRootFixture shared_{dir_.path() / "mc/Users/Shared/games/com.mojang"};
  GameRootFixture player_{dir_.path() / "mc/Users/Player/games/com.mojang"};
  std::unique_ptr<App> app_;
};

TEST_F(LibraryCommands, OnlyAnUnfilteredScanIsKeptAsTheInventory) {
  const Json resources = reply("addons_scan", {{"kind", "resource"}});
  EXPECT_EQ(names(resources), std::set<std::string>{"Textures"});
  EXPECT_TRUE(reply("addons_get_cached_inventory").is_null());
  // The kind is matched exactly, and an unknown one gives an empty list instead of an error.
  EXPECT_TRUE(reply("addons_scan", {{"kind", "Resource"}}).empty());

  // A null kind means no filter. The result covers the chosen game folder only, including its
  // world, so nothing of the player's folder appears.
  const Json all = reply("addons_scan", {{"kind", nullptr}});
  EXPECT_EQ(names(all), (std::set<std::string>{"Textures", "Logic", "Shared World"}));
  EXPECT_EQ(without_sizes(reply("addons_get_cached_inventory")), without_sizes(all));
  // The flat list does not stand in for the grouping.
  EXPECT_TRUE(reply("addons_get_cached").is_null());

  EXPECT_TRUE(library_text(call("addons_scan", {{"kind", 5}})).starts_with("error: invalid args `kind` for command `addons_scan`"));
}

TEST_F(LibraryCommands, TheGroupingComesFromTheCacheUntilTheAddonsAreRefreshed) {
  const Json first = reply("addons_scan_grouped");
  ASSERT_EQ(first.at("addonPairs").size(), 1u) << first.dump();
  const Json& pair = first.at("addonPairs")[0];
  // The pair goes by the name of its behavior pack, not its resource pack.
  EXPECT_EQ(pair.at("name"), "Logic");
  EXPECT_EQ(pair.at("resourcePack").at("path"), shared_.item_path("resource_packs", "RP"));
  EXPECT_EQ(pair.at("behaviorPack").at("path"), shared_.item_path("behavior_packs", "BP"));
  // Packs that form a pair are taken out of the single add-ons, which leaves the world alone.
  EXPECT_EQ(names(first.at("addons")), std::set<std::string>{"Shared World"});

  // Written straight to disk with no command involved, so the cached grouping stays valid and the
  // newcomer does not show.
  shared_.pack("resource_packs", "New", pack_manifest("Newcomer", "n"));
  EXPECT_EQ(without_sizes(reply("addons_scan_grouped")), without_sizes(first));
  EXPECT_EQ(without_sizes(reply("addons_get_cached")), without_sizes(first));
  // Refreshing the worlds must leave the add-on caches alone.
  EXPECT_EQ(reply("library_refresh_worlds"), true);
  EXPECT_EQ(without_sizes(reply("addons_get_cached")), without_sizes(first));

  EXPECT_EQ(reply("library_refresh_addons"), true);
  EXPECT_TRUE(reply("addons_get_cached").is_null());
  EXPECT_TRUE(reply("addons_get_cached_inventory").is_null());
  // The grouping was dropped just above, so this call scans the disk again and finds the new pack.
  EXPECT_EQ(names(reply("addons_scan_grouped").at("addons")), (std::set<std::string>{"Shared World", "Newcomer"}));
}

TEST_F(LibraryCommands, WorldsOfEveryGameFolderAreListedWithTheirPacksNamed) {
  const Json worlds = reply("worlds_scan");
  // Unlike the add-on scan, the world listing covers both game folders.
  EXPECT_EQ(names(worlds), (std::set<std::string>{"Shared World", "Player World"}));
  EXPECT_EQ(applied(worlds, "Shared World"), (std::vector<std::string>{"r=Textures", "b=Logic"}));
  EXPECT_EQ(applied(worlds, "Player World"), std::vector<std::string>{"p-1=Player Pack"});
  EXPECT_EQ(without_sizes(reply("worlds_get_cached")), without_sizes(worlds));
  // The reverse of the add-on test: refreshing add-ons keeps the cached world list.
  reply("library_refresh_addons");
  EXPECT_EQ(without_sizes(reply("worlds_get_cached")), without_sizes(worlds));

  // An empty list of known add-ons stands: the shared folder's packs are not looked for.
  Json listed = reply("worlds_scan", {{"preScannedAddons", Json::array()}});
  EXPECT_EQ(applied(listed, "Shared World"), (std::vector<std::string>{"r=null", "b=null"}));
  // The passed list applies to the chosen game folder only; the player's packs are still named
  // from their own folder.
  EXPECT_EQ(applied(listed, "Player World"), std::vector<std::string>{"p-1=Player Pack"});
  EXPECT_EQ(without_sizes(reply("worlds_get_cached")), without_sizes(listed));

  // Without the argument the cached inventory of the game folder names the packs, not the disk.
  reply("library_refresh_addons");
  // Any record will do here, as it only serves as a template whose uuid and name are replaced
  // below. The unfiltered scan also fills the inventory that the next listing uses.
  Json given = reply("addons_scan").at(0);
  // Rewrites the manifest in the same folder under the same uuid, so the disk and the cached
  // inventory now disagree about the name.
  shared_.pack("resource_packs", "RP", pack_manifest("Renamed On Disk", "r"));
  EXPECT_EQ(applied(reply("worlds_scan"), "Shared World")[0], "r=Textures");
  // The lookup that listing built is used before what a later caller passes.
  given["uuid"] = "r";
  given["name"] = "Given";
  const Json known = Json::array({given});
  EXPECT_EQ(applied(reply("worlds_scan", {{"preScannedAddons", known}}), "Shared World")[0], "r=Textures");
  reply("library_refresh_addons");
  // The refresh dropped the lookup, so the passed list counts now, and it wins over "Renamed On
  // Disk".
  EXPECT_EQ(applied(reply("worlds_scan", {{"preScannedAddons", known}}), "Shared World")[0], "r=Given");

  EXPECT_EQ(reply("library_refresh_worlds"), true);
  EXPECT_TRUE(reply("worlds_get_cached").is_null());
  EXPECT_TRUE(library_text(call("worlds_scan", {{"preScannedAddons", 5}}))
                  .starts_with("error: invalid args `preScannedAddons` for command `worlds_scan`"));
}

TEST_F(LibraryCommands, MeasuredSizesPatchTheCachedLists) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::map<std::string, std::uint64_t> measured;
  app_->events().subscribe([&](std::string_view name, const Json& payload) {
    if (name != "sizes-updated") return;
    std::lock_guard lock(mutex);
    // Sizes come in batches, and a later measurement of a path replaces the earlier one.
    for (const auto& update : payload) measured[update.at("path").get<std::string>()] = update.at("size");
    arrived.notify_all();
  });

  const Json grouped = reply("addons_scan_grouped");
  const Json worlds = reply("worlds_scan");
  // Gathers every record whose size is awaited; each pair adds two, since its halves are measured
  // as separate folders.
  std::vector<Json> items(grouped.at("addons").begin(), grouped.at("addons").end());
  for (const auto& pair : grouped.at("addonPairs")) {
    items.push_back(pair.at("resourcePack"));
    items.push_back(pair.at("behaviorPack"));
  }
  items.insert(items.end(), worlds.begin(), worlds.end());
  {
    std::unique_lock lock(mutex);
    // The condition is tested before the first wait, so sizes that arrived during the listings
    // count as well. After 20 seconds without all paths the test stops here.
    ASSERT_TRUE(arrived.wait_for(lock, 20s, [&] {
      return std::ranges::all_of(items, [&](const Json& item) { return measured.contains(item.at("path")); });
    }));
  }

  // A size above zero rules out an unmeasured record, and the second check compares it with a
  // fresh measurement of the same folder.
  auto expect_measured = [](const Json& item) {
    const std::string path = item.at("path");
    EXPECT_GT(item.at("size").get<std::uint64_t>(), 0u) << path;
    EXPECT_EQ(item.at("size").get<std::uint64_t>(), compute_folder_size(path)) << path;
  };
  // Read without any further wait: once the event has been seen, the cached lists must already
  // hold the sizes.
  const Json cached = reply("addons_get_cached");
  for (const auto& item : cached.at("addons")) expect_measured(item);
  for (const auto& pair : cached.at("addonPairs")) {
    expect_measured(pair.at("resourcePack"));
    expect_measured(pair.at("behaviorPack"));
  }
  for (const auto& item : reply("worlds_get_cached")) expect_measured(item);
  for (const auto& item : reply("addons_get_cached_inventory")) expect_measured(item);
}

TEST_F(LibraryCommands, ABlankGameFolderSettingListsTheDefaultFolder) {
  const GameRootFixture fallback{fs::path(default_minecraft_root())};
  // Stops before any pack is written if the default folder lies outside the temporary one, so a
  // real game folder is not touched.
  ASSERT_TRUE(fallback.text().starts_with(dir_.path().string()));
  fallback.pack("resource_packs", "Default", pack_manifest("In The Default Folder", "d"));

  // Two blanks count as no setting at all, not as a folder with a blank name.
  ASSERT_EQ(set_game_folder("  "), "true");
  const Json items = reply("addons_scan");
  // Exactly one item shows that the shared folder's packs are no longer listed.
  ASSERT_EQ(items.size(), 1u) << items.dump();
  EXPECT_EQ(items[0].at("path"), fallback.item_path("resource_packs", "Default"));
  EXPECT_EQ(without_sizes(reply("addons_get_cached_inventory")), without_sizes(items));
}

TEST_F(LibraryCommands, AnotherGameFolderDropsTheListsAndMovesTheWatcher) {
  auto watcher = app_->services().library_watcher;
  // Releasing when this test has acquired nothing is allowed and still answers true.
  EXPECT_EQ(reply("library_watchers_release"), true);
  EXPECT_EQ(watcher->watch_config(), std::nullopt);

  EXPECT_EQ(reply("library_watchers_acquire"), true);
  // The configuration holds the chosen folder, followed by all scanned folders with the chosen one
  // first.
  EXPECT_EQ(watcher->watch_config(), (WatchConfig{shared_.text(), {shared_.text(), player_.text()}}));

  // Fills the caches, so that the null replies further down prove that they were emptied.
  reply("addons_scan_grouped");
  reply("worlds_scan");
  ASSERT_EQ(set_game_folder(player_.text()), "true");
  // The setting alone moves a running watcher; no second acquire is needed. The two folders change
  // places, because the chosen one leads.
  EXPECT_EQ(watcher->watch_config(), (WatchConfig{player_.text(), {player_.text(), shared_.text()}}));
  ASSERT_EQ(set_game_folder(shared_.text()), "true");
  // Back on the first folder, and still nothing: the change emptied the cache.
  EXPECT_TRUE(reply("addons_get_cached").is_null());
  EXPECT_TRUE(reply("addons_get_cached_inventory").is_null());
  EXPECT_TRUE(reply("worlds_get_cached").is_null());

  EXPECT_EQ(reply("library_watchers_release"), true);
  EXPECT_EQ(watcher->watch_config(), std::nullopt);
}

}  // namespace
}  // namespace tessaline
