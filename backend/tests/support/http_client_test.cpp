#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "fakes/fake_server.hpp"
#include "support/http_client.hpp"
#include "support/raw_http_listener.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace {

using testing::FakeServer;
using testing::Reply;
namespace fs = std::filesystem;

// Short guards so that a stalled exchange ends within about a second.
http::Limits short_limits() {
  return {.connect_timeout = std::chrono::milliseconds(2000),
          .stall_bytes_per_second = 1,
          .stall_window = std::chrono::seconds(1)};
}

TEST(HttpClient, SendsMethodHeadersAndBody) {
  FakeServer server;
  server.on("POST", "/rest/v1/rows", Reply::json(201, {{"id", 7}}));
  http::Client client;
  auto request = http::post(server.url("/rest/v1/rows?select=id&name=a%20b"));
  request.apikey("public-key").bearer("access-token").json({{"name", "x"}, {"size", 5.0}});
  auto response = client.send(request);
  ASSERT_TRUE(response) << response.error().text;
  EXPECT_EQ(response->status, 201);
  EXPECT_EQ(response->header("CONTENT-TYPE"), "application/json");
  EXPECT_EQ(response->json()->at("id"), 7);

  auto recorded = server.requests("POST", "/rest/v1/rows");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].header("user-agent"), "tessaline/1.0");
  EXPECT_EQ(recorded[0].header("apikey"), "public-key");
  EXPECT_EQ(recorded[0].header("authorization"), "Bearer access-token");
  EXPECT_EQ(recorded[0].header("content-type"), "application/json");
  EXPECT_EQ(recorded[0].body, R"({"name":"x","size":5.0})");
  EXPECT_EQ(recorded[0].query_value("name"), "a b");
  EXPECT_FALSE(recorded[0].header("expect"));
}

TEST(HttpClient, UserAgentCanBeSwitchedOff) {
  FakeServer server;
  server.on("POST", "/functions/v1/submit-feedback", Reply::empty(204));
  http::Client anonymous({.user_agent = std::nullopt});
  auto response = anonymous.send(http::post(server.url("/functions/v1/submit-feedback")));
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 204);
  auto recorded = server.requests();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_FALSE(recorded[0].header("user-agent"));
  EXPECT_EQ(recorded[0].header("content-length"), "0");
}

TEST(HttpClient, ErrorRepliesAreResponsesWithTheirText) {
  FakeServer server;
  struct Case {
    int status;
    std::string body;
    std::string hosted;
  };
  const Case cases[] = {
      {503, R"({"error_description":"x"})", "x"},
      {500, "", "HTTP 500"},
      {400, R"({"error":"e","message":"m","error_description":"d","msg":"g"})", "m"},
      {400, R"({"error":"e","msg":"g"})", "g"},
      {401, R"({"error":"invalid_grant"})", "invalid_grant"},
      {400, R"({"message":"  ","error":"fallback"})", "fallback"},
      {403, R"({"error":{"message":"nested"}})", "HTTP 403"},
      {502, "<html>Bad gateway</html>", "HTTP 502"},
      {422, R"(["not","an","object"])", "HTTP 422"},
  };
  http::Client client;
  for (const auto& c : cases) {
    server.on("GET", "/e", Reply::text(c.status, c.body, "application/json"));
    auto response = client.send(http::get(server.url("/e")));
    ASSERT_TRUE(response) << "an error status is no transport failure";
    EXPECT_FALSE(response->ok());
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(http::hosted_error_text(*response), c.hosted) << c.body;
    EXPECT_EQ(client.send_json(http::get(server.url("/e"))).error(), c.hosted);
  }
  server.on("GET", "/ok", Reply::json(200, {{"a", 1}}));
  EXPECT_EQ(client.send_json(http::get(server.url("/ok")))->at("a"), 1);
  server.on("GET", "/bad", Reply::text(200, "{\"a\":", "application/json"));
  EXPECT_EQ(client.send_json(http::get(server.url("/bad"))).error(), "EOF while parsing a value at line 1 column 5");
}

