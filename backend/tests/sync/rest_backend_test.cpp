#include "sync/rest_backend.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "account/auth_backend_supabase.hpp"
#include "account/auth_service.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "fakes/memory_auth_storage.hpp"
#include "support/raw_http_listener.hpp"
#include "sync/sync_backend_fixture.hpp"

namespace tessaline::sync {
namespace {

using tessaline::testing::HostedBackendFake;
using tessaline::testing::RecordedRequest;
using tessaline::testing::Reply;
using namespace testing;
using namespace std::chrono_literals;

constexpr const char* kProfiles = "/rest/v1/synced_addon_profiles";
constexpr const char* kPacks = "/rest/v1/synced_pack_metadata";

struct RestFixture : ::testing::Test {
  HostedBackendFake hosted;
  std::string user = hosted.add_user({.email = "a@example.test", .password = "secret123"});
  std::shared_ptr<ScriptedTokens> tokens = std::make_shared<ScriptedTokens>(hosted.issue_session(user).access_token);

  AppEnvConfig config(std::string url_suffix = "") const {
    AppEnvConfig env;
    env.supabase_url = hosted.base_url() + url_suffix;
    env.supabase_publishable_key = hosted.publishable_key();
    return env;
  }
  std::shared_ptr<SupabaseSyncBackend> backend = sync_rest_client(config(), tokens);

