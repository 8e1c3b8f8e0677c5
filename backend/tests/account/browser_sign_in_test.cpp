// Browser sign-in with the identity-toolkit back end against the identity service's fake (which
// also plays Google's and Microsoft's sign-in pages and token endpoints) and the web API's fake:
// the authorization address and its listener, the completion of a returned code, and the
// commands with their events, plus the hosted back end's road through the deep link.

#include <gtest/gtest.h>

#include <asio.hpp>
#include <condition_variable>
#include <iostream>
#include <mutex>

#include "account/auth_backend_firebase.hpp"
#include "account/auth_callbacks.hpp"
#include "account/auth_loopback.hpp"
#include "account/auth_store.hpp"
#include "account/auth_validation.hpp"
#include "account/browser_sign_in.hpp"
#include "app/command_table.hpp"
#include "config/endpoints.hpp"
#include "config/event_sink.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "fakes/identity_toolkit_fake.hpp"
#include "fakes/memory_auth_storage.hpp"
#include "fakes/web_api_account_routes.hpp"
#include "fakes/web_api_fake.hpp"
#include "support/app_fixture.hpp"
#include "support/encoding.hpp"
#include "support/temp_dir.hpp"
#include "support/url.hpp"

namespace tessaline {
namespace {

using asio::ip::tcp;
using namespace std::chrono_literals;
using testing::IdentityToolkitFake;
using testing::MemoryAuthStorage;
using testing::Reply;
using testing::SimulatedApp;
using testing::WebApiFake;

// Exercises browser sign-in at three levels. The first fixture calls the back end directly, either
// through a real loopback port or by handing it a code with complete(), and judges by the stored
// session and the requests the fakes recorded. The second runs the flows as app commands and
// gathers the published events in a log, whose tests wait for a count before reading. In both,
// authorize() plays the browser up to the redirect and send_to_listener() delivers it, so a test
// can inspect or replace the target in between. The last test replaces the listener with a deep
// link.
constexpr std::string_view kUnexpected = "Unexpected response from the sign-in service.";

// Splits without decoding, so tests can check the exact order and escaping on the wire. "a=1&b"
// gives ("a", "1") and ("b", ""): a piece without '=' becomes a name with an empty value. A
// trailing '&' adds no pair, because the rest is then empty and the loop ends.
std::vector<std::pair<std::string, std::string>> raw_pairs(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    // When no '&' is left, npos + 1 would wrap to 0 and substr would return the same text again,
    // so the last piece has to empty the query explicitly to end the loop.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::size_t eq = piece.find('=');
    pairs.emplace_back(std::string(piece.substr(0, eq)), eq == std::string_view::npos ? "" : std::string(piece.substr(eq + 1)));
  }
  return pairs;
}

std::vector<std::string> names_of(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<std::string> names;
  for (const auto& pair : pairs) names.push_back(pair.first);
  return names;
}

// Returns the first match, still in its escaped form. A missing name and an empty value both give
// an empty string, so tests that care about presence compare names_of as well.
std::string value_of(const std::vector<std::pair<std::string, std::string>>& pairs, std::string_view name) {
  for (const auto& [key, value] : pairs)
    if (key == name) return value;
  return {};
}

// Probes with a real connection that sends nothing and closes when the socket leaves scope. The
// listener under test therefore has to survive a client that connects and goes away without a
// request.
bool can_connect(std::uint16_t port, bool v6 = false) {
  asio::io_context context;
  tcp::socket socket(context);
  std::error_code error;
  socket.connect(tcp::endpoint(v6 ? asio::ip::address(asio::ip::address_v6::loopback())
                                  : asio::ip::address(asio::ip::address_v4::loopback()),
                               port),
                 error);
  return !error;
}

// Port 0 lets the system pick a free port, so a failure here points to the address rather than to
// a port in use. The acceptor closes on return and leaves nothing bound.
bool ipv6_loopback_bindable() {
  asio::io_context context;
  tcp::acceptor acceptor(context);
  std::error_code error;
  acceptor.open(tcp::v6(), error);
  if (!error) acceptor.bind(tcp::endpoint(asio::ip::address_v6::loopback(), 0), error);
  return !error;
}

// Waits until the port refuses connections (a listener closes asynchronously).
bool port_closes(std::uint16_t port) {
  // Ten seconds is an upper bound for slow machines, not an expected delay: the loop returns on
  // the first refused connection and otherwise tries again every 10 ms. Tests that rely on a
  // deadline need it to be well under this bound, or the check fails.
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < until) {
    if (!can_connect(port)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Sends one request to the listener and reads everything up to its close.
std::string send_to_listener(std::uint16_t port, std::string_view request) {
  asio::io_context context;
  tcp::socket socket(context);
  // Without an error code argument this connect throws when the port is closed, so a listener that
  // is missing ends the test here instead of yielding an empty reply.
  socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
  asio::write(socket, asio::buffer(request));
  std::string received;
  std::array<char, 4096> buffer{};
  std::error_code error;
  while (true) {
    const auto size = socket.read_some(asio::buffer(buffer), error);
    // The end of the stream is reported as an error, which is the normal way out of the loop. The
    // bytes gathered so far are returned in every case. A listener that kept the connection open
    // would block this read, so the helper depends on the reply closing it.
    if (error) break;
    received.append(buffer.data(), size);
  }
  return received;
}

// The redirect as the provider sent it. The target keeps the query's original escaping so that it
// can be replayed byte for byte, while state and code are the parsed values; a test that builds
// its own target has to encode the state again.
struct Authorized {
  std::uint16_t port = 0;
  std::string target;  // "/?state=…&code=…"
  std::string state;
  std::string code;
};

// What the user's browser does: open the authorization address (the fake answers 302 to the
// redirect) and read where it leads.
Authorized authorize(const std::string& url) {
  http::Client client;
  http::Request request;
  request.url = url;
  // Following the redirect would deliver the code to the listener at once and use up the attempt.
  // Stopping at the 302 leaves the test to decide when, and with which target, the listener is
  // called.
  request.follow_redirects = false;
  auto reply = client.send(request);
  // ASSERT macros need a function returning void, so this helper records the failure with EXPECT
  // and returns an empty Authorized, whose port is 0.
  EXPECT_TRUE(reply);
  if (!reply) return {};
  EXPECT_EQ(reply->status, 302) << reply->body;
  auto location = Url::parse(reply->header("location").value_or(""));
  EXPECT_TRUE(location);
  if (!location) return {};
  Authorized out;
  out.port = location->port().value_or(0);
  out.target = location->path() + "?" + std::string(location->query().value_or(""));
  for (const auto& [name, value] : location->query_pairs()) {
    if (name == "state") out.state = value;
    if (name == "code") out.code = value;
  }
  return out;
}

// The target goes into the request line as given, so the caller must already have escaped it. The
// closing blank line completes the request; there is no body.
std::string get_request(std::string_view target) {
  return "GET " + std::string(target) + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
}

struct PageReply {
  std::string status_line;
  std::vector<std::string> headers;
  std::string body;
};

// Cuts at the first blank line, so later blank lines stay in the body. The headers keep their
// order and exact text, which lets a test compare the complete list and catch an extra or a
// reordered one.
PageReply split_reply(const std::string& bytes) {
  PageReply out;
  const std::size_t end = bytes.find("\r\n\r\n");
  EXPECT_NE(end, std::string::npos) << bytes;
  if (end == std::string::npos) return out;
  std::string_view head(bytes.data(), end);
  // The separator is four bytes long, and it is left out of the head too. The last header line
  // therefore has no CRLF after it, which is why the loop below treats a missing line end as the
  // final line.
  out.body = bytes.substr(end + 4);
  bool first = true;
  while (!head.empty()) {
    const std::size_t line_end = head.find("\r\n");
    std::string line(head.substr(0, line_end));
    head = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
    if (first) out.status_line = std::move(line);
    else out.headers.push_back(std::move(line));
    first = false;
  }
  return out;
}

// Enables both providers. Tests of an unavailable provider build their own configuration and leave
// out the id concerned. Microsoft gets an id without a secret, which matches the token exchange
// checked further down.
AppEnvConfig client_ids(AppEnvConfig config) {
  config.google_client_id = "google-client";
  config.google_client_secret = "google-secret";
  config.microsoft_client_id = "microsoft-client";
  return config;
}

// ------------------------------------------------------------------ the back end alone

class BrowserBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { toolkit.add_user({.id = "u1", .email = "steve@example.test", .password = "right-pass"}); }

  // Points the back end at the two fakes, overriding whatever address and key the caller's
  // configuration had. Every back end made within one test shares the same store, so a session
  // saved through one is visible to the next.
  std::shared_ptr<FirebaseAuthBackend> make(AppEnvConfig config) {
    config.api_url = api.base_url();
    config.firebase_api_key = toolkit.api_key();
    Endpoints table;
    for (const auto& [name, address] : toolkit.endpoints()) EXPECT_TRUE(table.set(name, address));
    auto backend = new_firebase_backend(config, store, table);
    // A deadline of 60 s keeps ordinary tests from running into it. Tests about expiry set a
    // shorter one themselves before they start an attempt.
    backend->set_loopback_limits({.read_limit = 2s, .deadline = 60s});
    return backend;
  }
  std::shared_ptr<FirebaseAuthBackend> make() { return make(client_ids({})); }
  // Stores a session for u1 directly instead of going through a password sign-in. The returned
  // tokens let a test check which account token a later request carried.
  IdentityToolkitFake::Session sign_in_u1(FirebaseAuthBackend& backend) {
    auto session = toolkit.issue_session("u1");
    backend.store_firebase_session(session.id_token, session.refresh_token);
    return session;
  }
  // A code of the fake's authorization page for this verifier, as the listener would receive it.
  std::string provider_code(std::string_view provider, const std::string& verifier, const std::string& nonce) {
    const std::string path = provider == "google" ? "/o/oauth2/v2/auth" : "/common/oauth2/v2.0/authorize";
    // Opens the provider page with the challenge derived from the verifier, because the later
    // exchange has to present that same verifier. The state is a fixed "S": the code is handed
    // straight to the back end here, so no listener compares it.
    const std::string url =
        toolkit.base_url() + path + "?" +
        encoding::form_encode_pairs({{"client_id", provider == "google" ? "google-client" : "microsoft-client"},
                                     {"redirect_uri", kRedirect},
                                     {"response_type", "code"},
                                     {"code_challenge", pkce_code_challenge(verifier)},
                                     {"code_challenge_method", "S256"},
                                     {"state", "S"},
                                     {"nonce", nonce}});
    return authorize(url).code;
  }
  // Runs only the second half of a sign-in, from a returned code onwards, without a listener. Each
  // call creates a new verifier and fetches its own code, so calls in a loop do not depend on each
  // other. The nonce "N" must be the same in both steps, since the provider puts it into the
  // token.
  BrowserSignInOutcome complete(FirebaseAuthBackend& backend, BrowserProvider provider, bool link) {
    const std::string verifier = random_url_token();
    const std::string code = provider_code(provider == BrowserProvider::google ? "google" : "microsoft", verifier, "N");
    return backend.complete_provider_sign_in(code, verifier, "N", kRedirect, provider, link);
  }
  // Identifies the account by the subject inside the stored access token, not by a separate field,
  // so it shows whose token was really saved. No stored session gives nullopt, which is distinct
  // from a session of another user.
  std::optional<std::string> session_user() const {
    auto text = store->get_item(kSessionKey);
    if (!text) return std::nullopt;
    return jwt_subject(json::parse_text(*text).value_or(Json::object()).value("access_token", ""));
  }

  // Nothing has to listen on this port: authorize() reads the redirect without opening it. The
  // value matters only because the authorization request and the code exchange must name the same
  // address.
  static constexpr const char* kRedirect = "http://localhost:50505/";
  IdentityToolkitFake toolkit;
  WebApiFake api;
  // Members are initialized in declaration order, and this initializer uses both fakes, so it has
  // to stay below toolkit and api.
  std::shared_ptr<testing::WebApiAccounts> accounts = testing::install_account_routes(api, toolkit);
  std::shared_ptr<MemoryAuthStorage> store = std::make_shared<MemoryAuthStorage>();
};

// Checks the address in its raw form, because the order of the parameters and their escaping are
// part of what is fixed here. One back end serves both rounds, so the second start also replaces
// the listener of the first.
TEST_F(BrowserBackendTest, AuthorizationAddressCarriesTheNineParametersAndThePortListens) {
  auto backend = make();
  struct Case {
    std::string_view provider;
    std::string path;
    std::string client_id;
  };
  for (const Case& c : {Case{"google", "/o/oauth2/v2/auth", "google-client"},
                        Case{"azure", "/common/oauth2/v2.0/authorize", "microsoft-client"}}) {
    auto url = backend->sign_in_url(c.provider, "ignored");
    ASSERT_TRUE(url) << url.error().message;
    const std::string prefix = toolkit.base_url() + c.path + "?";
    ASSERT_TRUE(url->starts_with(prefix)) << *url;
    const auto pairs = raw_pairs(std::string_view(*url).substr(prefix.size()));
    EXPECT_EQ(names_of(pairs), (std::vector<std::string>{"client_id", "redirect_uri", "response_type", "scope",
                                                         "code_challenge", "code_challenge_method", "state", "nonce",
                                                         "prompt"}));
    EXPECT_EQ(value_of(pairs, "client_id"), c.client_id);
    const std::string redirect = value_of(pairs, "redirect_uri");
    ASSERT_TRUE(redirect.starts_with("http%3A%2F%2Flocalhost%3A") && redirect.ends_with("%2F")) << redirect;
    // What follows the prefix looks like "50505%2F". stoi stops at the first character that is no
    // digit, so the escaped slash needs no trimming and the result is 50505.
    const auto port = static_cast<std::uint16_t>(
        std::stoi(redirect.substr(std::string_view("http%3A%2F%2Flocalhost%3A").size())));
    EXPECT_EQ(value_of(pairs, "response_type"), "code");
    EXPECT_EQ(value_of(pairs, "scope"), "openid+email+profile");
    // A SHA-256 digest has 32 bytes, or 256 bits. At 6 bits per base64url character that takes 43
    // characters without padding, which is why no '=' may appear. The state and the nonce below
    // have the same length.
    EXPECT_EQ(value_of(pairs, "code_challenge").size(), 43u);
    EXPECT_EQ(value_of(pairs, "code_challenge").find('='), std::string::npos);
    EXPECT_EQ(value_of(pairs, "code_challenge_method"), "S256");
    EXPECT_EQ(value_of(pairs, "state").size(), 43u);
    EXPECT_EQ(value_of(pairs, "nonce").size(), 43u);
    // The two values serve different checks: the state ties the redirect to this attempt, the
    // nonce ties the provider's token to it. Sharing one value would expose the nonce through the
    // redirect address.
    EXPECT_NE(value_of(pairs, "state"), value_of(pairs, "nonce"));
    EXPECT_EQ(value_of(pairs, "prompt"), "select_account");

    EXPECT_TRUE(can_connect(port)) << c.provider;
    if (ipv6_loopback_bindable()) {
      EXPECT_TRUE(can_connect(port, true)) << "::1 at the same port, " << c.provider;
    } else {
      std::cout << "::1 cannot be bound on this machine: 127.0.0.1 serves alone\n";
    }
    // Handed out once.
    EXPECT_TRUE(backend->take_browser_sign_in());
    EXPECT_FALSE(backend->take_browser_sign_in());
  }
}

// Covers the refusals made before any network traffic. Provider names are matched exactly, so
// "Google" with a capital is unsupported. The Xbox link case is signed out as well and still gets
// the "unsupported" error, which fixes the order: the provider's configuration is checked before
// the session.
TEST_F(BrowserBackendTest, StartsThatCannotBeginOpenNoListener) {
  struct Case {
    AppEnvConfig config;
    std::string_view provider;
    bool link;
    AuthError error;
  };
  const Case cases[] = {
      {client_ids({}), "Google", false, AuthError::plain("Unsupported sign-in provider.")},
      {client_ids({}), "apple", false, AuthError::plain("Unsupported sign-in provider.")},
      {{.microsoft_client_id = "m"},
       "google",
       false,
       {.message = "Google sign-in is not available with the new sign-in service yet.", .code = "unsupported"}},
      {{.google_client_id = "g"},
       "azure",
       true,
       {.message = "Xbox sign-in is not available with the new sign-in service yet.", .code = "unsupported"}},
      {client_ids({}), "google", true, AuthError::plain("You must be signed in.")},
  };
  for (const Case& c : cases) {
    auto backend = make(c.config);
    auto url = c.link ? backend->link_identity_url(c.provider, "") : backend->sign_in_url(c.provider, "");
    ASSERT_FALSE(url) << c.provider;
    EXPECT_EQ(url.error(), c.error) << c.provider;
    EXPECT_FALSE(backend->take_browser_sign_in()) << c.provider;
  }
  // The fake's log is shared by all the cases, so one check after the loop covers every refusal.
  EXPECT_TRUE(toolkit.requests().empty());
}

TEST_F(BrowserBackendTest, NewerStartOrSignOutEndsTheOlderAttemptWithoutAnOutcome) {
  auto backend = make();
  auto first = backend->sign_in_url("google", "");
  ASSERT_TRUE(first);
  // authorize() contacts the provider page but not the listener, so the first attempt is still
  // waiting afterwards. It is called here to learn the port that must close later.
  auto first_flow = authorize(*first);
  auto first_receiver = backend->take_browser_sign_in();
  ASSERT_TRUE(first_receiver);

  auto second = backend->sign_in_url("google", "");
  ASSERT_TRUE(second);
  // wait() has two layers: an empty result means that the attempt ended without anything to
  // report, while a filled one holds either success or an error. A replaced attempt must give the
  // empty one, or its owner would announce a failure for a flow that the user has simply
  // restarted.
  EXPECT_FALSE(first_receiver->wait()) << "the replaced attempt sends nothing";
  EXPECT_TRUE(port_closes(first_flow.port));

  // The second attempt works normally.
  auto second_flow = authorize(*second);
  auto second_receiver = backend->take_browser_sign_in();
  ASSERT_TRUE(second_receiver);
  const PageReply page = split_reply(send_to_listener(second_flow.port, get_request(second_flow.target)));
  EXPECT_EQ(page.status_line, "HTTP/1.1 200 OK");
  auto outcome = second_receiver->wait();
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(*outcome);

  // A link waiting for the browser ends with the session it was started in.
  ASSERT_TRUE(backend->link_identity_url("azure", ""));
  // The link could start because the second attempt above left a session behind. Signing out while
  // the browser is still open must end the wait without an outcome, so that a late redirect cannot
  // attach an identity to a session that is gone.
  auto link_receiver = backend->take_browser_sign_in();
  ASSERT_TRUE(backend->sign_out());
  EXPECT_FALSE(link_receiver->wait());
}

TEST_F(BrowserBackendTest, DeadlineClosesThePortWithoutAnOutcome) {
  auto backend = make();
  // The limits are set before the start, replacing the 60 s that make() chose. The receiver is
  // taken right after the address is read and must return empty once 200 ms have passed.
  backend->set_loopback_limits({.read_limit = 1s, .deadline = 200ms});
  auto url = backend->sign_in_url("azure", "");
  ASSERT_TRUE(url);
  const auto flow = authorize(*url);
  auto receiver = backend->take_browser_sign_in();
  ASSERT_TRUE(receiver);
  EXPECT_FALSE(receiver->wait());
  EXPECT_TRUE(port_closes(flow.port));
}

// Follows one complete sign-in and compares what each side saw: the address given to the browser,
// the form sent to the token endpoint, the body sent to the identity service and the session
// stored at the end.
TEST_F(BrowserBackendTest, GoogleSignInThroughTheListener) {
  auto backend = make();
  // Plants the sign-up record of a different account. A completed sign-in must remove it, or data
  // meant for that account could later be applied to the one now signed in.
  store->set_item(kPendingSignupKey, R"({"uid":"someone-else","data":{}})");
  auto url = backend->sign_in_url("google", "");
  ASSERT_TRUE(url);
  const auto sent = raw_pairs(std::string_view(*url).substr(url->find('?') + 1));
  const auto flow = authorize(*url);
  // The address holds the escaped state and the redirect gives the parsed one, so one side has to
  // be decoded before they can be compared.
  EXPECT_EQ(flow.state, encoding::percent_decode_text(value_of(sent, "state")));
  auto receiver = backend->take_browser_sign_in();
  ASSERT_TRUE(receiver);

  const std::string bytes = send_to_listener(flow.port, get_request(flow.target));
  const PageReply page = split_reply(bytes);
  EXPECT_EQ(page.status_line, "HTTP/1.1 200 OK");
  EXPECT_EQ(page.headers, (std::vector<std::string>{"Content-Type: text/html; charset=utf-8", "Cache-Control: no-store",
                                                    "Connection: close",
                                                    "Content-Length: " + std::to_string(page.body.size())}));
  EXPECT_NE(page.body.find("You're signed in"), std::string::npos);
  EXPECT_NE(page.body.find("You're all set."), std::string::npos);
  auto outcome = receiver->wait();
  ASSERT_TRUE(outcome);
  ASSERT_TRUE(*outcome) << outcome->error().message;

  // The code exchange: six fields in order, the verifier behind the challenge.
  auto exchanges = toolkit.requests("POST", "/token");
  // A code can be redeemed only once, so a second exchange would be refused by the provider. The
  // exact count guards against a retry creeping in.
  ASSERT_EQ(exchanges.size(), 1u);
  const auto form = raw_pairs(exchanges[0].body);
  EXPECT_EQ(names_of(form), (std::vector<std::string>{"grant_type", "code", "code_verifier", "redirect_uri",
                                                      "client_id", "client_secret"}));
  EXPECT_EQ(value_of(form, "grant_type"), "authorization_code");
  EXPECT_EQ(value_of(form, "code"), encoding::form_encode(flow.code));
  const std::string verifier = value_of(form, "code_verifier");
  EXPECT_EQ(verifier.size(), 43u);
  // Recomputing the challenge from the verifier proves that the two belong together. Both consist
  // of base64url characters, which need no escaping, so the raw values can be compared directly.
  EXPECT_EQ(pkce_code_challenge(verifier), value_of(sent, "code_challenge"));
  // The state and the nonce travel through the browser, and the verifier must not. If it equalled
  // either of them, whoever saw the address could redeem the code, and PKCE would protect nothing.
  EXPECT_NE(verifier, flow.state);
  EXPECT_NE(verifier, value_of(sent, "nonce"));
  EXPECT_EQ(value_of(form, "redirect_uri"), value_of(sent, "redirect_uri"));
  EXPECT_EQ(value_of(form, "client_secret"), "google-secret");

  // The identity service call: sorted keys, the raw provider token, the bare requestUri.
  auto idp = toolkit.requests("POST", "/v1/accounts:signInWithIdp");
  ASSERT_EQ(idp.size(), 1u);
  const std::string& body = idp[0].body;
  // Finds a key by its position in the raw text, since parsing would lose the order. The quotes
  // are part of the search, so the id_token= inside postBody is not taken for the idToken member.
  const auto at = [&](std::string_view key) { return body.find("\"" + std::string(key) + "\""); };
  EXPECT_LT(at("postBody"), at("requestUri"));
  EXPECT_LT(at("requestUri"), at("returnIdpCredential"));
  EXPECT_LT(at("returnIdpCredential"), at("returnSecureToken"));
  EXPECT_EQ(at("idToken"), std::string::npos) << "no account token when signing in";
  const Json request = idp[0].json();
  const std::string post_body = request.value("postBody", "");
  ASSERT_TRUE(post_body.starts_with("id_token=") && post_body.ends_with("&providerId=google.com")) << post_body;
  // "id_token=" is 9 characters long and "&providerId=google.com" is 22, so removing both leaves
  // the provider's token alone. The lookup below succeeds only if that text is unchanged, for
  // instance not escaped a second time.
  const std::string provider_token = post_body.substr(9, post_body.size() - 9 - 22);
  auto identity = toolkit.provider_identity(provider_token);
  ASSERT_TRUE(identity) << "the token as the provider issued it";
  EXPECT_EQ(identity->nonce, encoding::percent_decode_text(value_of(sent, "nonce")));
  EXPECT_EQ(request["requestUri"], "http://localhost");

  // A new account of the Google address, signed in; the other account's sign-up record is gone.
  const auto user = session_user();
  ASSERT_TRUE(user);
  // The fake records which account it made for this Google subject. Comparing it with the stored
  // session shows that the tokens saved are those of the new account and not of the existing u1.
  EXPECT_EQ(toolkit.google_user("google-sub-1"), *user);
  EXPECT_FALSE(store->get_item(kPendingSignupKey));
  EXPECT_TRUE(port_closes(flow.port));
}

// An error status gives a message naming the provider and asking for another try. A 200 without a
// usable id_token, whether it is missing, a number or not JSON at all, gives the general text. The
// provider's own description, such as the AADSTS line, never reaches the user.
TEST_F(BrowserBackendTest, CodeExchangeFailuresSendNothingFurther) {
  struct Case {
    std::string path;
    BrowserProvider provider;
    Reply reply;
    std::string message;
  };
  const Case cases[] = {
      {"/common/oauth2/v2.0/token", BrowserProvider::xbox,
       Reply::json(400, {{"error", "invalid_grant"}, {"error_description", "AADSTS54005: code was already redeemed"}}),
       "Xbox sign-in could not be completed. Please try again."},
      {"/token", BrowserProvider::google, Reply::json(400, {{"error", "invalid_grant"}}),
       "Google sign-in could not be completed. Please try again."},
      {"/token", BrowserProvider::google, Reply::json(200, {{"access_token", "a"}, {"token_type", "Bearer"}}),
       std::string(kUnexpected)},
      {"/token", BrowserProvider::google, Reply::json(200, {{"id_token", 7}}), std::string(kUnexpected)},
      {"/common/oauth2/v2.0/token", BrowserProvider::xbox, Reply::text(200, "<html>"), std::string(kUnexpected)},
  };
  auto backend = make();
  for (const Case& c : cases) {
    toolkit.script("POST", c.path, c.reply, 1);
    // Both logs are emptied for each case, so the checks below speak of this attempt alone. The
    // authorization page is served by the same fake and is logged again by complete(), which is
    // why the identity service is checked by its path.
    toolkit.clear_requests();
    api.server().clear_requests();
    auto outcome = complete(*backend, c.provider, false);
    ASSERT_FALSE(outcome) << c.message;
    EXPECT_EQ(outcome.error(), AuthError::plain(c.message));
    EXPECT_TRUE(toolkit.requests("POST", "/v1/accounts:signInWithIdp").empty());
    EXPECT_TRUE(api.requests().empty());
  }
  EXPECT_FALSE(store->get_item(kSessionKey));
}

// The identity service can refuse within a 200 reply, so the status alone does not mean success.
// The known codes get their own message. Others get a general one while the error's code keeps the
// service's full text, including what follows the colon.
TEST_F(BrowserBackendTest, GoogleRefusalsInsideASuccessfulReplyStoreNothing) {
  struct Case {
    Json reply;
    std::string message;
    std::string code;
  };
  const Case cases[] = {
      {{{"errorMessage", "EMAIL_EXISTS"}}, "Another Tessaline account already uses this Google account's email.",
       "EMAIL_EXISTS"},
      {{{"errorMessage", "FEDERATED_USER_ID_ALREADY_LINKED"}},
       "This Google account is already linked to a different Tessaline account.", "FEDERATED_USER_ID_ALREADY_LINKED"},
      {{{"errorMessage", "INVALID_IDP_RESPONSE : the credential expired"}},
       "The sign-in service returned an error. Please try again.", "INVALID_IDP_RESPONSE : the credential expired"},
      {{{"needConfirmation", true}, {"email", "steve@example.test"}},
       "An account with this email already exists. Sign in with your email and password, then connect Google from "
       "your profile.",
       "account_exists_with_different_credential"},
  };
  auto backend = make();
  const std::string pending = R"({"uid":"u9","data":{}})";
  for (const Case& c : cases) {
    // The record is written anew in each round and must still be there after the refusal: nobody
    // was signed in, so the sign-up it belongs to may still be continued.
    store->set_item(kPendingSignupKey, pending);
    toolkit.script("POST", "/v1/accounts:signInWithIdp", Reply::json(200, c.reply), 1);
    auto outcome = complete(*backend, BrowserProvider::google, false);
    ASSERT_FALSE(outcome) << c.code;
    EXPECT_EQ(outcome.error().message, c.message);
    EXPECT_EQ(outcome.error().code, c.code);
    EXPECT_EQ(store->get_item(kPendingSignupKey), pending) << c.code;
    EXPECT_FALSE(store->get_item(kSessionKey)) << c.code;
  }

  // Only the JSON boolean asks for confirmation: the text "true" goes on to sign in.
  Json reply = toolkit.password_sign_in("u1", "right-pass").value();
  // The rest of the reply is a complete session for u1, so the sign-in can succeed if this text is
  // not taken for the boolean. The record of u9 is removed this time, because the sign-in went
  // through.
  reply["needConfirmation"] = "true";
  toolkit.script("POST", "/v1/accounts:signInWithIdp", Reply::json(200, reply), 1);
  auto outcome = complete(*backend, BrowserProvider::google, false);
  ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_EQ(session_user(), "u1");
  EXPECT_FALSE(store->get_item(kPendingSignupKey));
}

// Linking sends the current account's token along and then checks that the answer is about that
// same account. Without this check a reply for someone else would silently switch the user to
// another session.
TEST_F(BrowserBackendTest, GoogleLinkMustAnswerForTheSignedInAccount) {
  auto backend = make();
  toolkit.add_user({.id = "u2", .email = "other@example.test", .password = "other-pass"});
  const auto session = sign_in_u1(*backend);
  const auto stored = store->get_item(kSessionKey);

  // A valid session, but of u2 while u1 is signed in. It is scripted for one reply, so the next
  // link attempt is answered by the fake's own logic and really connects the Google account.
  toolkit.script("POST", "/v1/accounts:signInWithIdp", Reply::json(200, toolkit.password_sign_in("u2", "other-pass").value()),
                 1);
  auto foreign = complete(*backend, BrowserProvider::google, true);
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error(), AuthError::plain(std::string(kUnexpected)));
  EXPECT_EQ(store->get_item(kSessionKey), stored) << "the session is kept";
  EXPECT_EQ(toolkit.requests("POST", "/v1/accounts:signInWithIdp")[0].json()["idToken"], session.id_token);

  auto linked = complete(*backend, BrowserProvider::google, true);
  ASSERT_TRUE(linked) << linked.error().message;
  EXPECT_EQ(toolkit.google_user("google-sub-1"), "u1");
  EXPECT_NE(store->get_item(kSessionKey), stored) << "new tokens of the same account";
  EXPECT_EQ(session_user(), "u1");

  // The same Google account for another Tessaline account is refused by the service.
  auto other = toolkit.issue_session("u2");
  // Replaces the session with one of u2, so the next attempt asks for a Google account that
  // already belongs to u1. The refusal must leave u2 signed in.
  backend->store_firebase_session(other.id_token, other.refresh_token);
  auto taken = complete(*backend, BrowserProvider::google, true);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().code, "FEDERATED_USER_ID_ALREADY_LINKED");
  EXPECT_EQ(session_user(), "u2");
}