TEST(HttpClient, ProviderErrorTexts) {
  struct Case {
    long status;
    std::string body;
    std::string text;
  };
  const Case cases[] = {
      {400, R"({"error":"invalid_grant","error_description":"Bad Request"})", "Bad Request"},
      {409, R"({"error_summary":"path/not_found/..","error":{".tag":"path"}})", "path/not_found/.."},
      {403, R"({"error":{"code":403,"message":"Quota","errors":[{"reason":"quotaExceeded"},{"reason":"  "}]}})",
       "quotaExceeded: Quota"},
      {403, R"({"error":{"message":"Rate Limit Exceeded","errors":[{"reason":"rateLimitExceeded"}]}})",
       "rateLimitExceeded: Rate Limit Exceeded"},
      {401, R"({"error":{"error_description":"expired","message":"ignored"}})", "expired"},
      {404, R"({"error":{"code":404}})", "HTTP 404"},
      {400, R"({"error":{"message":5}})", "HTTP 400"},
      {400, R"({"message":""})", ""},
      {500, R"({"message":5})", "HTTP 500"},
      {500, R"({"message":"a","message":"b"})", "HTTP 500"},  // a repeated member: unreadable
      {502, "not json", "HTTP 502"},
      {400, R"(["x"])", "HTTP 400"},
  };
  for (const auto& c : cases) EXPECT_EQ(http::provider_error_text(c.status, c.body), c.text) << c.body;

  std::string long_text(600, 'x');
  EXPECT_EQ(http::truncate_error_text(long_text), std::string(512, 'x') + "\xE2\x80\xA6");
  EXPECT_EQ(http::truncate_error_text(std::string(512, 'x')), std::string(512, 'x'));
  std::string wide;
  for (int i = 0; i < 513; ++i) wide += "\xC3\xA9";  // one character, two bytes
  EXPECT_EQ(http::truncate_error_text(wide), wide.substr(0, 1024) + "\xE2\x80\xA6");
}

TEST(HttpClient, StalledServerEndsInTheTimeOutClass) {
  FakeServer server;
  server.on("GET", "/never", Reply::stalled());
  Reply partial = Reply::text(200, std::string(1000, 'x'));
  partial.stall_after = 1;
  server.on("GET", "/partial", partial);

  http::Client client({.limits = short_limits()});
  for (const char* path : {"/never", "/partial"}) {
    auto response = client.send(http::get(server.url(path)));
    ASSERT_FALSE(response) << path;
    EXPECT_EQ(response.error().kind, http::FailureKind::timeout) << response.error().text;
    EXPECT_FALSE(response.error().text.empty());
  }
  // A request's own limits hold over the client's.
  auto request = http::get(server.url("/never"));
  request.limits = http::Limits{.stall_window = std::chrono::seconds(0), .total_timeout = std::chrono::milliseconds(300)};
  auto limited = http::Client().send(request);
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().kind, http::FailureKind::timeout);
}

TEST(HttpClient, TransportFailuresAreKeptApart) {
  int closed_port;
  {
    FakeServer gone;
    closed_port = gone.port();
  }
  http::Client client({.limits = short_limits()});
  auto refused = client.send(http::get("http://127.0.0.1:" + std::to_string(closed_port) + "/x"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, http::FailureKind::connect);
  EXPECT_EQ(refused.error().status, 0);

  auto scheme = client.send(http::get("file:///etc/passwd"));
  ASSERT_FALSE(scheme);
  EXPECT_EQ(scheme.error().kind, http::FailureKind::other);

  FakeServer server;
  server.on("GET", "/big", Reply::text(200, std::string(200000, 'y')));
  auto request = http::get(server.url("/big"));
  std::size_t received = 0;
  request.on_body = [&](std::string_view chunk) {
    received += chunk.size();
    return received < 1000;  // stop early
  };
  auto stopped = client.send(request);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind, http::FailureKind::aborted);

  // A reply whose body is cut short keeps its status.
  Reply cut = Reply::dropped();
  cut.status = 502;
  server.on("GET", "/cut", cut);
  auto cut_short = client.send(http::get(server.url("/cut")));
  ASSERT_FALSE(cut_short);
  EXPECT_EQ(cut_short.error().status, 502);

  auto cancelled = http::get(server.url("/big"));
  cancelled.cancel = std::make_shared<std::atomic<bool>>(true);
  auto result = client.send(cancelled);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, http::FailureKind::aborted);
}

