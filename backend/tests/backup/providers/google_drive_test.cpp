#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <thread>

#include <fmt/format.h>

#include "backup/providers/google_drive.hpp"
#include "fakes/google_drive_fake.hpp"
#include "provider_rig.hpp"

namespace tessaline::backup {
namespace {

using testing::GoogleDriveFake;
using testing::ProviderFault;
using testing::ProviderRig;
using testing::RecordedRequest;

std::vector<RecordedRequest> of(const GoogleDriveFake& drive, std::string_view method, std::string_view path) {
  return drive.requests(method, path);
}

std::size_t searches(const GoogleDriveFake& drive) { return of(drive, "GET", "/drive/v3/files").size(); }

TEST(GoogleDrive, RepeatedUploadThroughOneObjectResolvesFoldersOnceThenPatchesTheCachedId) {
  ProviderRig rig;
  GoogleDriveFake drive;
  GoogleDriveBackend client(testing::fake_access(), rig.config(drive));
  ASSERT_TRUE(client.upload("a/b.json", std::string("one"), "application/json"));
  ASSERT_TRUE(client.upload("a/b.json", std::string("two"), "application/json"));

  // Root and "a" searched and made once each, one find_file, each looked for again once made (a
  // twin another device made meanwhile would show); nothing searched the second time.
  const std::string root_query =
      "name='TessalineBackups' and mimeType='application/vnd.google-apps.folder' and trashed=false and 'root' in parents";
  const std::string folder_query = "name='a' and mimeType='application/vnd.google-apps.folder' and trashed=false and '" +
                                   drive.named("TessalineBackups").at(0).id + "' in parents";
  const std::string file_query = "name='b.json' and trashed=false and '" + drive.named("a").at(0).id + "' in parents";
  EXPECT_EQ(drive.queries(), (std::vector<std::string>{root_query, root_query, folder_query, folder_query, file_query,
                                                        file_query}));
  EXPECT_EQ(of(drive, "POST", "/drive/v3/files").size(), 2u);
  const auto created = of(drive, "POST", "/upload/drive/v3/files");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].query, "uploadType=multipart&fields=id,headRevisionId");
  const std::string id = drive.named("b.json").at(0).id;
  const auto patched = of(drive, "PATCH", "/upload/drive/v3/files/" + id);
  ASSERT_EQ(patched.size(), 1u);
  EXPECT_EQ(patched[0].query, "uploadType=multipart&fields=id,headRevisionId");
  EXPECT_EQ(drive.named("b.json").size(), 1u);
  EXPECT_EQ(drive.content_at("TessalineBackups/a/b.json"), "two");
  for (const auto& request : drive.requests()) EXPECT_EQ(request.header("authorization"), "Bearer test-access-token");
}

TEST(GoogleDrive, FreshObjectFindsTheExistingFileAndPatchesWithoutParents) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups");
  const std::string v2 = drive.add_folder("v2", root);
  const std::string file = drive.add_file("index.json", v2, "old");
  GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));  // root id known: trusted
  ASSERT_TRUE(client.upload("v2/index.json", std::string("new"), "application/json"));

  EXPECT_EQ(drive.queries().size(), 2u);  // "v2", then find_file
  const auto patched = of(drive, "PATCH", "/upload/drive/v3/files/" + file);
  ASSERT_EQ(patched.size(), 1u);
  EXPECT_NE(patched[0].body.find("\r\n{\"name\":\"index.json\"}\r\n"), std::string::npos) << patched[0].body;
  EXPECT_EQ(drive.content_at("TessalineBackups/v2/index.json"), "new");
}

TEST(GoogleDrive, UpdatesOfBothFormsLeaveParentsOutAsDriveRefusesThemThere) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups", "root", "ROOT");
  const std::string file = drive.add_file("big.bin", root, "old");
  ProviderConfig config = rig.config(drive);
  config.google_drive = {1u << 10, 256u * 1024};  // past 1 KiB through a session
  GoogleDriveBackend client(testing::fake_access(root), config);
  const std::string bytes(300 * 1024, 'x');
  auto sent = client.upload("big.bin", bytes, "application/zip");
  ASSERT_TRUE(sent) << sent.error().message;
  const auto opened = of(drive, "PATCH", "/upload/drive/v3/files/" + file);
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened[0].query, "uploadType=resumable&fields=id,headRevisionId");
  EXPECT_EQ(opened[0].body, R"({"name":"big.bin"})");
  EXPECT_EQ(drive.content_at("TessalineBackups/big.bin"), bytes);

  // The fake refuses what Drive refuses: parents on an update, in either form, even empty.
  http::Client http;
  for (const std::string query : {"uploadType=multipart", "uploadType=resumable"}) {
    http::Request update = http::patch(drive.url("/upload/drive/v3/files/" + file + "?" + query)).bearer("test-access-token");
    if (query == "uploadType=resumable") {
      update.json(Json{{"name", "big.bin"}, {"parents", Json::array()}});
    } else {
      update.header("Content-Type", "multipart/related; boundary=b");
      update.body = "--b\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n{\"name\":\"big.bin\",\"parents\":[]}\r\n"
                    "--b\r\nContent-Type: text/plain\r\n\r\nnew\r\n--b--\r\n";
    }
    auto reply = http.send(update);
    ASSERT_TRUE(reply) << query;
    EXPECT_EQ(reply->status, 403) << query;
    EXPECT_NE(reply->body.find("fieldNotWritable"), std::string::npos) << reply->body;
  }
}

