#include "worlds/world.hpp"

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "support/world_fixture.hpp"
#include "worlds/nbt.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::fixture_level_root;
using testing::level_dat_bytes;
using testing::level_entry;
using testing::read_file;
using testing::write_file;
using testing::write_world;

std::string with_length_field(std::string bytes, std::int32_t length) {
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((static_cast<std::uint32_t>(length) >> (8 * i)) & 0xFF);
  return bytes;
}

std::set<std::string> folder_names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Fails the chosen operations; everything else goes to the real file system.
class FailingFiles : public WorldFiles {
 public:
  std::function<bool(const fs::path&)> fail_read = [](const fs::path&) { return false; };
  std::function<bool(const fs::path&)> fail_rename_to = [](const fs::path&) { return false; };
  // A full disk: the file is created, part of it written, then the write fails.
  std::function<bool(const fs::path&)> fail_write = [](const fs::path&) { return false; };

  Result<std::string> read(const fs::path& file) override {
    if (fail_read(file)) return fail("Input/output error (os error 5)");
    return WorldFiles::read(file);
  }
  Status write(const fs::path& file, std::string_view bytes) override {
    if (fail_write(file)) return fill_and_fail(file, bytes);
    return WorldFiles::write(file, bytes);
  }
  Status write_synced(const fs::path& file, std::string_view bytes) override {
    if (fail_write(file)) return fill_and_fail(file, bytes);
    return WorldFiles::write_synced(file, bytes);
  }

 private:
  Status fill_and_fail(const fs::path& file, std::string_view bytes) {
    (void)WorldFiles::write(file, bytes.substr(0, bytes.size() / 2));
    return fail("No space left on device (os error 28)");
  }
  Status rename(const fs::path& from, const fs::path& to) override {
    if (fail_rename_to(to)) return fail("No space left on device (os error 28)");
    return WorldFiles::rename(from, to);
  }
};

// ------------------------------------------------------------------ level.dat

TEST(LevelDat, ReadsHeaderAndDocument) {
  TempDir dir;
  const Json root = fixture_level_root();
  write_world(dir.path() / "w", root, std::nullopt, 10);
  const std::string bytes = read_file(dir.path() / "w/level.dat");
  EXPECT_GT(bytes.size(), 2000u);  // the fixture is a realistic settings document

  auto level = read_level_dat(dir.path() / "w");
  ASSERT_TRUE(level.has_value());
  EXPECT_EQ(level->version, 10);
  EXPECT_EQ(level->root, root);
  EXPECT_EQ(json::to_compact(level_dat_document(*level)).substr(0, 30), R"({"parsed":{"name":"","type":"c)");
  EXPECT_EQ(level_dat_document(*level)["version"], 10);
}

TEST(LevelDat, HeaderChecks) {
  const std::string good = level_dat_bytes(fixture_level_root(), 3);
  const auto body = static_cast<std::int32_t>(good.size() - 8);
  struct Case {
    const char* what;
    std::string bytes;
    bool reads;
  };
  const Case cases[] = {
      {"exactly the header", good.substr(0, 8), false},
      {"length zero", with_length_field(good, 0), false},
      {"length negative", with_length_field(good, -5), false},
      {"length one past the end", with_length_field(good, body + 1), false},
      {"body that is not NBT", with_length_field(std::string(8, '\0') + "garbage!", 8), false},
      {"exact length", good, true},
      {"trailing bytes", good + "trailing", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_file(dir.path() / "level.dat", c.bytes);
    auto level = read_level_dat(dir.path());
    EXPECT_EQ(level.has_value(), c.reads) << c.what;
    if (level) {
      EXPECT_EQ(level->version, 3) << c.what;
    }
  }
  TempDir empty;
  EXPECT_FALSE(read_level_dat(empty.path()).has_value());
}

TEST(LevelDat, SavingAnUnchangedDocumentIsByteIdentical) {
  TempDir dir;
  const fs::path world = write_world(dir.path() / "w", fixture_level_root(), std::nullopt, 10);
  const std::string before = read_file(world / "level.dat");
  auto level = read_level_dat(world);
  ASSERT_TRUE(level.has_value());

  auto reply = save_level_dat(world, level->root, level->version);
  EXPECT_TRUE(reply.success);
  EXPECT_EQ(reply.message, "Settings saved successfully");
  EXPECT_EQ(read_file(world / "level.dat"), before);
  EXPECT_EQ(folder_names(world), (std::set<std::string>{"level.dat"}));  // no temporary, no level.dat_old
}

TEST(LevelDat, SaveKeepsAnExistingBackupCopyCurrent) {
  TempDir dir;
  const fs::path world = write_world(dir.path() / "w", fixture_level_root());
  write_file(world / "level.dat", read_file(world / "level.dat") + "trailing");
  write_file(world / "level.dat_old", "older bytes");
  Json root = fixture_level_root();
  root["value"]["LevelName"] = level_entry("string", "Renamed");

  auto reply = save_level_dat(world, root, 9);
  ASSERT_TRUE(reply.success) << reply.message;
  const std::string saved = read_file(world / "level.dat");
  EXPECT_EQ(saved, level_dat_bytes(root, 9));  // the caller's version; no trailing bytes
  EXPECT_EQ(saved.substr(0, 4), std::string("\x09\0\0\0", 4));
  EXPECT_EQ(read_file(world / "level.dat_old"), saved);
  EXPECT_EQ(folder_names(world), (std::set<std::string>{"level.dat", "level.dat_old"}));

  // A folder named level.dat_old is no backup copy and stays as it is.
  TempDir other;
  const fs::path world2 = write_world(other.path() / "w", fixture_level_root());
  fs::create_directory(world2 / "level.dat_old");
  EXPECT_TRUE(save_level_dat(world2, root, 9).success);
  EXPECT_TRUE(fs::is_directory(world2 / "level.dat_old"));
}

TEST(LevelDat, RefusedSavesChangeNothing) {
  TempDir dir;
  const fs::path world = write_world(dir.path() / "w", fixture_level_root());
  write_file(world / "level.dat_old", "old");
  const std::string before = read_file(world / "level.dat");

  Json list_root = fixture_level_root();
  list_root["type"] = "list";
  auto reply = save_level_dat(world, list_root, 10);
  EXPECT_FALSE(reply.success);
  EXPECT_EQ(reply.message, "Failed to save settings: root must be a compound");
  EXPECT_EQ(read_file(world / "level.dat"), before);
  EXPECT_EQ(read_file(world / "level.dat_old"), "old");

  // A failed replace leaves the old file and no temporary behind.
  FailingFiles files;
  files.fail_rename_to = [](const fs::path& to) { return to.filename() == "level.dat"; };
  reply = save_level_dat(world, fixture_level_root(), 11, files);
  EXPECT_FALSE(reply.success);
  EXPECT_EQ(reply.message, "Failed to save settings: No space left on device (os error 28)");
  EXPECT_EQ(read_file(world / "level.dat"), before);
  EXPECT_EQ(folder_names(world), (std::set<std::string>{"level.dat", "level.dat_old"}));

  reply = save_level_dat(dir.path() / "missing", fixture_level_root(), 10);
  EXPECT_EQ(reply.message, "Failed to save settings: No such file or directory (os error 2)");
}

// ------------------------------------------------------------------ verification and rename

TEST(WorldTemporaries, WhatAnEarlierRunLeftIsRemovedAndWritesOfThisRunAreNot) {
  TempDir dir;
  const fs::path worlds = dir.path() / "minecraftWorlds";
  const auto started = fs::file_time_type::clock::now();
  const auto earlier = started - std::chrono::minutes(5);
  const std::vector<std::string> stale = {"level.dat.tmp", "levelname.txt.tmp", "world_resource_packs.json.tmp",
                                          "world_behavior_packs.json.tmp"};
  for (const auto& name : stale) {
    write_file(worlds / "a" / name, "");
    fs::last_write_time(worlds / "a" / name, earlier);
  }
  write_file(worlds / "a" / "level.dat", "keep");
  write_file(worlds / "a" / "notes.tmp", "not ours");
  fs::last_write_time(worlds / "a" / "notes.tmp", earlier);
  write_file(worlds / "b" / "level.dat.tmp", "a write of this run");
  fs::last_write_time(worlds / "b" / "level.dat.tmp", started + std::chrono::seconds(1));
  fs::create_directories(worlds / "c" / "level.dat.tmp");

  remove_stale_world_temporaries(worlds, started);
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(worlds / "a" / name)) << name;
  EXPECT_EQ(read_file(worlds / "a" / "level.dat"), "keep");
  EXPECT_TRUE(fs::exists(worlds / "a" / "notes.tmp"));
  EXPECT_TRUE(fs::exists(worlds / "b" / "level.dat.tmp"));
  EXPECT_TRUE(fs::is_directory(worlds / "c" / "level.dat.tmp"));
  remove_stale_world_temporaries(dir.path() / "missing", started);
}

