// Connecting a storage provider through a whole application: the connect commands, the loopback
// listener spoken to over raw sockets, the deep link, and the hosted connection service and
// Dropbox as loopback fakes.
#include "backup/connection/storage_connect_fixture.hpp"

namespace tessaline::backup::testing_connect {
namespace {

TEST_F(StorageConnectTest, DropboxConnectsThroughTheLoopbackListener) {
  start_app();
  Json started = start("dropbox");
  ASSERT_EQ(started.size(), 3u);
  auto key = started.begin();
  EXPECT_EQ(key.key(), "authUrl");
  EXPECT_EQ((++key).key(), "message");
  EXPECT_EQ((++key).key(), "success");
  EXPECT_EQ(started.at("message"), "Provider authorization started.");
  EXPECT_EQ(started.at("success"), true);
  ASSERT_TRUE(pending());
  EXPECT_TRUE(current_state().starts_with("dropbox:"));
  // The state is the provider's name, a colon and 36 more characters, so 8 + 36 = 44 here.
  EXPECT_EQ(current_state().size(), std::string("dropbox:").size() + 36);
  const std::string pending_redirect = "http://127.0.0.1:" + std::to_string(dropbox_port) + "/byos/callback";
  EXPECT_EQ(pending()->redirect_uri, pending_redirect);

  auto page = authorize(started);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "<h1>Dropbox connected</h1><p>You can close this window and return to Tessaline.</p>");
  EXPECT_EQ(connect_results(), (std::vector<Json>{{{"success", true}, {"message", "Dropbox connected to your account."}}}));

  auto status = call("byos_status");
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status->at("activeProvider"), "dropbox");
  EXPECT_EQ(status->at("connected"), true);
  EXPECT_EQ(dropbox_email(*status), kDropboxEmail);
  EXPECT_EQ(status->at("supabaseAuthenticated"), true);
  EXPECT_EQ(settings().byos_provider, "dropbox");
  EXPECT_TRUE(settings().byos_enabled);
  EXPECT_FALSE(pending());
  // The start sent S256 of the verifier the completion sent; the fake checked them against each other.
  std::map<std::string, Json> sent;
  for (const auto& body : connections.raw_bodies()) sent[Json::parse(body).at("action")] = Json::parse(body);
  // Asserted first because operator[] on the map would quietly insert a null value for a missing
  // action, and at() on that would then throw.
  ASSERT_TRUE(sent.contains("start") && sent.contains("complete"));
  // A SHA-256 digest has 32 bytes, which is 256 bits; at 6 bits for a base64url character that
  // makes 43 characters without padding.
  EXPECT_EQ(sent["start"].at("codeChallenge").get<std::string>().size(), 43u);
  EXPECT_EQ(sent["start"].at("redirectUri"), pending_redirect);
  EXPECT_EQ(sent["complete"].at("codeVerifier").get<std::string>().size(), 64u);
  EXPECT_EQ(connections.row(user)->provider, "dropbox");
  // The listener ended and gave its port back.
  EXPECT_FALSE(raw_request(dropbox_port, std::nullopt).connected);
}