TEST(HttpClient, EmptyHeaderValuesEitherSwitchOffOrGoOutEmpty) {
  testing::RawHttpListener listener;
  http::Client client;
  auto request = http::post(listener.url("/x"));
  request.body = "a=b";
  request.header("Content-Type", "").header("Authorization", "Bearer ");
  request.empty_headers.push_back("apikey");
  ASSERT_TRUE(client.send(request));
  const auto heads = listener.heads();
  ASSERT_EQ(heads.size(), 1u);
  const auto lines = testing::RawHttpListener::header_lines(heads[0]);
  auto has = [&](std::string_view line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("apikey:")) << heads[0];
  EXPECT_TRUE(has("Authorization: Bearer ")) << heads[0];
  for (const auto& line : lines) EXPECT_FALSE(text::ascii_istarts_with(line, "content-type")) << line;
}

TEST(HttpClient, StreamsDownloadsAndUploadsAndFollowsRedirects) {
  FakeServer server;
  Reply moved = Reply::empty(302);
  moved.headers = {{"Location", "/files/b"}};
  server.on("GET", "/files/a", moved);
  server.on("GET", "/files/b", Reply::text(200, std::string(100000, 'z'), "application/octet-stream"));
  server.on("PUT", "/upload", Reply::json(200, {{"ok", true}}));

  http::Client client;
  std::string streamed;
  std::uint64_t last_progress = 0;
  auto request = http::get(server.url("/files/a"));
  request.on_body = [&](std::string_view chunk) {
    streamed += chunk;
    return true;
  };
  request.on_progress = [&](std::uint64_t now, std::optional<std::uint64_t>) {
    last_progress = now;
    return true;
  };
  auto response = client.send(request);
  ASSERT_TRUE(response) << response.error().text;
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(streamed, std::string(100000, 'z'));
  EXPECT_TRUE(response->body.empty());
  EXPECT_EQ(last_progress, 100000u);

  auto no_follow = http::get(server.url("/files/a"));
  no_follow.follow_redirects = false;
  EXPECT_EQ(client.send(no_follow)->status, 302);

  TempDir dir;
  const auto file = dir.path() / "archive.bin";
  std::string payload(300000, '\0');
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  std::ofstream(file, std::ios::binary) << payload;
  auto upload = http::put(server.url("/upload"));
  upload.body_file = file;
  ASSERT_TRUE(client.send(upload));
  auto recorded = server.requests("PUT", "/upload");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].body, payload);
}

TEST(HttpClient, PathsGoAsWrittenOnlyWhenAsked) {
  FakeServer server;
  http::Client client;
  auto folded = http::get(server.url("/a/./b/../c"));
  ASSERT_TRUE(client.send(folded));
  auto kept = http::get(server.url("/a/./b/../c"));
  kept.path_as_is = true;
  ASSERT_TRUE(client.send(kept));
  const auto recorded = server.requests();
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].target, "/a/c");
  EXPECT_EQ(recorded[1].target, "/a/./b/../c");
}

// ------------------------------------------------------------------ reply limits

TEST(HttpClient, RepliesEndAtTheirLimit) {
  constexpr std::uint64_t kLimit = 256 * 1024;
  FakeServer server;
  server.on("GET", "/endless", Reply{.endless = true});
  // A length that the chunked body does not keep: the body counts, not the claim.
  server.on("GET", "/claims-little", Reply{.headers = {{"Content-Length", "10"}}, .endless = true});
  // A length past the limit, and then hardly any body at all.
  server.on("GET", "/claims-much",
            Reply{.headers = {{"Content-Length", std::to_string(kLimit + 1)}}, .body = "x", .drop = true});
  server.on("GET", "/error", Reply{.status = 500, .content_type = "text/plain", .endless = true});
  server.on("GET", "/exact", Reply::text(200, std::string(kLimit, 'e')));
  server.on("GET", "/exact-chunked", Reply{.body = std::string(kLimit, 'c'), .chunked = true});
  server.on("GET", "/one-more", Reply{.body = std::string(kLimit + 1, 'o'), .chunked = true});

  struct Case {
    const char* path;
    long status;           // of the reply the failure names
    bool taken;            // the whole body within the limit
  };
  const Case cases[] = {
      {"/endless", 200, false},       {"/claims-little", 200, false}, {"/claims-much", 200, false},
      {"/error", 500, false},         {"/exact", 200, true},          {"/exact-chunked", 200, true},
      {"/one-more", 200, false},
  };
  http::Client client({.limits = short_limits()});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = http::get(server.url(c.path));
    request.max_body_bytes = kLimit;
    auto response = client.send(request);
    if (c.taken) {
      ASSERT_TRUE(response) << response.error().text;
      EXPECT_EQ(response->body.size(), kLimit);
      EXPECT_LE(response->body.capacity(), kLimit + 64) << "the body grows to its limit, not past it";
      continue;
    }
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, http::FailureKind::too_large);
    EXPECT_EQ(response.error().text, "The reply is larger than the 262144 bytes allowed");
    EXPECT_EQ(response.error().status, c.status);
  }

  // The same limit holds for a body handed out in pieces: no piece past it reaches the caller,
  // and a declared length past it ends the transfer before the first piece.
  for (const char* path : {"/endless", "/claims-much"}) {
    SCOPED_TRACE(path);
    std::uint64_t streamed = 0;
    auto request = http::get(server.url(path));
    request.max_body_bytes = kLimit;
    request.on_body = [&](std::string_view piece) {
      streamed += piece.size();
      return true;
    };
    auto response = client.send(request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, http::FailureKind::too_large);
    EXPECT_LE(streamed, kLimit);
    if (std::string_view(path) == "/claims-much") {
      EXPECT_EQ(streamed, 0u);
    }
  }
}