TEST_F(BrowserBackendTest, XboxSignInTradesTheProviderTokenThroughTheWebApi) {
  auto backend = make();
  // One reply for each of the two attempts below. The first shows that the web API's own message
  // is passed on to the user, the second that a 200 without the expected member is treated as a
  // failure and not as an empty token.
  api.server().sequence("POST", "/auth/microsoft",
                        {Reply::json(403, {{"message", "This Microsoft account is blocked."}}),
                         Reply::json(200, {{"token", "not the member"}})});
  auto refused = complete(*backend, BrowserProvider::xbox, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "This Microsoft account is blocked.");
  auto no_token = complete(*backend, BrowserProvider::xbox, false);
  ASSERT_FALSE(no_token);
  EXPECT_EQ(no_token.error(), AuthError::plain(std::string(kUnexpected)));
  EXPECT_TRUE(toolkit.requests("POST", "/v1/accounts:signInWithCustomToken").empty());
  EXPECT_FALSE(store->get_item(kSessionKey));

  // The web API's body: the provider token and the nonce, without an account token.
  auto traded = api.requests("POST", "/auth/microsoft");
  ASSERT_FALSE(traded.empty());
  // When signing in there is no account yet, so the request must go out without an authorization
  // header. Linking uses a different route and does send one.
  EXPECT_FALSE(traded[0].header("authorization"));
  EXPECT_EQ(traded[0].json()["nonce"], "N");
  EXPECT_TRUE(toolkit.provider_identity(traded[0].json().value("idToken", "")));
}

