#pragma once

// A loopback stand-in for the identity service: its accounts methods ("/v1/accounts:signUp",
// ":signInWithPassword", ":signInWithCustomToken", ":lookup", ":sendOobCode", ":update") and the
// secure-token refresh ("/v1/token", a form body). Each call wants the fake's API key as "?key=".
// Accounts have passwords, a confirmed flag and sign-in methods ("providerUserInfo"); id tokens
// are JWT-shaped (payload "sub", "email", "exp") and refresh tokens rotate. Errors come in the
// service's shape {"error": {"code", "message"}}.
//
// It also stands in for Google's and Microsoft's sign-in pages and token endpoints: the
// authorization page answers 302 to the redirect_uri with the state and a one-time code for the
// provider account set for it; the token endpoint checks the PKCE verifier, redirect and client
// and answers a provider id token (JWT-shaped, with "sub", "email", "nonce"), which
// "accounts:signInWithIdp" (Google) and the web API fake's Microsoft routes accept.
//
// Scripted replies stand in front of the service: per method and path, for the next `times`
// requests or for good. A request can also be held until the test releases it.
//
//   IdentityToolkitFake toolkit;
//   toolkit.add_user({.id = "u1", .email = "a@example.test", .password = "secret1"});
//   endpoints.set("identity-toolkit", toolkit.base_url()); endpoints.set("secure-token", toolkit.base_url());

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_catalog.hpp"
#include "fakes/fake_server.hpp"
#include "fakes/request_holds.hpp"

namespace tessaline::testing {

inline constexpr const char* kFakeToolkitKey = "test-toolkit-key";

class IdentityToolkitFake final : public FakeService {
 public:
  explicit IdentityToolkitFake(std::string api_key = kFakeToolkitKey);
  ~IdentityToolkitFake() override;

  std::string base_url() const override { return server_->url(); }
  // The identity-toolkit, secure-token, google-authorize, google-token and microsoft-login
  // entries all point here.
  std::vector<std::pair<std::string, std::string>> endpoints() const override;
  FakeServer& server() { return *server_; }
  void limit_recorded_bodies(std::size_t bytes) override { server_->set_record_body_limit(bytes); }
  const std::string& api_key() const { return api_key_; }

  struct User {
    std::string id;  // made up when empty
    std::string email;
    std::string password;
    bool verified = true;
    Json provider_user_info = Json::array();
  };
  std::string add_user(User user);
  void set_verified(const std::string& email, bool verified);
  std::optional<std::string> user_with_email(const std::string& email);
  void delete_user(const std::string& id);

  struct Session {
    std::string id_token;
    std::string refresh_token;
  };
  // A new session of the user, as a sign-in gives it.
  Session issue_session(const std::string& user_id);
  // A custom token that signInWithCustomToken trades once for a session of the user.
  std::string issue_custom_token(const std::string& user_id);
  // The sign-in reply of the user when the password is right (the web API's username sign-in).
  std::optional<Json> password_sign_in(const std::string& user_id, const std::string& password);
  // Lifetime of the id tokens issued from now on (3600 s at first; negative: already expired).
  void set_token_lifetime(std::chrono::seconds lifetime);
  // The user of a live id token.
  std::optional<std::string> token_user(const std::string& id_token) const;
  bool refresh_token_live(const std::string& token) const;
  // The e-mails the service "sent": {"requestType", "email"}.
  std::vector<Json> sent_emails() const;

  // The account of Google ("google") or Microsoft ("microsoft") that the next authorization
  // pages sign in as.
  struct ProviderAccount {
    std::string subject;
    std::string email;
  };
  void set_provider_account(const std::string& provider, ProviderAccount account);
  // A provider id token the fake's token endpoint issued: its provider, account and nonce.
  struct ProviderIdentity {
    std::string provider;
    ProviderAccount account;
    std::string nonce;
  };
  std::optional<ProviderIdentity> provider_identity(const std::string& id_token) const;
  // The user whose "providerUserInfo" holds that Google subject.
  std::optional<std::string> google_user(const std::string& subject) const;

  void script(std::string method, std::string path, Reply reply, int times = 0);
  // Keeps the next `times` requests with `method` to `path` waiting until release_held(): the
  // service answers each as it is at the release, or with `Answer::on_arrival` as it was when
  // the request came.
  void hold(std::string method, std::string path, int times = 1,
            RequestHolds::Answer answer = RequestHolds::Answer::at_release) {
    holds_.add(std::move(method), std::move(path), times, answer);
  }
  void release_held() { holds_.release(); }
  bool wait_for_held(int count) const { return holds_.wait_for_waiting(count); }
  std::vector<RecordedRequest> requests() const { return server_->requests(); }
  std::vector<RecordedRequest> requests(std::string_view method, std::string_view path) const {
    return server_->requests(method, path);
  }
  void clear_requests() { server_->clear_requests(); }

  // The service's error reply.
  static Reply error(int status, std::string message);

 private:
  struct Script {
    std::string method;
    std::string path;
    Reply reply;
    int remaining = 0;
  };
  Reply dispatch(const RecordedRequest& request);
  Reply serve(const RecordedRequest& request);
  Reply accounts(const std::string& method, const Json& body);
  Reply refresh(const RecordedRequest& request);
  Reply authorize(const std::string& provider, const RecordedRequest& request);
  Reply provider_token(const std::string& provider, const RecordedRequest& request);
  Reply sign_in_with_idp(const Json& body);  // locked by the caller
  Json session_reply(const std::string& user_id);  // locked by the caller
  Json user_json(const User& user) const;
  User* user_by_email(const std::string& email);
  const User* token_user_locked(const std::string& id_token) const;

  const std::string api_key_;
  RequestHolds holds_;  // outlives the server, whose workers may wait in it
  std::unique_ptr<FakeServer> server_;
  mutable std::mutex mutex_;
  std::vector<Script> scripts_;
  std::map<std::string, User> users_;
  std::map<std::string, std::pair<std::string, std::int64_t>> id_tokens_;  // token → user, expiry
  std::map<std::string, std::string> refresh_tokens_;
  std::map<std::string, std::string> custom_tokens_;
  std::vector<Json> emails_;
  struct AuthorizationCode {
    std::string provider;
    ProviderAccount account;
    std::string client_id;
    std::string redirect_uri;
    std::string code_challenge;
    std::string nonce;
  };
  std::map<std::string, ProviderAccount> provider_accounts_;
  std::map<std::string, AuthorizationCode> authorization_codes_;
  std::map<std::string, ProviderIdentity> provider_tokens_;
  std::chrono::seconds token_lifetime_{3600};
  std::uint64_t issued_ = 0;
};

}  // namespace tessaline::testing
