/*
 * Checks the JSON form of the backup records: restore input, progress, replies, the status record
 * and the enumerations. Input goes either through json::decode on a parsed value, where the whole
 * error is compared, or through json::read_text, where only its start is. Output is compared as
 * compact text, so the position of a member and its null or left-out form are part of the
 * contract. Most expected errors sit in tables of text and message, and a failing row prints its
 * input.
 */
#include <gtest/gtest.h>

#include "records/backup_status_records.hpp"

namespace tessaline {
namespace {

// Missing and null members give the same result, equal to a default ByosRestoreInput, and the
// unknown "other" member is skipped.
TEST(ByosRestoreInput, EveryMemberIsOptionalAndNullMeansNotGiven) {
  for (const char* text : {"{}", R"({"snapshotId": null, "itemKeys": null, "conflictResolutions": null,
                                      "forceOverwrite": null, "other": [1]})"}) {
    auto input = json::decode<ByosRestoreInput>(Json::parse(text));
    ASSERT_TRUE(input) << input.error();
    EXPECT_EQ(*input, ByosRestoreInput{}) << text;
  }
  // The conflict resolutions are read as a plain map from text to text. "anything" is accepted, so
  // decoding does not limit the values to known choices, and code that acts on them must handle
  // others.
  auto full = json::decode<ByosRestoreInput>(Json::parse(
      R"({"snapshotId": "s1", "itemKeys": ["world:a", "skin:b"],
          "conflictResolutions": {"/g/minecraftWorlds/a": "keep_local", "/g/x": "anything"},
          "forceOverwrite": false})"));
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->snapshot_id, "s1");
  EXPECT_EQ(full->item_keys, (std::vector<std::string>{"world:a", "skin:b"}));
  EXPECT_EQ(full->conflict_resolutions->at("/g/minecraftWorlds/a"), "keep_local");
  // The member is optional, so this passes only if it holds false. An absent value would not
  // compare equal, which keeps "given as false" apart from "not given".
  EXPECT_EQ(full->force_overwrite, false);
}

// One bad element fails the whole input, even deep inside: the 1 in itemKeys or in the conflict
// map is reported itself, not the member that holds it. These errors come from json::decode and
// are compared in full.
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

// This record also reads from an array, matched by position: operation, stage, percent, completed,
// total. Moving a member would change what such an array means. Writing gives the object form
// again.
TEST(ByosProgressStatus, EveryMemberIsRequiredAndCountsAreUnsigned) {
  auto array = json::read_text<ByosProgressStatus>(R"(["restore", "restoring", 100, 3, 4])");
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(*array, (ByosProgressStatus{"restore", "restoring", 100, 3, 4}));
  EXPECT_EQ(json::to_compact(json::encode(*array)),
            R"({"operation":"restore","stage":"restoring","percent":100,"completed":3,"total":4})");

  // The two number errors differ: -1 is an integer outside the unsigned range, so the value is
  // invalid, while 2.5 has the wrong type. An array must have exactly five elements, and the four
  // given here are refused by length before any default could fill the gap.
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
    // Only the start is compared, so text that the reader puts after the message does not break
    // the test.
    EXPECT_TRUE(read.error().starts_with(error)) << text << " → " << read.error();
  }
}

