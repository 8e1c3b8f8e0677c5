#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>

#include "backup/providers/dropbox.hpp"
#include "fakes/dropbox_fake.hpp"
#include "provider_rig.hpp"

namespace tessaline::backup {
namespace {

using testing::DropboxFake;
using testing::ProviderFault;
using testing::ProviderRig;
using testing::Reply;

struct DropboxRig {
  ProviderRig rig;
  DropboxFake dropbox;
  DropboxBackend client{testing::fake_access(), rig.config(dropbox)};
};

const std::string kNotFound = R"({"error_summary":"path/not_found/..","error":{".tag":"path","path":{".tag":"not_found"}}})";

TEST(Dropbox, UploadSendsTheCommitArgumentAndOctetStream) {
  DropboxRig t;
  ASSERT_TRUE(t.client.upload("\\a", std::string("bytes"), "application/json"));
  const auto request = t.dropbox.requests().back();
  EXPECT_EQ(request.path, "/2/files/upload");
  EXPECT_EQ(request.header("dropbox-api-arg"), R"({"autorename":false,"mode":"overwrite","mute":true,"path":"/TessalineBackups/a"})");
  EXPECT_EQ(request.header("content-type"), "application/octet-stream");
  EXPECT_EQ(request.header("authorization"), "Bearer test-access-token");
  EXPECT_EQ(request.body, "bytes");
  EXPECT_EQ(t.dropbox.content_at("/TessalineBackups/a"), "bytes");

  // A space or "#" stays as it is inside the JSON string.
  ASSERT_TRUE(t.client.upload("/v2/my #1.json", std::string("x"), "application/json"));
  EXPECT_EQ(t.dropbox.requests().back().header("dropbox-api-arg"),
            R"({"autorename":false,"mode":"overwrite","mute":true,"path":"/TessalineBackups/v2/my #1.json"})");
}

TEST(Dropbox, NonAsciiKeysTravelEscapedInTheHeaderOnly) {
  DropboxRig t;
  ASSERT_TRUE(t.client.upload("Caf\xC3\xA9/\xC3\x84.json", std::string("x"), "application/json"));
  EXPECT_EQ(t.dropbox.requests().back().header("dropbox-api-arg"),
            R"({"autorename":false,"mode":"overwrite","mute":true,"path":"/TessalineBackups/Caf\u00e9/\u00c4.json"})");
  EXPECT_EQ(t.dropbox.file_paths(), std::vector<std::string>{"/TessalineBackups/Caf\xC3\xA9/\xC3\x84.json"});
  auto back = t.client.download("Caf\xC3\xA9/\xC3\x84.json");
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->value_or(""), "x");
  // The JSON body of the API host keeps the characters.
  ASSERT_TRUE(t.client.delete_object("Caf\xC3\xA9/\xC3\x84.json"));
  EXPECT_EQ(t.dropbox.requests().back().body, "{\"path\":\"/TessalineBackups/Caf\xC3\xA9/\xC3\x84.json\"}");
  EXPECT_TRUE(t.dropbox.file_paths().empty());

  EXPECT_EQ(dropbox_arg_header({{"path", "\x7F\xF0\x9F\x98\x80%"}}), R"({"path":"\u007f\ud83d\ude00\u0025"})");

  // Raw UTF-8 in the header is what the service refuses.
  auto raw = http::Client().send(http::post(t.dropbox.url("/2/files/upload"))
                                     .bearer(testing::kFakeAccessToken)
                                     .header("Content-Type", "application/octet-stream")
                                     .header("Dropbox-API-Arg", "{\"path\":\"/Caf\xC3\xA9\"}"));
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->status, 400);
}

TEST(Dropbox, DownloadAndDeleteRequests) {
  DropboxRig t;
  t.dropbox.put_file("/TessalineBackups/v2/index.json", "{}");
  auto found = t.client.download("v2/INDEX.json");
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_EQ(found->value_or(""), "{}");
  const auto download = t.dropbox.requests().back();
  EXPECT_EQ(download.header("dropbox-api-arg"), R"({"path":"/TessalineBackups/v2/INDEX.json"})");
  EXPECT_FALSE(download.header("content-type"));
  EXPECT_TRUE(download.body.empty());

  ASSERT_TRUE(t.client.delete_object("v2/index.json"));
  const auto removal = t.dropbox.requests().back();
  EXPECT_EQ(removal.path, "/2/files/delete_v2");
  EXPECT_EQ(removal.header("content-type"), "application/json");
  EXPECT_EQ(removal.body, R"({"path":"/TessalineBackups/v2/index.json"})");
  EXPECT_FALSE(t.dropbox.content_at("/TessalineBackups/v2/index.json"));
}

TEST(Dropbox, ConflictAnswersAreNotFoundOrTheirOwnDetail) {
  struct Case {
    std::string name;
    int status;
    std::string body;
    std::optional<ProviderError> download;  // none: no object
    std::optional<ProviderError> deletion;  // none: success
  };
  const std::vector<Case> cases = {
      {"not found", 409, kNotFound, std::nullopt, std::nullopt},
      {"conflict", 409, R"({"error_summary":"path_lookup/locked/..","error":{".tag":"path_lookup"}})",
       ProviderError{"path_lookup/locked/..", 409, std::nullopt}, ProviderError{"path_lookup/locked/..", 409, std::nullopt}},
      {"empty 409", 409, "", ProviderError{"HTTP 409", 409, std::nullopt}, ProviderError{"HTTP 409", 409, std::nullopt}},
      {"500", 500, R"({"error_summary":"internal"})", ProviderError{"Dropbox download failed: HTTP 500", 500, std::nullopt},
       ProviderError{"Dropbox delete failed: HTTP 500", 500, std::nullopt}},
  };
  for (const auto& c : cases) {
    DropboxRig t;
    t.dropbox.inject(ProviderFault::reply("POST", "/2/files/download", c.status, c.body));
    t.dropbox.inject(ProviderFault::reply("POST", "/2/files/delete_v2", c.status, c.body));
    auto downloaded = t.client.download("x.json");
    auto deleted = t.client.delete_object("x.json");
    if (c.download) {
      ASSERT_FALSE(downloaded) << c.name;
      EXPECT_EQ(downloaded.error(), *c.download) << c.name;
    } else {
      ASSERT_TRUE(downloaded) << c.name;
      EXPECT_FALSE(*downloaded) << c.name;
    }
    if (c.deletion) {
      ASSERT_FALSE(deleted) << c.name;
      EXPECT_EQ(deleted.error(), *c.deletion) << c.name;
    } else {
      EXPECT_TRUE(deleted) << c.name;
    }
  }
}

TEST(Dropbox, UploadRefusalsCarryTheirDetail) {
  DropboxRig t;
  t.dropbox.inject(ProviderFault::reply(
      "POST", "/2/files/upload", 409,
      R"({"error_summary":"path/insufficient_space/...","error":{".tag":"path","reason":{".tag":"insufficient_space"}}})"));
  auto full = t.client.upload("a", std::string("x"), "application/octet-stream");
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), (ProviderError{"Dropbox upload failed: HTTP 409: path/insufficient_space/...", 409, std::nullopt}));
  t.dropbox.inject(ProviderFault::reply("POST", "/2/files/upload", 400, "Error in call to API function", "text/plain"));
  auto bad = t.client.upload("a", std::string("x"), "application/octet-stream");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "Dropbox upload failed: HTTP 400");
}

