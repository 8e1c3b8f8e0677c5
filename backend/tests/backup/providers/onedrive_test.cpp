#include <gtest/gtest.h>

#include "backup/providers/onedrive.hpp"
#include "fakes/onedrive_fake.hpp"
#include "provider_rig.hpp"

namespace tessaline::backup {
namespace {

using testing::OneDriveFake;
using testing::ProviderFault;
using testing::ProviderRig;
using testing::Reply;

// The recorded requests whose path starts with the prefix.
std::vector<testing::RecordedRequest> under(const OneDriveFake& graph, std::string_view method, std::string_view prefix) {
  std::vector<testing::RecordedRequest> out;
  for (const auto& request : graph.requests())
    if (request.method == method && request.path.starts_with(prefix)) out.push_back(request);
  return out;
}

struct GraphRig {
  ProviderRig rig;
  OneDriveFake graph;
  OneDriveBackend client{testing::fake_access(), rig.config(graph)};
};

TEST(OneDrive, KeysBecomeEncodedItemPaths) {
  GraphRig t;
  struct Case {
    std::string key;
    std::string target;
    std::string stored_at;
  };
  const std::vector<Case> cases = {
      {"skins\\My Skin.png", "/v1.0/me/drive/root:/TessalineBackups/skins/My%20Skin.png:/content",
       "TessalineBackups/skins/My Skin.png"},
      {"/\xC3\x84/a#b%.json", "/v1.0/me/drive/root:/TessalineBackups/%C3%84/a%23b%25.json:/content",
       "TessalineBackups/\xC3\x84/a#b%.json"},
      {"v2//index.json", "/v1.0/me/drive/root:/TessalineBackups/v2/index.json:/content", "TessalineBackups/v2/index.json"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(t.client.upload(c.key, std::string("bytes of ") + c.key, "image/png")) << c.key;
    const auto request = t.graph.requests().back();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.target, c.target);
    EXPECT_EQ(request.header("content-type"), "image/png");
    EXPECT_EQ(request.header("authorization"), "Bearer test-access-token");
    EXPECT_EQ(t.graph.content_at(c.stored_at), "bytes of " + c.key);
    auto back = t.client.download(c.key);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value_or(""), "bytes of " + c.key);
  }
  // Names are compared without case, as the drive does.
  EXPECT_EQ(t.client.download("SKINS/my skin.PNG")->value_or(""), "bytes of skins\\My Skin.png");
}

TEST(OneDrive, NotFoundAndFailureAnswers) {
  GraphRig t;
  auto missing = t.client.download("nothing.json");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  EXPECT_TRUE(t.client.delete_object("nothing.json"));

  t.graph.inject(ProviderFault::reply("GET", "/v1.0/me/drive/root:/TessalineBackups/x.json:/content", 500));
  auto failed = t.client.download("x.json");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), (ProviderError{"OneDrive download failed: HTTP 500", 500, std::nullopt}));

  t.graph.inject(ProviderFault::reply("DELETE", "/v1.0/me/drive/root:/TessalineBackups/x.json", 403,
                                      R"({"error":{"code":"accessDenied","message":"Access denied"}})"));
  auto refused = t.client.delete_object("x.json");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (ProviderError{"OneDrive delete failed: HTTP 403", 403, std::nullopt}));

  // Upload refusals carry the reply's detail; a full drive says so.
  t.graph.inject(ProviderFault::reply("PUT", "/v1.0/me/drive/root:/TessalineBackups/x.json:/content", 507,
                                      R"({"error":{"code":"quotaLimitReached","message":"Insufficient Space Available"}})"));
  auto full = t.client.upload("x.json", std::string("x"), "application/json");
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), (ProviderError{"OneDrive upload failed: HTTP 507: Insufficient Space Available", 507, std::nullopt}));
  t.graph.inject(ProviderFault::reply("PUT", "/v1.0/me/drive/root:/TessalineBackups/x.json:/content", 404, ""));
  auto lost = t.client.upload("x.json", std::string("x"), "application/json");
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error(), (ProviderError{"OneDrive upload failed: HTTP 404", 404, std::nullopt}));
}