TEST(GoogleDrive, MultipartBodyIsByteExact) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups", "root", "ROOT1");
  GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
  const std::string bytes = std::string("PNG\r\n\x00\xff", 7);
  ASSERT_TRUE(client.upload("skin.png", std::string(bytes), "image/png"));

  const auto created = of(drive, "POST", "/upload/drive/v3/files");
  ASSERT_EQ(created.size(), 1u);
  const std::string type = created[0].header("content-type").value_or("");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(type, match,
                               std::regex("multipart/related; boundary=(--tsl-boundary-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-"
                                          "[89ab][0-9a-f]{3}-[0-9a-f]{12})")))
      << type;
  const std::string boundary = match[1];
  const std::string expected = "--" + boundary + "\r\n" + "Content-Type: application/json; charset=UTF-8\r\n\r\n" +
                               R"({"name":"skin.png","parents":["ROOT1"]})" + "\r\n" + "--" + boundary + "\r\n" +
                               "Content-Type: image/png\r\n\r\n" + bytes + "\r\n" + "--" + boundary + "--\r\n";
  EXPECT_EQ(created[0].body, expected);
  EXPECT_EQ(drive.content_at("TessalineBackups/skin.png"), bytes);

  // A second upload gets a fresh boundary.
  GoogleDriveBackend other(testing::fake_access(root), rig.config(drive));
  ASSERT_TRUE(other.upload("skin2.png", std::string("x"), "image/png"));
  EXPECT_NE(of(drive, "POST", "/upload/drive/v3/files").at(1).header("content-type"), type);
}

// files.get, creates and updates give the members `fields` names, as Drive does: the client's
// version of a file is its headRevisionId, read back from the reply of the write.
TEST(GoogleDrive, RepliesOfOneFileGiveTheFieldsAsked) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups", "root", "ROOT");
  GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
  auto stored = client.upload_with_version("notes.txt", std::string("abc"), "text/plain");
  ASSERT_TRUE(stored) << stored.error().message;
  ASSERT_TRUE(*stored);
  const std::string id = drive.named("notes.txt").at(0).id;
  EXPECT_EQ(drive.named("notes.txt").at(0).head_revision_id, **stored);

  http::Client http;
  const std::vector<std::pair<std::string, Json>> cases = {
      {"fields=size", {{"size", "3"}}},
      {"fields=id,headRevisionId", {{"id", id}, {"headRevisionId", **stored}}},
      {"", {{"kind", "drive#file"}, {"id", id}, {"name", "notes.txt"}, {"mimeType", "text/plain"}}},
  };
  for (const auto& [query, expected] : cases) {
    auto reply = http.send(http::get(drive.url("/drive/v3/files/" + id + (query.empty() ? "" : "?" + query)))
                               .bearer("test-access-token"));
    ASSERT_TRUE(reply) << query;
    ASSERT_EQ(reply->status, 200) << query;
    EXPECT_EQ(reply->json().value_or(Json()), expected) << query;
  }
}

TEST(GoogleDrive, SearchValuesAreQuotedAndPercentEncoded) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups");
  drive.add_file("it's.json", root, "quoted");
  GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
  auto downloaded = client.download("it's.json");
  ASSERT_TRUE(downloaded) << downloaded.error().message;
  EXPECT_EQ(downloaded->value_or(""), "quoted");

  const auto search = of(drive, "GET", "/drive/v3/files").at(0);
  EXPECT_EQ(search.query_value("q"), "name='it\\'s.json' and trashed=false and '" + root + "' in parents");
  EXPECT_NE(search.target.find("name%3D%27it%5C%27s.json%27%20and%20trashed%3Dfalse"), std::string::npos) << search.target;
  EXPECT_NE(search.target.find("&fields=nextPageToken,files(id,createdTime)&orderBy=createdTime&pageSize=10"),
            std::string::npos)
      << search.target;
}

TEST(GoogleDrive, FlatFilesOfTheOlderLayoutAreReachedByDownloadAndDeleteOnly) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups");
  const std::string flat = drive.add_file("aW5kZXguanNvbg.tsl", root, "flat");
  {
    GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
    auto downloaded = client.download("index.json");
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(downloaded->value_or(""), "flat");
    EXPECT_EQ(drive.queries().back(), "name='aW5kZXguanNvbg.tsl' and trashed=false and '" + root + "' in parents");
  }
  {
    // Upload makes the key's own file and leaves the flat one.
    GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
    ASSERT_TRUE(client.upload("index.json", std::string("new"), "application/json"));
    EXPECT_EQ(drive.item(flat)->content, "flat");
    EXPECT_EQ(drive.content_at("TessalineBackups/index.json"), "new");
    EXPECT_EQ(of(drive, "POST", "/upload/drive/v3/files").size(), 1u);
  }
  {
    GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
    ASSERT_TRUE(client.delete_object("index.json"));  // the key's own file first
    ASSERT_TRUE(client.delete_object("index.json"));  // then the flat one
    EXPECT_FALSE(drive.item(flat));
    ASSERT_TRUE(client.delete_object("index.json"));  // nothing left: success without a DELETE
    EXPECT_EQ(drive.requests().back().method, "GET");
  }
}