TEST(Dropbox, DeleteAllBackupsRemovesTheRootFolder) {
  DropboxRig t;
  EXPECT_TRUE(t.client.delete_all_backups());  // none there: not_found is success
  EXPECT_EQ(t.dropbox.requests().back().body, R"({"path":"/TessalineBackups"})");
  t.dropbox.put_file("/TessalineBackups/v2/index.json", "{}");
  t.dropbox.put_file("/Other/keep.txt", "k");
  ASSERT_TRUE(t.client.delete_all_backups());
  EXPECT_EQ(t.dropbox.file_paths(), std::vector<std::string>{"/Other/keep.txt"});
  t.dropbox.inject(ProviderFault::reply("POST", "/2/files/delete_v2", 503));
  auto failed = t.client.delete_all_backups();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Dropbox backup delete failed: HTTP 503");
}

TEST(Dropbox, ARootWithTooManyFilesIsDeletedInBatchesThroughTheirJobs) {
  DropboxRig t;
  // 1001 files: two batches, the first of 1000 entries.
  for (int i = 0; i < 1001; ++i) t.dropbox.put_file(fmt::format("/TessalineBackups/v2/items/{:04d}.tsl", i), "x");
  t.dropbox.put_file("/Other/keep.txt", "k");
  t.dropbox.set_delete_file_limit(500);
  t.dropbox.set_batch_checks_in_progress(2);
  t.dropbox.set_page_size(400);

  // The fake refuses the one deletion as the service does.
  auto refused = http::Client().send(http::post(t.dropbox.url("/2/files/delete_v2"))
                                         .bearer(testing::kFakeAccessToken)
                                         .json(Json{{"path", "/TessalineBackups"}}));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 409);
  EXPECT_EQ(json::parse_text(refused->body).value_or(Json())["error"][".tag"], "too_many_files") << refused->body;
  t.dropbox.clear_requests();

  auto deleted = t.client.delete_all_backups();
  ASSERT_TRUE(deleted) << deleted.error().message;
  EXPECT_EQ(t.dropbox.file_paths(), std::vector<std::string>{"/Other/keep.txt"});
  const auto launches = t.dropbox.requests("POST", "/2/files/delete_batch");
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_EQ(launches[0].json()["entries"].size(), 1000u);
  EXPECT_EQ(launches[0].json()["entries"][0], (Json{{"path", "/tessalinebackups/v2/items/0000.tsl"}}));
  EXPECT_EQ(launches[1].json()["entries"].size(), 1u);
  // Each job: asked at once, then twice more after a pause while it is in progress.
  EXPECT_EQ(t.dropbox.requests("POST", "/2/files/delete_batch/check").size(), 6u);
  EXPECT_EQ(t.rig.waits().size(), 4u);
  // The root goes last, with only folders left in it.
  const auto deletions = t.dropbox.requests("POST", "/2/files/delete_v2");
  ASSERT_EQ(deletions.size(), 2u);
  EXPECT_EQ(deletions.back().body, R"({"path":"/TessalineBackups"})");

  // A job that fails names its reason.
  for (int i = 0; i < 3; ++i) t.dropbox.put_file(fmt::format("/TessalineBackups/{}.tsl", i), "x");
  t.dropbox.set_delete_file_limit(1);
  t.dropbox.inject(ProviderFault::reply("POST", "/2/files/delete_batch/check", 200,
                                        R"({".tag":"failed","failed":{".tag":"too_many_write_operations"}})"));
  auto failed = t.client.delete_all_backups();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Dropbox backup delete failed: the deletion job ended with failed");
}