TEST(WorldVerification, ReportsWhatIsWrong) {
  TempDir dir;
  Json no_storage_version = fixture_level_root();
  no_storage_version["value"].erase("StorageVersion");
  Json null_seed = fixture_level_root();
  null_seed["value"]["RandomSeed"] = nullptr;
  write_world(dir.path() / "valid", fixture_level_root());
  write_world(dir.path() / "tags", no_storage_version);
  fs::create_directories(dir.path() / "missing");
  write_file(dir.path() / "garbage/level.dat", std::string(40, '\x07'));

  auto valid = verify_world_folder(dir.path() / "valid");
  EXPECT_TRUE(valid.valid);
  EXPECT_FALSE(valid.code.has_value());
  ASSERT_TRUE(valid.level.has_value());

  auto tags = verify_world_folder(dir.path() / "tags");
  EXPECT_FALSE(tags.valid);
  EXPECT_EQ(tags.code, "missing-required-tags");
  ASSERT_TRUE(tags.level.has_value());
  EXPECT_EQ(tags.level->root, no_storage_version);

  auto missing = verify_world_folder(dir.path() / "missing");
  EXPECT_EQ(missing.code, "missing-level-dat");
  EXPECT_FALSE(missing.level.has_value());
  auto garbage = verify_world_folder(dir.path() / "garbage");
  EXPECT_EQ(garbage.code, "invalid-level-dat");
  EXPECT_FALSE(garbage.level.has_value());

  EXPECT_FALSE(has_required_level_tags(null_seed));
  EXPECT_FALSE(has_required_level_tags(Json::array()));
}

TEST(WorldVerification, LevelName) {
  auto with_name = [](Json value) {
    Json root = fixture_level_root();
    root["value"]["LevelName"] = level_entry("string", std::move(value));
    return root;
  };
  EXPECT_EQ(read_level_name(with_name(" My World ")), "My World");
  EXPECT_EQ(read_level_name(with_name("   ")), std::nullopt);
  EXPECT_EQ(read_level_name(with_name(5)), std::nullopt);
  EXPECT_EQ(read_level_name(Json::object()), std::nullopt);
}

TEST(WorldRename, UpdatesBothPlacesAndKeepsTheHeaderVersion) {
  TempDir dir;
  const fs::path world = write_world(dir.path() / "w", fixture_level_root(), "Old", 7);
  write_file(world / "level.dat_old", "untouched");

  auto reply = rename_world(world, "  Castle  ");
  EXPECT_TRUE(reply.success);
  EXPECT_EQ(reply.message, "World renamed successfully");
  EXPECT_EQ(read_file(world / "levelname.txt"), "Castle");
  auto level = read_level_dat(world);
  ASSERT_TRUE(level.has_value());
  EXPECT_EQ(level->version, 7);
  EXPECT_EQ(level->root["value"]["LevelName"]["value"], "Castle");
  Json expected = fixture_level_root();
  expected["value"]["LevelName"]["value"] = "Castle";
  EXPECT_EQ(level->root, expected);  // nothing else changed
  EXPECT_EQ(read_file(world / "level.dat_old"), "untouched");
  EXPECT_FALSE(fs::exists(world / "level.dat.tmp"));
}

