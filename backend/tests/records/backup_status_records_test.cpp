#include <gtest/gtest.h>

#include "records/backup_status_records.hpp"

namespace tessaline {
namespace {

TEST(ByosRestoreInput, EveryMemberIsOptionalAndNullMeansNotGiven) {
  for (const char* text : {"{}", R"({"snapshotId": null, "itemKeys": null, "conflictResolutions": null,
                                      "forceOverwrite": null, "other": [1]})"}) {
    auto input = json::decode<ByosRestoreInput>(Json::parse(text));
    ASSERT_TRUE(input) << input.error();
    EXPECT_EQ(*input, ByosRestoreInput{}) << text;
  }
  auto full = json::decode<ByosRestoreInput>(Json::parse(
      R"({"snapshotId": "s1", "itemKeys": ["world:a", "skin:b"],
          "conflictResolutions": {"/g/minecraftWorlds/a": "keep_local", "/g/x": "anything"},
          "forceOverwrite": false})"));
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->snapshot_id, "s1");
  EXPECT_EQ(full->item_keys, (std::vector<std::string>{"world:a", "skin:b"}));
  EXPECT_EQ(full->conflict_resolutions->at("/g/minecraftWorlds/a"), "keep_local");
  EXPECT_EQ(full->force_overwrite, false);
}

TEST(ByosRestoreInput, MembersOfTheWrongTypeFailTheInput) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"itemKeys": [1]})", "invalid type: integer `1`, expected a string"},
      {R"({"itemKeys": "world:a"})", "invalid type: string \"world:a\", expected a sequence"},
      {R"({"conflictResolutions": {"/g/a": 1}})", "invalid type: integer `1`, expected a string"},
      {R"({"conflictResolutions": ["keep_local"]})", "invalid type: sequence, expected a map"},
      {R"({"forceOverwrite": "yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"("input")", "invalid type: string \"input\", expected struct ByosRestoreInput"},
  };
  for (const auto& [text, error] : cases) {
    auto input = json::decode<ByosRestoreInput>(Json::parse(text));
    ASSERT_FALSE(input) << text;
    EXPECT_EQ(input.error(), error) << text;
  }
  // In a text read a repeated member is refused.
  auto twice = json::read_text<ByosRestoreInput>(R"({"snapshotId": "a", "snapshotId": "a"})");
  ASSERT_FALSE(twice);
  EXPECT_TRUE(twice.error().starts_with("duplicate field `snapshotId`")) << twice.error();
}

TEST(ByosProgressStatus, EveryMemberIsRequiredAndCountsAreUnsigned) {
  auto array = json::read_text<ByosProgressStatus>(R"(["restore", "restoring", 100, 3, 4])");
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(*array, (ByosProgressStatus{"restore", "restoring", 100, 3, 4}));
  EXPECT_EQ(json::to_compact(json::encode(*array)),
            R"({"operation":"restore","stage":"restoring","percent":100,"completed":3,"total":4})");

  const std::pair<const char*, const char*> cases[] = {
      {R"({"operation": "backup", "stage": "s", "percent": -1, "completed": 0, "total": 0})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"operation": "backup", "stage": "s", "percent": 2.5, "completed": 0, "total": 0})",
       "invalid type: floating point `2.5`, expected u32"},
      {R"({"operation": "backup", "stage": "s", "percent": 1, "completed": 0})", "missing field `total`"},
      {R"(["backup", "s", 1, 0])", "invalid length 4, expected struct ByosProgressStatus with 5 elements"},
  };
  for (const auto& [text, error] : cases) {
    auto read = json::read_text<ByosProgressStatus>(text);
    ASSERT_FALSE(read) << text;
    EXPECT_TRUE(read.error().starts_with(error)) << text << " → " << read.error();
  }
}

}  // namespace
}  // namespace tessaline