TEST(HttpClient, RequestsWithoutALimitHaveTheClients) {
  FakeServer server;
  server.on("GET", "/endless", Reply{.endless = true});
  server.on("GET", "/small", Reply::text(200, std::string(1000, 's')));
  Reply moved = Reply::text(302, std::string(300000, 'r'));
  moved.headers = {{"Location", "/small"}};
  server.on("GET", "/moved", moved);
  server.on("HEAD", "/big", Reply::text(200, std::string(300000, 'h')));

  http::Client client({.limits = short_limits(), .max_body_bytes = 100000});
  auto endless = client.send(http::get(server.url("/endless")));
  ASSERT_FALSE(endless);
  EXPECT_EQ(endless.error().kind, http::FailureKind::too_large);
  EXPECT_EQ(endless.error().text, "The reply is larger than the 100000 bytes allowed");

  // A redirect's own body, and the length a HEAD reply names, are no body of the reply.
  auto moved_reply = client.send(http::get(server.url("/moved")));
  ASSERT_TRUE(moved_reply) << moved_reply.error().text;
  EXPECT_EQ(moved_reply->body, std::string(1000, 's'));
  auto head = client.send(http::Request{.method = "HEAD", .url = server.url("/big")});
  ASSERT_TRUE(head) << head.error().text;
  EXPECT_EQ(head->status, 200);

  // A request's own limit holds over the client's, either way.
  auto wider = http::get(server.url("/moved"));
  wider.follow_redirects = false;
  wider.max_body_bytes = 300000;
  ASSERT_TRUE(client.send(wider));
  auto narrower = http::get(server.url("/small"));
  narrower.max_body_bytes = 999;
  EXPECT_EQ(client.send(narrower).error().kind, http::FailureKind::too_large);

  // The default of a client that names none is bounded.
  EXPECT_EQ(http::Client().options().max_body_bytes, http::kDefaultMaxBodyBytes);
}

TEST(HttpClient, FileDownloadsStayWithinTheirLimitAndNeverWriteThroughALink) {
  FakeServer server;
  std::string payload(300000, '\0');
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 13);
  server.on("GET", "/package", Reply{.body = payload, .content_type = "application/zip", .chunked = true});
  server.on("GET", "/endless", Reply{.endless = true});
  server.on("GET", "/missing", Reply::text(404, "Not Found"));

  TempDir dir;
  const fs::path file = dir.path() / "package.part";
  const fs::path outside = dir.path() / "outside.txt";
  testing::write_file(outside, "keep me");
  fs::create_symlink(outside, file);

  http::Client client({.limits = short_limits()});
  std::uint64_t seen = 0;
  auto request = http::get(server.url("/package"));
  request.max_body_bytes = payload.size();
  request.on_body = [&](std::string_view piece) {
    seen += piece.size();
    return true;
  };
  auto done = client.send_to_file(request, file);
  ASSERT_TRUE(done) << done.error().text;
  EXPECT_TRUE(done->body.empty());
  EXPECT_EQ(seen, payload.size());
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(testing::read_file(file), payload);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(testing::read_file(outside), "keep me");

  // Past the limit, or an error reply: no file is left, and the error's text is kept.
  auto endless = http::get(server.url("/endless"));
  endless.max_body_bytes = 100000;
  auto refused = client.send_to_file(endless, file);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, http::FailureKind::too_large);
  EXPECT_FALSE(fs::exists(file));
  auto missing = client.send_to_file(http::get(server.url("/missing")), file);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->body, "Not Found");
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace tessaline