TEST_F(BrowserBackendTest, XboxSignInWithTheCustomTokenBecomesTheSession) {
  auto backend = make();
  store->set_item(kPendingSignupKey, R"({"uid":"u9","data":{}})");
  auto outcome = complete(*backend, BrowserProvider::xbox, false);
  ASSERT_TRUE(outcome) << outcome.error().message;
  const auto user = session_user();
  ASSERT_TRUE(user);
  // The account is found through the stored session, so this ties three things together: the
  // Microsoft identity that the web API recorded, the custom token it answered with, and the
  // session made from that token.
  EXPECT_EQ(accounts->microsoft_identities(*user)[0]["email"], "player.xbox@example.test");
  EXPECT_EQ(toolkit.requests("POST", "/v1/accounts:signInWithCustomToken")[0].json()["returnSecureToken"], true);
  EXPECT_FALSE(store->get_item(kPendingSignupKey));
  // The token exchange for Microsoft sends the scope in place of a secret.
  const auto form = raw_pairs(toolkit.requests("POST", "/common/oauth2/v2.0/token")[0].body);
  // The form's last field shows the difference from Google's exchange, which ends with
  // client_secret.
  EXPECT_EQ(names_of(form).back(), "scope");
  EXPECT_EQ(value_of(form, "scope"), "openid+email+profile");
}

