/*
 * Covers profiles, the sync queue and the options for a new world, mostly by decoding small JSON
 * texts and comparing values or exact error messages. Profiles have two readers: a lenient one for
 * the stored file, which fills in missing keys, and a strict one for commands, which refuses them.
 * Many tests run the same input through both to show where they part. Writing differs too, since
 * files get sorted keys and replies keep the declared order.
 */
#include <gtest/gtest.h>

#include <regex>

#include "records/profile_records.hpp"
#include "support/time.hpp"

namespace tessaline {
namespace {

// The second pack has an empty version list, which must survive as `[]` and not turn into the
// default 1.0.0. Several tests build on this profile, and the expected texts further down repeat
// its values.
AddonProfile sample_profile() {
  return AddonProfile{
      .id = "0b6f3a52-9a4e-4e0b-8f7e-5a1d2c3b4a59",
      .name = "Survival",
      .description = "Main set",
      .packs = {{.uuid = "u1", .name = "Textures", .type = "resource", .version = {1, 2, 0}},
                {.uuid = "u2", .name = "Mobs", .type = "behavior", .version = {}}},
      .created_at = "2025-03-01T09:30:00.250Z",
      .updated_at = "2025-03-02T10:00:00.000Z",
      .icon_seed = 7,
  };
}

TEST(PackRefVersion, LenientRule) {
  struct Case {
    std::string json;
    VersionList version;
  };
  // A value that is not an array gives 1.0.0 as a whole, while an empty array stays empty. Inside
  // an array each element is judged alone. An integer that fits 64 bits keeps its low 32 bits, so
  // 4294967298, which is 2^32 + 2, becomes 2, and the largest i64 becomes -1. A string must be a
  // complete i32 without spaces and does not wrap: "2147483648" gives 1. Other elements, among
  // them whole floats such as 2.0, also give 1.
  const Case cases[] = {
      {R"([1,"2","x",2.5,null])", {1, 2, 1, 1, 1}},
      {R"("1.2.3")", {1, 0, 0}},
      {"null", {1, 0, 0}},
      {"7", {1, 0, 0}},
      {R"({"major":1})", {1, 0, 0}},
      {"[]", {}},
      {R"(["1","2","x"])", {1, 2, 1}},
      {"[1.5,-2,true]", {1, -2, 1}},
      {"[4294967298]", {2}},
      {"[2.0,1e2,[],{}]", {1, 1, 1, 1}},
      {"[9223372036854775807,-9223372036854775808,9223372036854775808]", {-1, 0, 1}},
      {"[-2147483648,2147483647,2147483648]", {-2147483647 - 1, 2147483647, -2147483647 - 1}},
      {R"(["+7","-0","-2147483648","2147483648",""," 7","7 ","0x10","+","1.0"])", {7, 0, -2147483647 - 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_pack_ref_version(Json::parse(c.json)), c.version) << c.json;

  // Both pack readers use the rule; a plain version list does not.
  const Json pack = Json::parse(R"({"uuid":"u","name":"n","type":"resource","version":[1,"2","x",2.5,null]})");
  EXPECT_EQ(json::decode<ProfilePackRef>(pack)->version, (VersionList{1, 2, 1, 1, 1}));
  EXPECT_EQ(read_stored_pack_ref(pack)->version, (VersionList{1, 2, 1, 1, 1}));
  // The same array is refused when read as a plain version list, at its first element that is not
  // an integer.
  EXPECT_EQ(json::decode<VersionList>(pack["version"]).error(), "invalid type: string \"2\", expected i32");
  // Version is the one pack key that even the command reader lets go missing.
  EXPECT_EQ(json::decode<ProfilePackRef>(Json::parse(R"({"uuid":"u","name":"n","type":"t"})"))->version,
            (VersionList{1, 0, 0}));
}

TEST(ProfileRecord, StoredProfileTakesDefaultsWhereCommandsRequireKeys) {
  const Json only_id = Json::parse(R"({"id":"p1"})");
  // The default times come from the clock, so they cannot be compared with a fixed text. Taking
  // the time before and after the read gives bounds for them.
  const std::string before = format_rfc3339_millis(system_clock()->now());
  auto stored = read_stored_profile(only_id);
  const std::string after = format_rfc3339_millis(system_clock()->now());
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(stored->name, "Untitled Profile");
  EXPECT_EQ(stored->description, "");
  EXPECT_TRUE(stored->packs.empty());
  EXPECT_FALSE(stored->icon_seed);
  const std::regex millis_z(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  // Comparing as text works because this format has a fixed width and runs from year to
  // millisecond. Equal values must pass, since the whole read can fall within one millisecond.
  for (const auto& time : {stored->created_at, stored->updated_at}) {
    EXPECT_TRUE(std::regex_match(time, millis_z)) << time;
    EXPECT_LE(before, time);
    EXPECT_LE(time, after);
  }
  EXPECT_EQ(json::decode<AddonProfile>(only_id).error(), "missing field `name`");

  // The id has no default in either reader, in the object form or in the array form.
  for (const char* text : {R"({"name":"x"})", "[]"}) {
    EXPECT_FALSE(read_stored_profile(Json::parse(text))) << text;
    EXPECT_FALSE(json::decode<AddonProfile>(Json::parse(text))) << text;
  }
  EXPECT_EQ(read_stored_profile(Json::parse(R"({"name":"x"})")).error(), "missing field `id`");

  // A pack with only its uuid.
  const Json lone_pack = Json::parse(R"({"id":"p1","packs":[{"uuid":"u"}]})");
  auto with_pack = read_stored_profile(lone_pack);
  ASSERT_TRUE(with_pack) << with_pack.error();
  // In a stored pack, missing name and type become empty strings and a missing version becomes
  // 1.0.0.
  EXPECT_EQ(with_pack->packs, (std::vector<ProfilePackRef>{{.uuid = "u", .name = "", .type = "", .version = {1, 0, 0}}}));
  // The command reader names the first missing field, so the error moves on to `type` once a name
  // is given.
  EXPECT_EQ(json::decode<ProfilePackRef>(lone_pack["packs"][0]).error(), "missing field `name`");
  EXPECT_EQ(json::decode<std::vector<ProfilePackRef>>(Json::parse(R"([{"uuid":"u","name":"n"}])")).error(),
            "missing field `type`");
}

TEST(ProfileRecord, WrongTypesFailTheProfile) {
  // Defaults replace missing keys only; a key that is present with null or a wrong type fails the
  // whole profile. In the fifth case the list is not one pack in array form but a list of packs,
  // so its first element "u" is read as a pack and refused.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"id":"p","name":null})", "invalid type: null, expected a string"},
      {R"({"id":7})", "invalid type: integer `7`, expected a string"},
      {R"({"id":"p","packs":{}})", "invalid type: map, expected a sequence"},
      {R"({"id":"p","packs":[{"uuid":"u","name":5}]})", "invalid type: integer `5`, expected a string"},
      {R"({"id":"p","packs":["u","n","t",[1],"extra"]})", "invalid type: string \"u\", expected struct ProfilePackRef"},
      {R"({"id":"p","createdAt":0})", "invalid type: integer `0`, expected a string"},
  };
  for (const auto& [text, error] : cases) {
    auto read = read_stored_profile(Json::parse(text));
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error(), error) << text;
  }
}

// The stored file keeps the profile when only its seed is unusable; commands refuse it.
TEST(ProfileRecord, IconSeed) {
  struct Case {
    const char* seed;
    std::optional<std::uint32_t> stored;
    std::string strict_error;  // empty: reads like the stored form
  };
  // 4294967295 is the largest u32 and reads in both forms, and the next number fits neither. A
  // null is an unset seed for both readers. The stored reader turns the remaining cases into an
  // unset seed, even 7.0, because a float is not taken as an integer.
  const Case cases[] = {
      {"0", 0u, ""},
      {"4294967295", 4294967295u, ""},
      {"null", std::nullopt, ""},
      {"-1", std::nullopt, "invalid value: integer `-1`, expected u32"},
      {"4294967296", std::nullopt, "invalid value: integer `4294967296`, expected u32"},
      {"7.0", std::nullopt, "invalid type: floating point `7.0`, expected u32"},
      {R"("7")", std::nullopt, "invalid type: string \"7\", expected u32"},
  };
  Json base = json::encode(sample_profile());
  for (const auto& c : cases) {
    // Only the seed changes from case to case, so a failure can be traced to it.
    Json value = base;
    value["iconSeed"] = Json::parse(c.seed);
    auto stored = read_stored_profile(value);
    ASSERT_TRUE(stored) << c.seed << ": " << stored.error();
    EXPECT_EQ(stored->icon_seed, c.stored) << c.seed;
    auto strict = json::decode<AddonProfile>(value);
    if (c.strict_error.empty()) {
      ASSERT_TRUE(strict) << c.seed;
      EXPECT_EQ(strict->icon_seed, c.stored);
    } else {
      ASSERT_FALSE(strict) << c.seed;
      EXPECT_EQ(strict.error(), c.strict_error);
    }
  }
  // An unset seed leaves no key behind, in the reply or in the file.
  AddonProfile unseeded = sample_profile();
  unseeded.icon_seed.reset();
  EXPECT_EQ(json::to_compact(json::encode(unseeded)).find("iconSeed"), std::string::npos);
  EXPECT_EQ(profiles_file_text({unseeded}).find("iconSeed"), std::string::npos);
}

TEST(ProfileRecord, FileSortsKeysWhileRepliesKeepTheirOrder) {
  const AddonProfile profile = sample_profile();
  // Replies keep the declared order, with `id` first and `iconSeed` last.
  EXPECT_EQ(json::to_compact(json::encode(profile)),
            R"({"id":"0b6f3a52-9a4e-4e0b-8f7e-5a1d2c3b4a59","name":"Survival","description":"Main set","packs":[)"
            R"({"uuid":"u1","name":"Textures","type":"resource","version":[1,2,0]},)"
            R"({"uuid":"u2","name":"Mobs","type":"behavior","version":[]}],)"
            R"("createdAt":"2025-03-01T09:30:00.250Z","updatedAt":"2025-03-02T10:00:00.000Z","iconSeed":7})");

  // The file is indented by two spaces and has no line break at its end. Keys are sorted at each
  // level, including inside the packs, but lists keep their order: Textures stays before Mobs and
  // the version stays 1, 2, 0.
  const std::string file = profiles_file_text({profile});
  EXPECT_EQ(file,
            "{\n"
            "  \"profiles\": [\n"
            "    {\n"
            "      \"createdAt\": \"2025-03-01T09:30:00.250Z\",\n"
            "      \"description\": \"Main set\",\n"
            "      \"iconSeed\": 7,\n"
            "      \"id\": \"0b6f3a52-9a4e-4e0b-8f7e-5a1d2c3b4a59\",\n"
            "      \"name\": \"Survival\",\n"
            "      \"packs\": [\n"
            "        {\n"
            "          \"name\": \"Textures\",\n"
            "          \"type\": \"resource\",\n"
            "          \"uuid\": \"u1\",\n"
            "          \"version\": [\n"
            "            1,\n"
            "            2,\n"
            "            0\n"
            "          ]\n"
            "        },\n"
            "        {\n"
            "          \"name\": \"Mobs\",\n"
            "          \"type\": \"behavior\",\n"
            "          \"uuid\": \"u2\",\n"
            "          \"version\": []\n"
            "        }\n"
            "      ],\n"
            "      \"updatedAt\": \"2025-03-02T10:00:00.000Z\"\n"
            "    }\n"
            "  ]\n"
            "}");
  // An empty list is written on one line, and the `profiles` key is still there.
  EXPECT_EQ(profiles_file_text({}), "{\n  \"profiles\": []\n}");

  // What the file holds reads back as the same profile, through both readers.
  auto parsed = json::parse_text(file);
  ASSERT_TRUE(parsed);
  // Sorted keys make no difference to reading, since fields are found by name.
  EXPECT_EQ(read_stored_profile((*parsed)["profiles"][0]), profile);
  EXPECT_EQ(json::decode<AddonProfile>((*parsed)["profiles"][0]), profile);
}

// Trailing elements may be left out only where a default exists, so the two readers accept
// different lengths. A stored pack needs just its uuid, whereas a command needs three elements and
// may omit the version.
TEST(ProfileRecord, ArrayFormMayStopAfterTheRequiredFields) {
  EXPECT_EQ(read_stored_pack_ref(Json::parse(R"(["u"])")),
            (ProfilePackRef{.uuid = "u", .name = "", .type = "", .version = {1, 0, 0}}));
  EXPECT_EQ(json::decode<ProfilePackRef>(Json::parse(R"(["u","n","t"])")),
            (ProfilePackRef{.uuid = "u", .name = "n", .type = "t", .version = {1, 0, 0}}));
  // The message names the full length of 4, although 3 elements would have been enough.
  EXPECT_EQ(json::decode<ProfilePackRef>(Json::parse(R"(["u"])")).error(),
            "invalid length 1, expected struct ProfilePackRef with 4 elements");
  // Elements beyond the last field are refused with a message of their own, unlike unknown keys in
  // an object, which are ignored.
  EXPECT_EQ(json::decode<ProfilePackRef>(Json::parse(R"(["u","n","t",[1],5])")).error(),
            "invalid length 5, expected fewer elements in array");
  EXPECT_EQ(read_stored_profile(Json::parse("[]")).error(), "invalid length 0, expected struct AddonProfile with 7 elements");

  // Six elements are enough because only the seed is missing. The pack inside is also in array
  // form and omits its version.
  auto positional = json::decode<AddonProfile>(Json::parse(R"(["p","N","D",[["u","n","t"]],"c","u"])"));
  ASSERT_TRUE(positional) << positional.error();
  EXPECT_EQ(positional->packs.size(), 1u);
  EXPECT_FALSE(positional->icon_seed);
  // Four elements stop before the creation time, which a command must supply.
  EXPECT_EQ(json::decode<AddonProfile>(Json::parse(R"(["p","N","D",[]])")).error(),
            "invalid length 4, expected struct AddonProfile with 7 elements");
  // A stored profile's unusable seed is dropped in the array form too.
  auto stored = read_stored_profile(Json::parse(R"(["p","N","D",[],"c","u",-1])"));
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_FALSE(stored->icon_seed);
  // The last element before the bad seed is still read into its field, so only the seed is lost.
  EXPECT_EQ(stored->updated_at, "u");
}

TEST(SyncRecords, QueueOperationReadsExactTypes) {
  // The extra `hash` key is ignored. The text "delete" maps to the enumerator `del`, as `delete`
  // is a reserved word in C++.
  auto op = json::decode<SyncQueueOperation>(
      Json::parse(R"({"type":"delete","profileId":"p","timestamp":"2025-03-01T09:30:00.250Z","hash":[1]})"));
  ASSERT_TRUE(op) << op.error();
  EXPECT_EQ(*op, (SyncQueueOperation{.type = SyncQueueOperationType::del, .profile_id = "p",
                                     .timestamp = "2025-03-01T09:30:00.250Z"}));
  // In the queue file the keys come out sorted.
  EXPECT_EQ(json::write(json::encode(*op), json::Layout::compact, json::KeyOrder::sorted),
            R"({"profileId":"p","timestamp":"2025-03-01T09:30:00.250Z","type":"delete"})");

  struct Case {
    const char* type;
    std::string error;  // empty: reads
  };
  // A variant may be given as a string or as an object with that single key and a null value.
  // Names are compared with their case, so "Upsert" is unknown. An object with another value, or
  // with two keys, is not accepted as a variant and is reported as a map.
  const Case cases[] = {
      {R"("upsert")", ""},
      {R"({"upsert":null})", ""},
      {R"("Upsert")", "unknown variant `Upsert`, expected `upsert` or `delete`"},
      {R"({"Delete":null})", "unknown variant `Delete`, expected `upsert` or `delete`"},
      {R"({"upsert":1})", "invalid type: map, expected enum SyncQueueOperationType"},
      {R"({"upsert":null,"delete":null})", "invalid type: map, expected enum SyncQueueOperationType"},
      {"null", "invalid type: null, expected enum SyncQueueOperationType"},
      {"0", "invalid type: integer `0`, expected enum SyncQueueOperationType"},
  };
  for (const auto& c : cases) {
    // The two other required keys are present, so an error can only come from the type.
    Json value = Json::parse(R"({"profileId":"p","timestamp":"t"})");
    value["type"] = Json::parse(c.type);
    auto read = json::decode<SyncQueueOperation>(value);
    if (c.error.empty()) {
      EXPECT_TRUE(read) << c.type;
    } else {
      ASSERT_FALSE(read) << c.type;
      EXPECT_EQ(read.error(), c.error);
    }
  }
  EXPECT_EQ(json::decode<SyncQueueOperation>(Json::parse(R"({"type":"upsert","timestamp":"t"})")).error(),
            "missing field `profileId`");
  EXPECT_EQ(json::decode<SyncQueueOperation>(Json("x")).error(), "invalid type: string \"x\", expected struct SyncQueueOperation");
}

TEST(SyncRecords, StatusAndPackEntries) {
  // The pull and push times are written as null until they are set; the keys stay in place, unlike
  // an unset icon seed.
  EXPECT_EQ(json::to_compact(json::encode(CloudSyncStatus{})),
            R"({"queueLength":0,"lastPullAt":null,"lastPushAt":null,"enabled":false})");
  EXPECT_EQ(json::to_compact(json::encode(CloudSyncStatus{.queue_length = 2, .last_pull_at = "a", .enabled = true})),
            R"({"queueLength":2,"lastPullAt":"a","lastPushAt":null,"enabled":true})");

  // 9007199254740993 is 2^53 + 1, which a double cannot hold: passing through one would give
  // 9007199254740992. It is also far beyond i32, so these version numbers must not be narrowed as
  // they are in profile packs.
  const PackManifestSummary summary{.uuid = "u", .name = "n", .type = "resource", .version = {1, 9007199254740993, -1}};
  EXPECT_EQ(json::to_compact(json::encode(summary)), R"({"uuid":"u","name":"n","type":"resource","version":[1,9007199254740993,-1]})");
  // Sorting moves `uuid` behind `type` but leaves the version numbers in their order.
  EXPECT_EQ(json::write(json::encode(summary), json::Layout::compact, json::KeyOrder::sorted),
            R"({"name":"n","type":"resource","uuid":"u","version":[1,9007199254740993,-1]})");
  EXPECT_EQ(json::to_compact(json::encode(CloudSyncPackRef{.uuid = "d", .version = {2, 0}})), R"({"uuid":"d","version":[2,0]})");
}

TEST(CreateWorldOptionsRecord, EveryKeyHasADefault) {
  // An empty object must give the same record as a default-constructed one, so the reader's
  // defaults and the member defaults have to be changed together.
  auto empty = json::decode<CreateWorldOptions>(Json::object());
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, CreateWorldOptions{});

  // Sets each option and adds an unknown key, which is ignored. The seed is text, so "-42" keeps
  // its sign and is not turned into a number.
  auto spectator = json::decode<CreateWorldOptions>(Json::parse(
      R"({"name":"New","generatorType":2,"seed":"-42","gameMode":6,"difficulty":3,"cheatsEnabled":true,)"
      R"("showCoordinates":true,"bonusChest":false,"startWithMap":true,"extra":true})"));
  ASSERT_TRUE(spectator) << spectator.error();
  EXPECT_EQ(*spectator, (CreateWorldOptions{.name = "New", .generator_type = 2, .seed = "-42", .game_mode = 6,
                                            .difficulty = 3, .cheats_enabled = true, .show_coordinates = true,
                                            .bonus_chest = false, .start_with_map = true}));

  // A default stands in for a missing key only. A null, a number given as text, or text given as a
  // number is refused, and 2147483648 is one more than the largest i32.
  const std::pair<const char*, const char*> failures[] = {
      {R"({"gameMode":"1"})", "invalid type: string \"1\", expected i32"},
      {R"({"seed":123})", "invalid type: integer `123`, expected a string"},
      {R"({"difficulty":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"bonusChest":null})", "invalid type: null, expected a boolean"},
  };
  for (const auto& [text, error] : failures) EXPECT_EQ(json::decode<CreateWorldOptions>(Json::parse(text)).error(), error);
}

}  // namespace
}  // namespace tessaline
