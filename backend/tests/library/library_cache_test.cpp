#include <gtest/gtest.h>

#include <thread>

#include "library/library_cache.hpp"

namespace tessaline {
namespace {

AddonInfo item(std::string path, std::string type = "resource") {
  AddonInfo info;
  info.name = path;
  info.path = std::move(path);
  info.type = std::move(type);
  return info;
}

TEST(LibraryCache, EntriesAreServedOnlyUnderTheirExactKey) {
  LibraryCache cache;
  EXPECT_FALSE(cache.grouped("/g").has_value());
  EXPECT_FALSE(cache.addons("/g").has_value());
  EXPECT_FALSE(cache.worlds("/g").has_value());
  EXPECT_FALSE(cache.pack_lookup("/g").has_value());
  EXPECT_FALSE(cache.addons("").has_value());

  cache.store_addons("/g/A", {item("/g/A/resource_packs/p")});
  EXPECT_TRUE(cache.addons("/g/A").has_value());
  for (const char* other : {"/g/a", "/g/A/", "/g/A::/g/B", ""}) EXPECT_FALSE(cache.addons(other).has_value()) << other;
  // Storing does not touch the other entries.
  EXPECT_FALSE(cache.grouped("/g/A").has_value());

  // One add-on list at a time: the world listing's store under the roots key replaces it.
  cache.store_addons(library_roots_key({"/g/A", "/g/B"}), {item("/g/B/resource_packs/q")});
  EXPECT_FALSE(cache.addons("/g/A").has_value());
  EXPECT_EQ(cache.addons("/g/A::/g/B")->at(0).path, "/g/B/resource_packs/q");
  EXPECT_EQ(library_roots_key({"/only"}), "/only");
  EXPECT_EQ(library_roots_key({}), "");
}

TEST(LibraryCache, AddonEntriesAndTheWorldListClearApart) {
  LibraryCache cache;
  auto fill = [&] {
    cache.store_grouped("/g", GroupedAddons{{item("/g/a")}, {}});
    cache.store_addons("/g", {item("/g/a")});
    cache.store_pack_lookup("/g", {{"u", {"A", "resource"}}});
    cache.store_worlds("/g", {item("/g/w", "world")});
  };
  fill();
  cache.clear_worlds();
  EXPECT_FALSE(cache.worlds("/g").has_value());
  EXPECT_TRUE(cache.grouped("/g").has_value());
  EXPECT_TRUE(cache.addons("/g").has_value());
  EXPECT_TRUE(cache.pack_lookup("/g").has_value());

  fill();
  cache.clear_addons();
  EXPECT_FALSE(cache.grouped("/g").has_value());
  EXPECT_FALSE(cache.addons("/g").has_value());
  EXPECT_FALSE(cache.pack_lookup("/g").has_value());
  EXPECT_TRUE(cache.worlds("/g").has_value());
  cache.clear_addons();  // clearing what is empty is harmless
}

TEST(LibraryCache, FreshSizesReachEveryCachedCopyOfAPath) {
  LibraryCache cache;
  const std::string pack = "/g/behavior_packs/B";
  cache.store_grouped("/g", GroupedAddons{{item("/g/resource_packs/lone"), item(pack)},
                                          {AddonPair{"B", item("/g/resource_packs/R"), item(pack, "behavior")}}});
  cache.store_addons("/g", {item(pack), item("/g/resource_packs/R")});
  cache.store_worlds("/g", {item("/g/minecraftWorlds/w", "world")});

  cache.apply_sizes({});
  cache.apply_sizes({{pack, 100}, {"/g/minecraftWorlds/w", 7}, {"/g/BEHAVIOR_PACKS/B", 5}, {"/elsewhere", 9}});
  const auto grouped = *cache.grouped("/g");
  EXPECT_EQ(grouped.addons[0].size, 0u);
  EXPECT_EQ(grouped.addons[1].size, 100u);
  EXPECT_EQ(grouped.addon_pairs[0].behavior_pack.size, 100u);
  EXPECT_EQ(grouped.addon_pairs[0].resource_pack.size, 0u);
  const auto addons = *cache.addons("/g");
  EXPECT_EQ(addons[0].size, 100u);
  EXPECT_EQ(addons[1].size, 0u);
  EXPECT_EQ(cache.worlds("/g")->at(0).size, 7u);
}

// A listing encodes the shared entry while the size worker patches the cache: what it holds must
// not change under it. A patch stores a patched copy for the next read.
TEST(LibraryCache, SharedEntriesNeverChangeOnceHandedOut) {
  LibraryCache cache;
  const std::string pack = "/g/behavior_packs/B";
  cache.store_grouped("/g", GroupedAddons{{item(pack)}, {}});
  cache.store_addons("/g", {item(pack)});
  const auto worlds = cache.store_worlds("/g", {item("/g/minecraftWorlds/w", "world")});
  const auto grouped = cache.shared_grouped("/g");
  const auto addons = cache.shared_addons("/g");
  ASSERT_TRUE(grouped && addons && worlds);

  cache.apply_sizes({{pack, 100}, {"/g/minecraftWorlds/w", 7}});
  EXPECT_EQ(grouped->addons[0].size, 0u);
  EXPECT_EQ(addons->at(0).size, 0u);
  EXPECT_EQ(worlds->at(0).size, 0u);
  EXPECT_EQ(cache.shared_grouped("/g")->addons[0].size, 100u);
  EXPECT_EQ(cache.shared_addons("/g")->at(0).size, 100u);
  EXPECT_EQ(cache.worlds("/g")->at(0).size, 7u);
  // An update that changes nothing keeps the entry itself.
  const auto patched = cache.shared_addons("/g");
  cache.apply_sizes({{pack, 100}});
  EXPECT_EQ(cache.shared_addons("/g"), patched);
}

// The size worker patches a few folders a pass into lists of thousands: an entry that no reader
// holds is written where it lies, and one a reader holds is copied once, then patched in place.
TEST(LibraryCache, SizesArePatchedWhereTheEntryLiesWhileNoReaderHoldsIt) {
  LibraryCache cache;
  cache.store_grouped("/g", GroupedAddons{{item("/g/a"), item("/g/b")}, {AddonPair{"C", item("/g/c"), item("/g/b")}}});
  const GroupedAddons* stored = cache.shared_grouped("/g").get();

  cache.apply_sizes({{"/g/a", 5}});
  EXPECT_EQ(cache.shared_grouped("/g").get(), stored);
  EXPECT_EQ(cache.shared_grouped("/g")->addons[0].size, 5u);

  auto held = cache.shared_grouped("/g");
  cache.apply_sizes({{"/g/b", 6}});
  EXPECT_EQ(held->addons[1].size, 0u);
  const GroupedAddons* copy = cache.shared_grouped("/g").get();
  EXPECT_NE(copy, stored);
  held.reset();

  cache.apply_sizes({{"/g/c", 7}, {"/g/b", 8}});
  const auto now = cache.shared_grouped("/g");
  EXPECT_EQ(now.get(), copy);
  EXPECT_EQ(now->addons[0].size, 5u);
  EXPECT_EQ(now->addons[1].size, 8u);
  EXPECT_EQ(now->addon_pairs[0].resource_pack.size, 7u);
  EXPECT_EQ(now->addon_pairs[0].behavior_pack.size, 8u);
}

TEST(LibraryCache, ConcurrentListingsSizesAndClearsLeaveWholeEntries) {
  LibraryCache cache;
  std::vector<AddonInfo> list;
  for (int i = 0; i < 200; ++i) list.push_back(item("/g/p" + std::to_string(i)));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        cache.store_addons("/g", list);
        cache.apply_sizes({{"/g/p" + std::to_string(i), static_cast<std::uint64_t>(t + 1)}});
        if (i % 50 == 0) cache.clear_addons();
        if (auto read = cache.addons("/g")) {
          ASSERT_EQ(read->size(), list.size());
        }
      }
    });
  for (auto& thread : threads) thread.join();
}

}  // namespace
}  // namespace tessaline