TEST(Dropbox, StorageUsageCountsFilesOverEveryPage) {
  DropboxRig t;
  t.dropbox.put_file("/TessalineBackups/a.bin", std::string(10, 'a'));
  t.dropbox.put_file("/TessalineBackups/sub/b.bin", std::string(20, 'b'));
  t.dropbox.put_file("/Elsewhere/c.bin", std::string(40, 'c'));
  t.dropbox.add_deleted_entry("/TessalineBackups/old.bin");
  t.dropbox.set_page_size(2);
  t.dropbox.clear_requests();
  EXPECT_EQ(t.client.storage_usage(), 30u);

  const auto requests = t.dropbox.requests();
  ASSERT_EQ(requests.size(), 3u);  // root folder, a.bin, sub, sub/b.bin, the deleted entry: three pages
  EXPECT_EQ(requests[0].path, "/2/files/list_folder");
  EXPECT_EQ(requests[0].body, R"({"limit":2000,"path":"/TessalineBackups","recursive":true})");
  EXPECT_EQ(requests[1].path, "/2/files/list_folder/continue");
  EXPECT_TRUE(requests[1].body.starts_with(R"({"cursor":"AAFakeCursor)")) << requests[1].body;
}

TEST(Dropbox, StorageUsageEdges) {
  {
    DropboxRig t;  // no root folder
    EXPECT_EQ(t.client.storage_usage(), 0u);
  }
  {
    DropboxRig t;
    t.dropbox.server().on("POST", "/2/files/list_folder",
                          Reply::json(200, {{"entries", Json::array({{{".tag", "file"}, {"size", 7}}})}, {"has_more", true}}));
    EXPECT_EQ(t.client.storage_usage(), 7u);  // more, but no cursor: the listing ends
    EXPECT_EQ(t.dropbox.requests().size(), 1u);
  }
  {
    DropboxRig t;
    t.dropbox.server().on("POST", "/2/files/list_folder",
                          Reply::json(200, {{"entries", Json::array()}, {"has_more", true}, {"cursor", "c1"}}));
    t.dropbox.server().on("POST", "/2/files/list_folder/continue", Reply::text(409, kNotFound, "application/json"));
    auto failed = t.client.storage_usage();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), (ProviderError{"path/not_found/..", 409, std::nullopt}));
  }
  {
    DropboxRig t;
    t.dropbox.inject(ProviderFault::reply("POST", "/2/files/list_folder", 500));
    auto failed = t.client.storage_usage();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "Dropbox storage usage list failed: HTTP 500");
  }

  const DropboxListPage read = read_dropbox_list_page(Json::parse(R"({
    "entries": [{".tag": "file", "size": 10}, {".tag": "file", "size": 2.5}, {".tag": "file", "size": -1},
                {".tag": "file", "size": "4"}, {".tag": "folder", "size": 9}, {".tag": "deleted"}, {"size": 5}, 7],
    "has_more": "yes", "cursor": 5})"));
  EXPECT_EQ(read.file_bytes, 10u);
  EXPECT_FALSE(read.has_more);
  EXPECT_FALSE(read.cursor);
}

