/*
 * Tests the sweep that removes legacy backup stores from the Drive folder and leaves the current
 * layout in place. The first tests cover the pure helpers that decode flat names, classify keys
 * and decide whether an index is empty. The others lay out files in a fake Drive, run legacy_sweep
 * with a deletion budget, and check which ids remain and which requests were sent. A store may go
 * only when its index is empty, and a failed listing or index read ends the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "backup/repository/keys.hpp"
#include "backup/providers/google_drive_sweep.hpp"
#include "fakes/google_drive_fake.hpp"
#include "provider_rig.hpp"

namespace tessaline::backup {
namespace {

using testing::GoogleDriveFake;
using testing::ProviderFault;
using testing::ProviderRig;

// Counts as empty although objectHashes has an entry, because only snapshots decides.
const std::string kEmptyV1 = R"({"version": 1, "snapshots": [], "objectHashes": ["h"]})";
const std::string kEmptyBlobs = R"({"version": 1, "blobs": {}})";
// A 403 whose reason is not a rate limit, so each refused id costs one DELETE and no waits.
const std::string kRefused = R"({"error":{"message":"No.","errors":[{"reason":"insufficientFilePermissions"}]}})";

// The root folder is created in drive by a member initialiser, so drive must be declared before
// root.
struct SweepRig {
  ProviderRig rig;
  GoogleDriveFake drive;
  std::string root = drive.add_folder("TessalineBackups");

  // With the root id handed over, the backend has no need to search for the folder by name. Each
  // call makes a new backend on the same fake, so a second sweep sees the files the first one
  // left.
  GoogleDriveBackend client(bool root_cached = true) {
    return GoogleDriveBackend(testing::fake_access(root_cached ? std::optional<std::string>(root) : std::nullopt),
                              rig.config(drive));
  }
  // The whole key is encoded into one file name directly under the root. The return value is the
  // Drive id, which is what deletes and exists work with.
  std::string flat(const std::string& key) { return drive.add_file(google_flat_file_name(key), root, "old"); }
  // Lists ids in the order the requests arrived, refused ones included, so tests can check both
  // order and attempts.
  std::vector<std::string> deletes() const {
    std::vector<std::string> out;
    for (const auto& request : drive.requests())
      if (request.method == "DELETE") out.push_back(request.path.substr(std::string("/drive/v3/files/").size()));
    return out;
  }
  // Recognises a folder lookup by the start of its query. Tests use it to tell how far a sweep got
  // before it stopped.
  bool asked_for_folder(const std::string& name) const {
    const auto queries = drive.queries();
    return std::any_of(queries.begin(), queries.end(),
                       [&](const std::string& q) { return q.starts_with("name='" + name + "' and mimeType"); });
  }
  bool exists(const std::string& id) const { return drive.item(id).has_value(); }
};

TEST(DriveLegacySweep, FlatNamesAndKeyClasses) {
  EXPECT_EQ(decode_flat_file_name("aW5kZXguanNvbg.tsl"), "index.json");
  EXPECT_EQ(decode_flat_file_name(google_flat_file_name("objects/\xC3\xA4")), "objects/\xC3\xA4");
  // Refused names include those without the exact lower-case .tsl ending, with nothing before it,
  // or with padding or a plus sign. A file with such a name is left alone by the sweep.
  for (std::string name : {"aW5kZXguanNvbg", ".tsl", "YQ==.tsl", "YQ.TSL", "_w.tsl", "YR.tsl", "a+b.tsl"})
    EXPECT_EQ(decode_flat_file_name(name), std::nullopt) << name;

  // A folder prefix counts only with something after its slash: objects/h is legacy, while objects
  // alone is not. Under v2, the blob index and the packs are legacy but index.json is not.
  const std::vector<std::pair<std::string, LegacyKeyClass>> classes = {
      {"index.json", LegacyKeyClass::v1},         {"objects/h", LegacyKeyClass::v1},
      {"snapshots/s.json", LegacyKeyClass::v1},   {"v2/blob-index.json", LegacyKeyClass::pack},
      {"v2/packs/p.pack", LegacyKeyClass::pack},  {"objects", LegacyKeyClass::not_legacy},
      {"snapshots", LegacyKeyClass::not_legacy},  {"v2/packs", LegacyKeyClass::not_legacy},
      {"v2/index.json", LegacyKeyClass::not_legacy}, {"versions/h.png", LegacyKeyClass::not_legacy},
  };
  for (const auto& [key, expected] : classes) EXPECT_EQ(classify_legacy_key(key), expected) << key;
}

TEST(DriveLegacySweep, IndexTests) {
  struct Case {
    std::string bytes;
    // An unset value means the reader must fail with the matching message below; a set one is the
    // expected answer to whether the index is empty.
    std::optional<bool> v1;
    std::optional<bool> blobs;
    std::string v1_error;
    std::string blob_error;
  };
  const std::string shape_v1 = "legacy sweep: V1 index has an unexpected shape";
  const std::string shape_blobs = "legacy sweep: blob index has an unexpected shape";
  // Each reader looks only at its own member, so one snapshot makes the V1 index non-empty and
  // leaves the blob answer true. A missing member counts as empty, even when the document is an
  // array, but a member of the wrong type is an error.
  const std::vector<Case> cases = {
      {R"({"snapshots": []})", true, true, "", ""},
      {R"({"snapshots": [{}]})", false, true, "", ""},
      {R"({"snapshots": null})", std::nullopt, true, shape_v1, ""},
      {R"({"snapshots": {}, "blobs": []})", std::nullopt, std::nullopt, shape_v1, shape_blobs},
      {R"({"blobs": {"h": {}}})", true, false, "", ""},
      {R"({"blobs": {}})", true, true, "", ""},
      {"[1]", true, true, "", ""},
      {"{", std::nullopt, std::nullopt, "legacy sweep: V1 index is corrupt: ", "legacy sweep: blob index is corrupt: "},
  };
  for (const auto& c : cases) {
    auto v1 = v1_index_is_empty(c.bytes);
    auto blobs = blob_index_is_empty(c.bytes);
    if (c.v1) EXPECT_EQ(v1, *c.v1) << c.bytes;
    else EXPECT_TRUE(!v1 && v1.error().starts_with(c.v1_error) && v1.error().size() >= c.v1_error.size()) << c.bytes;
    if (c.blobs) EXPECT_EQ(blobs, *c.blobs) << c.bytes;
    else EXPECT_TRUE(!blobs && blobs.error().starts_with(c.blob_error)) << c.bytes;
  }
  // The prefix check above would also pass on a bare prefix; this one demands some detail after
  // it.
  EXPECT_GT(v1_index_is_empty("{").error().size(), std::string("legacy sweep: V1 index is corrupt: ").size());
}

TEST(DriveLegacySweep, TheRootIsNeverLookedForWhenKnownAndNeverMade) {
  {
    SweepRig t;
    ASSERT_EQ(t.client().legacy_sweep(1000), 0u);
    const auto queries = t.drive.queries();
    EXPECT_TRUE(std::none_of(queries.begin(), queries.end(),
                             [](const std::string& q) { return q.starts_with("name='TessalineBackups'"); }));
  }
  {
    // Built by hand because SweepRig creates the root folder, and this case needs a Drive without
    // one.
    GoogleDriveFake drive;
    ProviderRig rig;
    GoogleDriveBackend client(testing::fake_access(), rig.config(drive));
    EXPECT_EQ(client.legacy_sweep(1000), 0u);
    EXPECT_EQ(drive.requests().size(), 1u);  // the search alone
    EXPECT_TRUE(drive.items().empty());
  }
}

TEST(DriveLegacySweep, TheBudgetStopsTheV1StoreInOrder) {
  SweepRig t;
  t.drive.add_file("index.json", t.root, kEmptyV1);
  // The content of this flat file is not JSON, so the sweep succeeds only because the nested index
  // is the one it reads.
  const std::string flat_index = t.flat("index.json");
  std::vector<std::string> flats;
  for (int i = 0; i < 5; ++i) flats.push_back(t.flat("objects/h" + std::to_string(i)));
  const std::string objects = t.drive.add_folder("objects", t.root);
  t.drive.add_file("h9", objects, "o");

  // The budget of 3 goes to the flat index and then h0 and h1 in listing order. With nothing left,
  // the objects and v2 folders are not even looked up.
  EXPECT_EQ(t.client().legacy_sweep(3), 3u);
  EXPECT_EQ(t.deletes(), (std::vector<std::string>{flat_index, flats[0], flats[1]}));
  EXPECT_FALSE(t.asked_for_folder("objects"));
  EXPECT_FALSE(t.asked_for_folder("v2"));

  // Without this the deletions of the first sweep would still be in the log and the check for none
  // would fail.
  t.drive.clear_requests();
  EXPECT_EQ(t.client().legacy_sweep(0), 0u);  // lists and reads, deletes nothing
  EXPECT_TRUE(t.deletes().empty());
  EXPECT_FALSE(t.drive.requests("GET", "/drive/v3/files").empty());
}

TEST(DriveLegacySweep, AWholeSweepLeavesTheCurrentLayout) {
  SweepRig t;
  // The current layout.
  const std::string nested_index = t.drive.add_file("index.json", t.root, kEmptyV1);
  const std::string v2 = t.drive.add_folder("v2", t.root);
  // Holds ids that must survive, among them the root index.json, which stays even though it is an
  // empty V1 index.
  std::set<std::string> kept = {nested_index, v2, t.root};
  kept.insert(t.drive.add_file("index.json", v2, "{}"));
  const std::string manifests = t.drive.add_folder("manifests", v2);
  kept.insert(manifests);
  kept.insert(t.drive.add_file("s.json", manifests, "{}"));
  const std::string versions = t.drive.add_folder("versions", t.root);
  kept.insert(versions);
  kept.insert(t.drive.add_file("h.mcpack", versions, "p"));
  const std::string packs_folder = t.drive.add_folder("resource_packs", t.root);
  kept.insert(packs_folder);
  kept.insert(t.drive.add_file("P.mcpack", packs_folder, "p"));
  kept.insert(t.drive.add_file("README.txt", t.root, "read me"));
  // Flat names that are no legacy store, or no flat name at all.
  for (std::string key : {"v2/index.json", "versions/h.png", "objects"}) kept.insert(t.flat(key));
  for (std::string name : {"notes.txt", ".tsl", "YQ==.tsl", "_w.tsl"}) kept.insert(t.drive.add_file(name, t.root, "x"));

  // The legacy stores.
  std::set<std::string> gone;
  gone.insert(t.flat("index.json"));
  gone.insert(t.flat("objects/h1"));
  gone.insert(t.flat("snapshots/s1.json"));
  gone.insert(t.flat("v2/blob-index.json"));
  gone.insert(t.flat("v2/packs/p1.pack"));
  const std::string objects = t.drive.add_folder("objects", t.root);
  // The folder itself is expected to go as well, once its files have been deleted.
  gone.insert(objects);
  gone.insert(t.drive.add_file("h2", objects, "o"));
  const std::string snapshots = t.drive.add_folder("snapshots", t.root);
  gone.insert(snapshots);
  gone.insert(t.drive.add_file("s2.json", snapshots, "{}"));
  const std::string packs = t.drive.add_folder("packs", v2);
  gone.insert(packs);
  gone.insert(t.drive.add_file("p2.pack", packs, "p"));
  gone.insert(t.drive.add_file("p2.index.json", packs, "{}"));
  // Unlike the index.json in the root, the nested blob index is deleted together with its store.
  gone.insert(t.drive.add_file("blob-index.json", v2, kEmptyBlobs));

  auto deleted = t.client().legacy_sweep(1000);
  ASSERT_TRUE(deleted) << deleted.error().message;
  // Thirteen ids: five flat files, two for objects, two for snapshots, three for packs and the
  // blob index. Folders count like files.
  EXPECT_EQ(*deleted, gone.size());
  for (const auto& id : kept) EXPECT_TRUE(t.exists(id)) << id;
  for (const auto& id : gone) EXPECT_FALSE(t.exists(id)) << id;
  const auto sent = t.deletes();
  // Comparing requests as well as surviving files shows that no kept id was even tried.
  EXPECT_EQ(std::set<std::string>(sent.begin(), sent.end()), gone);
}

TEST(DriveLegacySweep, StoresInUseOrNotSeenWholeStay) {
  {
    SweepRig t;
    // One snapshot here and one blob below put both stores in use, so neither their flat files nor
    // their folders may be touched.
    t.drive.add_file("index.json", t.root, R"({"snapshots": [{"snapshotId": "s"}]})");
    const std::string flat = t.flat("objects/h1");
    const std::string objects = t.drive.add_folder("objects", t.root);
    const std::string v2 = t.drive.add_folder("v2", t.root);
    t.drive.add_file("blob-index.json", v2, R"({"blobs": {"h": {"packId": "p", "offset": 0, "length": 1}}})");
    const std::string pack = t.flat("v2/packs/p.pack");
    EXPECT_EQ(t.client().legacy_sweep(1000), 0u);
    EXPECT_TRUE(t.deletes().empty());
    EXPECT_FALSE(t.asked_for_folder("objects"));
  }
  {
    // 50 full pages that still name a next page: an index that was not found may lie beyond.
    SweepRig t;
    t.drive.set_page_size_cap(1);
    const std::string flat = t.flat("objects/h1");
    const std::string objects = t.drive.add_folder("objects", t.root);
    t.drive.add_file("h2", objects, "o");
    const std::string v2 = t.drive.add_folder("v2", t.root);
    const std::string packs = t.drive.add_folder("packs", v2);
    t.drive.add_file("p.pack", packs, "p");
    // The root now has 51 children: a flat file, two folders and 48 fillers. At one per page, 50
    // pages give 50 entries and still leave one behind, so the listing is marked as truncated.
    for (int i = 0; i < 48; ++i) t.drive.add_file("filler" + std::to_string(i), t.root, "f");
    auto client = t.client();
    auto listing = list_legacy_folder(client, t.root);
    ASSERT_TRUE(listing);
    EXPECT_TRUE(listing->truncated);
    EXPECT_EQ(listing->entries.size(), 50u);
    t.drive.clear_requests();
    EXPECT_EQ(t.client().legacy_sweep(1000), 0u);
    EXPECT_TRUE(t.deletes().empty());
  }
}

TEST(DriveLegacySweep, FoldersWithSubFoldersAndFailedDeletionsKeepWhatDependsOnThem) {
  {
    SweepRig t;
    t.drive.add_file("index.json", t.root, kEmptyV1);
    const std::string objects = t.drive.add_folder("objects", t.root);
    // The sweep does not descend into a sub-folder. Deleting objects would take sub and inner with
    // it on Drive, so only h1 and h2 go and the folder stays.
    const std::string sub = t.drive.add_folder("sub", objects);
    const std::string inner = t.drive.add_file("inner", sub, "i");
    t.drive.add_file("h1", objects, "o");
    t.drive.add_file("h2", objects, "o");
    EXPECT_EQ(t.client().legacy_sweep(1000), 2u);
    EXPECT_TRUE(t.exists(objects));
    EXPECT_TRUE(t.exists(sub));
    EXPECT_TRUE(t.exists(inner));
  }
  // Two ways for a pack to be left over: a sub-folder inside packs, or a flat pack whose deletion
  // is refused. In both the nested blob index must stay, since it may go only after the whole pack
  // store has.
  for (bool failed_flat : {false, true}) {
    SweepRig t;
    t.drive.add_file("index.json", t.root, kEmptyV1);
    const std::string v2 = t.drive.add_folder("v2", t.root);
    const std::string nested = t.drive.add_file("blob-index.json", v2, kEmptyBlobs);
    const std::string packs = t.drive.add_folder("packs", v2);
    t.drive.add_file("p.pack", packs, "p");
    const std::string flat = t.flat("v2/packs/q.pack");
    // The path names a single id, so the other deletions in this run succeed.
    if (failed_flat) t.drive.inject(ProviderFault::reply("DELETE", "/drive/v3/files/" + flat, 403, kRefused));
    else t.drive.add_folder("sub", packs);
    ASSERT_TRUE(t.client().legacy_sweep(1000));
    EXPECT_TRUE(t.exists(nested)) << failed_flat;
    EXPECT_EQ(t.exists(packs), !failed_flat) << failed_flat;  // emptied whole, it goes
    EXPECT_TRUE(t.exists(v2)) << failed_flat;
  }
}

TEST(DriveLegacySweep, TenFailuresInARowStopTheRunsDeletions) {
  // Without a success the sweep stops after 10 of the 14 requests. With h5 succeeding, the
  // failures come as a run of 5 and a run of 8, both under ten, so all 14 are sent and one counts
  // as deleted.
  for (bool success_between : {false, true}) {
    SweepRig t;
    t.drive.add_file("index.json", t.root, kEmptyV1);
    std::vector<std::string> flats;
    for (int i = 0; i < 14; ++i) flats.push_back(t.flat("objects/h" + std::to_string(i)));
    for (int i = 0; i < 14; ++i)
      if (!(success_between && i == 5))
        t.drive.inject(ProviderFault::reply("DELETE", "/drive/v3/files/" + flats[i], 403, kRefused));
    auto deleted = t.client().legacy_sweep(1000);
    ASSERT_TRUE(deleted);
    EXPECT_EQ(*deleted, success_between ? 1u : 0u);
    EXPECT_EQ(t.deletes().size(), success_between ? 14u : 10u);
    // Stopped at the check after the flat files, or went on to the folders.
    EXPECT_EQ(t.asked_for_folder("objects"), success_between);
  }
}

TEST(DriveLegacySweep, ListingAndIndexFailuresEndTheRun) {
  struct Case {
    std::string name;
    std::function<void(SweepRig&)> set_up;
    std::string message;
  };
  // Each case breaks one step: paging, index shape, index syntax, listing or download. The first
  // two have no HTTP error, yet must fail, because an incomplete view of the folder could hide an
  // index.
  const std::vector<Case> cases = {
      {"repeated page", [](SweepRig& t) { t.drive.repeat_page_token(t.root); },
       "Google Drive repeated a legacy sweep listing page."},
      {"incomplete", [](SweepRig& t) { t.drive.report_incomplete_search(t.root); },
       "Google Drive legacy sweep listing was incomplete."},
      {"V1 index of a wrong shape", [](SweepRig& t) { t.drive.add_file("index.json", t.root, R"({"snapshots": null})"); },
       "legacy sweep: V1 index has an unexpected shape"},
      {"flat V1 index not JSON", [](SweepRig& t) { t.drive.add_file(google_flat_file_name("index.json"), t.root, "{"); },
       "legacy sweep: V1 index is corrupt: "},
      {"blob index of a wrong shape", [](SweepRig& t) {
         const std::string v2 = t.drive.add_folder("v2", t.root);
         t.drive.add_file("blob-index.json", v2, R"({"blobs": []})");
       }, "legacy sweep: blob index has an unexpected shape"},
      {"listing refused", [](SweepRig& t) {
         // A single 500 is enough to fail the run, so the listing is not retried the way a DELETE
         // is.
         t.drive.inject(ProviderFault::reply("GET", "/drive/v3/files", 500, R"({"error":{"message":"Backend Error"}})"));
       }, "Google Drive legacy sweep listing failed: HTTP 500: Backend Error"},
      {"index download refused", [](SweepRig& t) {
         const std::string id = t.drive.add_file("index.json", t.root, kEmptyV1);
         // The fault is tied to the id of the index, so the listing before it still works and only
         // the download fails.
         t.drive.inject(ProviderFault::reply("GET", "/drive/v3/files/" + id, 500));
       }, "Google Drive legacy sweep download failed: HTTP 500"},
  };
  for (const auto& c : cases) {
    SweepRig t;
    // Added before set_up so that it is present in each case. Its survival shows that an error in
    // an earlier step ends the run for the later stores too.
    const std::string flat = t.flat("v2/packs/p1.pack");  // the last store the sweep would touch
    c.set_up(t);
    auto result = t.client().legacy_sweep(1000);
    ASSERT_FALSE(result) << c.name;
    // Only the beginning is compared, because the message for a corrupt index goes on with details
    // from the parser.
    EXPECT_TRUE(result.error().message.starts_with(c.message)) << c.name << ": " << result.error().message;
    EXPECT_TRUE(t.exists(flat)) << c.name;
  }
}

}  // namespace
}  // namespace tessaline::backup