  RecordedRequest only_request() {
    auto requests = hosted.requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? RecordedRequest{} : requests.front();
  }
};

// ------------------------------------------------------------------ requests

TEST_F(RestFixture, EveryOperationSendsOneRequestWithTheCommonHeadersInOrder) {
  // A listener that keeps the header lines as sent, in their order.
  tessaline::testing::RawHttpListener listener;
  auto env = config();
  env.supabase_url = listener.url();
  auto raw = sync_rest_client(env, tokens);
  const std::string merge = "Prefer: resolution=merge-duplicates,return=minimal";
  struct Case {
    const char* label;
    std::function<bool(CloudSyncBackend&)> call;
    std::string request_line;
    std::optional<std::string> extra;
  } cases[] = {
      {"get_profile_meta", [](auto& b) { return b.get_profile_meta("u", "p").has_value(); },
       std::string("GET ") + kProfiles + "?user_id=eq.u&profile_id=eq.p&select=created_at,updated_at",
       "Accept: application/vnd.pgrst.object+json"},
      // Taken as written: the listener's empty reply holds no list of rows.
      {"upsert_profile", [](auto& b) { return b.upsert_profile(profile_row("u", "p", "P")).has_value(); },
       std::string("PATCH ") + kProfiles +
           "?user_id=eq.u&profile_id=eq.p&or=(updated_at.is.null,updated_at.lte.2025-03-01T09%3A15%3A27.042Z)"
           "&select=profile_id",
       "Prefer: return=representation"},
      {"list_profiles", [](auto& b) { return b.list_profiles("u").has_value(); },
       std::string("GET ") + kProfiles +
           "?user_id=eq.u&select=profile_id,profile_name,description,packs,icon_seed,created_at,updated_at,deleted_at"
           "&order=profile_id.asc&limit=200",
       std::nullopt},
      {"list_pack_metadata_brief", [](auto& b) { return b.list_pack_metadata_brief("u").has_value(); },
       std::string("GET ") + kPacks +
           "?user_id=eq.u&select=pack_uuid,pack_type,updated_at,last_seen_at&order=pack_uuid.asc,pack_type.asc&limit=1000",
       std::nullopt},
      {"upsert_pack_metadata", [this](auto& b) { return b.upsert_pack_metadata({pack_row(user, "x", "resource")}).has_value(); },
       std::string("POST ") + kPacks + "?on_conflict=user_id,pack_uuid,pack_type", merge},
      {"list_pack_metadata", [](auto& b) { return b.list_pack_metadata("u").has_value(); },
       std::string("GET ") + kPacks +
           "?user_id=eq.u&select=pack_uuid,pack_type,name,description,version,manifest_version,dependencies,updated_at,"
           "last_seen_at&order=pack_uuid.asc,pack_type.asc&limit=1000",
       std::nullopt},
      {"delete_pack_metadata", [](auto& b) { return b.delete_pack_metadata("u", "x", "resource").has_value(); },
       std::string("DELETE ") + kPacks + "?user_id=eq.u&pack_uuid=eq.x&pack_type=eq.resource&select=pack_uuid",
       "Prefer: return=representation"},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.call(*raw)) << c.label;
  const auto heads = listener.heads();
  ASSERT_EQ(heads.size(), std::size(cases));
  for (std::size_t i = 0; i < heads.size(); ++i) {
    const auto& c = cases[i];
    EXPECT_TRUE(heads[i].starts_with(c.request_line + " HTTP/1.1\r\n")) << c.label << "\n" << heads[i];
    std::vector<std::string> ours, expected = {"apikey: " + hosted.publishable_key(),
                                               "Authorization: Bearer " + *tokens->valid_access_token(),
                                               "Content-Type: application/json"};
    if (c.extra) expected.push_back(*c.extra);
    bool agent = false;
    for (const auto& line : tessaline::testing::RawHttpListener::header_lines(heads[i])) {
      agent = agent || line == "User-Agent: tessaline/1.0";
      for (const char* name : {"apikey:", "Authorization:", "Content-Type:", "Prefer:", "Accept: application"})
        if (line.starts_with(name)) ours.push_back(line);
    }
    EXPECT_EQ(ours, expected) << c.label;
    EXPECT_TRUE(agent) << c.label;
  }
}

TEST_F(RestFixture, TheUrlHasOneSlashBeforeRestAndArgumentsArePercentEncoded) {
  auto slashed = sync_rest_client(config("//"), tokens);
  ASSERT_TRUE(slashed->get_profile_meta("a b&c=d/e+f%gé", "-._~"));
  ASSERT_TRUE(slashed->delete_pack_metadata("u", "é/", "a b"));
  auto requests = hosted.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, std::string(kProfiles) +
                                    "?user_id=eq.a%20b%26c%3Dd%2Fe%2Bf%25g%C3%A9&profile_id=eq.-._~&select=created_at,"
                                    "updated_at");
  EXPECT_EQ(requests[1].target,
            std::string(kPacks) + "?user_id=eq.u&pack_uuid=eq.%C3%A9%2F&pack_type=eq.a%20b&select=pack_uuid");
}

TEST_F(RestFixture, AHeaderValueWithAControlCharacterIsLeftOutAndTheRequestStillGoes) {
  auto env = config();
  env.supabase_publishable_key = "key\x01";
  auto odd_key = sync_rest_client(env, tokens);
  auto result = odd_key->list_profiles(user);
  auto request = only_request();
  EXPECT_EQ(request.header("apikey"), std::nullopt);
  EXPECT_TRUE(request.header("authorization").has_value());
  // The gateway then refuses it, and its text is the error.
  EXPECT_EQ(result.error(), "No API key found in request");

  hosted.clear_requests();
  tokens->set("token\twith tab");  // a tab is allowed
  (void)backend->list_profiles(user);
  EXPECT_EQ(only_request().header("authorization"), "Bearer token\twith tab");
  hosted.clear_requests();
  tokens->set("token\x7f");
  (void)backend->list_profiles(user);
  EXPECT_EQ(only_request().header("authorization"), std::nullopt);
}

TEST_F(RestFixture, PackRowsGoInOneRequestHoweverMany) {
  std::vector<Json> rows;
  for (int i = 0; i < 2500; ++i) rows.push_back(pack_row(user, "uuid-" + std::to_string(i), "resource"));
  ASSERT_TRUE(backend->upsert_pack_metadata(std::move(rows)));
  EXPECT_EQ(hosted.requests().size(), 1u);
  EXPECT_EQ(hosted.sync_tables().rows("synced_pack_metadata", user).size(), 2500u);
}

TEST_F(RestFixture, RowBodiesAreCompactWithTheirKeysInByteOrder) {
  Json live = profile_row(user, "p", "Ünï");
  Json tombstone = Json::object();
  for (auto [key, value] : {std::pair<const char*, Json>{"user_id", user}, {"profile_id", "q"}, {"profile_name", "Q"},
                            {"description", "d"}, {"packs", Json::array()}, {"created_at", "c"}, {"updated_at", "u"},
                            {"deleted_at", "2025-03-01T09:15:27.042Z"}})
    tombstone[key] = value;
  tombstone["updated_at"] = "2025-03-01T09:15:27.042Z";
  ASSERT_TRUE(backend->upsert_profile(live));
  ASSERT_TRUE(backend->upsert_profile(tombstone));
  // Each a new row: an update that matches nothing, then the insert, both with the row.
  const std::string live_text =
      R"({"created_at":"2025-01-01T00:00:00.000Z","deleted_at":null,"description":"","icon_seed":7,"packs":[],)"
      R"("profile_id":"p","profile_name":"Ünï","updated_at":"2025-03-01T09:15:27.042Z","user_id":")" + user + R"("})";
  const std::string tombstone_text =
      R"({"created_at":"c","deleted_at":"2025-03-01T09:15:27.042Z","description":"d","packs":[],"profile_id":"q",)"
      R"("profile_name":"Q","updated_at":"2025-03-01T09:15:27.042Z","user_id":")" + user + R"("})";
  std::vector<std::pair<std::string, std::string>> sent;
  for (const auto& request : hosted.requests()) sent.emplace_back(request.method, request.body);
  EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{
                      {"PATCH", live_text}, {"POST", live_text}, {"PATCH", tombstone_text}, {"POST", tombstone_text}}));
}

