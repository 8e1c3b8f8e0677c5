/*
 * Checks how the Google Drive backend deletes the whole backup folder, against a fake Drive that
 * records the requests it gets. The backend first tries to delete the root in one request. If
 * Drive refuses because of a child, it lists the tree level by level, deletes the items from the
 * deepest level up and then tries the root again. The tests read the recorded requests to prove
 * the order, and the items left in the fake to prove what was really removed. They also cover
 * failures on the way, the limit on parallel deletions and the caches that a success must clear.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "backup/providers/google_drive.hpp"
#include "fakes/google_drive_fake.hpp"
#include "provider_rig.hpp"

namespace tessaline::backup {
namespace {

using namespace std::chrono_literals;
using testing::GoogleDriveFake;
using testing::ProviderFault;
using testing::ProviderRig;

// The two raw strings join into one JSON text. It carries two reasons; a refusal with
// insufficientFilePermissions alone is used further down as a plain failure of a single file.
const std::string kChildRefusal =
    R"({"error":{"code":403,"message":"The user has not granted the app write access to the child.",)"
    R"("errors":[{"reason":"insufficientFilePermissions"},{"reason":"appNotAuthorizedToChild"}]}})";

// Members are initialised in the order they are declared, so drive and rig must stay above root
// and config, which are built from them.
struct BulkRig {
  ProviderRig rig;
  GoogleDriveFake drive;
  std::string root = drive.add_folder("TessalineBackups");
  ProviderConfig config = rig.config(drive);

  BulkRig() { drive.refuse_delete_with_children(root); }

  // With root_cached false the backend is not told the root's id and has to search for the folder
  // by name. Each call builds a new backend, so a test about caches must keep one.
  GoogleDriveBackend client(bool root_cached = true) {
    return GoogleDriveBackend(testing::fake_access(root_cached ? std::optional<std::string>(root) : std::nullopt),
                              config);
  }
  // The ids of the DELETEs in arrival order.
  std::vector<std::string> deletes() const {
    std::vector<std::string> out;
    for (const auto& request : drive.requests())
      if (request.method == "DELETE") out.push_back(request.path.substr(std::string("/drive/v3/files/").size()));
    return out;
  }
  std::vector<testing::RecordedRequest> listings() const {
    std::vector<testing::RecordedRequest> out;
    // Listings of a folder's children end in this clause; the filter keeps other queries, such as
    // searches by name, out of the result.
    for (const auto& request : drive.requests("GET", "/drive/v3/files"))
      if (request.query_value("q").value_or("").ends_with("' in parents")) out.push_back(request);
    return out;
  }
};

TEST(DriveBulkDelete, TheRootIsFoundWithoutCreatingIt) {
  {
    // A search passes over a trashed folder, so with no id known there is nothing to delete: the
    // call succeeds and the folder stays in the trash.
    BulkRig t;
    t.drive.trash(t.root);
    ASSERT_TRUE(t.client(false).delete_all_backups());
    EXPECT_EQ(t.drive.requests().size(), 1u);  // one search, nothing deleted or created
    EXPECT_TRUE(t.drive.item(t.root));
  }
  {
    // The same trashed folder, known by its id, goes.
    BulkRig t;
    t.drive.add_file("f", t.root, "x");
    t.drive.trash(t.root);
    ASSERT_TRUE(t.client(true).delete_all_backups());
    EXPECT_FALSE(t.drive.item(t.root));
  }
  {
    GoogleDriveFake drive;
    ProviderRig rig;
    GoogleDriveBackend client(testing::fake_access(), rig.config(drive));
    ASSERT_TRUE(client.delete_all_backups());
    EXPECT_EQ(drive.requests().size(), 1u);
    EXPECT_TRUE(drive.items().empty());
  }
}

TEST(DriveBulkDelete, SuccessForgetsTheCachesAndTheRootId) {
  BulkRig t;
  // One backend is kept for the whole test, because the upload fills its caches. After the
  // deletion the download has to look up the root, v2 and x.json again, which the three name
  // queries show.
  auto client = t.client();
  ASSERT_TRUE(client.upload("v2/x.json", UploadSource(std::string("{}")), "application/json"));
  // Drive answers 404: the folder counts as gone, though the fake still holds it.
  t.drive.inject(ProviderFault::reply("DELETE", "/drive/v3/files/" + t.root, 404));
  ASSERT_TRUE(client.delete_all_backups());
  t.drive.clear_requests();
  ASSERT_TRUE(client.download("v2/x.json"));
  const auto queries = t.drive.queries();
  EXPECT_TRUE(std::any_of(queries.begin(), queries.end(),
                          [](const std::string& q) { return q.starts_with("name='TessalineBackups'"); }));
  EXPECT_TRUE(std::any_of(queries.begin(), queries.end(), [](const std::string& q) { return q.starts_with("name='v2'"); }));
  EXPECT_TRUE(std::any_of(queries.begin(), queries.end(),
                          [](const std::string& q) { return q.starts_with("name='x.json'"); }));
}

TEST(DriveBulkDelete, OnlyAChildRefusalLeadsToTheItemByItemRoad) {
  struct Case {
    std::string name;
    int status;
    std::string body;
    std::string message;
  };
  // The reason and the message are added to the error when the body can be read, as in "forbidden:
  // Forbidden"; otherwise the status stands alone.
  const std::vector<Case> cases = {
      {"other reason", 403, R"({"error":{"message":"Forbidden","errors":[{"reason":"forbidden"}]}})",
       "Google Drive backup delete failed: HTTP 403: forbidden: Forbidden"},
      {"not JSON", 403, "<html>no</html>", "Google Drive backup delete failed: HTTP 403"},
      {"server error", 500, "", "Google Drive backup delete failed: HTTP 500"},
  };
  for (const auto& c : cases) {
    BulkRig t;
    const std::string file = t.drive.add_file("f", t.root, "x");
    t.drive.inject(ProviderFault::reply("DELETE", "/drive/v3/files/" + t.root, c.status, c.body));
    auto result = t.client().delete_all_backups();
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), (ProviderError{c.message, static_cast<std::uint16_t>(c.status), std::nullopt})) << c.name;
    EXPECT_EQ(t.deletes(), std::vector<std::string>{t.root}) << c.name;  // no retry, no listing
    EXPECT_TRUE(t.listings().empty()) << c.name;
  }

  BulkRig t;
  const std::string file = t.drive.add_file("f", t.root, "x");
  t.drive.inject(ProviderFault::reply("DELETE", "/drive/v3/files/" + t.root, 403, kChildRefusal));
  ASSERT_TRUE(t.client().delete_all_backups());
  EXPECT_EQ(t.deletes(), (std::vector<std::string>{t.root, file, t.root}));
  EXPECT_TRUE(t.drive.items().empty());
}

TEST(DriveBulkDelete, LevelsGoDeepestFirstLastListedFirstRootLast) {
  BulkRig t;
  t.config.drive_delete_tasks = 1;  // starts become arrivals
  const std::string a = t.drive.add_folder("A", t.root);
  const std::string y = t.drive.add_file("y", t.root, "y");
  const std::string x = t.drive.add_file("x", a, "x");
  ASSERT_TRUE(t.client().delete_all_backups());
  // The root is refused first. The listing gives the levels root, then A and y, then x. x goes
  // first as the deepest; in the middle level y was listed last and goes before A; the root is
  // tried again at the end.
  EXPECT_EQ(t.deletes(), (std::vector<std::string>{t.root, x, y, a, t.root}));
  EXPECT_TRUE(t.drive.items().empty());

  const auto listings = t.listings();
  ASSERT_EQ(listings.size(), 2u);
  EXPECT_TRUE(listings[0].target.starts_with("/drive/v3/files?q=%27" + t.root +
                                             "%27+in+parents&fields=nextPageToken%2CincompleteSearch%2Cfiles%28id%2C"
                                             "mimeType%29&pageSize=1000"))
      << listings[0].target;
  EXPECT_EQ(listings[1].query_value("q"), "'" + a + "' in parents");

  // With eight at a time, the deepest level still ends before the next starts.
  BulkRig parallel;
  const std::string pa = parallel.drive.add_folder("A", parallel.root);
  parallel.drive.add_file("y", parallel.root, "y");
  const std::string px = parallel.drive.add_file("x", pa, "x");
  ASSERT_TRUE(parallel.client().delete_all_backups());
  const auto order = parallel.deletes();
  // The refused root, three items and the root again. Positions 2 and 3 are left open, since y and
  // A share a level and may arrive in either order.
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order[1], px);
  EXPECT_EQ(order[4], parallel.root);
}

TEST(DriveBulkDelete, TheListingWalksPagesAndSkipsWhatItHasSeen) {
  BulkRig t;
  // One item to a page makes each folder with two or more children need a page token, so the walk
  // over pages is really exercised.
  t.drive.set_page_size_cap(1);
  const std::string a = t.drive.add_folder("A", t.root);
  const std::string b = t.drive.add_folder("B", t.root);
  const std::string shared = t.drive.add_file("shared", a, "s");
  t.drive.add_parent(shared, b);
  t.drive.add_file("b2", b, "b");
  const std::string trashed = t.drive.add_file("old", a, "o");
  t.drive.trash(trashed);

  auto levels = t.client().list_backup_tree(t.root);
  ASSERT_TRUE(levels) << levels.error().message;
  ASSERT_EQ(levels->size(), 3u);
  EXPECT_EQ((*levels)[1], (std::vector<std::string>{a, b}));
  // A lists shared and old, B lists shared and b2: four entries, but three different ids.
  EXPECT_EQ((*levels)[2].size(), 3u);  // shared once, b2, and the trashed file
  EXPECT_EQ(std::count((*levels)[2].begin(), (*levels)[2].end(), shared), 1);
  EXPECT_NE(std::find((*levels)[2].begin(), (*levels)[2].end(), trashed), (*levels)[2].end());
  // Both folders send the token "o1": one token in two folders is no repetition.
  const auto listings = t.listings();
  EXPECT_TRUE(listings[1].target.ends_with("&pageSize=1000&pageToken=o1")) << listings[1].target;

  // The whole road: the shared file is deleted once, the trashed one too.
  t.drive.clear_requests();
  ASSERT_TRUE(t.client().delete_all_backups());
  const auto sent = t.deletes();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), shared), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), trashed), 1);
  EXPECT_TRUE(t.drive.items().empty());
}

TEST(DriveBulkDelete, ListingFailuresDeleteNothing) {
  struct Case {
    std::string name;
    // Runs after the tree is built, because the faults are set on the ids of the folder and the
    // file.
    std::function<void(BulkRig&, const std::string& folder, const std::string& file)> set_up;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"repeated token", [](BulkRig& t, const std::string& folder, const std::string&) {
         t.drive.repeat_page_token(folder);
       }, "Google Drive repeated a backup listing page. Please try again."},
      {"incomplete search", [](BulkRig& t, const std::string& folder, const std::string&) {
         t.drive.report_incomplete_search(folder);
       }, "Google Drive backup listing was incomplete."},
      {"empty id", [](BulkRig& t, const std::string&, const std::string& file) { t.drive.list_with_empty_id(file); },
       "Google Drive returned an empty file ID."},
      {"member left out", [](BulkRig& t, const std::string&, const std::string& file) { t.drive.leave_out(file, "mimeType"); },
       "Google Drive sent a reply Tessaline could not read. Try again later."},
      {"listing refused", [](BulkRig& t, const std::string&, const std::string&) {
         t.drive.inject(ProviderFault::reply("GET", "/drive/v3/files", 500, R"({"error":{"message":"Backend Error"}})").at(1));
       }, "Google Drive backup listing failed: HTTP 500: Backend Error"},
  };
  for (const auto& c : cases) {
    BulkRig t;
    const std::string folder = t.drive.add_folder("A", t.root);
    const std::string file = t.drive.add_file("f", folder, "x");
    t.drive.add_file("g", t.root, "y");
    c.set_up(t, folder, file);
    auto result = t.client().delete_all_backups();
    ASSERT_FALSE(result) << c.name;
    EXPECT_TRUE(result.error().message.starts_with(c.message)) << c.name << ": " << result.error().message;
    // The listing has to be complete before the first item is deleted, so a failure in it leaves
    // just the refused root request. The four items left are the root, the folder, f and g.
    EXPECT_EQ(t.deletes(), std::vector<std::string>{t.root}) << c.name;
    EXPECT_EQ(t.drive.items().size(), 4u) << c.name;
  }
}

TEST(DriveBulkDelete, TheFirstFailureOfALevelStopsNewStartsAndWaitsForTheRunningOnes) {
  BulkRig t;
  std::vector<std::string> files;
  for (int i = 0; i < 10; ++i) files.push_back(t.drive.add_file("f" + std::to_string(i), t.root, "x"));
  // Taken from the end: f9 starts first and fails at once; the seven others take a while.
  t.drive.inject(ProviderFault::reply("DELETE", "/drive/v3/files/" + files[9], 403,
                                      R"({"error":{"message":"No.","errors":[{"reason":"insufficientFilePermissions"}]}})"));
  t.drive.set_delete_delay(300ms);
  auto result = t.client().delete_all_backups();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "Google Drive backup delete failed: HTTP 403: insufficientFilePermissions: No.");

  auto sent = t.deletes();
  // With eight at a time f9 to f2 are sent, 1 + 8 = 9 requests with the root, and f1 and f0 never
  // start. Seven of the eleven items are removed, which leaves the root, f9, f1 and f0.
  ASSERT_EQ(sent.size(), 9u);  // the refused root, then eight items
  EXPECT_EQ(std::count(sent.begin(), sent.end(), files[0]), 0);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), files[1]), 0);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), t.root), 1);
  // The seven ran to their end; the root and the two never sent stay.
  EXPECT_EQ(t.drive.items().size(), 4u);
  EXPECT_LE(t.drive.peak_deletes_in_flight(), 8);
}

TEST(DriveBulkDelete, NeverMoreThanEightDeletionsAtOnceAndRepeatable) {
  BulkRig t;
  for (int i = 0; i < 30; ++i) t.drive.add_file("f" + std::to_string(i), t.root, "x");
  // The delay keeps deletions open long enough to overlap; without it the peak could stay at one
  // even if they were started in parallel.
  t.drive.set_delete_delay(100ms);
  auto client = t.client();
  ASSERT_TRUE(client.delete_all_backups());
  EXPECT_TRUE(t.drive.items().empty());
  EXPECT_LE(t.drive.peak_deletes_in_flight(), 8);
  // A loose lower bound: it proves that deletions overlap without depending on all eight being in
  // flight at the same moment.
  EXPECT_GE(t.drive.peak_deletes_in_flight(), 2);
  // Again: the root is looked for, not found, and that is success.
  ASSERT_TRUE(client.delete_all_backups());
}

}  // namespace
}  // namespace tessaline::backup