TEST(Dropbox, CopyReplacesTheCategoryFileWithoutSendingTheBytes) {
  DropboxRig t;
  t.dropbox.put_file("/TessalineBackups/versions/h1.mcpack", "first");
  t.dropbox.put_file("/TessalineBackups/resource_packs/P.mcpack", "old");
  auto copied = t.client.copy_object("versions/h1.mcpack", "resource_packs/P.mcpack");
  ASSERT_TRUE(copied) << copied.error().message;
  const auto copy = t.dropbox.requests().back();
  EXPECT_EQ(copy.path, "/2/files/copy_v2");
  EXPECT_EQ(copy.body,
            R"({"autorename":false,"from_path":"/TessalineBackups/versions/h1.mcpack","to_path":"/TessalineBackups/resource_packs/P.mcpack"})");
  EXPECT_EQ(t.dropbox.content_at("/TessalineBackups/resource_packs/P.mcpack"), "first");
  EXPECT_TRUE(t.dropbox.requests("POST", "/2/files/upload").empty());
  EXPECT_EQ(t.dropbox.copies(), 1);
  // The key named a file: refused as a conflict, that file deleted, the copy made again.
  EXPECT_EQ(t.dropbox.requests("POST", "/2/files/copy_v2").size(), 2u);
  EXPECT_EQ(t.dropbox.requests("POST", "/2/files/delete_v2").size(), 1u);

  // A key that names nothing yet, as every one of a first backup: the copy alone.
  t.dropbox.clear_requests();
  ASSERT_TRUE(t.client.copy_object("versions/h1.mcpack", "resource_packs/New.mcpack"));
  ASSERT_EQ(t.dropbox.requests().size(), 1u);
  EXPECT_EQ(t.dropbox.requests()[0].path, "/2/files/copy_v2");
  EXPECT_EQ(t.dropbox.content_at("/TessalineBackups/resource_packs/New.mcpack"), "first");

  // A missing source: the service's own refusal.
  auto missing = t.client.copy_object("versions/none.mcpack", "resource_packs/Q.mcpack");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().status, 409);
  EXPECT_NE(missing.error().message.find("from_lookup/not_found"), std::string::npos) << missing.error().message;
}