TEST(WorldRename, MissingPiecesAreLeftAlone) {
  TempDir dir;
  // No levelname.txt: none is created, LevelName still changes.
  const fs::path a = write_world(dir.path() / "a", fixture_level_root());
  EXPECT_TRUE(rename_world(a, "New").success);
  EXPECT_FALSE(fs::exists(a / "levelname.txt"));
  EXPECT_EQ(read_level_dat(a)->root["value"]["LevelName"]["value"], "New");

  // No LevelName entry: level.dat keeps its bytes.
  Json nameless = fixture_level_root();
  nameless["value"].erase("LevelName");
  const fs::path b = write_world(dir.path() / "b", nameless, "Old");
  const std::string before = read_file(b / "level.dat");
  EXPECT_TRUE(rename_world(b, "New").success);
  EXPECT_EQ(read_file(b / "levelname.txt"), "New");
  EXPECT_EQ(read_file(b / "level.dat"), before);

  // Neither file: success, nothing made.
  fs::create_directories(dir.path() / "c");
  EXPECT_TRUE(rename_world(dir.path() / "c", "New").success);
  EXPECT_TRUE(fs::is_empty(dir.path() / "c"));

  auto reply = rename_world(dir.path() / "nowhere", "New");
  EXPECT_FALSE(reply.success);
  EXPECT_EQ(reply.message, "World folder not found");
}

TEST(WorldRename, ABrokenLevelDatIsReportedBeforeAnythingChanges) {
  const std::string good = level_dat_bytes(fixture_level_root());
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {good.substr(0, 7), "Invalid level.dat format (too short)"},
      {with_length_field(good, 0), "Invalid level.dat NBT length in header"},
      {with_length_field(good, static_cast<std::int32_t>(good.size())), "Invalid level.dat NBT length in header"},
      {with_length_field(std::string(8, '\0') + "\x08xx", 3),
       "Failed to parse level.dat NBT: nbt: root must be compound, got tag 8"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_file(dir.path() / "levelname.txt", "Old");
    write_file(dir.path() / "level.dat", c.bytes);
    auto reply = rename_world(dir.path(), "New");
    EXPECT_FALSE(reply.success);
    EXPECT_EQ(reply.message, c.message);
    EXPECT_EQ(read_file(dir.path() / "levelname.txt"), "Old");
    EXPECT_EQ(read_file(dir.path() / "level.dat"), c.bytes);
  }
}

TEST(WorldRename, AFailureAtAnyStepLeavesTheWorldAsItWas) {
  struct Case {
    const char* what;
    std::function<void(FailingFiles&)> arrange;
    std::string message;
  };
  auto named = [](std::string name) { return [name](const fs::path& file) { return file.filename() == name; }; };
  const Case cases[] = {
      {"disk full while writing the new name", [&](FailingFiles& f) { f.fail_write = named("levelname.txt.tmp"); },
       "Failed to write levelname.txt: No space left on device (os error 28)"},
      {"disk full while writing level.dat", [&](FailingFiles& f) { f.fail_write = named("level.dat.tmp"); },
       "Failed to write updated level.dat: No space left on device (os error 28)"},
      {"levelname.txt cannot be replaced", [&](FailingFiles& f) { f.fail_rename_to = named("levelname.txt"); },
       "Failed to write levelname.txt: No space left on device (os error 28)"},
      // levelname.txt is already replaced by then: it gets the old name back.
      {"level.dat cannot be replaced", [&](FailingFiles& f) { f.fail_rename_to = named("level.dat"); },
       "Failed to write updated level.dat: No space left on device (os error 28)"},
      {"levelname.txt cannot be read", [&](FailingFiles& f) { f.fail_read = named("levelname.txt"); },
       "Failed to read levelname.txt: Input/output error (os error 5)"},
      {"level.dat cannot be read", [&](FailingFiles& f) { f.fail_read = named("level.dat"); },
       "Failed to read level.dat: Input/output error (os error 5)"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path world = write_world(dir.path() / "w", fixture_level_root(), "Old", 7);
    const std::string level_before = read_file(world / "level.dat");
    FailingFiles files;
    c.arrange(files);

    auto reply = rename_world(world, "Castle", files);
    EXPECT_FALSE(reply.success) << c.what;
    EXPECT_EQ(reply.message, c.message) << c.what;
    EXPECT_EQ(read_file(world / "levelname.txt"), "Old") << c.what;
    EXPECT_TRUE(read_file(world / "level.dat") == level_before) << c.what << ": level.dat changed";
    EXPECT_EQ(folder_names(world), (std::set<std::string>{"level.dat", "levelname.txt"})) << c.what;
  }
}

// ------------------------------------------------------------------ creation

// Hands out the given bytes, then zeros.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::string bytes) : bytes_(std::move(bytes)) {}
  void fill(std::span<unsigned char> out) override {
    for (auto& b : out) b = next_ < bytes_.size() ? static_cast<unsigned char>(bytes_[next_++]) : 0;
  }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
};

std::string big_endian(std::uint64_t v) {
  std::string out(8, '\0');
  for (int i = 7; i >= 0; --i, v >>= 8) out[static_cast<std::size_t>(i)] = static_cast<char>(v & 0xFF);
  return out;
}