TEST_F(BrowserBackendTest, XboxLinkIsResentOnceAfterA401AndLeavesTheSession) {
  auto backend = make();
  const auto session = sign_in_u1(*backend);
  // The 401 stands for an account token that has expired on the server's side. The back end should
  // refresh it once and send the link request again, so the second reply is the one that counts.
  api.server().sequence("POST", "/me/identities/microsoft",
                        {Reply::json(401, {{"message", "Token expired"}}), Reply::json(200, {{"linked", true}})});
  auto outcome = complete(*backend, BrowserProvider::xbox, true);
  ASSERT_TRUE(outcome) << outcome.error().message;
  auto sent = api.requests("POST", "/me/identities/microsoft");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header("authorization"), "Bearer " + session.id_token);
  EXPECT_NE(sent[1].header("authorization"), sent[0].header("authorization"));
  // The body is the same while the header differs: only the account token is renewed, and the
  // provider's token is reused. Redeeming the code again would fail, since it has already been
  // spent.
  EXPECT_EQ(sent[0].body, sent[1].body);
  EXPECT_EQ(toolkit.requests("POST", "/v1/token").size(), 1u);
  // A link adds an identity to the account that is already signed in, so no custom token is
  // exchanged and the session still belongs to u1.
  EXPECT_TRUE(toolkit.requests("POST", "/v1/accounts:signInWithCustomToken").empty());
  EXPECT_EQ(session_user(), "u1");
}

