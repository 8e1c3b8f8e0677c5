#include <gtest/gtest.h>

#include "sync/synced_rows.hpp"

namespace tessaline::sync {
namespace {

Json parse_row_json(std::string_view text) { return *json::parse_text(text); }

// A profile row with one member replaced (or removed when `value` is empty).
Json profile_row_with(const std::string& key = "", std::string_view value = "") {
  Json row = parse_row_json(R"({"user_id":"u","profile_id":"p","profile_name":" Name ","description":"d",)"
                            R"("packs":[{"uuid":"x"}],"created_at":"c","updated_at":"u"})");
  if (!key.empty()) {
    if (value.empty()) row.erase(key);
    else row[key] = parse_row_json(value);
  }
  return row;
}

TEST(SyncedProfileRows, StrictFieldsAndTheLenientSeed) {
  struct Case {
    std::string key;
    std::string value;
    bool reads;
    std::optional<std::uint32_t> seed = std::nullopt;
  };
  const std::vector<Case> cases = {
      {"", "", true},
      {"description", "null", false},
      {"profile_name", "5", false},
      {"created_at", "", false},
      {"packs", "null", true},
      {"packs", "", false},
      {"deleted_at", "null", true},
      {"deleted_at", "7", false},
      {"icon_seed", "7", true, 7u},
      {"icon_seed", "0", true, 0u},
      {"icon_seed", "4294967295", true, 4294967295u},
      {"icon_seed", "7.0", true},
      {"icon_seed", "-1", true},
      {"icon_seed", "4294967296", true},
      {"icon_seed", "1e2", true},
      {"icon_seed", "\"7\"", true},
      {"icon_seed", "true", true},
      {"icon_seed", "[]", true},
      {"icon_seed", "{}", true},
      {"icon_seed", "null", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + "=" + c.value);
    auto row = read_synced_profile_row(profile_row_with(c.key, c.value));
    ASSERT_EQ(row.has_value(), c.reads);
    if (!row) continue;
    EXPECT_EQ(row->icon_seed, c.seed);
    EXPECT_EQ(row->profile_name, " Name ");
  }

  auto tombstone = read_synced_profile_row(profile_row_with("deleted_at", "\"2024-05-01T00:00:00Z\""));
  ASSERT_TRUE(tombstone);
  EXPECT_EQ(tombstone->deleted_at, "2024-05-01T00:00:00Z");
  auto plain = read_synced_profile_row(profile_row_with());
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->deleted_at, std::nullopt);
  EXPECT_EQ(plain->packs, parse_row_json(R"([{"uuid":"x"}])"));
}

TEST(SyncedProfileRows, AListKeepsTheRowsThatRead) {
  Json reply = Json::array({profile_row_with(), profile_row_with("description", "null"), 5, profile_row_with("profile_id", "\"q\"")});
  Json wrong_case = profile_row_with();
  wrong_case["Profile_id"] = wrong_case["profile_id"];
  wrong_case.erase("profile_id");
  reply.push_back(wrong_case);
  auto rows = read_synced_profile_rows(reply);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].profile_id, "p");
  EXPECT_EQ(rows[1].profile_id, "q");
  EXPECT_TRUE(read_synced_profile_rows(Json(nullptr)).empty());
  EXPECT_TRUE(read_synced_profile_rows(profile_row_with()).empty());
}

TEST(SyncedPackRows, StrictRowsAndTheLenientBrief) {
  const Json full = parse_row_json(R"({"id":1,"user_id":"u","pack_uuid":"x","pack_type":"resource","name":"n",)"
                                   R"("description":"d","version":[1,2,0],"manifest_version":[2],"dependencies":[],)"
                                   R"("updated_at":"t","last_seen_at":"s"})");
  struct Case {
    const char* name;
    std::string key;
    std::optional<std::string> value;  // none: the key is removed
    bool reads;
  };
  const std::vector<Case> cases = {
      {"as written", "", std::nullopt, true},
      {"null version", "version", "null", true},
      {"no manifest_version", "manifest_version", std::nullopt, false},
      {"numeric last_seen_at", "last_seen_at", "5", false},
      {"null last_seen_at", "last_seen_at", "null", true},
      {"no last_seen_at", "last_seen_at", std::nullopt, true},
      {"numeric pack_type", "pack_type", "1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json value = full;
    if (!c.key.empty()) {
      if (c.value) value[c.key] = parse_row_json(*c.value);
      else value.erase(c.key);
    }
    auto row = read_synced_pack_metadata_row(value);
    ASSERT_EQ(row.has_value(), c.reads);
    if (!row) continue;
    if (c.key == "version") {
      EXPECT_TRUE(row->version.is_null());
    }
    if (c.key == "last_seen_at") {
      EXPECT_EQ(row->last_seen_at, std::nullopt);
    }
  }
  auto row = read_synced_pack_metadata_row(full);
  EXPECT_EQ(row->version, parse_row_json("[1,2,0]"));
  EXPECT_EQ(row->last_seen_at, "s");

  auto briefs = read_synced_pack_metadata_briefs(
      parse_row_json(R"([{"pack_uuid":"x","pack_type":"behavior"},{"pack_uuid":"y","pack_type":2},)"
                     R"({"pack_uuid":"z","pack_type":"resource","updated_at":5,"last_seen_at":"s"},"w"])"));
  ASSERT_EQ(briefs.size(), 2u);
  EXPECT_EQ(briefs[0], (SyncedPackMetadataBrief{"x", "behavior", "", std::nullopt}));
  EXPECT_EQ(briefs[1], (SyncedPackMetadataBrief{"z", "resource", "", "s"}));
}

TEST(LocalPacks, OnlyResourceAndBehaviourPacksWidened) {
  AddonInfo resource;
  resource.uuid = "r";
  resource.type = "resource";
  resource.version = {1, 2, 3};
  resource.manifest_version = {2};
  resource.dependencies = {{"d", {2, 0, -5}}};
  resource.last_modified = "2024-05-01T08:00:00Z";
  AddonInfo skin = resource, world = resource, behaviour = resource, other = resource;
  skin.type = "skin";
  world.type = "world";
  behaviour.type = "behavior";
  behaviour.uuid = "b";
  other.type = "Behavior";
  auto packs = local_pack_metadata({resource, skin, world, behaviour, other});
  ASSERT_EQ(packs.size(), 2u);
  EXPECT_EQ(packs[0], (LocalPackMetadata{.uuid = "r",
                                         .name = "",
                                         .description = "",
                                         .type = "resource",
                                         .version = {1, 2, 3},
                                         .dependencies = {{"d", {2, 0, -5}}},
                                         .updated_at = "2024-05-01T08:00:00Z",
                                         .manifest_version = {2}}));
  EXPECT_EQ(packs[1].uuid, "b");
}

}  // namespace
}  // namespace tessaline::sync
