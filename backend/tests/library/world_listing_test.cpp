#include <gtest/gtest.h>

#include "game/minecraft_paths.hpp"
#include "library/library_cache.hpp"
#include "library/world_listing.hpp"
#include "support/game_root_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using testing::GameRootFixture;
using testing::pack_manifest;
using testing::set_mtime_ms;
using testing::write_file;

constexpr const char* kBuiltIn = "b26a4d4c-afdf-4690-88f8-931f68f6b422";

// The applied packs of a world as "id=name" ("id=null" when unnamed).
std::vector<std::string> applied(const AddonInfo& world) {
  std::vector<std::string> out;
  for (const auto& pack : world.active_packs.value_or(std::vector<ActivePackRef>{}))
    out.push_back(pack.pack_id + "=" + pack.name.value_or("null"));
  return out;
}

AddonInfo installed(std::string uuid, std::string name, std::string type = "resource") {
  AddonInfo item;
  item.uuid = std::move(uuid);
  item.name = std::move(name);
  item.type = std::move(type);
  return item;
}

class WorldListing : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.pack("resource_packs", "Installed", pack_manifest("Installed RP", "res-1"));
    game_.pack("behavior_packs", "InstalledB", pack_manifest("Installed BP", "beh-1"));
    world_ = game_.world("w1", "One");
    game_.pack_text("minecraftWorlds/w1/resource_packs", "Inner", R"({"header": {"name": "", "uuid": "inner-1"}})");
    const fs::path localised = game_.pack("minecraftWorlds/w1/resource_packs", "Loc", pack_manifest("pack.name", "loc-1"));
    write_file(localised / "texts/en_US.lang", "pack.name=Localised Inner\n");
    // The installed pack of the same UUID keeps its name.
    game_.pack("minecraftWorlds/w1/behavior_packs", "Shadow", pack_manifest("Shadow", "res-1"));
    game_.pack_text("minecraftWorlds/w1/resource_packs", "NoUuid", R"({"header": {"name": "No UUID"}})");
    write_file(world_ / "world_resource_packs.json",
               fmt_packs({"res-1", "inner-1", "loc-1", "missing-1", kBuiltIn}));
    write_file(world_ / "world_behavior_packs.json", fmt_packs({"beh-1"}));
  }

  static std::string fmt_packs(std::initializer_list<std::string> ids) {
    Json list = Json::array();
    for (const auto& id : ids) list.push_back({{"pack_id", id}, {"version", {1, 0, 0}}});
    return list.dump();
  }

  std::string key() const { return library_roots_key(dedupe_paths({game_.text()})); }

  TempDir dir_;
  GameRootFixture game_{dir_.path() / "com.mojang"};
  fs::path world_;
};

TEST_F(WorldListing, AppliedPacksAreNamedFromInstalledPacksThenPacksInsideTheWorld) {
  LibraryCache cache;
  const auto worlds = scan_worlds({game_.text()}, std::nullopt, {nullptr, false, &cache});
  ASSERT_EQ(worlds.size(), 1u);
  EXPECT_EQ(applied(worlds[0]),
            (std::vector<std::string>{"res-1=Installed RP", "inner-1=Inner", "loc-1=Localised Inner", "missing-1=null",
                                      std::string(kBuiltIn) + "=null", "beh-1=Installed BP"}));

  // It had to scan the packs itself: the list and the lookup built from installed packs only.
  auto scanned = cache.addons(key());
  ASSERT_TRUE(scanned.has_value());
  EXPECT_EQ(scanned->size(), 3u);  // two packs and the world
  auto lookup = cache.pack_lookup(key());
  ASSERT_TRUE(lookup.has_value());
  EXPECT_EQ(lookup->at("res-1"), (PackLookupEntry{"Installed RP", "resource"}));
  EXPECT_FALSE(lookup->contains("inner-1"));
  EXPECT_FALSE(cache.addons(game_.text() + "::other").has_value());
}

TEST_F(WorldListing, TheLookupComesFromTheCacheThenKnownAddonsThenTheCachedList) {
  const std::vector<AddonInfo> known = {installed("res-1", "First"), installed("res-1", "Second"),
                                        installed("", "No UUID")};
  {
    // Known add-ons: the last of one UUID wins; without a cache nothing is kept.
    const auto worlds = scan_worlds({game_.text()}, known);
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_EQ(applied(worlds[0])[0], "res-1=Second");
    EXPECT_EQ(applied(worlds[0]).back(), "beh-1=null");
  }
  LibraryCache cache;
  {
    cache.store_addons(key(), {installed("beh-1", "From The Cached List", "behavior")});
    const auto worlds = scan_worlds({game_.text()}, std::nullopt, {nullptr, false, &cache});
    EXPECT_EQ(applied(worlds[0]).back(), "beh-1=From The Cached List");
    EXPECT_EQ(applied(worlds[0])[0], "res-1=Shadow");  // only inside the world now
  }
  {
    // A stored lookup is used before the caller's add-ons.
    cache.store_pack_lookup(key(), {{"res-1", {"Cached", "resource"}}});
    const auto worlds = scan_worlds({game_.text()}, known, {nullptr, false, &cache});
    EXPECT_EQ(applied(worlds[0])[0], "res-1=Cached");
    EXPECT_EQ(cache.pack_lookup(key())->size(), 1u);  // the listing's own finds stay its own
  }
}

TEST_F(WorldListing, RootsAreDeduplicatedAndLaterRootsComeFirstOnEqualTimes) {
  GameRootFixture other(dir_.path() / "other/com.mojang");
  const fs::path second = other.world("w2", "Two");
  set_mtime_ms(world_, 1714558830123);
  set_mtime_ms(second, 1714558830123);

  const auto worlds = scan_worlds({game_.text(), game_.text() + "/", other.text(), (dir_.path() / "gone").string()},
                                  std::vector<AddonInfo>{});
  ASSERT_EQ(worlds.size(), 2u);
  EXPECT_EQ(worlds[0].name, "Two");
  EXPECT_EQ(worlds[1].name, "One");

  EXPECT_TRUE(scan_worlds({}, std::nullopt).empty());
  EXPECT_TRUE(scan_worlds({"  ", (dir_.path() / "gone").string()}, std::nullopt).empty());
}

TEST(PackLookup, LastItemOfAUuidWinsAndEmptyUuidsAreSkipped) {
  const auto lookup = build_pack_lookup({installed("a", "One"), installed("", "Nameless"),
                                         installed("a", "Two", "behavior"), installed("w", "World", "world")});
  EXPECT_EQ(lookup, (PackLookup{{"a", {"Two", "behavior"}}, {"w", {"World", "world"}}}));
}

}  // namespace
}  // namespace tessaline