// too_many_write_operations: "There are too many write operations in user's Dropbox. Please
// retry this request." (Dropbox API v2, WriteError of files/upload and DeleteError of
// files/delete_v2; UploadSessionFinishError of upload_session/finish). A 409 to wait out.
TEST(Dropbox, TooManyWriteOperationsIsWaitedOutOnEveryWrite) {
  struct Road {
    std::string name;
    std::string path;
    std::function<bool(DropboxBackend&)> run;
    std::function<bool(const DropboxFake&)> done;
  };
  const std::string big(3u << 20, 'b');
  const std::vector<Road> roads = {
      {"upload", "/2/files/upload",
       [](DropboxBackend& client) { return client.upload("a.json", std::string("a"), "application/json").has_value(); },
       [](const DropboxFake& fake) { return fake.content_at("/TessalineBackups/a.json") == "a"; }},
      {"session finish", "/2/files/upload_session/finish",
       [&](DropboxBackend& client) { return client.upload("big.bin", big, "application/zip").has_value(); },
       [&](const DropboxFake& fake) { return fake.content_at("/TessalineBackups/big.bin") == big; }},
      {"delete", "/2/files/delete_v2",
       [](DropboxBackend& client) { return client.delete_object("old.json").has_value(); },
       [](const DropboxFake& fake) { return !fake.content_at("/TessalineBackups/old.json"); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    ProviderRig rig;
    DropboxFake dropbox;
    dropbox.put_file("/TessalineBackups/old.json", "old");
    dropbox.inject(testing::dropbox_too_many_write_operations("POST", road.path).repeated(2));
    ProviderConfig config = rig.config(dropbox);
    config.dropbox = {1u << 20, 1u << 20};
    DropboxBackend client(testing::fake_access(), config);
    EXPECT_TRUE(road.run(client));
    EXPECT_TRUE(road.done(dropbox));
    EXPECT_EQ(rig.waits(), (std::vector<double>{1, 2}));
  }

  // One that stays ends the write with its reason, already repeated.
  ProviderRig rig;
  DropboxFake dropbox;
  dropbox.inject(testing::dropbox_too_many_write_operations("POST", "/2/files/upload").repeated(0));
  DropboxBackend client(testing::fake_access(), rig.config(dropbox));
  auto refused = client.upload("a.json", std::string("a"), "application/json");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Dropbox upload failed: HTTP 409: path/too_many_write_operations/..");
  EXPECT_TRUE(refused.error().retried);
  EXPECT_EQ(dropbox.requests("POST", "/2/files/upload").size(), 5u);
}

// A finish whose reply was lost has committed the session; sent again it is told "closed" ("You
// are attempting to append data to an upload session that has already been closed (i.e.
// committed)", UploadSessionLookupError). The file's content_hash (Dropbox's content hash: 4 MiB
// blocks) then tells whether the committed bytes are these.
TEST(Dropbox, AFinishSentAgainAfterALostReplyIsDoneWhenTheStoredHashMatches) {
  std::string bytes((4u << 20) + 1000, 0);  // two hash blocks
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 977);
  struct Case {
    std::string name;
    std::optional<std::string> listed_hash;  // what get_metadata says instead of the truth
    std::size_t sessions;
  };
  for (const Case& c : {Case{"the same bytes", std::nullopt, 1}, Case{"other bytes", std::string(64, 'a'), 2}}) {
    SCOPED_TRACE(c.name);
    ProviderRig rig;
    DropboxFake dropbox;
    dropbox.inject(
        ProviderFault::dropped("POST", "/2/files/upload_session/finish", ProviderFault::Drop::after_store));
    if (c.listed_hash)
      dropbox.inject(ProviderFault::reply("POST", "/2/files/get_metadata", 200,
                                          Json{{".tag", "file"}, {"content_hash", *c.listed_hash}}.dump()));
    ProviderConfig config = rig.config(dropbox);
    config.dropbox = {1u << 20, 2u << 20};
    DropboxBackend client(testing::fake_access(), config);
    auto sent = client.upload("big.bin", bytes, "application/zip");
    ASSERT_TRUE(sent) << sent.error().message;
    EXPECT_EQ(dropbox.content_at("/TessalineBackups/big.bin"), bytes);
    const auto finishes = dropbox.requests("POST", "/2/files/upload_session/finish");
    ASSERT_GE(finishes.size(), 2u);
    EXPECT_NE(finishes[1].body, "");  // the same finish again, answered "closed"
    EXPECT_EQ(dropbox.requests("POST", "/2/files/get_metadata").size(), 1u);
    EXPECT_EQ(dropbox.requests("POST", "/2/files/upload_session/start").size(), c.sessions);
  }
  // The fake's hash is Dropbox's: the client's own reckoning of the same bytes agrees.
  DropboxFake dropbox;
  dropbox.put_file("/x.bin", bytes);
  http::Client http;
  auto listed = http.send(http::post(dropbox.url("/2/files/get_metadata"))
                              .bearer("test-access-token")
                              .json(Json{{"path", "/x.bin"}}));
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->json()->value("content_hash", std::string()), dropbox_content_hash(bytes).value());
}

}  // namespace
}  // namespace tessaline::backup