// Two devices can both read a row's old time and then write: the table keeps whichever is newer.
TEST_F(RestFixture, AProfileRowReplacesOnlyAStoredRowThatIsNotNewer) {
  const std::string at = "2025-03-01T09:15:27.042Z";
  struct Case {
    const char* label;
    std::optional<Json> stored_updated_at;  // none: no row stored
    bool inserted_meanwhile;                // another device inserts between our update and insert
    const char* kept;
  } cases[] = {
      {"no row", std::nullopt, false, "Ours"},
      {"an older row", Json("2025-03-01T09:15:27.041Z"), false, "Ours"},
      {"a row as old (the same write again)", Json(at), false, "Ours"},
      {"a row without a time", Json(nullptr), false, "Ours"},
      {"a newer row, read as older before", Json("2025-03-01T09:15:27.043+00:00"), false, "Theirs"},
      {"an older row inserted meanwhile", Json("2025-03-01T09:00:00.000Z"), true, "Ours"},
      {"a newer row inserted meanwhile", Json("2025-03-01T10:00:00.000Z"), true, "Theirs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string id = std::string("p-") + c.label;
    if (c.stored_updated_at) {
      Json theirs = profile_row(user, id, "Theirs");
      theirs["updated_at"] = *c.stored_updated_at;
      hosted.sync_tables().put_row("synced_addon_profiles", theirs);
    }
    // The row lands after our update has found nothing to update.
    if (c.inserted_meanwhile) hosted.script("PATCH", std::string(kProfiles) + "?", Reply::json(200, Json::array()), 1);
    auto done = backend->upsert_profile(profile_row(user, id, "Ours", at));
    ASSERT_TRUE(done) << done.error();
    std::vector<std::string> names;
    for (const auto& row : hosted.sync_tables().rows("synced_addon_profiles", user))
      if (row.value("profile_id", "") == id) names.push_back(row.value("profile_name", ""));
    EXPECT_EQ(names, std::vector<std::string>{c.kept});
  }
}

TEST_F(RestFixture, SignedOutEveryOperationFailsAndNothingIsSent) {
  tokens->set(std::nullopt);
  const std::string text = "Not signed in.";
  EXPECT_EQ(backend->get_profile_meta(user, "p").error(), text);
  EXPECT_EQ(backend->upsert_profile(profile_row(user, "p", "P")).error(), text);
  EXPECT_EQ(backend->list_profiles(user).error(), text);
  EXPECT_EQ(backend->list_pack_metadata_brief(user).error(), text);
  EXPECT_EQ(backend->upsert_pack_metadata({pack_row(user, "u", "resource")}).error(), text);
  EXPECT_EQ(backend->list_pack_metadata(user).error(), text);
  EXPECT_EQ(backend->delete_pack_metadata(user, "u", "resource").error(), text);
  EXPECT_TRUE(hosted.requests().empty());
}

// ------------------------------------------------------------------ replies

TEST_F(RestFixture, ProfileMetaRepliesGiveAbsentTimesOrBoth) {
  struct Case {
    Reply reply;
    std::optional<SyncedProfileMeta> expected;
  } cases[] = {
      {Reply::json(404, {{"message", "not here"}}), std::nullopt},
      {Reply::json(406, {{"code", "PGRST116"}, {"message", "JSON object requested, multiple (or no) rows returned"}}),
       std::nullopt},
      {Reply::json(200, nullptr), std::nullopt},
      {Reply::empty(204), std::nullopt},
      {Reply::json(200, {{"created_at", "x"}, {"updated_at", nullptr}}), SyncedProfileMeta{"x", std::nullopt}},
      {Reply::json(200, Json::array()), SyncedProfileMeta{}},
      {Reply::json(200, 5), SyncedProfileMeta{}},
      {Reply::json(200, Json::object()), SyncedProfileMeta{}},
  };
  for (const auto& c : cases) {
    hosted.script("GET", std::string(kProfiles) + "?", c.reply, 1);
    auto meta = backend->get_profile_meta(user, "p");
    ASSERT_TRUE(meta) << c.reply.status << " " << c.reply.body << ": " << meta.error();
    EXPECT_EQ(*meta, c.expected) << c.reply.status << " " << c.reply.body;
  }
}

TEST_F(RestFixture, ListRepliesWithoutRowsAreEmptyAndUnreadableJsonFailsAsAnUnreadableReply) {
  for (const Reply& reply : {Reply::empty(204), Reply::text(200, ""), Reply::json(200, Json::object())}) {
    hosted.script("GET", std::string(kProfiles) + "?", reply, 1);
    auto rows = backend->list_profiles(user);
    ASSERT_TRUE(rows) << reply.status << ": " << rows.error();
    EXPECT_TRUE(rows->empty());
  }
  const std::string broken = "[{\"profile_id\": \n tru]";
  hosted.script("GET", std::string(kProfiles) + "?", Reply::text(200, broken, "application/json"), 1);
  auto rows = backend->list_profiles(user);
  ASSERT_FALSE(rows);
  // The reader's text is for the log; the user reads a sentence.
  EXPECT_EQ(rows.error(), "The cloud service sent a reply Tessaline could not read. Try again later.");
}

TEST_F(RestFixture, ADeleteCountsTheReturnedRowsAndAnUpsertReadsNoSuccessBody) {
  struct Case {
    Json reply;
    std::uint32_t count;
  } cases[] = {{Json::array(), 0}, {Json::array({{{"pack_uuid", "a"}}, {{"pack_uuid", "b"}}}), 2}, {Json::object(), 0}};
  for (const auto& c : cases) {
    hosted.script("DELETE", std::string(kPacks) + "?", Reply::json(200, c.reply), 1);
    auto deleted = backend->delete_pack_metadata(user, "a", "resource");
    ASSERT_TRUE(deleted) << deleted.error();
    EXPECT_EQ(*deleted, c.count) << c.reply.dump();
  }
  hosted.script("POST", std::string(kPacks) + "?", Reply::text(201, "{not json"), 1);
  EXPECT_TRUE(backend->upsert_pack_metadata({pack_row(user, "u", "resource")}));
  hosted.script("POST", std::string(kProfiles) + "?", Reply::text(409, "conflict"), 1);
  EXPECT_EQ(backend->upsert_profile(profile_row(user, "p", "P")).error(),
            "The cloud service answered with an error (HTTP 409). Try again later.");
}

TEST_F(RestFixture, ErrorTextsComeFromTheFirstMessageKeyPresentElseTheStatusInASentence) {
  struct Case {
    Reply reply;
    std::string expected;
  } cases[] = {
      {Reply::json(400, {{"message", "m"}, {"error_description", "d"}}), "m"},
      {Reply::json(400, {{"error_description", "d"}, {"msg", "x"}}), "d"},
      {Reply::json(400, {{"msg", "x"}}), "x"},
      {Reply::text(400, R"({"message":null,"msg":"x"})", "application/json"),
       "The cloud service answered with an error (HTTP 400). Try again later."},
      {Reply::json(400, {{"message", ""}}), ""},
      {Reply::text(502, "Bad gateway"), "The cloud service answered with an error (HTTP 502). Try again later."},
      {Reply::text(502, "<html><body>502 Bad Gateway</body></html>", "text/html"),
       "The cloud service answered with an error (HTTP 502). Try again later."},
      {Reply::text(400, R"({"error":"e","code":"c"})", "application/json"),
       "The cloud service answered with an error (HTTP 400). Try again later."},
      {Reply::empty(500), "The cloud service answered with an error (HTTP 500). Try again later."},
  };
  for (const auto& c : cases) {
    hosted.script("GET", std::string(kPacks) + "?", c.reply, 1);
    auto rows = backend->list_pack_metadata(user);
    ASSERT_FALSE(rows) << c.reply.body;
    EXPECT_EQ(rows.error(), c.expected) << c.reply.body;
  }
}

TEST_F(RestFixture, AStalledReplyEndsThroughTheStallGuardWithTheTimeOutText) {
  // The stall guard's window shortened from 120 s.
  const http::Limits limits{.connect_timeout = 2000ms, .stall_bytes_per_second = 1, .stall_window = 1s};
  auto guarded = sync_rest_client(config(), tokens, limits);
  hosted.script("GET", std::string(kProfiles) + "?", Reply::stalled());
  auto rows = guarded->list_profiles(user);
  ASSERT_FALSE(rows);
  http::Request same = http::get(guarded->table_url("/synced_addon_profiles?x"));
  same.limits = limits;
  auto direct = http::Client().send(same);
  ASSERT_FALSE(direct);
  EXPECT_EQ(direct.error().kind, http::FailureKind::timeout);
  EXPECT_EQ(rows.error(), "The service did not answer in time.");
}

// PostgREST answers a bearer whose times it refuses with 401 PGRST303 ("JWT expired", "JWT not
// yet valid") and one it cannot decode or verify with 401 PGRST301 (PostgREST's error reference,
// "JWT authentication errors"): the sync client refreshes the session once and sends the request
// again, and reports the failure when the refresh gives nothing.
TEST_F(RestFixture, ATokenTheTablesRefuseIsRenewedOnceAndTheRequestSentAgain) {
  hosted.sync_tables().put_row("synced_addon_profiles", profile_row(user, "p", "Kept"));
  const std::string fresh = hosted.issue_session(user).access_token;
  const std::string other_user = hosted.add_user({.email = "b@example.test"});
  struct Case {
    const char* label;
    std::string refused;  // what the token source holds at first
    std::string code;
  } cases[] = {
      // A token that by our clock has minutes to go, by the service's has run out.
      {"expired", hosted.sign_token({{"sub", user}, {"role", "authenticated"}, {"exp", 1}}), "PGRST303"},
      {"not yet valid",
       hosted.sign_token({{"sub", user}, {"exp", 4102444800}, {"nbf", 4102444000}}), "PGRST303"},
      {"altered", fresh.substr(0, fresh.rfind('.') + 1) + "c2lnbmF0dXJl", "PGRST301"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    hosted.clear_requests();
    tokens->set(c.refused);
    tokens->set_renewed(fresh);
    auto rows = backend->list_profiles(user);
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].profile_name, "Kept");
    // The refused page, the same page again, and the empty page after its row.
    const auto sent = hosted.requests_to("GET", kProfiles);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].header("authorization"), "Bearer " + c.refused);
    EXPECT_EQ(sent[1].header("authorization"), "Bearer " + fresh);
    EXPECT_EQ(sent[1].query, sent[0].query);
    EXPECT_EQ(tokens->refused().back(), c.refused);
  }

  // Without a new token the tables' refusal stands, and it is sent only once.
  hosted.clear_requests();
  tokens->set(cases[0].refused);
  tokens->set_renewed(std::nullopt);
  auto rows = backend->list_profiles(user);
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error(), "JWT expired");
  EXPECT_EQ(hosted.requests_to("GET", kProfiles).size(), 1u);

  // Another refusal than the token's (the rows of someone else) is no reason to refresh.
  const auto before = tokens->refused().size();
  tokens->set(fresh);
  tokens->set_renewed(fresh);
  hosted.script("GET", std::string(kProfiles) + "?", Reply::json(403, {{"code", "42501"}, {"message", "permission denied"}}), 1);
  EXPECT_FALSE(backend->list_profiles(other_user));
  EXPECT_EQ(tokens->refused().size(), before);
}