// Each reply record in table order, optional members written as null or left out as its table says.
TEST(ByosReplyRecords, MembersComeInTableOrderWithAbsentOnesNullOrLeftOut) {
  struct Case {
    const char* name;
    Json written;
    const char* expected;
  };
  // Sets nothing but the message, so its row pins the defaults: zero counts, and empty conflicts
  // and items written as []. Its snapshot id and both actionable lists are absent, and their keys
  // are left out.
  ByosRestorePreview empty_preview;
  empty_preview.message = "No backup snapshots available.";
  ByosRestorePreview preview;
  preview.success = true;
  preview.message = "Restore preview ready.";
  preview.snapshot_id = "s1";
  preview.total_files = 3;
  preview.pending_restore_count = 2;
  preview.conflict_count = 1;
  preview.missing_count = 1;
  preview.in_sync_count = 1;
  preview.conflicts = {{"/g/w", "world:a", "A"}};
  // Both lists are optional, and the second is present but empty. It must be written as [],
  // because only an absent list is left out; the empty preview shows that other case.
  preview.actionable_item_keys = std::vector<std::string>{"world:a"};
  preview.actionable_file_keys = std::vector<std::string>{};
  // The last value is an absent icon path, which drops the iconPath key. The backup candidate in
  // the table below writes its absent iconPath as null, so the rule belongs to each record.
  preview.items = {{"world:a", BackupItemType::world, "A", "u", std::nullopt}};
  // Here conflicts is an optional list, unlike in the preview: the successful restore in the table
  // has none and writes no conflicts key at all.
  ByosRestoreResult blocked{.success = false, .message = "Restore conflicts require explicit resolution.",
                            .conflicts = std::vector<ByosRestoreTarget>{{"/g/p", "resource:p", "P"}},
                            .requires_resolution = true};
  // Many rows fill records by position, so they depend on the order in which members are declared.
  // In {true, "Backup completed.", "snap-1", 4, 2, 0} the numbers are uploaded 4, skipped 2 and
  // failed 0; swapping two count members would still compile but change the written text. The
  // history row with an icon uses 18446744073709551615, the largest unsigned 64-bit number, which
  // must come out digit for digit without passing through a floating-point value.
  const Case cases[] = {
      {"backup now without a snapshot",
       json::encode(ByosBackupNowResult{.success = false, .message = "HTTP 401", .failed = 1}),
       R"({"success":false,"message":"HTTP 401","uploaded":0,"skipped":0,"failed":1})"},
      {"backup now with a snapshot",
       json::encode(ByosBackupNowResult{true, "Backup completed.", "snap-1", 4, 2, 0}),
       R"({"success":true,"message":"Backup completed.","snapshotId":"snap-1","uploaded":4,"skipped":2,"failed":0})"},
      {"restore without conflicts", json::encode(ByosRestoreResult{true, "Restored.", 5, 1, 0, {}, {}}),
       R"({"success":true,"message":"Restored.","restored":5,"skipped":1,"failed":0})"},
      {"restore stopped for a decision", json::encode(blocked),
       R"({"success":false,"message":"Restore conflicts require explicit resolution.","restored":0,"skipped":0,)"
       R"("failed":0,"conflicts":[{"targetPath":"/g/p","itemKey":"resource:p","itemName":"P"}],)"
       R"("requiresResolution":true})"},
      {"empty preview", json::encode(empty_preview),
       R"({"success":false,"message":"No backup snapshots available.","totalFiles":0,"pendingRestoreCount":0,)"
       R"("conflictCount":0,"missingCount":0,"inSyncCount":0,"conflicts":[],"items":[]})"},
      {"full preview", json::encode(preview),
       R"({"success":true,"message":"Restore preview ready.","snapshotId":"s1","totalFiles":3,)"
       R"("pendingRestoreCount":2,"conflictCount":1,"missingCount":1,"inSyncCount":1,)"
       R"("conflicts":[{"targetPath":"/g/w","itemKey":"world:a","itemName":"A"}],)"
       R"("actionableItemKeys":["world:a"],"actionableFileKeys":[],)"
       R"("items":[{"itemKey":"world:a","itemType":"world","name":"A","uuid":"u"}]})"},
      {"failed payload", json::encode(ByosBackupFailedPayload{"Storage full", ByosPausedReason::quota_exceeded, {}}),
       R"({"message":"Storage full","pausedReason":"quota_exceeded","provider":null})"},
      {"export result", json::encode(ByosExportResult{true, "Exported."}), R"({"success":true,"message":"Exported."})"},
      {"candidate", json::encode(ByosBackupCandidate{"skin:x", BackupItemType::skin, "X", false, {}, "/s/x", {}}),
       R"({"scopeKey":"skin:x","itemType":"skin","name":"X","isDevelopment":false,"iconPath":null,)"
       R"("rootPath":"/s/x","sizeBytes":null})"},
      {"item state", json::encode(ByosItemBackupState{"/g/a", "world:a", {}, false}),
       R"({"rootPath":"/g/a","scopeKey":"world:a","lastBackedUpAt":null,"upToDate":false})"},
      {"history", json::encode(ByosItemHistorySummary{"world:a", BackupItemType::world, "A", "u", 0, {}, {}, 0, {}}),
       R"({"itemKey":"world:a","itemType":"world","name":"A","uuid":"u","versionCount":0,)"
       R"("latestSnapshotId":null,"latestVersionAt":null,"totalSizeBytes":0})"},
      {"history with an icon",
       json::encode(ByosItemHistorySummary{"resource:p", BackupItemType::resource, "P", "u", 2, "s2",
                                           "2025-01-01T00:00:00.000Z", 18446744073709551615u, "/g/p/pack_icon.png"}),
       R"({"itemKey":"resource:p","itemType":"resource","name":"P","uuid":"u","versionCount":2,)"
       R"("latestSnapshotId":"s2","latestVersionAt":"2025-01-01T00:00:00.000Z",)"
       R"("totalSizeBytes":18446744073709551615,"iconPath":"/g/p/pack_icon.png"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::to_compact(c.written), c.expected) << c.name;
}

// Only the connections are set, so everything else shows its default. The key list includes
// members that have no value, which proves that they are written as null and not left out.
TEST(ByosStatus, ThirtyFourMembersInTableOrderAndTheConnectionsInProviderOrder) {
  ByosStatus status;
  // Inserted out of order: the written order is the providers' own.
  status.connections[ByosProvider::dropbox] = {ByosProvider::dropbox, false, {}, {}};
  // Given second but written first: the expected text runs google_drive, onedrive, dropbox,
  // whatever order the entries went in.
  status.connections[ByosProvider::google_drive] = {ByosProvider::google_drive, true, "a@b.c",
                                                    "1970-01-01T00:00:00.000Z"};
  status.connections[ByosProvider::onedrive] = {ByosProvider::onedrive, false, {}, {}};
  Json written = json::encode(status);
  std::vector<std::string> keys;
  // Collects the keys in the order the value holds them, so the comparison below catches a moved,
  // missing or additional member.
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  // The spelling is exact, including "connection_key", the one key here in snake_case.
  const std::vector<std::string> expected = {
      "connectionState", "connection_key", "enabled", "supabaseAuthenticated", "selectedProvider", "activeProvider",
      "connected", "running", "pausedReason", "lastError", "lastRunMessage", "lastBackupAt", "lastBackupType",
      "retryNextAt", "snapshotCount", "latestRemoteBackupAt", "remoteProtectedItemCount", "scheduleMode",
      "dailyTime", "weeklyDay", "weeklyTime", "restoreSuggestionPending", "backedUpAddonKeys",
      "backedUpWorldUuids", "lastDiscoveredItemCount", "lastCommittedItemCount", "lastRestoreCheckAt",
      "currentProgress", "backupStorageBytes", "backupStorageCalculatedAt", "onboardingPromptPending",
      "onboardingPromptProvider", "onboardingDismissedForever", "connections"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(json::to_compact(written["connections"]),
            R"({"google_drive":{"provider":"google_drive","connected":true,"accountEmail":"a@b.c",)"
            R"("expiresAt":"1970-01-01T00:00:00.000Z"},)"
            R"("onedrive":{"provider":"onedrive","connected":false,"accountEmail":null,"expiresAt":null},)"
            R"("dropbox":{"provider":"dropbox","connected":false,"accountEmail":null,"expiresAt":null}})");
  EXPECT_TRUE(written["connection_key"].is_null());
  EXPECT_TRUE(written["currentProgress"].is_null());
  // Nothing in this test sets the connection state, so "resolving" is what a fresh status reports.
  EXPECT_EQ(written["connectionState"], "resolving");
}

// An enumeration value reads from its exact text or from an object with that text as its only key
// and null as its value. Case and underscores count, so "Dropbox" and "one_drive" are unknown.
TEST(ByosEnumerations, TextsAreExactAndTheOneMemberObjectFormReads) {
  // The object form has its own failures: a value other than null, an unknown key, and zero or two
  // keys. A number is refused too, so 2 does not select a provider by its position.
  const std::pair<const char*, const char*> fails[] = {
      {R"("Dropbox")", "unknown variant `Dropbox`, expected one of `google_drive`, `onedrive`, `dropbox`"},
      {R"("one_drive")", "unknown variant `one_drive`, expected one of `google_drive`, `onedrive`, `dropbox`"},
      {R"({"dropbox": 1})", "invalid type: integer `1`, expected unit"},
      {R"({"Dropbox": null})", "unknown variant `Dropbox`, expected one of `google_drive`, `onedrive`, `dropbox`"},
      {R"({"dropbox": null, "onedrive": null})", "invalid value: map, expected map with a single key"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {"2", "invalid type: integer `2`, expected enum ByosProvider"},
  };
  for (const auto& [text, error] : fails) {
    auto read = json::read_text<ByosProvider>(text);
    ASSERT_FALSE(read) << text;
    EXPECT_TRUE(read.error().starts_with(error)) << text << " → " << read.error();
  }
  EXPECT_EQ(json::read_text<ByosProvider>(R"({"dropbox": null})"), ByosProvider::dropbox);
  EXPECT_EQ(json::read_text<ByosProvider>(R"("onedrive")"), ByosProvider::onedrive);
  // The other backup enumerations take the same form, where they are nested too.
  EXPECT_EQ(json::read_text<ByosScheduleMode>(R"({"weekly": null})"), ByosScheduleMode::weekly);
  EXPECT_EQ(json::read_text<ByosPausedReason>(R"({"quota_exceeded": null})"), ByosPausedReason::quota_exceeded);
  EXPECT_EQ(json::read_text<ByosBackupType>(R"({"full": null})"), ByosBackupType::full);
  // Both forms may be mixed within one list, and the elements keep their order.
  auto items = json::read_text<std::vector<BackupItemType>>(R"(["skin", {"world": null}])");
  ASSERT_TRUE(items) << items.error();
  EXPECT_EQ(*items, (std::vector<BackupItemType>{BackupItemType::skin, BackupItemType::world}));
  // One letter too many, "behaviour" for "behavior", fails the whole list. The error lists the
  // accepted texts, so adding an item type changes this message as well.
  auto nested = json::read_text<std::vector<BackupItemType>>(R"([{"behaviour": null}])");
  ASSERT_FALSE(nested);
  EXPECT_TRUE(nested.error().starts_with(
      "unknown variant `behaviour`, expected one of `resource`, `behavior`, `skin`, `world`"))
      << nested.error();
}

}  // namespace
}  // namespace tessaline