TEST(LinkedIdentities, EmailOnlyFromATextMemberOfAnObject) {
  // The first record is well formed. The others give null, a number, an array holding an object,
  // and a bare string. None of them may throw or be dropped; they merely have no email.
  const std::vector<LinkedIdentity> records = {
      {.id = "g1", .provider = "google", .identity_data = {{"email", "a@example.test"}}, .created_at = "2026-01-02"},
      {.id = "m1", .provider = "azure", .identity_data = {{"email", nullptr}}},
      {.id = "m2", .provider = "azure", .identity_data = {{"email", 5}}},
      {.id = "x", .provider = "email", .identity_data = Json::array({{{"email", "b@example.test"}}})},
      {.id = "y", .provider = "email", .identity_data = Json("c@example.test")},
  };
  const auto summaries = collect_linked_identities(records);
  ASSERT_EQ(summaries.size(), records.size());
  EXPECT_EQ(summaries[0], (LinkedIdentitySummary{"google", "g1", "a@example.test", "2026-01-02"}));
  for (std::size_t i = 1; i < summaries.size(); ++i) {
    EXPECT_EQ(summaries[i].identity_id, records[i].id);
    EXPECT_EQ(summaries[i].email, std::nullopt) << records[i].id;
    EXPECT_EQ(json::encode(summaries[i])["email"], Json(nullptr));
  }
  // The flow is appended with '?' when the address has no query yet and with '&' when it has one,
  // so existing parameters such as x=1 are kept.
  EXPECT_EQ(browser_redirect_with_flow("tessaline://auth/callback", "F"), "tessaline://auth/callback?flow=F");
  EXPECT_EQ(browser_redirect_with_flow("https://example.test/cb?x=1", "F"), "https://example.test/cb?x=1&flow=F");
}