// Listings page by key (PostgREST's docs: "order" on the key columns, the rows after the last
// key read through "gt" filters, "or" and "and" groups with quoted values), so that another
// device's writes between two pages move nothing, and only an empty page ends a listing: the
// service may cut a page short (its "max rows") without counting the rows.
TEST_F(RestFixture, ListingsPageByKeyAndListEveryRowOnceWhateverOtherDevicesWriteMeanwhile) {
  auto& tables = hosted.sync_tables();
  auto uuid = [](int i) { return fmt::format("{:04}", i); };
  struct Case {
    const char* label;
    std::vector<std::string> uuids;  // of the rows at the start, each listed once
    bool both_types;                 // a resource and a behaviour row of each uuid
    std::size_t max_rows;
    std::function<void(int read)> meanwhile;
  };
  std::vector<std::string> many;
  for (int i = 0; i < 1234; ++i) many.push_back(uuid(i));
  const Case cases[] = {
      {"30 rows already listed deleted after the first page", many, false, 1000,
       [&](int read) {
         if (read == 1)
           for (int i = 0; i < 30; ++i) tables.erase_row("synced_pack_metadata", pack_row(user, uuid(i), "resource"));
       }},
      {"30 rows inserted before the next page's start", many, false, 1000,
       [&](int read) {
         if (read == 1)
           for (int i = 0; i < 30; ++i) tables.put_row("synced_pack_metadata", pack_row(user, uuid(i) + "a", "resource"));
       }},
      {"the table shrinks below the next page's start", many, false, 1000,
       [&](int read) {
         if (read == 1)
           for (int i = 0; i < 300; ++i) tables.erase_row("synced_pack_metadata", pack_row(user, uuid(i), "resource"));
       }},
      {"pages cut at 500 rows with nothing counted", many, false, 500, [&](int) { tables.answer_counts(false); }},
      {"keys holding the filters' own characters", {"a,b", "a.b", "a(b)", "a:b", "a\"b", "a\\b", "a b", "a%b"}, true, 3,
       [](int) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& row : tables.rows("synced_pack_metadata", user)) tables.erase_row("synced_pack_metadata", row);
    for (const auto& id : c.uuids) {
      // Two types of one pack: the second key column decides between them.
      tables.put_row("synced_pack_metadata", pack_row(user, id, "resource"));
      if (c.both_types) tables.put_row("synced_pack_metadata", pack_row(user, id, "behavior"));
    }
    tables.set_max_rows(c.max_rows);
    tables.before_list_read(c.meanwhile);
    hosted.clear_requests();
    auto listed = backend->list_pack_metadata_brief(user);
    ASSERT_TRUE(listed) << listed.error();
    std::multiset<std::string> keys;
    for (const auto& row : *listed) keys.insert(row.pack_uuid + ":" + row.pack_type);
    std::multiset<std::string> expected;
    for (const auto& id : c.uuids) {
      expected.insert(id + ":resource");
      if (c.both_types) expected.insert(id + ":behavior");
    }
    EXPECT_EQ(keys, expected);
    // The last page came back empty.
    auto pages = hosted.requests_to("GET", kPacks);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front().query_value("order"), "pack_uuid.asc,pack_type.asc");
    EXPECT_FALSE(pages.front().query_value("offset"));
    EXPECT_GE(pages.size(), (expected.size() + c.max_rows - 1) / c.max_rows + 1);
  }
  tables.before_list_read({});
  tables.set_max_rows(1000);
  tables.answer_counts(true);

  // Profiles page by their one key column the same way; another user's rows are never read.
  const std::string other = hosted.add_user({.email = "b@example.test"});
  for (int i = 0; i < 450; ++i) tables.put_row("synced_addon_profiles", profile_row(user, "p" + uuid(i), "P"));
  tables.put_row("synced_addon_profiles", profile_row(other, "theirs", "Theirs"));
  tables.before_list_read([&](int read) {
    if (read == 1) tables.erase_row("synced_addon_profiles", profile_row(user, "p0000", "P"));
  });
  hosted.clear_requests();
  auto profiles = backend->list_profiles(user);
  tables.before_list_read({});
  ASSERT_TRUE(profiles) << profiles.error();
  ASSERT_EQ(profiles->size(), 450u);
  for (std::size_t i = 0; i < profiles->size(); ++i) EXPECT_EQ((*profiles)[i].profile_id, "p" + uuid(static_cast<int>(i)));
  auto pages = hosted.requests_to("GET", kProfiles);
  ASSERT_EQ(pages.size(), 4u);  // 200, 200, 50, then none
  EXPECT_EQ(pages[1].query_value("profile_id"), "gt.p0199");

  // A later page that fails ends the listing with its error: no part of the table is answered.
  int read = 0;
  hosted.server().on("GET", kProfiles, [&](const RecordedRequest&) {
    if (read++ == 0) return Reply::json(200, Json::array({profile_row(user, "p", "P")}));
    return Reply::json(503, {{"message", "Service temporarily unavailable"}});
  });
  auto failed = backend->list_profiles(user);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Service temporarily unavailable");
  EXPECT_EQ(read, 2);
}