TEST_F(StorageConnectTest, DeepLinkCompletesThePendingConnectAndForeignLinksChangeNothing) {
  start_app();
  Json started = start("dropbox");
  const std::string state = current_state();
  // Let the fake hand out a code without following its redirect.
  auto request = http::get(started.at("authUrl").get<std::string>());
  // Following the redirect would deliver the code to the loopback listener, and that would finish
  // the attempt before a deep link could.
  request.follow_redirects = false;
  auto redirect = http::Client().send(request);
  ASSERT_TRUE(redirect);
  auto location = Url::parse(*redirect->header("location"));
  ASSERT_TRUE(location);
  auto code = parse_oauth_callback_query(*location).code;
  ASSERT_TRUE(code);

  auto* callbacks = simulated.services().storage_callbacks.get();
  ASSERT_NE(callbacks, nullptr);
  const std::string encoded_state = encoding::percent_encode(state);
  // Four links that do not belong to the attempt: another state with a real code, the right state
  // with a different provider named, the right state's tail behind google_drive, and an error with
  // no state. substr(10) cuts off dropbox%3A, which is 7 + 3 characters long, and leaves the rest
  // of the state.
  for (const std::string& foreign : std::vector<std::string>{
           "tessaline://byos/callback?state=dropbox%3Aother&code=" + *code,
           "tessaline://byos/callback?state=" + encoded_state + "&error=access_denied&provider=google_drive",
           "tessaline://byos/callback?state=google_drive%3A" + encoded_state.substr(10) + "&error=x",
           "tessaline://byos/callback?error=access_denied",
       }) {
    SCOPED_TRACE(foreign);
    callbacks->handle_storage_callback(foreign);
    EXPECT_TRUE(connect_results().empty());
    ASSERT_TRUE(pending());
    EXPECT_EQ(pending()->state, state);
  }
  // The matching link uses the code that the first foreign link already carried, so its success
  // also shows that the foreign link did not spend it. Here code stands before state, which must
  // not matter.
  callbacks->handle_storage_callback("tessaline://byos/callback?code=" + *code + "&state=" + encoded_state +
                                     "&provider=dropbox");
  EXPECT_EQ(connect_results(), (std::vector<Json>{{{"success", true}, {"message", "Dropbox connected to your account."}}}));
  EXPECT_FALSE(pending());
  EXPECT_EQ(service()->active_provider(), ByosProvider::dropbox);
}

// The error comes with both a code and a description, and the description is what gets reported.
// In the query a plus stands for a space, so User+cancelled is published as User cancelled.
TEST_F(StorageConnectTest, DeepLinkErrorForThePendingConnectClearsItAndReports) {
  start_app();
  start("google_drive");
  const std::string state = current_state();
  simulated.services().storage_callbacks->handle_storage_callback(
      "tessaline://byos/callback?error_description=User+cancelled&error=access_denied&state=" +
      encoding::percent_encode(state));
  EXPECT_EQ(connect_results(), (std::vector<Json>{{{"success", false}, {"message", "User cancelled"}}}));
  EXPECT_FALSE(pending());
}