TEST(GoogleDrive, DownloadOfMissingKeysAndItsFailures) {
  ProviderRig rig;
  GoogleDriveFake drive;
  GoogleDriveBackend client(testing::fake_access(), rig.config(drive));
  // Missing folders are made on the way, no file: none without a GET of content.
  auto missing = client.download("v2/manifests/s.json");
  ASSERT_TRUE(missing) << missing.error().message;
  EXPECT_FALSE(*missing);
  EXPECT_EQ(drive.named("manifests").size(), 1u);

  const std::string v2 = drive.named("v2").at(0).id;
  const std::string file = drive.add_file("gone.json", v2, "x");
  drive.inject(ProviderFault::reply("GET", "/drive/v3/files/" + file, 404));
  auto gone = client.download("v2/gone.json");
  ASSERT_TRUE(gone);
  EXPECT_FALSE(*gone);
  drive.inject(ProviderFault::reply("GET", "/drive/v3/files/" + file, 500, R"({"error":{"message":"Backend Error"}})"));
  auto failed = client.download("v2/gone.json");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), (ProviderError{"Google Drive download failed: HTTP 500: Backend Error", 500, std::nullopt}));
}

TEST(GoogleDrive, FailuresOfSearchCreationAndUploadKeepTheirForms) {
  ProviderRig rig;
  {
    GoogleDriveFake drive;
    drive.inject(ProviderFault::reply("POST", "/drive/v3/files", 200, "{}"));
    GoogleDriveBackend client(testing::fake_access(), rig.config(drive));
    auto uploaded = client.upload("v2/index.json", std::string("{}"), "application/json");
    ASSERT_FALSE(uploaded);
    EXPECT_EQ(uploaded.error(), (ProviderError{"Google Drive folder creation failed.", std::nullopt, std::nullopt}));
  }
  {
    GoogleDriveFake drive;
    drive.inject(ProviderFault::reply("GET", "/drive/v3/files", 503, R"({"error":{"message":"x"}})"));
    GoogleDriveBackend client(testing::fake_access(), rig.config(drive));
    auto uploaded = client.upload("v2/index.json", std::string("{}"), "application/json");
    ASSERT_FALSE(uploaded);
    EXPECT_EQ(uploaded.error(), (ProviderError{"Google Drive folder search failed: HTTP 503: x", 503, std::nullopt}));
  }
  {
    // Upload refusals carry their detail, so a full Drive reaches the classifier.
    GoogleDriveFake drive;
    const std::string root = drive.add_folder("TessalineBackups");
    drive.inject(ProviderFault::reply(
        "POST", "/upload/drive/v3/files", 403,
        R"({"error":{"code":403,"message":"The user's Drive storage quota has been exceeded.","errors":[{"reason":"storageQuotaExceeded"}]}})"));
    GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
    auto uploaded = client.upload("index.json", std::string("{}"), "application/json");
    ASSERT_FALSE(uploaded);
    EXPECT_EQ(uploaded.error().message,
              "Google Drive upload failed: HTTP 403: storageQuotaExceeded: The user's Drive storage quota has been exceeded.");
    EXPECT_EQ(uploaded.error().status, 403);
  }
  {
    GoogleDriveFake drive({"another-token"});
    GoogleDriveBackend client(testing::fake_access(), rig.config(drive));
    auto uploaded = client.upload("index.json", std::string("{}"), "application/json");
    ASSERT_FALSE(uploaded);
    EXPECT_EQ(uploaded.error().status, 401);
    EXPECT_TRUE(uploaded.error().message.starts_with("Google Drive folder search failed: HTTP 401: authError: "))
        << uploaded.error().message;
  }
}

TEST(GoogleDrive, DeleteTreats404AsDoneAndForgetsTheKey) {
  ProviderRig rig;
  GoogleDriveFake drive;
  GoogleDriveBackend client(testing::fake_access(), rig.config(drive));
  ASSERT_TRUE(client.upload("v2/x.json", std::string("x"), "application/json"));
  const std::string id = drive.named("x.json").at(0).id;
  drive.inject(ProviderFault::reply("DELETE", "/drive/v3/files/" + id, 404));
  const std::size_t before = searches(drive);
  ASSERT_TRUE(client.delete_object("v2/x.json"));
  EXPECT_EQ(searches(drive), before);  // the cached id, no find_file
  EXPECT_EQ(of(drive, "DELETE", "/drive/v3/files/" + id).size(), 1u);

  // The key is no longer cached: the next delete looks the file up again.
  ASSERT_TRUE(client.delete_object("v2/x.json"));
  EXPECT_EQ(searches(drive), before + 1);
  EXPECT_FALSE(drive.item(id));

  drive.inject(ProviderFault::reply("DELETE", "/drive/v3/files/*", 403,
                                    R"({"error":{"message":"Forbidden","errors":[{"reason":"insufficientFilePermissions"}]}})"));
  ASSERT_TRUE(client.upload("v2/y.json", std::string("y"), "application/json"));
  auto refused = client.delete_object("v2/y.json");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (ProviderError{"Google Drive delete failed: HTTP 403: insufficientFilePermissions: Forbidden",
                                            403, std::nullopt}));
  EXPECT_EQ(of(drive, "DELETE", "/drive/v3/files/" + drive.named("y.json").at(0).id).size(), 1u);  // no retry here
}

TEST(GoogleDrive, ParallelFirstUploadsMakeEachFolderOnce) {
  ProviderRig rig;
  GoogleDriveFake drive;
  // Folder creation takes a while, so both objects search before either has made anything.
  drive.inject(ProviderFault::delayed("POST", "/drive/v3/files", std::chrono::milliseconds(200)).repeated(0));
  GoogleDriveBackend first(testing::fake_access(), rig.config(drive));
  GoogleDriveBackend second(testing::fake_access(), rig.config(drive));
  std::optional<ProviderStatus> a, b;
  std::thread one([&] { a = first.upload("v2/a.json", std::string("a"), "application/json"); });
  std::thread two([&] { b = second.upload("v2/b.json", std::string("b"), "application/json"); });
  one.join();
  two.join();
  ASSERT_TRUE(*a) << a->error().message;
  ASSERT_TRUE(*b) << b->error().message;
  EXPECT_EQ(drive.named("TessalineBackups").size(), 1u);
  EXPECT_EQ(drive.named("v2").size(), 1u);
  EXPECT_EQ(drive.content_at("TessalineBackups/v2/a.json"), "a");
  EXPECT_EQ(drive.content_at("TessalineBackups/v2/b.json"), "b");
}

TEST(GoogleDrive, CopyMakesTheCategoryFileOnTheServerAndReplacesTheOneBefore) {
  ProviderRig rig;
  GoogleDriveFake drive;
  GoogleDriveBackend client(testing::fake_access(), rig.config(drive));
  ASSERT_TRUE(client.upload("versions/h1.mcpack", std::string("first"), "application/zip"));
  auto copied = client.copy_object("versions/h1.mcpack", "resource_packs/P.mcpack");
  ASSERT_TRUE(copied) << copied.error().message;
  EXPECT_EQ(drive.content_at("TessalineBackups/resource_packs/P.mcpack"), "first");
  ASSERT_EQ(of(drive, "POST", "/upload/drive/v3/files").size(), 1u) << "the bytes went up once";
  const auto copy = of(drive, "POST", "/drive/v3/files/" + drive.named("h1.mcpack").at(0).id + "/copy");
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(Json::parse(copy[0].body),
            Json({{"name", "P.mcpack"}, {"parents", Json::array({drive.named("resource_packs").at(0).id})}}));

  // A new version: the category key names the new copy alone, through a fresh object too.
  ASSERT_TRUE(client.upload("versions/h2.mcpack", std::string("second"), "application/zip"));
  ASSERT_TRUE(client.copy_object("versions/h2.mcpack", "resource_packs/P.mcpack"));
  GoogleDriveBackend fresh(testing::fake_access(), rig.config(drive));
  auto read = fresh.download("resource_packs/P.mcpack");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->value_or(""), "second");
  std::size_t live = 0;
  for (const auto& item : drive.named("P.mcpack")) live += !item.trashed;
  EXPECT_EQ(live, 1u);
  EXPECT_EQ(drive.copies(), 2);

  // Nothing to copy from: an error, and nothing made.
  EXPECT_FALSE(client.copy_object("versions/none.mcpack", "resource_packs/Q.mcpack"));
  EXPECT_TRUE(drive.named("Q.mcpack").empty());
}

