#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <thread>

#include <tbb/task_arena.h>

#include "config/event_sink.hpp"
#include "library/folder_size_cache.hpp"
#include "library/library_scan.hpp"
#include "library/world_listing.hpp"
#include "packs/pack_localization.hpp"
#include "support/game_json.hpp"
#include "support/game_root_fixture.hpp"
#include "support/sleeper.hpp"
#include "support/task_pool.hpp"
#include "support/temp_dir.hpp"
#include "support/time.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;
using testing::GameRootFixture;
using testing::pack_manifest;
using testing::set_mtime_ms;
using testing::write_file;

constexpr std::int64_t kMay1 = 1714558830123;  // 2024-05-01T10:20:30.123Z

const AddonInfo* find_path(const std::vector<AddonInfo>& items, const std::string& path) {
  auto it = std::ranges::find(items, path, &AddonInfo::path);
  return it == items.end() ? nullptr : &*it;
}

std::vector<std::string> names(const std::vector<AddonInfo>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.name);
  return out;
}

class LibraryScan : public ::testing::Test {
 protected:
  TempDir dir_;
  GameRootFixture game_{dir_.path() / "com.mojang"};
};

TEST_F(LibraryScan, PacksTakeTheirTypeFromTheFolderAndTheirTextsFromTheManifest) {
  const Json alpha = {
      {"format_version", 2},
      {"header",
       {{"name", "pack.name"}, {"description", "pack.description"}, {"uuid", "AbC-1"}, {"version", "2.1.0-beta"}}},
      {"dependencies", Json::array({{{"module_name", "@minecraft/server"}, {"version", "1.0.0"}},
                                    {{"uuid", "dep-1"}, {"version", {3, 0, 0}}},
                                    "junk",
                                    {{"uuid", "dep-2"}}})},
      {"subpacks", Json::array({{{"folder_name", "low"}, {"name", "sub.low"}, {"memory_tier", 1}}})}};
  const fs::path alpha_folder = game_.pack("resource_packs", "Alpha", alpha);
  write_file(alpha_folder / "texts/en_US.lang", "pack.name=Alpha Pack\npack.description=Made for tests\nsub.low=Low detail\n");
  write_file(alpha_folder / "texts/de_DE.lang", "pack.name=Alpha Paket\n");
  set_mtime_ms(alpha_folder, kMay1);

  // A behaviour pack in the resource folder is listed as what its folder holds.
  game_.pack("resource_packs", "Logic", {{"header", {{"name", "Logic"}, {"uuid", "l"}}},
                                         {"modules", Json::array({{{"type", "data"}}})}});
  game_.pack("development_behavior_packs", "Dev", pack_manifest("Dev Pack", "d"));
  game_.pack("skin_packs", "Skins", pack_manifest("Skins", "s"));
  game_.pack("resource_packs", "EmptyName", pack_manifest("", "e"));
  game_.pack_text("resource_packs", "Plain", R"({"format_version": "2", "header": "oops", "subpacks": []})");
  game_.pack_text("resource_packs", "Wide", R"({"format_version": 4294967298, "header": {"name": "Wide"}})");

  const auto items = scan_addon_folders(game_.text(), std::nullopt, "de_DE");
  ASSERT_EQ(items.size(), 7u) << json::encode(items).dump();

  AddonInfo expected;
  expected.name = "Alpha Paket";  // German where the German file has the key, English otherwise
  expected.description = "Made for tests";
  expected.uuid = "AbC-1";
  expected.version = {2, 1, 0};
  expected.type = "resource";
  expected.path = game_.item_path("resource_packs", "Alpha");
  expected.manifest_version = {2};
  expected.dependencies = {{"dep-1", {3, 0, 0}}, {"dep-2", {1, 0, 0}}};
  expected.last_modified = "2024-05-01T10:20:30.123Z";
  expected.subpacks = std::vector<SubpackInfo>{{"low", "Low detail", 1}};
  const AddonInfo* found = find_path(items, expected.path);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(json::encode(*found), json::encode(expected));

  const AddonInfo* plain = find_path(items, game_.item_path("resource_packs", "Plain"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->name, "Plain");
  EXPECT_EQ(plain->uuid, "");
  EXPECT_EQ(plain->description, "");
  EXPECT_EQ(plain->version, (VersionList{1, 0, 0}));
  EXPECT_EQ(plain->manifest_version, VersionList{1});  // a text is not a format version
  EXPECT_FALSE(plain->subpacks.has_value());

  struct Expect {
    const char* folder;
    const char* name;
    const char* listed_name;
    const char* type;
    bool development;
  };
  const Expect cases[] = {
      {"resource_packs", "Logic", "Logic", "resource", false},
      {"development_behavior_packs", "Dev", "Dev Pack", "behavior", true},
      {"skin_packs", "Skins", "Skins", "skin", false},
      {"resource_packs", "EmptyName", "EmptyName", "resource", false},
  };
  for (const auto& c : cases) {
    const AddonInfo* item = find_path(items, game_.item_path(c.folder, c.name));
    ASSERT_NE(item, nullptr) << c.name;
    EXPECT_EQ(item->name, c.listed_name);
    EXPECT_EQ(item->type, c.type) << c.name;
    EXPECT_EQ(item->is_development, c.development) << c.name;
  }
  // Only the low 32 bits of a wide format version count.
  EXPECT_EQ(find_path(items, game_.item_path("resource_packs", "Wide"))->manifest_version, VersionList{2});
}

TEST_F(LibraryScan, PackIconsArePickedPngThenTgaThenJpgThenJpeg) {
  const std::pair<std::vector<std::string>, std::optional<std::string>> cases[] = {
      {{"pack_icon.jpg", "pack_icon.png", "pack_icon.jpeg", "pack_icon.tga"}, "pack_icon.png"},
      {{"pack_icon.jpeg", "pack_icon.jpg", "pack_icon.tga"}, "pack_icon.tga"},
      {{"pack_icon.jpeg", "pack_icon.jpg"}, "pack_icon.jpg"},
      {{"pack_icon.jpeg"}, "pack_icon.jpeg"},
      {{"icon.png", "PACK_ICON.PNG"}, std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const fs::path pack = game_.pack("resource_packs", "P" + std::to_string(i), pack_manifest("P", "u"));
    for (const auto& file : cases[i].first) write_file(pack / file, "x");
  }
  const auto items = scan_addon_folders(game_.text(), "resource", std::nullopt);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string path = game_.item_path("resource_packs", "P" + std::to_string(i));
    const AddonInfo* item = find_path(items, path);
    ASSERT_NE(item, nullptr) << path;
    const auto& want = cases[i].second;
    EXPECT_EQ(item->icon_path, want ? std::optional(path + "/" + *want) : std::nullopt) << path;
  }
}

TEST_F(LibraryScan, WhatCannotBeReadIsLeftOutWithoutAnError) {
  game_.pack_text("resource_packs", "Lenient",
                  "\xEF\xBB\xBF// made by hand\n{\"header\": {\"name\": \"Lenient\", \"uuid\": \"x\"}} trailing");
  fs::create_directories(game_.root() / "resource_packs/NoManifest/texts");
  game_.pack_text("resource_packs", "Garbage", "not json at all");
  game_.pack_text("resource_packs", "ArrayManifest", "[1, 2]");
  game_.pack_text("resource_packs", "NoHeader", R"({"format_version": 2})");
  write_file(game_.root() / "resource_packs/stray.mcpack", "PK");
  fs::create_symlink(game_.root() / "resource_packs/stray.mcpack", game_.root() / "resource_packs/FileLink");
  fs::create_symlink(dir_.path() / "nowhere", game_.root() / "resource_packs/Dangling");
  // A linked pack that lives elsewhere is listed under the link's own path.
  const fs::path elsewhere = dir_.path() / "elsewhere/RealPack";
  write_file(elsewhere / "manifest.json", pack_manifest("Linked", "y").dump());
  fs::create_directories(game_.root() / "behavior_packs");
  fs::create_symlink(elsewhere, game_.root() / "behavior_packs/Linked");
  // A folder of worlds that are not worlds.
  fs::create_directories(game_.root() / "minecraftWorlds/empty/db");
  write_file(game_.root() / "minecraftWorlds/garbage/level.dat", "xx");

  // The root is taken in its normalised form.
  const auto items = scan_addon_folders(game_.text() + "/./", std::nullopt, std::nullopt);
  std::vector<std::string> paths;
  for (const auto& item : items) paths.push_back(item.path);
  std::ranges::sort(paths);
  EXPECT_EQ(paths, (std::vector<std::string>{game_.item_path("behavior_packs", "Linked"),
                                             game_.item_path("resource_packs", "Lenient")}));
  EXPECT_EQ(find_path(items, game_.item_path("behavior_packs", "Linked"))->type, "behavior");

  EXPECT_TRUE(scan_addon_folders((dir_.path() / "missing").string(), std::nullopt, std::nullopt).empty());
  EXPECT_TRUE(scan_addon_folders(dir_.path().string(), std::nullopt, std::nullopt).empty());
  EXPECT_TRUE(scan_addon_folders("   ", std::nullopt, std::nullopt).empty());
}

// Runs the scan on a thread of its own, so that a scan that never ends fails the test instead of
// holding it.
std::optional<std::vector<AddonInfo>> scan_or_hang(const std::string& root, std::optional<std::string> kind) {
  auto done = std::make_shared<std::promise<std::vector<AddonInfo>>>();
  auto result = done->get_future();
  std::thread([done, root, kind] { done->set_value(scan_addon_folders(root, kind, std::nullopt)); }).detach();
  if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return std::nullopt;
  return result.get();
}

TEST_F(LibraryScan, PipesDevicesAndHugeFilesInThePacksAndWorldsAreSkippedNotWaitedOn) {
  auto fifo = [](const fs::path& path) {
    fs::create_directories(path.parent_path());
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
  };
  game_.pack("resource_packs", "Good", pack_manifest("Good", "g"));
  fifo(game_.root() / "resource_packs/PipeManifest/manifest.json");
  fs::create_directories(game_.root() / "resource_packs/Zero");
  fs::create_symlink("/dev/zero", game_.root() / "resource_packs/Zero/manifest.json");
  const fs::path big = game_.pack_text("resource_packs", "Huge", pack_manifest("Huge", "h").dump()) / "manifest.json";
  fs::resize_file(big, kGameFileLimit + 1);  // sparse: cheap to make, too large to read
  game_.pack("resource_packs", "PipeTexts", pack_manifest("pack.name", "p"));
  fifo(game_.root() / "resource_packs/PipeTexts/texts/en_US.lang");

  fifo(game_.world("PipeLevel", "Pipe Level") / "level.dat");
  fifo(game_.world("PipeName", "ignored") / "levelname.txt");
  game_.world("Fine", "Fine World");

  auto packs = scan_or_hang(game_.text(), "resource");
  ASSERT_TRUE(packs.has_value()) << "the pack scan never ended";
  auto listed = names(*packs);
  std::ranges::sort(listed);
  EXPECT_EQ(listed, (std::vector<std::string>{"Good", "pack.name"}));

  auto worlds = scan_or_hang(game_.text(), "world");
  ASSERT_TRUE(worlds.has_value()) << "the world scan never ended";
  listed = names(*worlds);
  std::ranges::sort(listed);
  EXPECT_EQ(listed, (std::vector<std::string>{"Fine World", "PipeName"}));
}

TEST_F(LibraryScan, KindKeepsTheRowsOfThatTypeOnly) {
  for (const auto& folder : kLibraryContentFolders)
    if (folder.type != "world") game_.pack(folder.name, "In", pack_manifest(std::string(folder.name), "u"));
  game_.world("w1", "World");

  const std::pair<std::optional<std::string_view>, std::vector<std::string>> cases[] = {
      {std::nullopt,
       {"World", "behavior_packs", "development_behavior_packs", "development_resource_packs",
        "development_skin_packs", "resource_packs", "skin_packs"}},
      {"resource", {"development_resource_packs", "resource_packs"}},
      {"behavior", {"behavior_packs", "development_behavior_packs"}},
      {"skin", {"development_skin_packs", "skin_packs"}},
      {"world", {"World"}},
      {"worlds", {}},
      {"Resource", {}},
      {"", {}},
  };
  for (const auto& [kind, expected] : cases) {
    auto listed = names(scan_addon_folders(game_.text(), kind, std::nullopt));
    std::ranges::sort(listed);
    EXPECT_EQ(listed, expected) << (kind ? *kind : "(none)");
  }
}

AddonInfo item(std::string name, std::string path, std::string last_modified) {
  AddonInfo info;
  info.name = std::move(name);
  info.path = std::move(path);
  info.last_modified = std::move(last_modified);
  return info;
}

TEST(LibraryOrder, NewestFirstThenLaterRootThenNameIgnoringCaseThenBytesThenPath) {
  const std::string t1 = "2024-05-01T10:00:00.000Z", t2 = "2024-05-01T10:00:00.001Z";
  // Each list is given in the expected order; reversed, it must sort back.
  const std::vector<std::vector<AddonInfo>> cases = {
      {item("zed", "/r1/a", t2), item("Alpha", "/r1/b", t1), item("beta", "/r1/c", t1)},
      {item("Pack", "/r1/b", t1), item("pack", "/r1/a", t1)},
      {item("same", "/r1/a", t1), item("same", "/r1/b", t1)},
      // An unreadable time counts as 1970.
      {item("b", "/r1/a", t1), item("a", "/r1/b", "yesterday"), item("0", "/r1/c", "1969-12-31T23:59:59.000Z")},
      // Items under no root ("/r1x" is not "/r1") come last.
      {item("z", "/r2/x", t1), item("a", "/r1/x", t1), item("a", "/elsewhere", t1), item("a", "/r1x/y", t1)},
  };
  const std::vector<std::string> roots = {"/r1", "/r2"};
  for (const auto& expected : cases) {
    std::vector<AddonInfo> items(expected.rbegin(), expected.rend());
    sort_library_items(items, &roots);
    EXPECT_EQ(json::encode(items), json::encode(expected)) << json::encode(expected).dump();
    for (std::size_t i = 1; i < expected.size(); ++i)
      EXPECT_TRUE(compare_library_items(expected[i - 1], expected[i], &roots) < 0) << expected[i].path;
  }
  // Without roots the root does not count.
  EXPECT_TRUE(compare_library_items(item("a", "/r1/x", t1), item("z", "/r2/x", t1)) < 0);
}

TEST_F(LibraryScan, ScannedItemsComeInTheLibraryOrder) {
  for (const char* name : {"beta", "Alpha", "Newest"}) {
    const fs::path pack = game_.pack("resource_packs", name, pack_manifest(name, name));
    set_mtime_ms(pack, std::string_view(name) == "Newest" ? kMay1 + 1 : kMay1);
  }
  EXPECT_EQ(names(scan_addon_folders(game_.text(), std::nullopt, std::nullopt)),
            (std::vector<std::string>{"Newest", "Alpha", "beta"}));
}

TEST_F(LibraryScan, SizesComeFromTheSizeCacheAndUnknownOnesAreQueued) {
  const fs::path known = game_.pack("resource_packs", "Known", pack_manifest("Known", "k"));
  const fs::path stale = game_.pack("resource_packs", "Stale", pack_manifest("Stale", "s"));
  const fs::path unknown = game_.pack("resource_packs", "Unknown", pack_manifest("Unknown", "n"));
  const fs::path world = game_.world("w");
  for (const auto& folder : {known, stale, unknown, world}) set_mtime_ms(folder, kMay1);

  auto events = std::make_shared<RecordingEventSink>();
  TaskPool pool(2, 0);
  FolderSizeCache::Options options;
  options.events = events;
  options.pool = &pool;
  options.sleeper = std::make_shared<FakeSleeper>(std::make_shared<FakeClock>());
  auto sizes = FolderSizeCache::load(dir_.path() / "data", std::move(options));
  sizes->store(known.string(), 4242, kMay1);
  sizes->store(stale.string(), 99, kMay1 - 1);

  // Without the worker's start the unknown sizes only wait.
  LibraryScanServices quiet{sizes.get(), false, nullptr};
  auto first = scan_addon_folders(game_.text(), std::nullopt, std::nullopt, quiet);
  std::map<std::string, std::uint64_t> listed;
  for (const auto& item : first) listed[item.name] = item.size;
  EXPECT_EQ(listed, (std::map<std::string, std::uint64_t>{{"Known", 4242}, {"Stale", 0}, {"Unknown", 0}, {"w", 0}}));
  EXPECT_FALSE(sizes->worker_running());
  EXPECT_TRUE(events->events().empty());

  LibraryScanServices listing{sizes.get(), true, nullptr};
  scan_addon_folders(game_.text(), std::nullopt, std::nullopt, listing);
  pool.shutdown();  // the worker has measured the queue
  std::map<std::string, std::uint64_t> measured;
  for (const auto& [name, payload] : events->events())
    for (const auto& update : payload)
      measured[update.at("path").get<std::string>()] = update.at("size").get<std::uint64_t>();
  EXPECT_EQ(measured, (std::map<std::string, std::uint64_t>{{stale.string(), compute_folder_size(stale)},
                                                            {unknown.string(), compute_folder_size(unknown)},
                                                            {world.string(), compute_folder_size(world)}}));

  // A list made before the worker's passes learns their sizes afterwards, items with a size aside.
  std::map<std::string, std::uint64_t> learnt;
  for (const auto& update : sizes_measured_since(first, *sizes)) learnt[update.path] = update.size;
  EXPECT_EQ(learnt, measured);

  for (const auto& item : scan_addon_folders(game_.text(), std::nullopt, std::nullopt, quiet))
    EXPECT_EQ(item.size, item.name == "Known" ? 4242 : compute_folder_size(item.path)) << item.name;
  for (const auto& item : scan_addon_folders(game_.text(), std::nullopt, std::nullopt))
    EXPECT_EQ(item.size, 0u) << item.name;
}

TEST_F(LibraryScan, WorldsAreReadFromLevelDataNameFileIconsAndPackLists) {
  Json level = testing::fixture_level_root();
  level["value"]["GameType"] = testing::level_entry("int", 1);
  level["value"]["Difficulty"] = testing::level_entry("int", 3);
  level["value"]["Time"] = testing::level_entry("long", Json::array({1, -1}));
  const fs::path w1 = game_.world("w1", "  My World \n", level);
  write_file(w1 / "world_icon.png", "x");
  write_file(w1 / "world_icon.jpeg", "x");
  write_file(w1 / "world_resource_packs.json",
             "\xEF\xBB\xBF[{\"pack_id\": \"r-1\", \"version\": [2, 0, 0]}, {\"no_id\": 1}, \"x\"]");
  write_file(w1 / "world_behavior_packs.json", R"([{"pack_id": "b-1"}])");
  set_mtime_ms(w1, kMay1);

  const fs::path w2 = game_.world("w2");
  write_file(w2 / "world_behavior_packs.json", "// comment\n[{\"pack_id\": \"b\"}]");
  game_.world("w3", "");
  game_.world("latin1", "Caf\xE9");  // not UTF-8: the folder name is used
  Json incomplete = testing::fixture_level_root();
  incomplete["value"].erase("LastPlayed");
  game_.world("incomplete", "Incomplete", incomplete);

  const auto worlds = scan_addon_folders(game_.text(), "world", std::nullopt);
  auto listed = names(worlds);
  std::ranges::sort(listed);
  EXPECT_EQ(listed, (std::vector<std::string>{"", "My World", "latin1", "w2"}));

  AddonInfo expected;
  expected.name = "My World";
  expected.uuid = "w1";
  expected.version = {1, 0, 0};
  expected.type = "world";
  expected.path = game_.item_path("minecraftWorlds", "w1");
  expected.icon_path = expected.path + "/world_icon.jpeg";
  expected.manifest_version = {1, 0, 0};
  expected.last_modified = "2024-05-01T10:20:30.123Z";
  expected.active_packs =
      std::vector<ActivePackRef>{{"r-1", {2, 0, 0}, std::nullopt, "resource"}, {"b-1", {1, 0, 0}, std::nullopt, "behavior"}};
  expected.game_type = 1;
  expected.difficulty = 3;
  expected.time_ticks = 8589934591;
  const AddonInfo* found = find_path(worlds, expected.path);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(json::encode(*found), json::encode(expected));

  const AddonInfo* second = find_path(worlds, game_.item_path("minecraftWorlds", "w2"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->active_packs, std::vector<ActivePackRef>{});
  EXPECT_EQ(second->icon_path, std::nullopt);
}

// Many items of every kind with one folder time, so that their order rests on names and paths
// alone and the workers share them out: whatever the workers do, the listing is one worker's.
TEST_F(LibraryScan, AParallelListingIsTheListingOfOneWorker) {
  std::vector<fs::path> folders;
  for (int i = 0; i < 48; ++i) {
    const std::string n = std::to_string(i % 16);
    const char* content = i % 3 == 0 ? "resource_packs" : i % 3 == 1 ? "behavior_packs" : "development_skin_packs";
    // Names that differ only in letter case, names that are language keys, repeated UUIDs.
    Json manifest = pack_manifest(i % 4 == 0 ? "pack.name" : (i % 2 ? "pack " : "Pack ") + n, "uuid-" + n);
    manifest["header"]["description"] = "pack.description";
    if (i % 5 == 0) manifest["subpacks"] = Json::array({{{"folder_name", "a"}, {"name", "sub.name"}}});
    const fs::path pack = game_.pack(content, "p" + std::to_string(i), manifest);
    if (i % 4 == 0)
      write_file(pack / "texts/en_US.lang", "pack.name=Keyed " + n + "\npack.description=About " + n + "\nsub.name=Sub\n");
    if (i % 3 != 2) write_file(pack / (i % 2 ? "pack_icon.tga" : "pack_icon.png"), "x");
    folders.push_back(pack);
  }
  game_.pack_text("resource_packs", "Broken", "{\"header\": ");
  game_.pack_text("resource_packs", "NoHeader", R"({"format_version": 2})");
  write_file(game_.root() / "behavior_packs/stray.mcaddon", "PK");
  const fs::path elsewhere = dir_.path() / "elsewhere/Linked";
  write_file(elsewhere / "manifest.json", pack_manifest("pack 3", "uuid-linked").dump());
  fs::create_symlink(elsewhere, game_.root() / "resource_packs/Linked");
  folders.push_back(elsewhere);  // its time is read through the link
  for (int w = 0; w < 24; ++w) {
    const auto name = w % 3 ? std::optional<std::string>("World " + std::to_string(w % 5)) : std::nullopt;
    const fs::path world = game_.world("w" + std::to_string(w), name);
    write_file(world / "world_resource_packs.json",
               R"([{"pack_id": "uuid-)" + std::to_string(w % 16) + R"("}, {"pack_id": "inner"}])");
    // A pack inside one world names the packs of the worlds read after it.
    if (w == 7) game_.pack("minecraftWorlds/w7/resource_packs", "Inner", pack_manifest("Inner Pack", "inner"));
    folders.push_back(world);
  }
  write_file(game_.root() / "minecraftWorlds/broken/level.dat", "xx");
  for (const auto& folder : folders) set_mtime_ms(folder, kMay1);

  const auto listing = [&] {
    const auto items = scan_addon_folders(game_.text(), std::nullopt, "en_US");
    const auto worlds = scan_worlds({game_.text()}, std::nullopt);
    return std::pair{json::encode(items), json::encode(worlds)};
  };
  tbb::task_arena one_worker(1);
  const auto alone = one_worker.execute(listing);
  ASSERT_EQ(alone.first.size(), 73u);  // 49 packs and the 24 worlds
  ASSERT_EQ(alone.second.size(), 24u);
  EXPECT_EQ(alone.first[0]["name"], "Keyed 0");
  for (int run = 0; run < 4; ++run) {
    const auto parallel = listing();
    EXPECT_EQ(parallel.first, alone.first);
    EXPECT_EQ(parallel.second, alone.second);
  }
}

TEST_F(LibraryScan, LargeGameFilesAreReadWithinTheirBudgetByEveryWorker) {
  // Packs whose manifest and language file are large, read on many workers at once, and packs
  // inside a world read the same way.
  auto large_manifest = [](const std::string& name, const std::string& uuid) {
    Json manifest = pack_manifest(name, uuid);
    manifest["header"]["description"] = "pack.description";
    manifest["padding"] = Json::array();
    for (int i = 0; i < 2000; ++i) manifest["padding"].push_back("value " + std::to_string(i));
    return manifest;
  };
  auto large_lang = [](const std::string& name) {
    std::string text = "pack.name=" + name + "\npack.description=About " + name + "\n";
    for (int i = 0; i < 1500; ++i) text += "other.key." + std::to_string(i) + "=some text of the pack\n";
    return text;
  };
  for (int i = 0; i < 8; ++i) {
    const fs::path pack = game_.pack("resource_packs", "large" + std::to_string(i), large_manifest("pack.name", "uuid-" + std::to_string(i)));
    write_file(pack / "texts/en_US.lang", large_lang("Large " + std::to_string(i)));
  }
  for (int i = 0; i < 8; ++i) game_.pack("behavior_packs", "small" + std::to_string(i), pack_manifest("Small " + std::to_string(i), "small-" + std::to_string(i)));
  const fs::path world = game_.world("w", "World");
  write_file(world / "world_resource_packs.json", R"([{"pack_id": "inner"}])");
  const fs::path inner = game_.pack("minecraftWorlds/w/resource_packs", "Inner", large_manifest("pack.name", "inner"));
  write_file(inner / "texts/en_US.lang", large_lang("Inner"));

  // Room for one large file at a time: a read that kept its share while it took another would
  // never finish.
  const std::uint64_t manifest = game_json_read_memory(fs::file_size(game_.root() / "resource_packs/large0/manifest.json"));
  const std::uint64_t lang = lang_file_read_memory(fs::file_size(game_.root() / "resource_packs/large0/texts/en_US.lang"));
  auto budget = std::make_shared<MemoryBudget>(std::max(manifest, lang) + 1000);
  std::atomic<int> large_reads{0};
  budget->on_taken([&](std::uint64_t bytes) {
    if (bytes >= std::min(manifest, lang) / 2) ++large_reads;
  });
  use_game_file_budget(budget);
  tbb::task_arena workers(8);
  const auto items = workers.execute([&] { return scan_addon_folders(game_.text(), std::nullopt, "en_US"); });
  const auto worlds = workers.execute([&] { return scan_worlds({game_.text()}, std::nullopt); });
  use_game_file_budget(nullptr);

  std::vector<std::string> listed = names(items);
  std::ranges::sort(listed);
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i) expected.push_back("Large " + std::to_string(i));
  for (int i = 0; i < 8; ++i) expected.push_back("Small " + std::to_string(i));
  expected.push_back("World");
  std::ranges::sort(expected);
  EXPECT_EQ(listed, expected);
  ASSERT_EQ(worlds.size(), 1u);
  ASSERT_TRUE(worlds[0].active_packs && worlds[0].active_packs->size() == 1);
  EXPECT_EQ((*worlds[0].active_packs)[0].name, "Inner");
  // Each large manifest and language file took its share (the inner pack's once per listing).
  EXPECT_GE(large_reads, 2 * 8 + 2);
  EXPECT_LE(budget->peak(), budget->limit());
  EXPECT_EQ(budget->used(), 0u);
}

TEST(WorldCardFields, IntegersTruncateAndLongsJoinTheirHalves) {
  auto entry = [](Json value) { return Json{{"type", "x"}, {"value", std::move(value)}}; };
  struct Case {
    Json entries;
    std::optional<std::int32_t> game_type;
    std::optional<std::int64_t> time;
  };
  const Case cases[] = {
      {{{"GameType", entry(1)}, {"Time", entry(Json::array({1, -1}))}}, 1, 8589934591},
      {{{"GameType", entry(4294967297LL)}, {"Time", entry(Json::array({0, -1}))}}, 1, 4294967295},
      {{{"GameType", entry(-1)}, {"Time", entry(-5)}}, -1, -5},
      {{{"GameType", entry("1")}, {"Time", entry(1.5)}}, std::nullopt, std::nullopt},
      {{{"GameType", entry(2.0)}, {"Time", entry(Json::array({1, 2, 3}))}}, std::nullopt, std::nullopt},
      {{{"GameType", Json(1)}, {"Time", entry(Json::array({1, "2"}))}}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const Json root = {{"name", ""}, {"type", "compound"}, {"value", c.entries}};
    const auto fields = read_world_card_fields(&root);
    EXPECT_EQ(fields.game_type, c.game_type) << c.entries.dump();
    EXPECT_EQ(fields.time_ticks, c.time) << c.entries.dump();
    EXPECT_EQ(fields.difficulty, std::nullopt);
  }
  const Json not_compound = {{"value", Json::array()}};
  EXPECT_EQ(read_world_card_fields(&not_compound).game_type, std::nullopt);
  EXPECT_EQ(read_world_card_fields(nullptr).time_ticks, std::nullopt);
}

}  // namespace
}  // namespace tessaline