namespace tessaline::backup {
namespace {

// WriteMode "update" overwrites only while the file's rev is the one given, and "add" only where
// no file is; strict_conflict makes a file deleted meanwhile a conflict as well. The refusal is
// the service's 409 path/conflict, told apart as the conflict outcome.
TEST(Dropbox, ConditionalWritesNameTheRevReadAndAConflictIsItsOwnOutcome) {
  DropboxRig t;
  auto absent = t.client.download_versioned("v2/index.json", 1 << 20);
  ASSERT_TRUE(absent) << absent.error().message;
  EXPECT_FALSE(absent->bytes);

  auto made = t.client.upload_if("v2/index.json", std::string("first"), "application/json", std::nullopt);
  ASSERT_TRUE(made && !made->conflict && made->version);
  EXPECT_EQ(t.dropbox.requests().back().header("dropbox-api-arg"),
            R"({"autorename":false,"mode":"add","mute":true,"path":"/TessalineBackups/v2/index.json","strict_conflict":true})");
  auto read = t.client.download_versioned("v2/index.json", 1 << 20);
  ASSERT_TRUE(read && read->bytes);
  EXPECT_EQ(*read->bytes, "first");
  EXPECT_EQ(read->version, made->version);

  // Another writer stores a newer index: a write naming the rev read is refused, nothing changes.
  t.dropbox.put_file("/TessalineBackups/v2/index.json", "theirs");
  auto stale = t.client.upload_if("v2/index.json", std::string("mine"), "application/json", read->version);
  ASSERT_TRUE(stale) << stale.error().message;
  EXPECT_TRUE(stale->conflict);
  EXPECT_EQ(t.dropbox.requests().back().header("dropbox-api-arg"),
            fmt::format(R"({{"autorename":false,"mode":{{".tag":"update","update":"{}"}},"mute":true,)"
                        R"("path":"/TessalineBackups/v2/index.json","strict_conflict":true}})",
                        *read->version));
  EXPECT_EQ(t.dropbox.content_at("/TessalineBackups/v2/index.json"), "theirs");

  // With the rev now there the write goes through; "add" over a file is refused too, and so is
  // an update of a file that is gone.
  auto fresh = t.client.download_versioned("v2/index.json", 1 << 20);
  ASSERT_TRUE(fresh && fresh->version);
  auto current = t.client.upload_if("v2/index.json", std::string("mine"), "application/json", fresh->version);
  ASSERT_TRUE(current && !current->conflict);
  EXPECT_EQ(t.dropbox.content_at("/TessalineBackups/v2/index.json"), "mine");
  auto added = t.client.upload_if("v2/index.json", std::string("again"), "application/json", std::nullopt);
  ASSERT_TRUE(added);
  EXPECT_TRUE(added->conflict);
  ASSERT_TRUE(t.client.delete_object("v2/index.json"));
  auto gone = t.client.upload_if("v2/index.json", std::string("late"), "application/json", current->version);
  ASSERT_TRUE(gone);
  EXPECT_TRUE(gone->conflict);
  EXPECT_FALSE(t.dropbox.content_at("/TessalineBackups/v2/index.json"));
}

TEST(Dropbox, TheFakeRefusesAStaleUpdateWithTheServicesConflictError) {
  DropboxRig t;
  t.dropbox.put_file("/TessalineBackups/a.json", "one");
  auto upload = [&](std::string argument) {
    http::Request request = http::post(t.dropbox.url("/2/files/upload"));
    request.bearer("test-access-token");
    request.header("Dropbox-API-Arg", std::move(argument));
    request.header("Content-Type", "application/octet-stream");
    request.body = "two";
    return http::Client().send(request);
  };
  auto response =
      upload(R"({"autorename":false,"mode":{".tag":"update","update":"0123456789"},"path":"/TessalineBackups/a.json"})");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 409);
  auto error = response->json();
  ASSERT_TRUE(error);
  EXPECT_EQ((*error)["error_summary"], "path/conflict/file/..");
  EXPECT_EQ((*error)["error"], Json::parse(R"({".tag":"path","reason":{".tag":"conflict","conflict":{".tag":"file"}}})"));
  EXPECT_EQ(t.dropbox.content_at("/TessalineBackups/a.json"), "one");
  // The shorthand "update" is not a WriteMode the service takes.
  auto shorthand = upload(R"({"mode":"update","path":"/TessalineBackups/a.json"})");
  ASSERT_TRUE(shorthand);
  EXPECT_EQ(shorthand->status, 400);
}

}  // namespace
}  // namespace tessaline::backup