// Drive answers a rate limit mostly with 403 and the reason userRateLimitExceeded or
// rateLimitExceeded, sometimes with 429, and asks for exponential back-off ("Resolve errors" and
// "Usage limits" in the Drive API guides). Every request waits it out, not only uploads.
TEST(GoogleDrive, RateLimitRefusalsAreWaitedOutOnEveryRoad) {
  struct Road {
    std::string name;
    std::string method;
    std::string path;  // "*" ends a prefix
    std::function<bool(GoogleDriveBackend&)> run;
  };
  auto download = [](GoogleDriveBackend& client) {
    auto read = client.download("v2/index.json");
    return read && *read == "index";
  };
  const std::vector<Road> roads = {
      {"folder search", "GET", "/drive/v3/files", download},
      {"folder creation", "POST", "/drive/v3/files",
       [](GoogleDriveBackend& client) { return client.upload("v3/new.json", std::string("n"), "application/json").has_value(); }},
      {"upload", "POST", "/upload/drive/v3/files",
       [](GoogleDriveBackend& client) { return client.upload("v2/new.json", std::string("n"), "application/json").has_value(); }},
      {"download", "GET", "/drive/v3/files/*", download},
      {"streamed download", "GET", "/drive/v3/files/*",
       [](GoogleDriveBackend& client) {
         struct Sink final : DownloadSink {
           std::string bytes;
           bool reset() override { bytes.clear(); return true; }
           bool write(std::string_view piece) override { bytes += piece; return true; }
         } sink;
         auto read = client.download_to("v2/index.json", sink);
         return read && *read && sink.bytes == "index";
       }},
      {"delete", "DELETE", "/drive/v3/files/*",
       [](GoogleDriveBackend& client) { return client.delete_object("v2/index.json").has_value(); }},
      {"usage walk", "GET", "/drive/v3/files",
       [](GoogleDriveBackend& client) {
         auto used = client.storage_usage();
         return used && *used == 5;
       }},
  };
  struct Refusal {
    int status;
    std::string reason;
  };
  for (const Refusal refusal : {Refusal{403, "userRateLimitExceeded"}, Refusal{403, "rateLimitExceeded"},
                                Refusal{429, "rateLimitExceeded"}}) {
    for (const auto& road : roads) {
      SCOPED_TRACE(road.name + ", " + std::to_string(refusal.status) + " " + refusal.reason);
      ProviderRig rig;
      GoogleDriveFake drive;
      const std::string root = drive.add_folder("TessalineBackups");
      drive.add_file("index.json", drive.add_folder("v2", root), "index");
      drive.inject(testing::drive_rate_limit(road.method, road.path, refusal.status, refusal.reason).repeated(2));
      GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
      EXPECT_TRUE(road.run(client));
      EXPECT_EQ(rig.waits(), (std::vector<double>{1, 2}));
    }
  }
}