TEST(OneDrive, DeleteAllBackupsRemovesTheRootInOneRequest) {
  GraphRig t;
  EXPECT_TRUE(t.client.delete_all_backups());  // no root yet: 404 is success
  t.graph.put_file("TessalineBackups/v2/index.json", "{}");
  t.graph.put_file("Other/keep.txt", "keep");
  t.graph.clear_requests();
  ASSERT_TRUE(t.client.delete_all_backups());
  ASSERT_EQ(t.graph.requests().size(), 1u);
  EXPECT_EQ(t.graph.requests()[0].target, "/v1.0/me/drive/root:/TessalineBackups");
  EXPECT_FALSE(t.graph.exists("TessalineBackups"));
  EXPECT_TRUE(t.graph.exists("Other/keep.txt"));

  t.graph.inject(ProviderFault::reply("DELETE", "/v1.0/me/drive/root:/TessalineBackups", 500));
  auto failed = t.client.delete_all_backups();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "OneDrive backup delete failed: HTTP 500");
}

TEST(OneDrive, StorageUsageWalksEveryFolderAndPageAndCountsFilesOnly) {
  GraphRig t;
  t.graph.put_file("TessalineBackups/a.bin", std::string(10, 'a'));
  t.graph.put_file("TessalineBackups/b.bin", std::string(20, 'b'));
  t.graph.put_file("TessalineBackups/sub/c.bin", std::string(5, 'c'));
  t.graph.put_file("Other/d.bin", std::string(100, 'd'));
  t.graph.set_page_size(1);
  t.graph.clear_requests();
  EXPECT_EQ(t.client.storage_usage(), 35u);

  const auto requests = t.graph.requests();
  ASSERT_EQ(requests.size(), 5u);  // root, three pages of it, the sub-folder
  EXPECT_EQ(requests[0].target, "/v1.0/me/drive/root:/TessalineBackups");
  EXPECT_TRUE(requests[1].target.ends_with("/children?$select=id,size,folder,file&$top=200")) << requests[1].target;
  // The next pages are requested exactly as the drive linked them.
  EXPECT_TRUE(requests[2].target.ends_with("/children?%24select=id%2Csize%2Cfolder%2Cfile&%24top=1&%24skiptoken=1"))
      << requests[2].target;
  EXPECT_TRUE(requests[3].target.ends_with("&%24skiptoken=2")) << requests[3].target;
  EXPECT_NE(requests[4].path, requests[1].path);
}

TEST(OneDrive, StorageUsageEdges) {
  {
    GraphRig t;  // no root folder
    EXPECT_EQ(t.client.storage_usage(), 0u);
    EXPECT_EQ(t.graph.requests().size(), 1u);
  }
  {
    GraphRig t;
    t.graph.server().on("GET", "/v1.0/me/drive/root:/TessalineBackups", Reply::json(200, {{"name", "TessalineBackups"}}));
    EXPECT_EQ(t.client.storage_usage(), 0u);
    EXPECT_EQ(t.graph.requests().size(), 1u);
  }
  {
    GraphRig t;
    t.graph.put_file("TessalineBackups/a.bin", "a");
    t.graph.inject(ProviderFault::reply("GET", "/v1.0/me/drive/items/*", 404));
    auto failed = t.client.storage_usage();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), (ProviderError{"OneDrive storage usage children query failed: HTTP 404", 404, std::nullopt}));
  }
  {
    GraphRig t;
    t.graph.inject(ProviderFault::reply("GET", "/v1.0/me/drive/root:/TessalineBackups", 503));
    auto failed = t.client.storage_usage();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "OneDrive storage usage failed to get root: HTTP 503");
  }
  {
    // A next page on another host would carry the token there: refused.
    GraphRig t;
    t.graph.server().on("GET", "/v1.0/me/drive/root:/TessalineBackups", Reply::json(200, {{"id", "R"}}));
    t.graph.server().on("GET", "/v1.0/me/drive/items/R/children",
                        Reply::json(200, {{"value", Json::array()}, {"@odata.nextLink", "https://example.invalid/next"}}));
    auto failed = t.client.storage_usage();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message,
              "OneDrive storage usage children query failed: the next page is not on the Microsoft Graph host");
    EXPECT_FALSE(failed.error().status);
  }
}