// However long a service keeps sending rows (every page full, each after the last, or pages of
// megabytes), one page brings at most 16 MiB and one listing at most 50,000 rows, 64 MiB and
// 1,000 pages, far above any account's; past them it fails with a sentence rather than answer
// a part of the table, holding no more than it allows.
TEST_F(RestFixture, AListingPastItsBoundsFailsRatherThanAnswerAPartOfTheTable) {
  const std::string too_long = "The cloud service sent more than Tessaline reads at once. Try again later.";
  struct Case {
    const char* label;
    std::size_t rows_per_page;
    std::size_t row_bytes;  // of each row's name
    std::size_t pages;      // asked for until the listing fails
  } cases[] = {
      {"every page full", 1000, 8, 51},
      {"one row a page", 1, 8, 1000},
      {"a page over 16 MiB", 1, 17u << 20, 1},
      {"pages of 13 MiB", 1, 13u << 20, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::atomic<std::size_t> sent{0};
    hosted.server().on("GET", kPacks, [&](const RecordedRequest&) {
      Json page = Json::array();
      for (std::size_t i = 0; i < c.rows_per_page; ++i) {
        const std::size_t n = sent++;
        page.push_back({{"pack_uuid", fmt::format("{:09}", n)}, {"pack_type", "resource"},
                        {"name", std::string(c.row_bytes, 'x')}, {"updated_at", "2025-03-01T09:15:27.042Z"},
                        {"last_seen_at", nullptr}});
      }
      return Reply::json(200, page);
    });
    hosted.clear_requests();
    auto rows = backend->list_pack_metadata(user);
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error(), too_long);
    EXPECT_EQ(hosted.requests_to("GET", kPacks).size(), c.pages);
  }
}

