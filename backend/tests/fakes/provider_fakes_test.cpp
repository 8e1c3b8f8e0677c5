#include <gtest/gtest.h>

#include "config/endpoints.hpp"
#include "fakes/fake_catalog.hpp"
#include "fakes/google_drive_fake.hpp"
#include "fakes/provider_fake.hpp"
#include "support/http_client.hpp"

namespace tessaline::testing {
namespace {

TEST(ProviderFakes, CatalogStartsEachWithItsEndpointEntries) {
  const Endpoints table;
  for (const auto& [name, entries] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"google-drive", {"google-apis", "google-account-info"}},
           {"onedrive", {"microsoft-graph", "microsoft-account-info"}},
           {"dropbox", {"dropbox-api", "dropbox-content", "dropbox-account-info"}}}) {
    auto found = fake_catalog().find(name);
    ASSERT_NE(found, fake_catalog().end()) << name;
    auto fake = found->second();
    std::vector<std::string> named;
    for (const auto& [entry, address] : fake->endpoints()) {
      named.push_back(entry);
      EXPECT_EQ(address, fake->base_url()) << name;
      EXPECT_FALSE(table.get(entry).empty()) << entry;  // a real entry of the endpoint table
    }
    EXPECT_EQ(named, entries) << name;

    // Each answers a token it was not given with its service's own refusal.
    http::Client client;
    auto refused = client.send(http::post(fake->base_url() + "/2/files/list_folder").bearer("nope").json({{"path", ""}}));
    ASSERT_TRUE(refused) << name;
    EXPECT_EQ(refused->status, 401) << name;
    EXPECT_NE(http::provider_error_text(refused->status, refused->body), "HTTP 401") << refused->body;
  }
}

TEST(ProviderFakes, TokensExpireOnTheFakesClockAndTheIdentityRequestNamesTheAccount) {
  for (const std::string name : {"google-drive", "onedrive", "dropbox"}) {
    SCOPED_TRACE(name);
    auto service = fake_catalog().at(name)();
    auto& fake = dynamic_cast<ProviderFake&>(*service);
    http::Client control;
    ASSERT_EQ(control.send(http::post(fake.url("/__fake/now")).json({{"nowMs", 1'000}}))->status, 204);
    ASSERT_EQ(control.send(http::post(fake.url("/__fake/token")).json({{"token", "short"}, {"expiresAtMs", 2'000}}))
                  ->status,
              204);
    ASSERT_EQ(control.send(http::post(fake.url("/__fake/identity")).json({{"email", "e@example.test"}}))->status, 204);
    const auto [method, path] = fake.identity_route();
    http::Client client;
    auto ask = [&] {
      http::Request request;
      request.method = method;
      request.url = fake.url(path);
      request.bearer("short");
      return client.send(request);
    };
    auto answered = ask();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);
    EXPECT_EQ(answered->json()->value("email", ""), "e@example.test");
    fake.set_now_ms(2'000);
    auto expired = ask();
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->status, 401);
  }
}

TEST(ProviderFakes, FaultsComeThroughTheControlPathToo) {
  GoogleDriveFake drive;
  http::Client client;
  auto scripted = client.send(http::post(drive.url("/__fake/fault")).json(Json::parse(
      R"({"method":"GET","path":"/drive/v3/files","nth":2,"status":503,"headers":{"Retry-After":"4"},"body":{"error":{"message":"busy"}}})")));
  ASSERT_TRUE(scripted);
  EXPECT_EQ(scripted->status, 204);
  auto search = [&] { return client.send(http::get(drive.url("/drive/v3/files?q=trashed%3Dfalse")).bearer(kFakeAccessToken)); };
  EXPECT_EQ(search()->status, 200);
  auto faulted = search();
  EXPECT_EQ(faulted->status, 503);
  EXPECT_EQ(faulted->header("retry-after"), "4");
  EXPECT_EQ(faulted->body, R"({"error":{"message":"busy"}})");
  EXPECT_EQ(search()->status, 200);  // once only

  auto listed = client.send(http::get(drive.url("/__fake/requests")));
  ASSERT_TRUE(listed);
  auto list = json::parse_text(listed->body);
  ASSERT_TRUE(list && list->size() == 3u) << listed->body;
  EXPECT_EQ((*list)[0]["target"], "/drive/v3/files?q=trashed%3Dfalse");

  auto refused = client.send(http::post(drive.url("/__fake/fault")).json(Json::array()));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
}

// Drive takes bytes without metadata (a simple upload names the file "Untitled") and lists every
// file when the list has no q, as its files reference says.
TEST(ProviderFakes, DriveTakesSimpleUploadsAndListsWithoutAQuery) {
  GoogleDriveFake drive;
  http::Client client;
  http::Request upload = http::post(drive.url("/upload/drive/v3/files?uploadType=media"));
  upload.bearer(kFakeAccessToken).header("Content-Type", "text/plain");
  upload.body = "hello";
  auto created = client.send(upload);
  ASSERT_TRUE(created && created->status == 200) << (created ? created->body : created.error().text);
  const std::string id = created->json()->value("id", "");
  EXPECT_EQ(created->json()->value("name", ""), "Untitled");

  http::Request update;
  update.method = "PATCH";
  update.url = drive.url("/upload/drive/v3/files/" + id + "?uploadType=media");
  update.bearer(kFakeAccessToken).header("Content-Type", "text/plain");
  update.body = "again";
  ASSERT_EQ(client.send(update)->status, 200);
  EXPECT_EQ(client.send(http::get(drive.url("/drive/v3/files/" + id + "?alt=media")).bearer(kFakeAccessToken))->body,
            "again");

  auto listed = client.send(http::get(drive.url("/drive/v3/files?fields=files(id,name)")).bearer(kFakeAccessToken));
  ASSERT_TRUE(listed && listed->status == 200) << (listed ? listed->body : listed.error().text);
  EXPECT_EQ((*listed->json())["files"], Json::parse(R"([{"id":")" + id + R"(","name":"Untitled"}])"));
}

}  // namespace
}  // namespace tessaline::testing