TEST(GoogleDrive, ARateLimitThatStaysEndsWithItsReasonAndIsNotRepeatedAgain) {
  ProviderRig rig;
  GoogleDriveFake drive;
  drive.inject(testing::drive_rate_limit("GET", "/drive/v3/files").repeated(0));
  GoogleDriveBackend client(testing::fake_access(), rig.config(drive));
  auto read = client.download("index.json");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message,
            "Google Drive folder search failed: HTTP 403: userRateLimitExceeded: User Rate Limit Exceeded");
  EXPECT_EQ(read.error().status, 403);
  EXPECT_TRUE(is_retryable_provider_error(read.error()));
  EXPECT_TRUE(read.error().retried);  // the client already waited it out
  EXPECT_EQ(searches(drive), 5u);
  EXPECT_EQ(rig.waits(), (std::vector<double>{1, 2, 4, 8}));

  // A 403 for another reason is final at once.
  GoogleDriveFake refusing;
  refusing.inject(ProviderFault::reply(
      "GET", "/drive/v3/files", 403,
      R"({"error":{"code":403,"message":"Forbidden","errors":[{"domain":"global","reason":"forbidden","message":"Forbidden"}]}})"));
  ProviderRig other;
  GoogleDriveBackend refused(testing::fake_access(), other.config(refusing));
  auto denied = refused.download("index.json");
  ASSERT_FALSE(denied);
  EXPECT_FALSE(denied.error().retried);
  EXPECT_FALSE(is_retryable_provider_error(denied.error()));
  EXPECT_EQ(searches(refusing), 1u);
  EXPECT_TRUE(other.waits().empty());
}

// FileList: "If nextPageToken is populated, then this list may be incomplete and an additional
// page of results should be fetched" (Drive API v3 files.list). A file behind empty pages exists.
TEST(GoogleDrive, SearchesFollowTheNextPageTokenPastEmptyPages) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups");
  const std::string v2 = drive.add_folder("v2", root);
  drive.add_file("index.json", v2, "index");
  drive.set_leading_empty_pages(2);
  GoogleDriveBackend client(testing::fake_access(), rig.config(drive));

  auto read = client.download("v2/index.json");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->value_or(""), "index");
  ASSERT_TRUE(client.upload("v2/other.json", std::string("o"), "application/json"));
  EXPECT_EQ(drive.named("TessalineBackups").size(), 1u);  // no twin folders
  EXPECT_EQ(drive.named("v2").size(), 1u);
  const auto first = of(drive, "GET", "/drive/v3/files").at(0);
  EXPECT_EQ(first.query_value("fields"), "nextPageToken,files(id,createdTime)");
  EXPECT_EQ(of(drive, "GET", "/drive/v3/files").at(1).query_value("pageToken"), "e1");

  // A missing file is missing only after the last page; a token that comes back is an error.
  auto missing = client.download("v2/none.json");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  drive.set_leading_empty_pages(0);
  drive.repeat_page_token(v2);
  drive.set_page_size_cap(1);
  GoogleDriveBackend looping(testing::fake_access(root), rig.config(drive));
  auto looped = looping.download("v2/none.json");
  ASSERT_FALSE(looped);
  EXPECT_NE(looped.error().message.find("repeated a result page"), std::string::npos) << looped.error().message;
}

