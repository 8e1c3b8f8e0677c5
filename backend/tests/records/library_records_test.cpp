/*
 * Holds the library records to a fixed JSON form, chiefly the one that describes a world or pack.
 * Two sample items, one with its optional fields filled and one with them unset, are encoded, read
 * back and compared, and a literal text gives the expected output for the small one. Further tests
 * alter that text to see which input is accepted and which error the rest gives. The grouped lists
 * and small replies are checked for writing only.
 */
#include <gtest/gtest.h>

#include "records/folder_size_records.hpp"
#include "records/library_records.hpp"

namespace tessaline {
namespace {

// A world carrying every optional field, so that a round trip touches each of them.
AddonInfo full_world() {
  AddonInfo item;
  // The quote here and the line break below need escaping in JSON, so the round trip covers both.
  item.name = "Sky \"Isle\"";
  item.description = "line\nbreak";
  item.uuid = "SkyIsle";
  item.version = {1, 2, 3};
  item.type = "world";
  item.path = "/games/com.mojang/minecraftWorlds/SkyIsle";
  item.icon_path = "/games/com.mojang/minecraftWorlds/SkyIsle/world_icon.jpeg";
  item.manifest_version = {2};
  item.dependencies = {{.uuid = "d1", .version = {1, 0, 0}}};
  // The largest u64. A reader that went through a signed integer or a double could not return it
  // unchanged.
  item.size = 18446744073709551615u;
  item.last_modified = "2024-05-01T10:20:30.123Z";
  item.is_development = true;
  item.subpacks = std::vector<SubpackInfo>{{.folder_name = "high", .name = "High", .memory_tier = -1}};
  // The second pack has an empty version and no name, so the round trip also covers an empty list
  // and a null inside a nested record.
  item.active_packs = std::vector<ActivePackRef>{
      {.pack_id = "p1", .version = {1, 0, 0}, .name = "Pack", .type = "resource"},
      {.pack_id = "p2", .version = {}, .name = std::nullopt, .type = "behavior"}};
  // An optional set to false differs from one left unset: this must be written as false, not
  // dropped.
  item.is_byos_backed_up = false;
  item.is_cloud_only = true;
  item.cloud_updated_at = "2024-05-02T00:00:00.000Z";
  item.game_type = 6;
  item.difficulty = 2;
  item.time_ticks = -9223372036854775807 - 1;
  return item;
}

// Sets none of the optional fields, and leaves description, size, dependencies and the development
// flag at their defaults. The literal text below must match it key for key, so change the two
// together.
AddonInfo minimal_pack() {
  AddonInfo item;
  item.name = "P";
  item.uuid = "u";
  item.version = {1, 0, 0};
  item.type = "resource";
  item.path = "/p";
  item.manifest_version = {2};
  item.last_modified = "2024-05-01T10:20:30.123Z";
  return item;
}

// The 12 keys that are written even for a bare item, in field order. The array test depends on
// this order and count.
const char* kMinimalPackText =
    R"({"name":"P","description":"","uuid":"u","version":[1,0,0],"type":"resource","path":"/p","iconPath":null,)"
    R"("manifestVersion":[2],"dependencies":[],"size":0,"lastModified":"2024-05-01T10:20:30.123Z","isDevelopment":false})";

// Comparing the records shows that no value is lost, and comparing the second text with the first
// shows that writing is stable.
TEST(AddonInfoRecord, WrittenReadAndWrittenAgainIsIdentical) {
  for (const AddonInfo& item : {full_world(), minimal_pack()}) {
    const std::string text = json::to_compact(json::encode(item));
    auto back = json::read_text<AddonInfo>(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, item);
    EXPECT_EQ(json::to_compact(json::encode(*back)), text);
  }
}

TEST(AddonInfoRecord, AbsentIconIsNullAndOtherAbsentFieldsAreLeftOut) {
  EXPECT_EQ(json::to_compact(json::encode(minimal_pack())), kMinimalPackText);

  const std::string full = json::to_compact(json::encode(full_world()));
  // The fragment ends with the item's closing brace, so it also fixes `timeTicks` as the last key.
  EXPECT_NE(full.find(R"("activePacks":[{"packId":"p1","version":[1,0,0],"name":"Pack","type":"resource"},)"
                      R"({"packId":"p2","version":[],"name":null,"type":"behavior"}],"isByosBackedUp":false,)"
                      R"("isCloudOnly":true,"cloudUpdatedAt":"2024-05-02T00:00:00.000Z","gameType":6,"difficulty":2,)"
                      R"("timeTicks":-9223372036854775808})"),
            std::string::npos)
      << full;
  // Subpack keys are written with underscores, unlike the camel case keys around them.
  EXPECT_NE(full.find(R"("subpacks":[{"folder_name":"high","name":"High","memory_tier":-1}])"), std::string::npos);
}

// An item handed back by the interface, as a command argument: nulls and unknown keys come and go.
TEST(AddonInfoRecord, ReadsWhatTheInterfaceHandsBack) {
  auto item = json::decode<AddonInfo>(Json::parse(
      R"({"name":"P","description":"","uuid":"u","version":[1,0,0,4],"type":"addon","path":"/p",)"
      R"("manifestVersion":[],"dependencies":[],"size":0,"lastModified":"x","isDevelopment":false,)"
      R"("isByosBackedUp":null,"subpacks":null,"selected":{"deep":[1]},"iconPath":null})"));
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(item->type, "addon");
  EXPECT_EQ(item->version, (VersionList{1, 0, 0, 4}));
  // This asks whether the optional is empty, not whether its value is false: a null from the
  // interface must read as unset.
  EXPECT_FALSE(item->is_byos_backed_up);
  EXPECT_FALSE(item->subpacks);
  // Writing again drops the unknown `selected` key and the two null fields, while `iconPath`
  // returns to its place after `path` as null.
  EXPECT_EQ(json::to_compact(json::encode(*item)),
            R"({"name":"P","description":"","uuid":"u","version":[1,0,0,4],"type":"addon","path":"/p","iconPath":null,)"
            R"("manifestVersion":[],"dependencies":[],"size":0,"lastModified":"x","isDevelopment":false})");
}

TEST(AddonInfoRecord, RefusesWhatDoesNotFit) {
  const Json base = Json::parse(kMinimalPackText);
  struct Case {
    const char* key;
    Json value;  // null here means: remove the key
    std::string error;
  };
  // Limits are tested one step outside the range: 2147483648 is one more than the largest i32.
  // Unknown keys are not an error in themselves, so the misnamed subpack key shows up as a missing
  // `memory_tier`.
  const Case cases[] = {
      {"size", -1, "invalid value: integer `-1`, expected u64"},
      {"size", 1.5, "invalid type: floating point `1.5`, expected u64"},
      {"size", "0", "invalid type: string \"0\", expected u64"},
      {"size", nullptr, "missing field `size`"},
      {"lastModified", nullptr, "missing field `lastModified`"},
      {"isDevelopment", nullptr, "missing field `isDevelopment`"},
      {"version", Json::parse("[1,2.5]"), "invalid type: floating point `2.5`, expected i32"},
      {"version", Json::parse("[2147483648]"), "invalid value: integer `2147483648`, expected i32"},
      {"dependencies", Json::parse(R"([{"uuid":"d"}])"), "missing field `version`"},
      {"subpacks", Json::parse(R"([{"folder_name":"a","name":"A","memory_performance_tier":1}])"),
       "missing field `memory_tier`"},
      {"activePacks", Json::parse(R"([{"packId":"p","version":[],"type":"resource","name":7}])"),
       "invalid type: integer `7`, expected a string"},
      {"gameType", 4294967296, "invalid value: integer `4294967296`, expected i32"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy, so exactly one key differs from an item that reads.
    Json value = base;
    if (c.value.is_null()) value.erase(c.key);
    else value[c.key] = c.value;
    auto read = json::decode<AddonInfo>(value);
    ASSERT_FALSE(read) << c.key << " " << c.value;
    EXPECT_EQ(read.error(), c.error) << c.key;
  }
  // The zero size reads.
  Json zero = base;
  zero["size"] = 0;
  EXPECT_TRUE(json::decode<AddonInfo>(zero));
}

TEST(AddonInfoRecord, ArrayFormHoldsOneValuePerField) {
  const Json object = Json::parse(kMinimalPackText);
  // Copies the values without their keys. This needs Json to iterate in the order of the text;
  // sorted keys would put values into the wrong fields.
  Json positional = Json::array();
  for (const auto& value : object) positional.push_back(value);
  // Adds 8 nulls to the 12 values, which makes the 20 elements the reader expects.
  for (int i = 0; i < 8; ++i) positional.push_back(nullptr);  // the optional fields
  auto read = json::decode<AddonInfo>(positional);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, minimal_pack());

  // Dropping one trailing null leaves 19, and that fails: in the array form an optional field may
  // be null but not missing.
  positional.erase(positional.size() - 1);
  EXPECT_EQ(json::decode<AddonInfo>(positional).error(), "invalid length 19, expected struct AddonInfo with 20 elements");
  EXPECT_EQ(json::decode<AddonInfo>(Json("x")).error(), "invalid type: string \"x\", expected struct AddonInfo");
  EXPECT_EQ(json::decode<SubpackInfo>(Json::parse(R"(["a","b"])")).error(),
            "invalid length 2, expected struct SubpackInfo with 3 elements");
  EXPECT_EQ(json::decode<PackDependency>(Json(5)).error(), "invalid type: integer `5`, expected struct PackDependency");
  // A null name is allowed, but it still takes up a place; with the type missing, three elements
  // are too few.
  EXPECT_EQ(json::decode<ActivePackRef>(Json::parse(R"(["p",[1],null])")).error(),
            "invalid length 3, expected struct ActivePackRef with 4 elements");
}

TEST(AddonInfoRecord, GroupedAddonsKeepTheirOrder) {
  GroupedAddons grouped;
  // Both lists are written even when empty.
  EXPECT_EQ(json::to_compact(json::encode(grouped)), R"({"addons":[],"addonPairs":[]})");
  grouped.addons.push_back(minimal_pack());
  EXPECT_EQ(json::to_compact(json::encode(grouped)), std::string(R"({"addons":[)") + kMinimalPackText + R"(],"addonPairs":[]})");
  grouped.addons.clear();
  // A pair embeds each pack in the same text that it has on its own, so the literal can be reused
  // for both halves.
  grouped.addon_pairs.push_back({.name = "Both", .resource_pack = minimal_pack(), .behavior_pack = minimal_pack()});
  EXPECT_EQ(json::to_compact(json::encode(grouped)), std::string(R"({"addons":[],"addonPairs":[{"name":"Both","resourcePack":)") +
                                                         kMinimalPackText + R"(,"behaviorPack":)" + kMinimalPackText + "}]}");
}

TEST(SmallReplies, WriteEveryKeyInOrder) {
  struct Case {
    Json value;
    std::string text;
  };
  // The second avatar has no path and is written with null, so the key does not disappear. The
  // count 4294967295 is the largest u32 and must not turn negative, and the backslashes of a path
  // come out doubled.
  const Case cases[] = {
      {json::encode(CommandResult{.success = true, .message = ""}), R"({"success":true,"message":""})"},
      {json::encode(BulkExportResult{}), R"({"success":false,"exported":0,"failed":0})"},
      {json::encode(BulkExportResult{.success = true, .exported = 3, .failed = 4294967295u}),
       R"({"success":true,"exported":3,"failed":4294967295})"},
      {json::encode(std::vector<BuiltInAvatar>{{.id = "a1", .label = "Fox", .path = "/av/fox.png"},
                                               {.id = "a2", .label = "Cat", .path = std::nullopt}}),
       R"([{"id":"a1","label":"Fox","path":"/av/fox.png"},{"id":"a2","label":"Cat","path":null}])"},
      {json::encode(std::vector<FolderSizeUpdate>{{.path = "C:\\packs\\a", .size = 12}}),
       R"([{"path":"C:\\packs\\a","size":12}])"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::to_compact(c.value), c.text);
}

}  // namespace
}  // namespace tessaline