// The hosted fake's address and key, as the configuration names them.
AppEnvConfig env_of(const HostedBackendFake& hosted) {
  AppEnvConfig env;
  env.supabase_url = hosted.base_url();
  env.supabase_publishable_key = hosted.publishable_key();
  return env;
}

// This computer's clock runs two hours ahead of the service's: every token the service issues
// has run out by the local clock the moment it arrives. Its lifetime is the service's word, so
// the reads ask for no new token; a restart, which knows only the stored token, asks once.
TEST(RestClockSkew, AClockHoursAheadOfTheServiceAsksForNoTokenPerRead) {
  HostedBackendFake hosted;
  hosted.set_clock_offset(-2h);
  const std::string user = hosted.add_user({.email = "a@example.test", .password = "secret123"});
  hosted.sync_tables().put_row("synced_addon_profiles", profile_row(user, "p", "Kept"));
  const AppEnvConfig env = env_of(hosted);
  auto store = std::make_shared<tessaline::testing::MemoryAuthStorage>();
  auto grants = [&] { return hosted.requests_to("POST", "/auth/v1/token").size(); };

  auto accounts = new_supabase_backend(env, store);
  ASSERT_TRUE(accounts->sign_in_with_password("a@example.test", "secret123"));
  auto auth = AuthService::create({.config = env, .backend = accounts, .store = store, .clock = system_clock()});
  auto tables = sync_rest_client(env, auth);
  for (int read = 0; read < 5; ++read) {
    auto rows = tables->list_profiles(user);
    ASSERT_TRUE(rows && rows->size() == 1u) << (rows ? "no row" : rows.error());
  }
  EXPECT_EQ(grants(), 1u);  // the sign-in

  auto restarted = new_supabase_backend(env, store);
  auto auth_again = AuthService::create({.config = env, .backend = restarted, .store = store, .clock = system_clock()});
  auto tables_again = sync_rest_client(env, auth_again);
  for (int read = 0; read < 5; ++read) ASSERT_TRUE(tables_again->list_profiles(user));
  EXPECT_EQ(grants(), 2u);
  // Each read: its page and the empty page after it.
  EXPECT_EQ(hosted.requests_to("GET", kProfiles).size(), 20u);
}