// The resumable upload guide has a lost chunk resumed after asking for the session's state; it
// sets no rule against a chunk that starts before the bytes the session holds. When that state
// request fails too, the chunk goes again from where it started.
TEST(GoogleDrive, AChunkSentAgainOverBytesTheSessionHoldsAddsOnlyTheRest) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups");
  ProviderConfig config = rig.config(drive);
  config.google_drive = {1u << 10, 256u * 1024};
  GoogleDriveBackend client(testing::fake_access(root), config);
  std::string bytes(2 * 256 * 1024 + 100, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  drive.inject(ProviderFault::dropped("PUT", "/upload/drive/v3/files", ProviderFault::Drop::after_store).at(2));
  drive.inject(ProviderFault::reply("PUT", "/upload/drive/v3/files", 503).at(3));  // the state request
  auto sent = client.upload("big.bin", bytes, "application/zip");
  ASSERT_TRUE(sent) << sent.error().message;
  EXPECT_EQ(drive.content_at("TessalineBackups/big.bin"), bytes);
  const auto puts = of(drive, "PUT", "/upload/drive/v3/files");
  ASSERT_EQ(puts.size(), 5u);
  EXPECT_EQ(puts[1].header("content-range"), puts[3].header("content-range"));  // the same chunk again

  // A chunk that would leave a gap is still refused.
  http::Client http;
  http::Request open = http::post(drive.url("/upload/drive/v3/files?uploadType=resumable")).bearer("test-access-token");
  open.header("X-Upload-Content-Length", std::to_string(2 * 256 * 1024));
  open.json(Json{{"name", "gap.bin"}, {"parents", Json::array({root})}});
  auto opened = http.send(open);
  ASSERT_TRUE(opened && opened->header("location"));
  http::Request gap = http::put(std::string(*opened->header("location")));
  gap.header("Content-Range", fmt::format("bytes {}-{}/{}", 256 * 1024, 2 * 256 * 1024 - 1, 2 * 256 * 1024));
  gap.header("Content-Type", "");
  gap.body = std::string(256 * 1024, 'g');
  auto refused = http.send(gap);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
}

std::vector<testing::DriveItem> live(const GoogleDriveFake& drive, const std::string& name) {
  std::vector<testing::DriveItem> out;
  for (auto& item : drive.named(name))
    if (!item.trashed) out.push_back(item);
  return out;
}

// The per-process folder lock does not hold another device: a folder it made while this one made
// the same is found after the creation, and the older one is used by both.
TEST(GoogleDrive, AFolderAnotherDeviceMadeMeanwhileIsTheOneUsed) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups");
  GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
  auto creating = drive.hold({"POST", "/drive/v3/files", "v2"});
  ProviderStatus sent;
  std::thread upload([&] { sent = client.upload("v2/x.json", std::string("x"), "application/json"); });
  creating->wait_reached();
  const std::string theirs = drive.add_folder("v2", root);
  creating->release();
  upload.join();
  ASSERT_TRUE(sent) << sent.error().message;
  ASSERT_EQ(live(drive, "v2").size(), 1u);
  EXPECT_EQ(live(drive, "v2")[0].id, theirs);
  EXPECT_EQ(drive.content_at("TessalineBackups/v2/x.json"), "x");
}

// Twins left from before (two devices, each with its own folder): what the newer holds goes into
// the older, which alone stays.
TEST(GoogleDrive, TwinFoldersFoundAreMergedIntoTheOldest) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups");
  const std::string older = drive.add_folder("v2", root);
  const std::string newer = drive.add_folder("v2", root);
  drive.add_file("a.json", older, "a");
  drive.add_file("b.json", newer, "b");
  GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
  auto b = client.download("v2/b.json");
  ASSERT_TRUE(b && *b) << (b ? "" : b.error().message);
  EXPECT_EQ(**b, "b");
  ASSERT_EQ(live(drive, "v2").size(), 1u);
  EXPECT_EQ(live(drive, "v2")[0].id, older);
  EXPECT_EQ(drive.item(live(drive, "b.json").at(0).id)->parents, std::vector<std::string>{older});
  EXPECT_EQ(drive.content_at("TessalineBackups/v2/a.json"), "a");
}

// A file that must not exist yet but that another device made meanwhile: the one made here goes
// and the write is a conflict. Twins found on reading come along, and go when asked.
TEST(GoogleDrive, ConditionalMakingMeetsTheOtherDevicesFileAndTwinsAreReadThenRemoved) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups");
  const std::string v2 = drive.add_folder("v2", root);
  GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
  auto making = drive.hold({"POST", "/upload/drive/v3/files", "index.json"});
  ProviderResult<ConditionalUpload> made;
  std::thread upload([&] { made = client.upload_if("v2/index.json", std::string("mine"), "application/json", std::nullopt); });
  making->wait_reached();
  drive.add_file("index.json", v2, "theirs");
  making->release();
  upload.join();
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_TRUE(made->conflict);
  ASSERT_EQ(live(drive, "index.json").size(), 1u);
  EXPECT_EQ(drive.content_at("TessalineBackups/v2/index.json"), "theirs");

  drive.add_file("index.json", v2, "a twin");
  auto read = client.download_versioned("v2/index.json", 1 << 20);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->bytes, "theirs");
  EXPECT_TRUE(read->version);
  EXPECT_EQ(read->twins, std::vector<std::string>{"a twin"});
  ASSERT_TRUE(client.remove_twins("v2/index.json"));
  ASSERT_EQ(live(drive, "index.json").size(), 1u);
  EXPECT_EQ(drive.content_at("TessalineBackups/v2/index.json"), "theirs");
}