TEST_F(StorageConnectTest, ListenerAnswersEachRequestByTheTable) {
  // The silent case below is answered once read_limit runs out, so 300ms keeps it short, while the
  // 60s window is long enough that the listener does not time out in the middle of the table.
  start_app(true, {.window = 60s, .read_limit = 300ms});
  start("dropbox");
  const std::string state = current_state();
  const std::string encoded = encoding::percent_encode(state);

  // request holds the raw bytes to send; nullopt opens the connection and sends nothing. status is
  // the full first line of the answer, and body must match exactly.
  struct Case {
    std::string name;
    std::optional<std::string> request;
    std::string status;
    std::string body;
  };
  // The cases share one listener, so a case that closed it would fail the connected check of the
  // next.
  const std::vector<Case> keep_listening = {
      {"site icon", get_line("/favicon.ico"), "HTTP/1.1 404 Not found", "Not found."},
      {"a lone method", "GET", "HTTP/1.1 404 Not found", "Not found."},
      {"silence", std::nullopt, "HTTP/1.1 400 Bad request", "Bad request."},
      {"an unparsable target", get_line(":99999/byos/callback"), "HTTP/1.1 400 Bad URL", "Bad request URL."},
      {"an earlier attempt's state", get_line("/byos/callback?state=dropbox%3Aearlier&code=c"),
       "HTTP/1.1 400 Invalid state", "Invalid authorization state."},
  };
  for (const auto& c : keep_listening) {
    SCOPED_TRACE(c.name);
    auto exchange = raw_request(dropbox_port, c.request);
    ASSERT_TRUE(exchange.connected);
    EXPECT_EQ(status_line(exchange.received), c.status);
    EXPECT_EQ(body_of(exchange.received), c.body);
    // The headers are compared as one run of bytes, which fixes their order and the blank line
    // after them. The length comes from the expected body: "Not found." is 10 bytes, so its
    // Content-Length is 10.
    EXPECT_NE(exchange.received.find("Content-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                                     std::to_string(c.body.size()) + "\r\n\r\n"),
              std::string::npos);
  }
  EXPECT_TRUE(connect_results().empty());

  // No code: the listener ends, nothing is published and the connect stays pending.
  auto missing = raw_request(dropbox_port, get_line("/byos/callback?state=" + encoded));
  EXPECT_EQ(status_line(missing.received), "HTTP/1.1 400 Missing code");
  EXPECT_EQ(body_of(missing.received), "<h1>Missing authorization code</h1>");
  EXPECT_TRUE(connect_results().empty());
  EXPECT_EQ(current_state(), state);
  EXPECT_FALSE(raw_request(dropbox_port, std::nullopt).connected);
}

TEST_F(StorageConnectTest, ProviderErrorsEndTheAttempt) {
  struct Case {
    std::string query;
    std::string published;
  };
  // The first query decodes to a description with angle brackets in it. The second has an error
  // and a code together: the error wins, and with no description the error's own name becomes the
  // message.
  const std::vector<Case> cases = {
      {"error_description=Denied+%3Cby%3E+you&error=access_denied", "Denied <by> you"},
      {"error=access_denied&code=c", "access_denied"},
  };
  start_app();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    // Each round starts a new attempt on the same port, so this also fails if the previous error
    // left its listener running.
    ASSERT_EQ(start("dropbox").at("success"), true);
    const std::string state = current_state();
    {
      std::lock_guard lock(mutex);
      events.clear();
    }
    auto exchange = raw_request(dropbox_port, get_line("/byos/callback?state=" + encoding::percent_encode(state) + "&" + c.query));
    EXPECT_EQ(status_line(exchange.received), "HTTP/1.1 400 Sign-in failed");
    // The page escapes the provider's text and the event does not: the angle brackets around "by"
    // are sent as entities in the HTML but stay as they are in the published message.
    EXPECT_EQ(body_of(exchange.received),
              "<h1>Dropbox sign-in failed</h1><p>" + (c.published == "access_denied" ? c.published : "Denied &lt;by&gt; you") +
                  "</p>");
    EXPECT_EQ(connect_results(), (std::vector<Json>{{{"success", false}, {"message", c.published}}}));
    EXPECT_FALSE(pending());
  }
}

// No browser connects here, so the 400ms window is what ends the attempt; the 5s read limit
// concerns a connection that has been opened and plays no part.
TEST_F(StorageConnectTest, TheWindowClosingPublishesATimeOut) {
  start_app(true, {.window = 400ms, .read_limit = 5s});
  start("dropbox");
  ASSERT_TRUE(wait_for_results(1));
  EXPECT_EQ(connect_results(),
            (std::vector<Json>{{{"success", false}, {"message", "Dropbox sign-in timed out. Please try again."}}}));
  EXPECT_FALSE(pending());
  EXPECT_FALSE(raw_request(dropbox_port, std::nullopt).connected);
}

// Both attempts want the same port, so the second start can succeed only if the first listener has
// let go of it. The first attempt is replaced silently: the one result at the end belongs to the
// second.
TEST_F(StorageConnectTest, ASecondDropboxConnectTakesThePortOverAndCompletes) {
  start_app();
  Json first = start("dropbox");
  const std::string first_state = current_state();
  Json second = start("dropbox");
  ASSERT_EQ(second.at("success"), true) << second.dump();
  EXPECT_NE(current_state(), first_state);
  auto page = authorize(second);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(connect_results(), (std::vector<Json>{{{"success", true}, {"message", "Dropbox connected to your account."}}}));
}