// ------------------------------------------------------------------ the commands and their events

struct EventLog {
  // Guards events, because a flow's outcome can be published from another thread while the test is
  // reading.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::string, Json>> events;

  // Drops events outside the account area, so the counts and orders that the tests compare are not
  // disturbed by other parts of the app.
  void add(std::string_view name, const Json& payload) {
    if (!name.starts_with("auth:")) return;
    std::lock_guard lock(mutex);
    events.emplace_back(std::string(name), payload);
    changed.notify_all();
  }
  // Waits until `count` account events arrived.
  std::vector<std::pair<std::string, Json>> wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    // The condition is checked before sleeping, so events that came in before the call count as
    // well and no wake-up is missed.
    changed.wait_for(lock, 10s, [&] { return events.size() >= count; });
    return events;
  }
  std::vector<std::string> names() {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (const auto& [name, payload] : events) out.push_back(name);
    return out;
  }
  void clear() {
    std::lock_guard lock(mutex);
    events.clear();
  }
};

// Runs the flows through a whole simulated app. A test calls start() first, with the configuration
// it needs, and may then use sign_in(); SetUp cannot build the app because the client ids differ
// between tests.
class BrowserCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    toolkit.add_user({.id = "u1", .email = "steve@example.test", .password = "right-pass"});
    accounts->set_profile({{"id", "u1"}, {"username", "steve"}, {"display_name", "Steve"}, {"avatar_preset", "alex"},
                           {"is_private", false}, {"created_at", "c"}, {"updated_at", "u"}, {"is_admin", false}});
  }
  void start(AppEnvConfig env) {
    AppOptions options;
    env.api_url = api.base_url();
    env.firebase_api_key = toolkit.api_key();
    options.env = std::move(env);
    Endpoints table;
    for (const auto& [name, address] : toolkit.endpoints()) EXPECT_TRUE(table.set(name, address));
    options.endpoints = std::move(table);
    auto created = testing::create_simulated_app(temp.path(), std::move(options));
    ASSERT_TRUE(created) << created.error();
    app.emplace(std::move(*created));
    // Cloud sync off: its run after a sign-in would read the account state on its own time.
    ASSERT_EQ(app->app->commands().call("settings_set", Json{{"key", "cloudSyncEnabled"}, {"value", false}}).value(),
              Json(true));
    // Subscribed after the setting has been changed, so the log starts empty. The handler keeps a
    // pointer to this fixture, which is why TearDown has to unsubscribe before the members go
    // away.
    subscription = app->services().events->subscribe([this](std::string_view name, const Json& payload) {
      log.add(name, payload);
    });
  }
  void TearDown() override {
    if (app) app->services().events->unsubscribe(subscription);
  }
  // Casting to a reference throws std::bad_cast if the app chose another back end, so a wrong
  // configuration fails here rather than through a null pointer.
  FirebaseAuthBackend& backend() { return dynamic_cast<FirebaseAuthBackend&>(*app->account()->backend()); }
  // Expects the command itself to run. A refusal by the account code is still a reply, with
  // success set to false, so tests of refusals can use this helper too.
  Json call(std::string_view command, Json args = Json::object()) {
    auto reply = app->app->commands().call(command, std::move(args));
    EXPECT_TRUE(reply) << command << ": " << reply.error();
    return reply ? *reply : Json();
  }
  void sign_in() {
    Json reply = call("auth_sign_in", {{"input", {{"email", "steve@example.test"}, {"password", "right-pass"}}}});
    ASSERT_EQ(reply["success"], true) << reply;
    // The sign-in announces its own change of state. Waiting for that event before clearing keeps
    // it from arriving late and being counted among the events of the flow under test.
    log.wait_for(1);
    log.clear();
  }

  IdentityToolkitFake toolkit;
  WebApiFake api;
  std::shared_ptr<testing::WebApiAccounts> accounts = testing::install_account_routes(api, toolkit);
  TempDir temp;
  EventLog log;
  // Declared after the fakes, the directory and the log, and therefore destroyed before them, so
  // the app never outlives anything it talks to or writes into.
  std::optional<SimulatedApp> app;
  std::uint64_t subscription = 0;
};