// Drive cannot refuse a stale update; what the update replaced is told by the file's revisions,
// and its bytes can be read back.
TEST(GoogleDrive, WhatAnUpdateReplacedIsToldByTheRevisions) {
  ProviderRig rig;
  GoogleDriveFake drive;
  GoogleDriveBackend mine(testing::fake_access(), rig.config(drive));
  GoogleDriveBackend theirs(testing::fake_access(), rig.config(drive));
  auto made = mine.upload_if("v2/index.json", std::string("one"), "application/json", std::nullopt);
  ASSERT_TRUE(made && !made->conflict && made->version);
  auto first = mine.version_before("v2/index.json", *made->version);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_FALSE(*first);  // that write made the file

  ASSERT_TRUE(theirs.upload("v2/index.json", std::string("two"), "application/json"));
  auto other = theirs.download_versioned("v2/index.json", 1 << 20);
  ASSERT_TRUE(other && other->version);
  auto stale = mine.upload_if("v2/index.json", std::string("three"), "application/json", made->version);
  ASSERT_TRUE(stale && !stale->conflict && stale->version);
  auto replaced = mine.version_before("v2/index.json", *stale->version);
  ASSERT_TRUE(replaced && *replaced);
  EXPECT_EQ(**replaced, *other->version);
  EXPECT_NE(**replaced, *made->version);
  auto bytes = mine.download_version("v2/index.json", **replaced);
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(*bytes, std::optional<std::string>("two"));
}

// A search the service keeps answering with empty pages, each with a new token, is given up
// with a sentence instead of running for ever.
TEST(GoogleDrive, ASearchOfEmptyPagesWithoutEndIsGivenUp) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups");
  drive.set_leading_empty_pages(100'000);
  GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
  auto read = client.download("index.json");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message,
            "Google Drive find file failed: Google Drive kept answering the listing with more pages. Please try again.");
  EXPECT_LE(searches(drive), 100u);
}

// The searches by name, and the listings of a folder's files, among the queries the fake got.
std::size_t name_searches(const GoogleDriveFake& drive) {
  std::size_t out = 0;
  for (const auto& query : drive.queries()) out += query.starts_with("name='");
  return out;
}

std::vector<std::string> listings(const GoogleDriveFake& drive) {
  std::vector<std::string> out;
  for (const auto& request : of(drive, "GET", "/drive/v3/files"))
    if (request.query_value("q").value_or("").find("mimeType != ") != std::string::npos) out.push_back(request.target);
  return out;
}

// A first backup stores thousands of files in "versions" and in each category folder: their
// names are not searched for one by one. Once a few were, the folder is listed, page after page,
// and the names it lacks are made without a search; those it holds (another device's, on any
// page) are updated, never made twice.
TEST(GoogleDrive, ManyFilesOfOneFolderCostOneListingNotASearchEach) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups");
  const std::string versions = drive.add_folder("versions", root);
  for (int i = 0; i < 10; ++i) drive.add_file(fmt::format("old{}.zip", i), versions, "theirs");
  drive.set_page_size_cap(4);  // the listing comes in pages
  GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
  for (int i = 0; i < 60; ++i)
    ASSERT_TRUE(client.upload(fmt::format("versions/new{}.zip", i), fmt::format("n{}", i), "application/zip"));
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(client.upload(fmt::format("versions/old{}.zip", i), std::string("mine"), "application/zip"));

  // "versions" and the first 16 names were searched for, then the folder's 26 files listed in
  // pages of 4; nothing was searched after.
  EXPECT_EQ(name_searches(drive), 17u);
  const auto listed = listings(drive);
  ASSERT_EQ(listed.size(), 7u);
  EXPECT_NE(listed[0].find("&pageSize=1000"), std::string::npos) << listed[0];
  EXPECT_NE(listed[0].find("files(id,name,createdTime)"), std::string::npos) << listed[0];
  for (std::size_t page = 1; page < listed.size(); ++page)
    EXPECT_NE(listed[page].find("&pageToken="), std::string::npos) << listed[page];
  for (int i = 0; i < 60; ++i) {
    const auto made = live(drive, fmt::format("new{}.zip", i));
    ASSERT_EQ(made.size(), 1u) << i;
    EXPECT_EQ(made[0].content, fmt::format("n{}", i));
  }
  for (int i = 0; i < 10; ++i) {
    const auto updated = live(drive, fmt::format("old{}.zip", i));
    ASSERT_EQ(updated.size(), 1u) << i;
    EXPECT_EQ(updated[0].content, "mine");
  }
  EXPECT_EQ(of(drive, "POST", "/upload/drive/v3/files").size(), 60u);
}