TEST_F(StorageConnectTest, AHeldDropboxPortIsNamedInTheFailure) {
  start_app();
  HeldPort held(dropbox_port);
  ASSERT_TRUE(held.held);
  Json reply = start("dropbox");
  EXPECT_EQ(reply.at("success"), false);
  EXPECT_EQ(reply.at("authUrl"), nullptr);
  const std::string message = reply.at("message");
  EXPECT_TRUE(message.starts_with("Could not start the local Dropbox sign-in listener (127.0.0.1:" +
                                  std::to_string(dropbox_port) + "): "))
      << message;
  EXPECT_TRUE(message.ends_with(". Close any conflicting app and try again.")) << message;
  EXPECT_FALSE(pending());
}

TEST_F(StorageConnectTest, ADeepLinkWhileTheLoopbackCompletionWaitsFindsTheAttemptUsed) {
  start_app();
  Json started = start("dropbox");
  const std::string state = current_state();
  // Holds the complete request inside the fake until release(), which stops the loopback
  // completion halfway while the link comes in.
  connections.fault({.kind = FaultKind::hold, .action = "complete"});
  // authorize() does not return until the listener has answered, and that answer waits on the held
  // request, so the browser needs a thread of its own.
  std::thread browser([&] { authorize(started); });
  ASSERT_TRUE(connections.wait_until_held());
  // The same redirect through the deep link, while the loopback completion waits on the service.
  std::thread link([&] {
    simulated.services().storage_callbacks->handle_storage_callback(
        "tessaline://byos/callback?state=" + encoding::percent_encode(state) + "&code=any");
  });
  // Gives the link time to arrive while the completion is still held.
  std::this_thread::sleep_for(100ms);
  connections.release();
  link.join();
  browser.join();
  auto results = connect_results();
  // One result for each callback: the attempt can be used once, so one reports success and the
  // other that it was already used. Two threads publish, so either order is accepted.
  ASSERT_EQ(results.size(), 2u);
  const Json used = {{"success", false},
                     {"message", "This provider sign-in expired or was already used. Start connecting again."}};
  const Json connected = {{"success", true}, {"message", "Dropbox connected to your account."}};
  EXPECT_TRUE((results[0] == used && results[1] == connected) || (results[0] == connected && results[1] == used))
      << Json(results).dump();
  EXPECT_EQ(service()->active_provider(), ByosProvider::dropbox);
}

TEST_F(StorageConnectTest, CommandTextsOfTheConnectStart) {
  start_app(false);
  // Names are matched by exact case, so OneDrive and Dropbox are command errors. The lower-case
  // onedrive below is a known name and gets an ordinary reply with success false instead.
  EXPECT_EQ(call("byos_start_connect", {{"provider", "OneDrive"}}).error(), "Invalid provider");
  EXPECT_EQ(call("byos_start_connect", {{"provider", "Dropbox"}}).error(), "Invalid provider");
  EXPECT_EQ(start("onedrive"),
            (Json{{"authUrl", nullptr}, {"message", "OneDrive backups are temporarily unavailable in this release."}, {"success", false}}));
  // Signed out: the service is never asked.
  EXPECT_EQ(start("dropbox").at("message"), "Sign in to your Tessaline account to use cloud backups.");
  EXPECT_TRUE(connections.actions().empty());
}

TEST_F(StorageConnectTest, WithoutAConnectionServiceTheConnectIsNotConfigured) {
  AppOptions options;
  auto created = tessaline::testing::create_simulated_app(dir.path(), std::move(options));
  ASSERT_TRUE(created);
  simulated = std::move(*created);
  auto reply = call("byos_start_connect", {{"provider", "dropbox"}});
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (Json{{"authUrl", nullptr}, {"message", "Account connection service is not configured."}, {"success", false}}));
}