// A refresh answered 429 with a Retry-After of a billion seconds, or of a date years ahead (RFC
// 9110: delay-seconds or an HTTP date), pauses the refreshes for at most 120 s, as one
// storage call waits at most; meanwhile the access token, which the service gave 50 s to live,
// still reads the tables until it runs out, and once the pause is over the next refresh goes.
TEST(RestRefreshPause, ALongRetryAfterPausesRefreshesForTwoMinutesAndTheTokenServesUntilItRunsOut) {
  const auto in_three_years = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now() + 3 * 365 * 24h);
  // The last date, past what a clock counts in nanoseconds, too.
  for (const std::string& retry_after : {std::string("1000000000"), fmt::format("{:%a, %d %b %Y %H:%M:%S} GMT", in_three_years),
                                        std::string("Fri, 31 Dec 9999 23:59:59 GMT")}) {
    SCOPED_TRACE(retry_after);
    HostedBackendFake hosted;
    const std::string user = hosted.add_user({.email = "a@example.test", .password = "secret123"});
    hosted.sync_tables().put_row("synced_addon_profiles", profile_row(user, "p", "Kept"));
    const AppEnvConfig env = env_of(hosted);
    auto store = std::make_shared<tessaline::testing::MemoryAuthStorage>();
    auto clock = std::make_shared<FakeClock>(std::chrono::system_clock::now());
    auto accounts = std::make_shared<HostedAuthBackend>(env, store, http::ClientOptions{}, clock);
    hosted.set_token_lifetime(50s);
    ASSERT_TRUE(accounts->sign_in_with_password("a@example.test", "secret123"));
    hosted.set_token_lifetime(3600s);
    auto auth = AuthService::create({.config = env, .backend = accounts, .store = store, .clock = clock});
    auto tables = sync_rest_client(env, auth);
    auto grants = [&] { return hosted.requests_to("POST", "/auth/v1/token").size(); };

    Reply limited = Reply::json(429, {{"code", 429}, {"error_code", "over_request_rate_limit"}, {"msg", "Request rate limit reached"}});
    limited.headers.emplace_back("Retry-After", retry_after);
    hosted.script("POST", "/auth/v1/token?grant_type=refresh_token", limited, 1);

    // Due for a refresh, refused it, and still read with.
    for (int read = 0; read < 3; ++read) {
      auto rows = tables->list_profiles(user);
      ASSERT_TRUE(rows && rows->size() == 1u) << (rows ? "no row" : rows.error());
      clock->advance(10s);
    }
    EXPECT_EQ(grants(), 2u);  // the sign-in and the refused refresh

    // Run out, with the pause still on: no token, and no grant asked for.
    clock->advance(30s);
    auto rows = tables->list_profiles(user);
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error(), "Not signed in.");
    EXPECT_EQ(grants(), 2u);

    // 121 s after the refusal the pause is over.
    clock->advance(61s);
    rows = tables->list_profiles(user);
    ASSERT_TRUE(rows && rows->size() == 1u) << (rows ? "no row" : rows.error());
    EXPECT_EQ(grants(), 3u);
    EXPECT_TRUE(auth->get_auth_state().authenticated);
  }
}

}  // namespace
}  // namespace tessaline::sync