// Another device may store a name after this object listed the folder. A read of a name the
// listing lacks searches for it; content stored on the listing's word is looked at again before
// the next document is written, and where the other device's file came first, it stands and the
// twin made here goes: the key names one file. A copy to a category key and a delete do the same.
TEST(GoogleDrive, AFileAnotherDeviceStoredAfterTheListingIsFoundAndNoTwinStays) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups");
  const std::string versions = drive.add_folder("versions", root);
  const std::string packs = drive.add_folder("resource_packs", root);
  GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
  for (int i = 0; i < 17; ++i)
    ASSERT_TRUE(client.upload(fmt::format("versions/a{}.zip", i), std::string("a"), "application/zip"));
  for (int i = 0; i < 17; ++i)
    ASSERT_TRUE(client.copy_object("versions/a0.zip", fmt::format("resource_packs/P{}.mcpack", i)));
  ASSERT_EQ(listings(drive).size(), 2u);  // both folders listed

  // Stored by the other device only now.
  const std::string read_theirs = drive.add_file("read.zip", versions, "read");
  const std::string stored_theirs = drive.add_file("h.zip", versions, "same bytes");
  const std::string copied_theirs = drive.add_file("Q.mcpack", packs, "their copy");
  auto read = client.download("versions/read.zip");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->value_or(""), "read");
  ASSERT_TRUE(client.upload("versions/read.zip", std::string("read"), "application/zip"));  // found: updated
  EXPECT_EQ(live(drive, "read.zip").size(), 1u);

  ASSERT_TRUE(client.upload("versions/h.zip", std::string("same bytes"), "application/zip"));
  ASSERT_TRUE(client.copy_object("versions/h.zip", "resource_packs/Q.mcpack"));
  EXPECT_EQ(live(drive, "h.zip").size(), 2u);  // made on the listing's word
  ASSERT_TRUE(client.upload("v2/manifests/s.json", std::string("{}"), "application/json"));
  for (const auto& [name, theirs] : {std::pair{"h.zip", stored_theirs}, std::pair{"Q.mcpack", copied_theirs}}) {
    const auto left = live(drive, name);
    ASSERT_EQ(left.size(), 1u) << name;
    EXPECT_EQ(left[0].id, theirs) << name;
  }
  // The key names their file from then on.
  ASSERT_TRUE(client.upload("versions/h.zip", std::string("same bytes, again"), "application/zip"));
  EXPECT_EQ(drive.item(stored_theirs)->content, "same bytes, again");
  EXPECT_EQ(live(drive, "h.zip").size(), 1u);

  // Twins the listing shows go with the key, else the older one would be read as the key.
  const std::string twin = drive.add_file("a3.zip", versions, "twin");
  GoogleDriveBackend fresh(testing::fake_access(root), rig.config(drive));
  for (int i = 0; i < 17; ++i) ASSERT_TRUE(fresh.download(fmt::format("versions/a{}.zip", i)));
  ASSERT_TRUE(fresh.delete_object("versions/a3.zip"));
  EXPECT_TRUE(live(drive, "a3.zip").empty());
  auto gone = fresh.download("versions/a3.zip");
  ASSERT_TRUE(gone);
  EXPECT_FALSE(*gone);
}

// Ids this object knew may go while it works (another device's copy replaces a category file,
// its retention deletes one): a read or a copy that meets the gone id looks the name up again.
TEST(GoogleDrive, AKnownFileThatWentIsLookedForAgain) {
  ProviderRig rig;
  GoogleDriveFake drive;
  const std::string root = drive.add_folder("TessalineBackups");
  const std::string packs = drive.add_folder("resource_packs", root);
  for (int i = 0; i < 20; ++i) drive.add_file(fmt::format("P{}.mcpack", i), packs, "old");
  GoogleDriveBackend client(testing::fake_access(root), rig.config(drive));
  for (int i = 0; i < 17; ++i) ASSERT_TRUE(client.download(fmt::format("resource_packs/P{}.mcpack", i)));
  ASSERT_EQ(listings(drive).size(), 1u);

  // Replaced by another device after the listing: a new file of the name, the listed one gone.
  http::Client http;
  for (const std::string name : {"P18.mcpack", "P19.mcpack"}) {
    const std::string listed = live(drive, name).at(0).id;
    drive.add_file(name, packs, "new");
    auto removed = http.send(http::del(drive.url("/drive/v3/files/" + listed)).bearer("test-access-token"));
    ASSERT_TRUE(removed && removed->status == 204);
  }
  auto read = client.download("resource_packs/P18.mcpack");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->value_or("none"), "new");
  ASSERT_TRUE(client.copy_object("resource_packs/P19.mcpack", "resource_packs/Copy.mcpack"));
  EXPECT_EQ(drive.content_at("TessalineBackups/resource_packs/Copy.mcpack"), "new");
}

}  // namespace
}  // namespace tessaline::backup