TEST(WorldCreation, FolderIdsAndSeeds) {
  ScriptedRandom low("");
  EXPECT_EQ(world_folder_id(low), "00000000");
  ScriptedRandom high(big_endian(2'821'109'907'455ull));  // 36^8 - 1
  EXPECT_EQ(world_folder_id(high), "zzzzzzzz");
  ScriptedRandom mixed(big_endian(36ull * 36 + 10));
  EXPECT_EQ(world_folder_id(mixed), "0000010a");

  struct Case {
    const char* text;
    std::int64_t seed;
  };
  const Case cases[] = {
      {"12345", 12345},
      {"-1", -1},
      {" 42 ", 42},
      {"007", 7},
      {"-0", 0},
      {"+5", 5},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"abc", 96354},
      {"9223372036854775808", -1'773'151'197},  // out of range: the text hash, sign-extended
      {"-", 45},
      {"+", 43},
      {"1 2", 48'131},
      {"\xF0\x9F\x98\x80", 1'772'899},  // one character, two UTF-16 units
  };
  SeededRandom random(1);
  for (const auto& c : cases) EXPECT_EQ(parse_world_seed(c.text, random), c.seed) << c.text;

  // An empty or blank text gives a random seed.
  ScriptedRandom scripted(big_endian(0x0123456789ABCDEFull));
  EXPECT_EQ(parse_world_seed("  ", scripted), 0x0123456789ABCDEFll);
}

TEST(WorldCreation, DirectorySizeWalksRealFoldersOnly) {
  TempDir dir;
  write_file(dir.path() / "a.bin", std::string(100, 'a'));
  write_file(dir.path() / "sub/b.bin", std::string(20, 'b'));
  TempDir outside;
  write_file(outside.path() / "big.bin", std::string(1000, 'c'));
  fs::create_symlink(outside.path() / "big.bin", dir.path() / "link.bin");     // counted at its target's size
  fs::create_directory_symlink(outside.path(), dir.path() / "linked-folder");  // not walked
  struct stat folder_stat {};
  ASSERT_EQ(::stat(outside.path().c_str(), &folder_stat), 0);
  EXPECT_EQ(directory_size(dir.path()), 100u + 20u + 1000u + static_cast<std::uint64_t>(folder_stat.st_size));
  EXPECT_EQ(directory_size(dir.path() / "nowhere"), 0u);
}

// A game folder whose minecraftWorlds holds template worlds told apart by a "marker" entry.
class CreationTest : public ::testing::Test {
 protected:
  fs::path worlds() const { return game_.path() / "minecraftWorlds"; }

  fs::path add_template(const std::string& marker, int generator, int game_type, std::size_t db_bytes = 0,
                        bool experiment_on = false) {
    Json root = fixture_level_root();
    root["value"]["marker"] = level_entry("string", marker);
    root["value"]["Generator"] = level_entry("int", generator);
    root["value"]["GameType"] = level_entry("int", game_type);
    if (experiment_on) root["value"]["experiments"]["value"]["data_driven_items"] = level_entry("byte", 1);
    fs::path folder = write_world(worlds() / marker, root, marker, 9);
    fs::create_directories(folder / "db");
    if (db_bytes) write_file(folder / "db/000001.ldb", std::string(db_bytes, 'x'));
    return folder;
  }

  // The folder made by the last creation, and its level.dat document.
  fs::path created() const {
    fs::path found;
    for (const auto& entry : fs::directory_iterator(worlds()))
      if (entry.path().filename().string().size() == 16) found = entry.path();
    return found;
  }
  Json created_value() const {
    auto level = read_level_dat(created());
    EXPECT_TRUE(level.has_value());
    return level ? level->root["value"] : Json();
  }
  std::string chosen_template(CreateWorldOptions options = {}) {
    auto reply = create_world(game_.path(), options);
    EXPECT_TRUE(reply.success) << reply.message;
    std::string marker = created_value()["marker"]["value"];
    fs::remove_all(created());
    return marker;
  }

  TempDir game_;
};

TEST_F(CreationTest, MakesAFolderFromTheTemplateWithThePlayersChoices) {
  add_template("template", 1, 0, 64);
  CreateWorldOptions options;
  options.name = "  Sky Island ";
  options.generator_type = 2;
  options.seed = "abc";
  options.game_mode = 1;
  options.difficulty = 3;
  options.show_coordinates = true;
  options.start_with_map = true;
  auto clock = std::make_shared<FakeClock>(SystemTime(std::chrono::seconds(1'700'000'123)));
  auto reply = create_world(game_.path(), options, {.clock = clock});
  ASSERT_TRUE(reply.success) << reply.message;
  EXPECT_EQ(reply.message, "World created successfully");

  const fs::path folder = created();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(std::ranges::all_of(folder.filename().string(),
                                  [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }));
  EXPECT_EQ(folder_names(folder), (std::set<std::string>{"db", "level.dat", "levelname.txt"}));
  EXPECT_TRUE(fs::is_empty(folder / "db"));
  EXPECT_EQ(read_file(folder / "levelname.txt"), "Sky Island");

  auto level = read_level_dat(folder);
  ASSERT_TRUE(level.has_value());
  EXPECT_EQ(level->version, 9);  // the template's storage version
  Json expected = read_level_dat(worlds() / "template")->root;
  auto& v = expected["value"];
  v["LevelName"] = level_entry("string", "Sky Island");
  v["Generator"] = level_entry("int", 2);
  v["GameType"] = level_entry("int", 1);
  v["Difficulty"] = level_entry("int", 3);
  v["LastPlayed"] = level_entry("long", Json::array({0, 1'700'000'123}));
  v["RandomSeed"] = level_entry("long", Json::array({0, 96354}));
  v["commandsEnabled"] = level_entry("byte", 0);
  v["cheatsEnabled"] = level_entry("byte", 0);
  v["hasBeenLoadedInCreative"] = level_entry("byte", 1);  // creative, even without cheats
  v["showcoordinates"] = level_entry("byte", 1);
  v["bonusChestEnabled"] = level_entry("byte", 0);
  v["startWithMapEnabled"] = level_entry("byte", 1);
  v["bonusChestSpawned"] = level_entry("byte", 0);
  v["educationFeaturesEnabled"] = level_entry("byte", 0);
  EXPECT_EQ(level->root, expected);
}

TEST_F(CreationTest, OptionDefaultsAndFlags) {
  add_template("template", 1, 0);
  CreateWorldOptions options;
  options.name = "   ";
  options.seed = "-1";
  options.cheats_enabled = true;
  ASSERT_TRUE(create_world(game_.path(), options).success);
  EXPECT_EQ(read_file(created() / "levelname.txt"), "My World");
  Json v = created_value();
  EXPECT_EQ(v["LevelName"]["value"], "My World");
  EXPECT_EQ(v["RandomSeed"]["value"], Json::array({-1, -1}));
  for (const char* flag : {"commandsEnabled", "cheatsEnabled", "hasBeenLoadedInCreative"})
    EXPECT_EQ(v[flag]["value"], 1) << flag;
}

TEST_F(CreationTest, ExperimentsAreSwitchedOff) {
  Json root = fixture_level_root();
  root["value"]["experiments"] =
      level_entry("compound", Json{{"gametest", level_entry("byte", 1)}, {"villager_trades", level_entry("int", 7)}});
  write_world(worlds() / "t", root);
  ASSERT_TRUE(create_world(game_.path(), {}).success);
  EXPECT_EQ(created_value()["experiments"]["value"], (Json{{"experiments_ever_used", level_entry("byte", 0)},
                                                           {"gametest", level_entry("byte", 0)},
                                                           {"saved_with_toggled_experiments", level_entry("byte", 0)},
                                                           {"villager_trades", level_entry("int", 7)}}));

  fs::remove_all(worlds());
  root["value"].erase("experiments");
  write_world(worlds() / "t", root);
  ASSERT_TRUE(create_world(game_.path(), {}).success);
  EXPECT_FALSE(created_value().contains("experiments"));
}

TEST_F(CreationTest, PrefersCleanSmallInfiniteSurvivalTemplates) {
  add_template("survival-with-experiment", 1, 0, 0, true);
  add_template("creative-clean", 2, 1, 0);
  EXPECT_EQ(chosen_template(), "creative-clean");

  fs::remove_all(worlds());
  add_template("infinite-survival-5mb", 1, 0, 5 << 20);
  add_template("flat-creative-1mb", 2, 1, 1 << 20);
  EXPECT_EQ(chosen_template(), "infinite-survival-5mb");
  add_template("infinite-survival-small", 1, 0, 1000);
  EXPECT_EQ(chosen_template(), "infinite-survival-small");

  // A world that applies packs ranks after one that applies none; an empty list or an object
  // applies none, a list with a byte-order mark still counts.
  fs::remove_all(worlds());
  fs::path with_packs = add_template("with-packs", 1, 0, 0);
  fs::path empty_list = add_template("empty-list", 2, 1, 0);
  write_file(with_packs / "world_behavior_packs.json", "\xEF\xBB\xBF[{\"pack_id\":\"x\"}]");
  write_file(empty_list / "world_resource_packs.json", "[]");
  write_file(empty_list / "world_behavior_packs.json", "{\"pack_id\":\"x\"}");
  EXPECT_EQ(chosen_template(), "empty-list");

  // Folders that are not valid worlds, and links to worlds, are never templates.
  fs::remove_all(worlds());
  TempDir elsewhere;
  write_world(elsewhere.path() / "linked", fixture_level_root());
  fs::create_directories(worlds());
  fs::create_directory_symlink(elsewhere.path() / "linked", worlds() / "linked");
  Json no_seed = fixture_level_root();
  no_seed["value"].erase("RandomSeed");
  write_world(worlds() / "incomplete", no_seed);
  auto reply = create_world(game_.path(), {});
  EXPECT_EQ(reply.message, "Failed to create world: no valid Minecraft world template was found in this profile.");
  EXPECT_EQ(folder_names(worlds()), (std::set<std::string>{"incomplete", "linked"}));
}

TEST_F(CreationTest, WithoutWorldsFolderItIsMadeButNothingElse) {
  auto reply = create_world(game_.path(), {});
  EXPECT_FALSE(reply.success);
  EXPECT_EQ(reply.message, "Failed to create world: no valid Minecraft world template was found in this profile.");
  EXPECT_TRUE(fs::is_directory(worlds()));
  EXPECT_TRUE(fs::is_empty(worlds()));
}

TEST_F(CreationTest, AFailureRemovesTheNewFolder) {
  // A template value that reads (a NaN float becomes null) but cannot be written back.
  Json root = fixture_level_root();
  root["value"]["rainLevel"] = level_entry("float", 0.0);
  write_world(worlds() / "t", root);
  std::string bytes = read_file(worlds() / "t/level.dat");
  const std::string zero_float = std::string("\x05\x09\x00rainLevel", 12) + std::string(4, '\0');
  const auto at = bytes.find(zero_float);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at + 12, 4, std::string("\x00\x00\xC0\x7F", 4));
  write_file(worlds() / "t/level.dat", bytes);

  auto reply = create_world(game_.path(), {});
  EXPECT_FALSE(reply.success);
  EXPECT_EQ(reply.message, "Failed to create world: float must be number");
  EXPECT_EQ(folder_names(worlds()), (std::set<std::string>{"t"}));

  // The template's level.dat fails on the second reading.
  fs::remove_all(worlds());
  add_template("t", 1, 0);
  FailingFiles files;
  std::atomic<int> reads = 0;
  files.fail_read = [&](const fs::path& file) { return file.filename() == "level.dat" && ++reads > 1; };
  reply = create_world(game_.path(), {}, {.files = &files});
  EXPECT_EQ(reply.message, "Failed to create world: template world level.dat is invalid.");
  EXPECT_EQ(folder_names(worlds()), (std::set<std::string>{"t"}));
}

// ------------------------------------------------------------------ pack lists

ProfilePackRef pack(std::string uuid, std::string type, std::vector<std::int32_t> version = {1, 0, 0}) {
  return ProfilePackRef{std::move(uuid), "name", std::move(type), std::move(version)};
}

TEST(PackLists, WritesThePrettyFormByType) {
  TempDir dir;
  auto reply = write_world_pack_lists(dir.path(), {});
  EXPECT_TRUE(reply.success);
  EXPECT_EQ(reply.message, "Packs updated");
  EXPECT_EQ(read_file(dir.path() / "world_resource_packs.json"), "[]");
  EXPECT_EQ(read_file(dir.path() / "world_behavior_packs.json"), "[]");

  reply = write_world_pack_lists(dir.path(), {pack("r1", "resource"), pack("s", "skin"), pack("R", "Resource"),
                                              pack("b1", "behavior", {1, 21}), pack("b1", "behavior", {})});
  ASSERT_TRUE(reply.success) << reply.message;
  EXPECT_EQ(read_file(dir.path() / "world_resource_packs.json"),
            "[\n"
            "  {\n"
            "    \"pack_id\": \"r1\",\n"
            "    \"version\": [\n"
            "      1,\n"
            "      0,\n"
            "      0\n"
            "    ]\n"
            "  }\n"
            "]");
  EXPECT_EQ(read_file(dir.path() / "world_behavior_packs.json"),
            "[\n"
            "  {\n"
            "    \"pack_id\": \"b1\",\n"
            "    \"version\": [\n"
            "      1,\n"
            "      21\n"
            "    ]\n"
            "  },\n"
            "  {\n"
            "    \"pack_id\": \"b1\",\n"
            "    \"version\": []\n"
            "  }\n"
            "]");
  EXPECT_EQ(folder_names(dir.path()),
            (std::set<std::string>{"world_behavior_packs.json", "world_resource_packs.json"}));
}

TEST(PackLists, KeepsWhatTheGameWroteIntoKeptEntries) {
  TempDir dir;
  write_file(dir.path() / "world_resource_packs.json",
             R"([{"version":[1,0,0],"subpack":"high","pack_id":"kept","Zed":{"a":1}},)"
             R"({"pack_id":"not-installed","version":[3,0,0],"extra":true},)"
             R"({"pack_id":"removed","version":[1,0,0],"subpack":"low"}])");
  auto reply = write_world_pack_lists(dir.path(), {pack("added", "resource"), pack("kept", "resource", {2, 0, 0}),
                                                   pack("not-installed", "resource", {3, 0, 0})});
  ASSERT_TRUE(reply.success);
  auto list = json::parse_text(read_file(dir.path() / "world_resource_packs.json"));
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(json::to_compact(*list), R"([{"pack_id":"added","version":[1,0,0]},)"
                                     R"({"Zed":{"a":1},"pack_id":"kept","subpack":"high","version":[2,0,0]},)"
                                     R"({"extra":true,"pack_id":"not-installed","version":[3,0,0]}])");
}

TEST(PackLists, FailuresLeaveBothOldFiles) {
  TempDir dir;
  write_file(dir.path() / "world_resource_packs.json", "old resource");
  write_file(dir.path() / "world_behavior_packs.json", "old behaviour");
  FailingFiles files;
  files.fail_rename_to = [](const fs::path& to) { return to.filename() == "world_behavior_packs.json"; };
  auto reply = write_world_pack_lists(dir.path(), {pack("r", "resource"), pack("b", "behavior")}, files);
  EXPECT_FALSE(reply.success);
  EXPECT_EQ(reply.message, "Failed to update packs: No space left on device (os error 28)");
  EXPECT_EQ(read_file(dir.path() / "world_resource_packs.json"), "old resource");
  EXPECT_EQ(read_file(dir.path() / "world_behavior_packs.json"), "old behaviour");
  EXPECT_EQ(folder_names(dir.path()),
            (std::set<std::string>{"world_behavior_packs.json", "world_resource_packs.json"}));

  // A first list that did not exist before is taken away again.
  TempDir fresh;
  reply = write_world_pack_lists(fresh.path(), {pack("r", "resource")}, files);
  EXPECT_FALSE(reply.success);
  EXPECT_TRUE(fs::is_empty(fresh.path()));

  reply = write_world_pack_lists(dir.path() / "nowhere", {});
  EXPECT_EQ(reply.message, "World folder not found");
  reply = write_world_pack_lists(dir.path() / "world_resource_packs.json", {});
  EXPECT_EQ(reply.message, "Failed to update packs: Not a directory (os error 20)");
}

TEST(PackLists, ConcurrentWritersLeaveAMatchingPair) {
  TempDir dir;
  std::vector<std::thread> threads;
  std::atomic<int> failures = 0;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        const std::string id = std::to_string(t) + "-" + std::to_string(i);
        if (!write_world_pack_lists(dir.path(), {pack("r" + id, "resource"), pack("b" + id, "behavior")}).success)
          ++failures;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  auto resource = json::parse_text(read_file(dir.path() / "world_resource_packs.json"));
  auto behaviour = json::parse_text(read_file(dir.path() / "world_behavior_packs.json"));
  ASSERT_TRUE(resource && behaviour);
  EXPECT_EQ((*resource)[0]["pack_id"].get<std::string>().substr(1),
            (*behaviour)[0]["pack_id"].get<std::string>().substr(1));
  EXPECT_EQ(folder_names(dir.path()).size(), 2u);
}

TEST(PackLists, ReadsWhatAWorldApplies) {
  TempDir dir;
  write_file(dir.path() / "world_behavior_packs.json",
             "\xEF\xBB\xBF[{\"pack_id\":\"B\",\"version\":\"2.1.0\",\"subpack\":\"x\"},{\"pack_id\":7},\"text\"]");
  write_file(dir.path() / "world_resource_packs.json", R"([{"pack_id":"R"},{"pack_id":"r2","version":[1,21]}])");
  EXPECT_EQ(read_world_pack_list(dir.path()), (std::vector<ActivePackRef>{{"R", {1, 0, 0}, std::nullopt, "resource"},
                                                                          {"r2", {1, 21}, std::nullopt, "resource"},
                                                                          {"B", {2, 1, 0}, std::nullopt, "behavior"}}));

  // Files that are not a strict JSON array contribute nothing.
  for (const char* text : {R"({"pack_id":"R"})", R"([{"pack_id":"R"},])", "[// note\n]", "\xFF[]"}) {
    write_file(dir.path() / "world_resource_packs.json", text);
    write_file(dir.path() / "world_behavior_packs.json", "[]");
    EXPECT_TRUE(read_world_pack_list(dir.path()).empty()) << text;
  }
  TempDir empty;
  EXPECT_TRUE(read_world_pack_list(empty.path()).empty());
}

TEST(PackLists, GlobalResourcePacks) {
  TempDir a, b, c;
  write_file(a.path() / "minecraftpe/global_resource_packs.json",
             "\xEF\xBB\xBF[{\"pack_id\":\"one\",\"version\":[1,0,0]},{\"pack_id\":5},\"x\",{\"pack_id\":\"two\"}]");
  write_file(b.path() / "minecraftpe/global_resource_packs.json", R"([{"pack_id":"two"},{"pack_id":"Three"}])");
  write_file(c.path() / "minecraftpe/global_resource_packs.json", R"({"pack_id":"object"})");
  TempDir none;
  EXPECT_EQ(read_global_resource_packs({a.path(), none.path(), c.path(), b.path()}),
            (std::vector<std::string>{"one", "two", "Three"}));
}

// A cut: the process ends inside a file operation. Operation `cut_at` (counted from 0 over
// writes, renames and removals) writes half of its bytes, if it writes, and goes no further.
struct Cut {};
class CuttingFiles : public WorldFiles {
 public:
  explicit CuttingFiles(int cut_at) : cut_at_(cut_at) {}

  Status write(const fs::path& file, std::string_view bytes) override {
    if (at_cut()) cut_inside(file, bytes);
    return WorldFiles::write(file, bytes);
  }
  Status write_synced(const fs::path& file, std::string_view bytes) override {
    if (at_cut()) cut_inside(file, bytes);
    return WorldFiles::write_synced(file, bytes);
  }
  Status rename(const fs::path& from, const fs::path& to) override {
    if (at_cut()) throw Cut{};
    return WorldFiles::rename(from, to);
  }
  void remove(const fs::path& file) override {
    if (at_cut()) throw Cut{};
    WorldFiles::remove(file);
  }

 private:
  bool at_cut() { return step_++ == cut_at_; }
  [[noreturn]] void cut_inside(const fs::path& file, std::string_view bytes) {
    (void)WorldFiles::write(file, bytes.substr(0, bytes.size() / 2));
    throw Cut{};
  }
  int cut_at_;
  int step_ = 0;
};

// After a cut at each step of a rename or a pack-list write, the next start leaves a world whose
// two files belong to one write: both old or both new, and nothing of the write behind.
TEST(WorldReplacement, ACutAtAnyStepLeavesBothFilesOfOneWrite) {
  struct Operation {
    const char* what;
    std::function<void(const fs::path&, WorldFiles&)> run;
    std::function<std::pair<std::string, std::string>(const fs::path&)> pair;  // what each file says
    std::pair<std::string, std::string> before, after;
  };
  auto names = [](const fs::path& world) {
    auto level = read_level_dat(world);
    return std::pair{read_file(world / "levelname.txt"),
                     level ? level->root["value"]["LevelName"]["value"].get<std::string>() : std::string("unreadable")};
  };
  auto lists = [](const fs::path& world) {
    auto first = [](const fs::path& file) {
      auto list = json::parse_text(read_file(file));
      return list && list->is_array() && !list->empty() ? (*list)[0]["pack_id"].get<std::string>() : std::string("unreadable");
    };
    return std::pair{first(world / "world_resource_packs.json"), first(world / "world_behavior_packs.json")};
  };
  const Operation operations[] = {
      {"rename", [](const fs::path& world, WorldFiles& files) { rename_world(world, "Castle", files); }, names,
       {"Old", "Old"}, {"Castle", "Castle"}},
      {"pack lists",
       [](const fs::path& world, WorldFiles& files) {
         write_world_pack_lists(world, {pack("r-new", "resource"), pack("b-new", "behavior")}, files);
       },
       lists, {"r-old", "b-old"}, {"r-new", "b-new"}},
  };
  for (const auto& operation : operations) {
    bool finished = false;
    for (int cut_at = 0; !finished && cut_at < 20; ++cut_at) {
      TempDir dir;
      const fs::path worlds = dir.path() / "minecraftWorlds";
      Json root = fixture_level_root();
      root["value"]["LevelName"]["value"] = "Old";
      const fs::path world = write_world(worlds / "w", root, "Old", 7);
      ASSERT_TRUE(write_world_pack_lists(world, {pack("r-old", "resource"), pack("b-old", "behavior")}).success);
      const auto before = folder_names(world);
      CuttingFiles files(cut_at);
      try {
        operation.run(world, files);
        finished = true;
      } catch (const Cut&) {
      }
      remove_stale_world_temporaries(worlds, fs::file_time_type::clock::now() + std::chrono::seconds(1));
      const auto found = operation.pair(world);
      EXPECT_TRUE(found == operation.before || found == operation.after)
          << operation.what << " cut at step " << cut_at << ": " << found.first << " / " << found.second;
      if (finished) {
        EXPECT_EQ(found, operation.after) << operation.what;
      }
      EXPECT_EQ(folder_names(world), before) << operation.what << " cut at step " << cut_at;
    }
    EXPECT_TRUE(finished) << operation.what << " never ran to its end";
  }
}

// What a cut leaves may also come from elsewhere: a list cut short is undone, and one that names
// files outside the pairs (a world folder may come from an archive) is not followed.
TEST(WorldReplacement, AListThatIsIncompleteOrForeignIsUndone) {
  struct Case {
    const char* what;
    std::string journal;
  } cases[] = {
      {"cut inside the list", "levelname.txt\nlev"},
      {"no end line", "levelname.txt\nlevel.dat\n"},
      {"a foreign name", "levelname.txt\n../../outside\nend\n"},
      {"text after the end", "levelname.txt\nlevel.dat\nend\nlevel.dat\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path world = write_world(dir.path() / "w", fixture_level_root(), "Old", 7);
    write_file(world / "levelname.txt.tmp", "New");
    write_file(dir.path() / "outside.tmp", "not ours");
    write_file(world / std::string(kWorldReplaceJournal), c.journal);
    finish_world_replacement(world);
    EXPECT_EQ(read_file(world / "levelname.txt"), "Old") << c.what;
    EXPECT_EQ(folder_names(world), (std::set<std::string>{"level.dat", "levelname.txt"})) << c.what;
    EXPECT_TRUE(fs::exists(dir.path() / "outside.tmp")) << c.what;
    EXPECT_FALSE(fs::exists(dir.path() / "outside")) << c.what;
  }
}

// A world folder unpacked by a tool that keeps links, or a shared folder, may hold a link by the
// name of one of our temporary files: every write goes to a file of its own, never through it.
TEST(WorldLinks, NoWriteFollowsALinkNamedAsItsTemporary) {
  struct Writer {
    const char* what;
    std::function<CommandResult(const fs::path&)> run;
    std::function<void(const fs::path&)> check;  // the world says what was written
  };
  auto renamed = [](const fs::path& world) {
    EXPECT_EQ(read_file(world / "levelname.txt"), "Castle");
    auto level = read_level_dat(world);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->root["value"]["LevelName"]["value"], "Castle");
  };
  auto listed = [](const fs::path& world) {
    EXPECT_EQ(read_world_pack_list(world).size(), 2u);
  };
  auto saved = [](const fs::path& world) {
    auto level = read_level_dat(world);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->version, 9);
    EXPECT_EQ(read_file(world / "level.dat_old"), read_file(world / "level.dat"));
  };
  const Writer writers[] = {
      {"rename", [](const fs::path& world) { return rename_world(world, "Castle"); }, renamed},
      {"pack lists",
       [](const fs::path& world) {
         return write_world_pack_lists(world, {pack("r", "resource"), pack("b", "behavior")});
       },
       listed},
      {"settings", [](const fs::path& world) { return save_level_dat(world, fixture_level_root(), 9); }, saved},
  };
  const char* const planted[] = {"levelname.txt.tmp",  "level.dat.tmp",  "level.dat_old.tmp",
                                 "world_resource_packs.json.tmp", "world_behavior_packs.json.tmp",
                                 "tessaline-replace.journal"};
  for (const auto& writer : writers) {
    for (const char* name : planted) {
      SCOPED_TRACE(std::string(writer.what) + " with a link named " + name);
      TempDir dir;
      const fs::path world = write_world(dir.path() / "minecraftWorlds" / "w", fixture_level_root(), "Old", 7);
      write_file(world / "level.dat_old", "older bytes");
      const fs::path outside = dir.path() / "outside.txt";
      write_file(outside, "not the world's");
      fs::create_symlink(outside, world / name);

      const CommandResult reply = writer.run(world);
      EXPECT_TRUE(reply.success) << reply.message;
      EXPECT_EQ(read_file(outside), "not the world's");
      writer.check(world);
      for (const auto& entry : fs::directory_iterator(world))
        EXPECT_FALSE(entry.is_symlink() && entry.path().filename() != name) << entry.path();
    }
  }
}

// A link named as a temporary is no write of ours: the start-up sweep and the replacement list
// remove it, whenever it was made, and leave what it points to.
TEST(WorldLinks, LinksNamedAsTemporariesAreSweptAway) {
  TempDir dir;
  const fs::path worlds = dir.path() / "minecraftWorlds";
  const fs::path world = write_world(worlds / "w", fixture_level_root(), "Old", 7);
  const fs::path outside = dir.path() / "outside.txt";
  write_file(outside, "not the world's");
  for (const char* name : {"levelname.txt.tmp", "level.dat_old.tmp", "world_behavior_packs.json.tmp"})
    fs::create_symlink(outside, world / name);
  fs::create_symlink(dir.path() / "nowhere", world / "world_resource_packs.json.tmp");
  remove_stale_world_temporaries(worlds, fs::file_time_type::clock::now() - std::chrono::hours(1));
  EXPECT_EQ(folder_names(world), (std::set<std::string>{"level.dat", "levelname.txt"}));

  // A complete list naming a file whose temporary is a link: the link goes, the file stays.
  fs::create_symlink(outside, world / "level.dat.tmp");
  write_file(world / "levelname.txt.tmp", "New");
  write_file(world / std::string(kWorldReplaceJournal), "levelname.txt\nlevel.dat\nend\n");
  const std::string level = read_file(world / "level.dat");
  finish_world_replacement(world);
  EXPECT_EQ(read_file(world / "levelname.txt"), "New");
  EXPECT_EQ(read_file(world / "level.dat"), level);
  EXPECT_FALSE(fs::is_symlink(world / "level.dat"));
  EXPECT_EQ(folder_names(world), (std::set<std::string>{"level.dat", "levelname.txt"}));
  EXPECT_EQ(read_file(outside), "not the world's");
}

}  // namespace
}  // namespace tessaline