TEST_F(StorageConnectTest, AConnectWaitsForARunningBackup) {
  start_app();
  // Takes the backup slot as a running backup would. The refused start must leave no attempt
  // behind, which is checked once the slot is free again.
  simulated.backup()->set_slot_free(false);
  EXPECT_EQ(start("dropbox").at("message"), "Wait for the backup or restore to finish.");
  simulated.backup()->set_slot_free(true);
  EXPECT_FALSE(pending());
}

TEST_F(StorageConnectTest, FailedStartsLeaveNothingPendingAndFreeThePort) {
  struct Case {
    std::string name;
    Fault fault;
  };
  // Three ways for the start request to fail, one text for the user: neither the status, the 30 in
  // Retry-After nor the refusal's code shows up in the message.
  const std::vector<Case> cases = {
      {"503", {.kind = FaultKind::status, .status = 503, .action = "start"}},
      {"429 with Retry-After", {.kind = FaultKind::status, .status = 429, .retry_after = 30, .action = "start"}},
      {"refused", {.kind = FaultKind::refuse, .code = "stale_revision", .action = "start"}},
  };
  start_app();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    connections.fault(c.fault);
    Json reply = start("dropbox");
    EXPECT_EQ(reply.at("success"), false);
    EXPECT_EQ(reply.at("message"),
              "The account connection service is temporarily unavailable. Your backups and settings are safe. Please try again.");
    EXPECT_FALSE(pending());
    // A failed start must not leave its listener behind, or the next round would find the port
    // taken.
    EXPECT_FALSE(raw_request(dropbox_port, std::nullopt).connected);
  }
  // The port is free at once for the next attempt.
  EXPECT_EQ(start("dropbox").at("success"), true);
}

TEST_F(StorageConnectTest, ARefusedCompletionStoresNothing) {
  start_app();
  Json started = start("dropbox");
  // Refused again after the renewal of the token that one 401 brings.
  connections.fault({.kind = FaultKind::status, .status = 401, .action = "complete"}, 2);
  // The page gives a general failure, with 500 rather than the 400 used for an error from the
  // provider; the reason travels in the event.
  auto page = authorize(started);
  EXPECT_EQ(page.status, 500);
  EXPECT_EQ(page.body, "<h1>Dropbox connection failed</h1><p>You can close this window and return to Tessaline.</p>");
  EXPECT_EQ(connect_results(),
            (std::vector<Json>{{{"success", false}, {"message", "Sign in to your Tessaline account to use cloud backups."}}}));
  EXPECT_FALSE(pending());
  EXPECT_FALSE(service()->active_provider());
  EXPECT_FALSE(settings().byos_enabled);
}

TEST_F(StorageConnectTest, ARestartKeepsNoPendingConnectAndResolvesTheAccountsConnection) {
  start_app();
  Json started = start("dropbox");
  ASSERT_TRUE(pending());
  // The subscription belongs to this app's events, so it is dropped while that app still exists;
  // after reset() there would be nothing to unsubscribe from.
  simulated.app->events().unsubscribe(subscription);
  simulated.app->shutdown();
  simulated.app.reset();
  // The program is gone before the browser came back: the late callback finds the port closed.
  EXPECT_FALSE(raw_request(dropbox_port, get_line("/byos/callback?state=x&code=y")).connected);

  // Meanwhile the service finished a connect for the account (the program ended after "complete"
  // reached it).
  connections.set_row(user, {.provider = "dropbox", .provider_subject = "subject-dropbox", .revision = 1,
                             .status = "connected", .refresh_token = "refresh"});
  // Passing false skips the sign-in, so the connected status below rests on the session the first
  // run left behind and on the row just set.
  start_app(false);
  EXPECT_FALSE(pending());
  auto status = call("byos_status");
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status->at("activeProvider"), "dropbox");
  EXPECT_EQ(status->at("connected"), true);
  EXPECT_EQ(dropbox_email(*status), kDropboxEmail);
}

}  // namespace
}  // namespace tessaline::backup::testing_connect