TEST(OneDrive, ListingEntriesAddOnlyWholeFileSizes) {
  const Json page = Json::parse(R"({
    "value": [
      {"id": "1", "size": 10, "file": {}},
      {"id": "2", "size": 2.5, "file": {}},
      {"id": "3", "size": -1, "file": {}},
      {"id": "4", "size": "7", "file": {}},
      {"id": "5", "file": {}},
      {"id": "6", "size": 99, "folder": {"childCount": 1}},
      {"size": 99, "folder": {}},
      {"id": "8", "size": 99},
      3, null,
      {"id": "9", "size": 18446744073709551615, "file": null}
    ],
    "@odata.nextLink": 5
  })");
  const OneDriveChildrenPage read = read_onedrive_children_page(page);
  EXPECT_EQ(read.file_bytes, UINT64_MAX);  // 10 plus the largest size saturates
  EXPECT_EQ(read.folder_ids, std::vector<std::string>{"6"});
  EXPECT_FALSE(read.next_link);
  EXPECT_EQ(read_onedrive_children_page(Json::array()).file_bytes, 0u);
  EXPECT_EQ(read_onedrive_children_page(Json::parse(R"({"value": {"id": "1"}})")).folder_ids.size(), 0u);
}

// The monitor of a copy answers 202 while it runs and, once done, 303 See Other to the new item
// (OneDrive "Working with APIs that take a long time to complete"). The monitor takes no token
// and the item does not answer without one: the redirect is the answer, never followed.
TEST(OneDrive, CopyMakesTheCategoryFileOnTheServerAndWaitsForItsMonitor) {
  GraphRig t;
  ASSERT_TRUE(t.client.upload("versions/h1.mcpack", std::string("first"), "application/zip"));
  t.graph.put_file("TessalineBackups/resource_packs/P.mcpack", "old");
  t.graph.set_copy_polls_in_progress(2);
  auto copied = t.client.copy_object("versions/h1.mcpack", "resource_packs/P.mcpack");
  ASSERT_TRUE(copied) << copied.error().message;
  const auto polls = under(t.graph, "GET", "/monitor/");
  ASSERT_EQ(polls.size(), 3u);
  for (const auto& poll : polls) EXPECT_FALSE(poll.header("authorization"));
  EXPECT_TRUE(under(t.graph, "GET", "/v1.0/me/drive/items/").empty());
  EXPECT_EQ(t.rig.waits(), (std::vector<double>{1, 1}));
  EXPECT_EQ(t.graph.content_at("TessalineBackups/resource_packs/P.mcpack"), "first");
  EXPECT_EQ(t.graph.copies(), 1);
  // The item the key named refused the first copy; it was deleted and the copy asked again.
  const auto copy = t.graph.requests("POST", "/v1.0/me/drive/root:/TessalineBackups/versions/h1.mcpack:/copy");
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy[0].body, copy[1].body);
  const Json body = Json::parse(copy[0].body);
  EXPECT_EQ(body["name"], "P.mcpack");
  EXPECT_TRUE(body["parentReference"]["id"].is_string());
  EXPECT_EQ(t.graph.requests("DELETE", "/v1.0/me/drive/root:/TessalineBackups/resource_packs/P.mcpack").size(), 1u);
  EXPECT_EQ(t.graph.requests("PUT", "/v1.0/me/drive/root:/TessalineBackups/resource_packs/P.mcpack:/content").size(), 0u);

  // A key that names nothing yet, as every one of a first backup, into the folder already met:
  // the copy and its monitor alone.
  t.graph.set_copy_polls_in_progress(0);
  t.graph.clear_requests();
  ASSERT_TRUE(t.client.copy_object("versions/h1.mcpack", "resource_packs/New.mcpack"));
  const auto sent = t.graph.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].path, "/v1.0/me/drive/root:/TessalineBackups/versions/h1.mcpack:/copy");
  EXPECT_TRUE(sent[1].path.starts_with("/monitor/")) << sent[1].path;
  EXPECT_EQ(t.graph.content_at("TessalineBackups/resource_packs/New.mcpack"), "first");

  // A category folder not made yet: no copy, the caller uploads instead.
  EXPECT_FALSE(t.client.copy_object("versions/h1.mcpack", "behavior_packs/B.mcpack"));
  EXPECT_EQ(t.graph.copies(), 2);
}