TEST_F(BrowserCommandTest, GoogleSignInFromCommandToEvents) {
  start(client_ids({}));
  Json reply = call("auth_start_google_sign_in");
  ASSERT_EQ(reply["success"], true) << reply;
  EXPECT_EQ(reply["message"], "Open the browser to sign in with Google.");
  // The exact size keeps internals such as the state or the verifier from slipping into the reply
  // that the interface receives.
  EXPECT_EQ(reply.size(), 3u) << "success, message and url only: " << reply;
  EXPECT_TRUE(log.names().empty()) << "the start itself announces nothing";

  const auto flow = authorize(reply["url"].get<std::string>());
  const PageReply page = split_reply(send_to_listener(flow.port, get_request(flow.target)));
  EXPECT_EQ(page.status_line, "HTTP/1.1 200 OK");
  EXPECT_NE(page.body.find("You're all set."), std::string::npos);

  auto events = log.wait_for(2);
  ASSERT_EQ(events.size(), 2u);
  // The order is part of the contract: the callback comes first and already carries the new state,
  // then the general announcement follows for everyone else who watches the account.
  EXPECT_EQ(events[0].first, "auth:callback");
  const Json& callback = events[0].second;
  EXPECT_EQ(callback["success"], true) << callback;
  EXPECT_EQ(callback["message"], "Signed in with Google.");
  EXPECT_EQ(callback["flowType"], "oauth");
  EXPECT_EQ(callback["state"]["authenticated"], true) << callback;
  EXPECT_EQ(events[1].first, "auth:state-changed");
  EXPECT_EQ(events[1].second["authenticated"], true);
  // The new account got its profile row.
  auto user = toolkit.google_user("google-sub-1");
  ASSERT_TRUE(user);
  EXPECT_TRUE(accounts->profile(*user));
}

TEST_F(BrowserCommandTest, FailedFlowsReportOnlyTheirCallbackAndEndedFlowsNothing) {
  start(client_ids({}));
  // The provider's cancel: the page and the callback carry our own text.
  Json reply = call("auth_start_google_sign_in");
  auto flow = authorize(reply["url"].get<std::string>());
  PageReply page = split_reply(
      send_to_listener(flow.port, get_request("/?state=" + encoding::form_encode(flow.state) + "&error=access_denied")));
  EXPECT_EQ(page.status_line, "HTTP/1.1 400 Bad Request");
  EXPECT_NE(page.body.find("Google sign-in was cancelled."), std::string::npos);
  auto events = log.wait_for(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "auth:callback");
  // Comparing the whole object shows that a failed sign-in carries no state member. Waiting for
  // one event and finding exactly one shows that no change of state was announced with it.
  EXPECT_EQ(events[0].second, (Json{{"success", false}, {"message", "Google sign-in was cancelled."}, {"flowType", "oauth"}}));

  // A message of the web API reaches the page escaped; the apostrophe stays.
  log.clear();
  api.server().on("POST", "/auth/microsoft", Reply::json(403, {{"message", "<b>& isn't allowed"}}));
  reply = call("auth_start_xbox_sign_in");
  flow = authorize(reply["url"].get<std::string>());
  page = split_reply(send_to_listener(flow.port, get_request(flow.target)));
  EXPECT_EQ(page.status_line, "HTTP/1.1 400 Bad Request");
  // The page can show this text only if the reply is held back until the exchange has finished. It
  // is escaped for HTML here, while the event below carries the same message unescaped, since it
  // is not markup.
  EXPECT_NE(page.body.find("&lt;b&gt;&amp; isn't allowed"), std::string::npos) << page.body;
  events = log.wait_for(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second["message"], "<b>& isn't allowed");

  // A second start closes the first port; the shortened deadline closes the second; no event.
  log.clear();
  // The limits are set anew before each start: 300 ms, then 60 s, then 200 ms. port_closes() waits
  // ten seconds at most, so a second attempt left to run out its 60 s would fail the check; the
  // third start has to close it.
  backend().set_loopback_limits({.read_limit = 1s, .deadline = 300ms});
  const auto first = authorize(call("auth_start_google_sign_in")["url"].get<std::string>());
  backend().set_loopback_limits({.read_limit = 1s, .deadline = 60s});
  const auto second = authorize(call("auth_start_xbox_sign_in")["url"].get<std::string>());
  EXPECT_TRUE(port_closes(first.port));
  backend().set_loopback_limits({.read_limit = 1s, .deadline = 200ms});
  const auto third = authorize(call("auth_start_google_sign_in")["url"].get<std::string>());
  EXPECT_TRUE(port_closes(second.port));
  EXPECT_TRUE(port_closes(third.port));
  // Checked after all the ports have closed, so the attempts that were replaced or ran out have
  // already ended by the time the log is read.
  EXPECT_TRUE(log.names().empty());
}