// "If your app splits a file into multiple byte ranges, the size of each byte range MUST be a
// multiple of 320 KiB (327,680 bytes)" (driveItem: createUploadSession). A fragment size that is
// not one is rounded down to one.
TEST(OneDrive, SessionFragmentsAreWholeMultiplesOf320KiB) {
  ProviderRig rig;
  OneDriveFake graph;
  ProviderConfig config = rig.config(graph);
  config.onedrive = {1u << 10, 512u * 1024};
  OneDriveBackend client(testing::fake_access(), config);
  std::string bytes(3 * 512 * 1024, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  auto sent = client.upload("big.bin", bytes, "application/zip");
  ASSERT_TRUE(sent) << sent.error().message;
  EXPECT_EQ(graph.content_at("TessalineBackups/big.bin"), bytes);
  const auto fragments = under(graph, "PUT", "/upload-session/");
  ASSERT_EQ(fragments.size(), 5u);
  for (std::size_t i = 0; i + 1 < fragments.size(); ++i) EXPECT_EQ(fragments[i].body.size(), 320u * 1024) << i;
  EXPECT_EQ(fragments.back().body.size(), bytes.size() - 4 * 320 * 1024);

  // The fake refuses what the service refuses: a middle fragment of another size.
  EXPECT_EQ(onedrive_fragment_size(100), kOneDriveFragmentUnit);
  EXPECT_EQ(onedrive_fragment_size(10u << 20), 10u << 20);
  http::Client http;
  auto opened = http.send(http::post(graph.url("/v1.0/me/drive/root:/odd.bin:/createUploadSession"))
                              .bearer("test-access-token")
                              .json(Json::object()));
  ASSERT_TRUE(opened);
  const std::string address = opened->json()->at("uploadUrl").get<std::string>();
  http::Request odd = http::put(address);
  odd.header("Content-Range", "bytes 0-524287/1048576");
  odd.header("Content-Type", "");
  odd.body = std::string(512 * 1024, 'o');
  auto refused = http.send(odd);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
  EXPECT_FALSE(graph.exists("odd.bin"));
}

// A write names the eTag read (If-Match) or asks that no item be there (conflictBehavior
// "fail"); Graph's 412 and 409 nameAlreadyExists are the conflict outcome, in one request or
// through an upload session alike.
TEST(OneDrive, ConditionalWritesNameTheETagReadAndAConflictIsItsOwnOutcome) {
  for (const bool session : {false, true}) {
    SCOPED_TRACE(session ? "upload session" : "one request");
    ProviderRig rig;
    OneDriveFake graph;
    ProviderConfig config = rig.config(graph);
    if (session) config.onedrive = {4, 320u * 1024};
    OneDriveBackend client(testing::fake_access(), config);

    auto made = client.upload_if("v2/index.json", std::string("first"), "application/json", std::nullopt);
    ASSERT_TRUE(made) << made.error().message;
    ASSERT_FALSE(made->conflict);
    auto again = client.upload_if("v2/index.json", std::string("twice"), "application/json", std::nullopt);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_TRUE(again->conflict);

    auto read = client.download_versioned("v2/index.json", 1 << 20);
    ASSERT_TRUE(read && read->bytes && read->version);
    EXPECT_EQ(*read->bytes, "first");
    graph.put_file("TessalineBackups/v2/index.json", "theirs");
    auto stale = client.upload_if("v2/index.json", std::string("mine"), "application/json", read->version);
    ASSERT_TRUE(stale) << stale.error().message;
    EXPECT_TRUE(stale->conflict);
    EXPECT_EQ(graph.content_at("TessalineBackups/v2/index.json"), "theirs");

    auto fresh = client.download_versioned("v2/index.json", 1 << 20);
    ASSERT_TRUE(fresh && fresh->version);
    auto current = client.upload_if("v2/index.json", std::string("mine"), "application/json", fresh->version);
    ASSERT_TRUE(current && !current->conflict);
    EXPECT_EQ(graph.content_at("TessalineBackups/v2/index.json"), "mine");
  }
  // The fake answers a stale If-Match as the service does.
  OneDriveFake graph;
  graph.put_file("TessalineBackups/a.json", "one");
  http::Request request = http::put(graph.url("/v1.0/me/drive/root:/TessalineBackups/a.json:/content"));
  request.bearer("test-access-token");
  request.header("If-Match", "\"{stale},1\"");
  request.body = "two";
  auto refused = http::Client().send(request);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 412);
  EXPECT_EQ(refused->json()->at("error").at("code"), "resourceModified");
  EXPECT_EQ(graph.content_at("TessalineBackups/a.json"), "one");
}

}  // namespace
}  // namespace tessaline::backup