TEST_F(BrowserCommandTest, RefusalsAndSignedOutRequests) {
  start({.microsoft_client_id = "microsoft-client"});
  Json reply = call("auth_start_google_sign_in");
  EXPECT_EQ(reply, (Json{{"success", false}, {"message", "Google sign-in is not available with the new sign-in service yet."}}));
  EXPECT_FALSE(backend().take_browser_sign_in()) << "no listener was opened";

  // Google has no client id here, yet the answer is about signing in: the command checks the
  // session before it asks whether the provider is available. The back end called directly does it
  // the other way round.
  reply = call("auth_connect_google_identity");
  EXPECT_EQ(reply, (Json{{"success", false}, {"message", "You must be signed in to connect a Google account."}}));
  reply = call("auth_connect_xbox_identity");
  EXPECT_EQ(reply["message"], "You must be signed in to connect an Xbox account.");
  // Three commands were refused but only two events appear: a connect request announces the state
  // even when it is refused, a sign-in start does not.
  EXPECT_EQ(log.names(), (std::vector<std::string>{"auth:state-changed", "auth:state-changed"}));
  EXPECT_EQ(call("auth_get_linked_identities"),
            (Json{{"success", false}, {"identities", Json::array()}, {"message", "You must be signed in."}}));
  EXPECT_TRUE(toolkit.requests("GET", "/o/oauth2/v2/auth").empty());
}

TEST_F(BrowserCommandTest, XboxLinkAnnouncesTheStateAroundItsCallback) {
  start(client_ids({}));
  sign_in();
  Json reply = call("auth_connect_xbox_identity");
  ASSERT_EQ(reply["success"], true) << reply;
  EXPECT_EQ(reply["message"], "Open the browser to connect your Xbox account.");
  // Read straight after the command returns, without waiting, so the first announcement has to be
  // made within the call itself.
  EXPECT_EQ(log.names(), std::vector<std::string>{"auth:state-changed"});

  const auto flow = authorize(reply["url"].get<std::string>());
  EXPECT_EQ(split_reply(send_to_listener(flow.port, get_request(flow.target))).status_line, "HTTP/1.1 200 OK");
  // The count includes the announcement made at the start, which is still in the log, so the
  // browser's return adds two: the callback and the change of state after it.
  auto events = log.wait_for(3);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].first, "auth:callback");
  EXPECT_EQ(events[1].second["message"], "Xbox account connected.");
  EXPECT_EQ(events[1].second["state"]["profile"]["username"], "steve");
  EXPECT_EQ(events[2].first, "auth:state-changed");

  reply = call("auth_get_linked_identities");
  ASSERT_EQ(reply["success"], true) << reply;
  EXPECT_FALSE(reply.contains("message"));
  const Json& identities = reply["identities"];
  ASSERT_EQ(identities.size(), 1u) << reply;
  // The interface receives the provider as "azure" although the texts shown to users say Xbox, and
  // the field names are in camel case. Comparing the whole object would reveal any extra member.
  EXPECT_EQ(identities[0], (Json{{"provider", "azure"}, {"identityId", "microsoft-0"},
                                 {"email", "player.xbox@example.test"}, {"createdAt", "2026-01-01T00:00:00Z"}}));
}

// ------------------------------------------------------------------ the hosted back end's road

TEST(HostedBrowserSignIn, TheDeepLinkMustCarryTheFlowOfThisStart) {
  testing::HostedBackendFake hosted;
  TempDir temp;
  AppOptions options;
  // Setting the hosted service's address and key, with no key for the identity toolkit, is what
  // selects the other back end in this test.
  options.env = {.supabase_url = hosted.base_url(), .supabase_publishable_key = hosted.publishable_key()};
  auto app = testing::create_simulated_app(temp.path(), std::move(options));
  ASSERT_TRUE(app) << app.error();
  auto call = [&](std::string_view command, Json args = Json::object()) {
    auto reply = app->app->commands().call(command, std::move(args));
    EXPECT_TRUE(reply) << reply.error();
    return reply ? *reply : Json();
  };
  hosted.add_user({.id = "u1", .email = "steve@example.test", .password = "right-pass"});
  // The back end asks the service for the provider's address and reads it from this redirect. The
  // address is not to be opened by the app, only handed on for the browser, as the reply below
  // shows.
  Reply redirect = Reply::empty(302);
  redirect.headers.emplace_back("Location", "https://login.example.test/authorize?x=1");
  hosted.script("GET", "/auth/v1/authorize", redirect);

  Json reply = call("auth_start_xbox_sign_in");
  EXPECT_EQ(reply, (Json{{"success", true}, {"message", "Open the browser to sign in with Xbox."},
                         {"url", "https://login.example.test/authorize?x=1"}}));
  EXPECT_FALSE(app->account()->backend()->take_browser_sign_in()) << "no waiter on this road";
  auto started = hosted.requests_to("GET", "/auth/v1/authorize");
  ASSERT_EQ(started.size(), 1u);
  const std::string redirect_to = started[0].query_value("redirect_to").value_or("");
  ASSERT_TRUE(redirect_to.starts_with("tessaline://auth/callback?flow=")) << redirect_to;
  // The first '=' is the one after "flow", so everything behind it is the value this start
  // created. It has to come back in the deep link for the callback to be accepted.
  const std::string flow = redirect_to.substr(redirect_to.find('=') + 1);
  EXPECT_EQ(flow.size(), 43u);
  // The service's code of this start, traded with the verifier the start created.
  hosted.add_auth_code("c-1", "u1");

  const Json callback = {{"rawUrl", "tessaline://auth/callback?flow=" + flow + "&code=c-1"}};
  Json result = call("auth_handle_callback", callback);
  EXPECT_EQ(result["success"], true) << result;
  EXPECT_EQ(result["flowType"], "oauth");
  // The code is registered again on purpose. With a valid code in place, the second callback can
  // fail only because its flow has already been used, which shows that a deep link works once.
  hosted.add_auth_code("c-1", "u1");
  result = call("auth_handle_callback", callback);
  EXPECT_EQ(result["success"], false) << result;
  EXPECT_EQ(result["message"], std::string(kUnsolicitedCallbackText));

  Reply empty = Reply::empty(302);
  empty.headers.emplace_back("Location", "");
  hosted.script("GET", "/auth/v1/authorize", empty);
  EXPECT_EQ(call("auth_start_xbox_sign_in"),
            (Json{{"success", false}, {"message", "Failed to generate Xbox sign-in URL."}}));
  // The script stays in force for more than one request, so the same reply serves Google and shows
  // that the message names the provider that was asked for.
  EXPECT_EQ(call("auth_start_google_sign_in")["message"], "Failed to generate Google sign-in URL.");
}

}  // namespace
}  // namespace tessaline
