#pragma once

// A loopback stand-in for the hosted back end (the service behind MAIN_VITE_SUPABASE_URL): its
// gateway, which wants the publishable key as "apikey" and, for functions, a bearer that is that
// key or a signed-in user's access token; and its edge functions under /functions/v1/<name>.
// Built in: the marketplace function "check-pack-updates", answering "get_marketplace",
// "get_marketplace_media" and "get_project_detail" from a list of project objects; the report
// functions "submit-feedback" and "submit-install-report", accepting any JSON object.
//
// Auth (/auth/v1/…): accounts with passwords, sessions whose access tokens are JWTs signed with
// the fake's own key (HS256; payload "sub", "email", "exp", "iat", "session_id", "user_metadata")
// and rotating refresh tokens (a refresh token presented again ends its session:
// "refresh_token_already_used", the service's reuse detection with no reuse interval; one of an
// ended session is "refresh_token_not_found"), one-time codes, the browser sign-in start addresses and
// authorization codes. Every area checks a bearer as its service does: the auth interface
// answers a token it did not sign, an altered or expired one with 403 "bad_jwt" and a token of
// an ended session or a deleted user with 403 "session_not_found" / "user_not_found"; the
// tables answer 401 PGRST301 / PGRST303; storage 400 InvalidJWT; the function gateway 401. The REST tables (/rest/v1/…): the
// `profiles` table with its unique lower-case username and the functions
// "is_username_available" and "get_email_by_username". Storage (/storage/v1/…): objects per
// bucket and path, their public addresses.
//
// Every request is recorded with its headers, body and raw target (encodings as sent).
// Scripted replies (statuses, bodies, delays, stalls, dropped connections) stand in front of the
// service's own answer: per function and action, or per method and target for any route. A
// function call can also be held until the test releases it, then answered by the function
// (control paths "function-reply" with "hold", "release-functions", "held-functions"), and so
// can a request to any route (hold()).
//
//   HostedBackendFake hosted;
//   hosted.set_marketplace_projects({{{"id", "1"}, {"name", "Castle"}}});
//   hosted.script_function("check-pack-updates", "get_marketplace", Reply::text(500, "oops"), 1);
//   config.supabase_url = hosted.base_url(); config.supabase_publishable_key = hosted.publishable_key();

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_catalog.hpp"
#include "fakes/fake_server.hpp"
#include "fakes/hosted_byos_table.hpp"
#include "fakes/hosted_sync_tables.hpp"
#include "fakes/request_holds.hpp"

namespace tessaline::testing {

inline constexpr const char* kFakePublishableKey = "test-publishable-key";

class HostedBackendFake final : public FakeService {
 public:
  // A function's answer to one call; `body` is the request body read as JSON (null when it is none).
  using FunctionHandler = std::function<Reply(const RecordedRequest& request, const Json& body)>;

  explicit HostedBackendFake(std::string publishable_key = kFakePublishableKey);
  ~HostedBackendFake() override;

  // The hosted URL (MAIN_VITE_SUPABASE_URL); the service has no endpoint-table entries.
  std::string base_url() const override { return server_->url(); }
  void limit_recorded_bodies(std::size_t bytes) override { server_->set_record_body_limit(bytes); }
  FakeServer& server() { return *server_; }
  const std::string& publishable_key() const { return publishable_key_; }

  // A signed-in user's access token that the gateway lets through.
  void accept_token(std::string token);

  std::vector<RecordedRequest> requests() const { return server_->requests(); }
  // The calls of one function, in arrival order.
  std::vector<RecordedRequest> function_calls(std::string_view function) const;
  void clear_requests() { server_->clear_requests(); }
  bool wait_for_requests(std::size_t count) const { return server_->wait_for_requests(count); }

  // ---------------------------------------------------------------- functions

  // Serves POST /functions/v1/<name>, replacing a built-in function of that name.
  void on_function(std::string name, FunctionHandler handler);
  // Answers calls of `function` whose body's "action" is `action` (empty: any action) with
  // `reply` instead of the function: the next `times` such calls, or every later one with 0.
  // The gateway's checks come first.
  void script_function(std::string function, std::string action, Reply reply, int times = 0);
  // The next `times` such calls (0: every later one) wait until release_held_functions(), then
  // get the function's own answer: a test can look at the program while its call is pending.
  void hold_function(std::string function, std::string action, int times = 0);
  void release_held_functions();
  // Calls waiting in a hold now.
  int held_function_calls() const;
  void clear_scripts();

  // ---------------------------------------------------------------- any route

  // Answers requests with `method` whose target matches with `reply` instead of the service:
  // a target holding "?" matches the raw target's beginning ("/auth/v1/token?grant_type=password"),
  // else the decoded path exactly ("/auth/v1/user"). The next `times` such requests, or every
  // later one with 0; the newest script wins. The gateway's key check comes after it.
  void script(std::string method, std::string target, Reply reply, int times = 0);
  std::vector<RecordedRequest> requests_to(std::string_view method, std::string_view path) const {
    return server_->requests(method, path);
  }
  // Keeps the next `times` requests that match (as for script()) waiting until release_held():
  // the service answers each as it is at the release, or with `Answer::on_arrival` as it was
  // when the request came (control paths "hold" with {"method", "target", "times",
  // "onArrival"}, "release-held-requests", "held-requests").
  void hold(std::string method, std::string target, int times = 1,
            RequestHolds::Answer answer = RequestHolds::Answer::at_release) {
    holds_.add(std::move(method), std::move(target), times, answer);
  }
  void release_held() { holds_.release(); }
  int held_requests() const { return holds_.waiting(); }
  bool wait_for_held(int count) const { return holds_.wait_for_waiting(count); }

  // ---------------------------------------------------------------- auth

  struct User {
    std::string id;  // made up when empty
    std::string email;
    std::string password;
    bool confirmed = true;
    Json user_metadata = Json::object();
    Json identities = Json::array();
  };
  struct Session {
    std::string access_token;
    std::string refresh_token;
  };
  // Adds an account; returns its id.
  std::string add_user(User user);
  // A new session of the user, as a sign-in would give it.
  Session issue_session(const std::string& user_id);
  // Lifetime of the access tokens issued from now on (3600 s at first; negative: already expired).
  void set_token_lifetime(std::chrono::seconds lifetime);
  // The service's clock runs this far ahead of the program's (negative: behind): the times it
  // writes into tokens and the expiry it checks follow it (control path "clock-offset").
  void set_clock_offset(std::chrono::seconds offset);
  // Refresh grants per client address, as the service limits them: a bucket of `burst` grants
  // that fills by `per_second` (30 and one every two seconds at first, 1,800 an hour); a grant
  // past it is answered 429 "over_request_rate_limit".
  void limit_refresh_grants(double burst, double per_second);
  // A code that the PKCE grant trades for a session of the user, with the verifier whose
  // challenge the newest browser sign-in start carried (scripted starts count), as the service
  // binds a code to its flow. Other grants ("authorization_code") are refused as unsupported.
  void add_auth_code(std::string code, std::string user_id);
  // Whether the refresh token (or the access token) is still accepted.
  bool refresh_token_live(const std::string& token) const;
  bool access_token_live(const std::string& token) const;
  // A token signed as the service signs its access tokens, with these claims as they are: a
  // test's own (one not yet valid, one of a session that never was).
  std::string sign_token(const Json& claims) const;
  // The id of the account with that address (any letter case), if any.
  std::optional<std::string> user_id_of(const std::string& email);
  // Removes an account with its sessions: its tokens are refused from then on.
  void remove_user(const std::string& user_id);
  // Six-digit codes the service "e-mails" (sign-up, resend, recovery, re-authentication): a fresh
  // one per mail, the newest per address valid until used. `send_code` mails one as the service
  // would; `emailed_code` reads the newest (control path "emailed-code?email=…" answers {"code"}).
  std::string send_code(const std::string& email);
  std::optional<std::string> emailed_code(const std::string& email) const;

  // ---------------------------------------------------------------- rest and storage

  void set_profile(Json row);
  std::optional<Json> profile(const std::string& id) const;
  std::optional<std::string> object(const std::string& bucket, const std::string& path) const;

  // The cloud-sync tables synced_addon_profiles and synced_pack_metadata.
  HostedSyncTables& sync_tables() { return *sync_tables_; }
  // The synced backup settings table synced_byos_settings.
  HostedByosTable& byos_table() { return *byos_table_; }

  // ---------------------------------------------------------------- marketplace

  // The projects "check-pack-updates" serves: pages are cut from the matches (search in the name
  // and description without letter case; category "addon", "world", "script", "texture" or
  // "skin" by classId, className and categories, any other passes all) in the order of "sortBy"
  // ("popular" by downloadsCount, "updated" by latestDate, "newest" by dateCreated, else
  // latestDate; "random" by the seed), equal keys in the order given; media and details are
  // found by id.
  void set_marketplace_projects(std::vector<Json> projects);

 private:
  struct Script {
    std::string function;
    std::string action;
    Reply reply;
    int remaining = 0;  // 0: without end
    bool hold = false;  // wait for a release, then the function answers
  };

  struct RouteScript {
    std::string method;
    std::string target;
    Reply reply;
    int remaining = 0;
  };
  // What a bearer token is to the service: a user's, the publishable key (anonymous), or
  // refused for a reason.
  struct Bearer {
    enum class Fault { none, anonymous, missing, malformed, bad_signature, expired, not_yet_valid, session_gone, user_gone };
    Fault fault = Fault::missing;
    std::string user_id;  // the "sub" of a signed, current token
    const User* user = nullptr;  // when the session and the account still exist
  };

  Reply dispatch(const RecordedRequest& request);
  Reply serve(const RecordedRequest& request);
  std::optional<Reply> scripted(const RecordedRequest& request);
  Reply auth(const RecordedRequest& request, std::string_view route);
  Reply rest(const RecordedRequest& request, std::string_view route);
  Reply storage(const RecordedRequest& request, std::string_view route);
  // The Authorization header read as the service reads it; locked by the caller.
  Bearer check_bearer(const RecordedRequest& request) const;
  const User* bearer_user(const RecordedRequest& request) const { return check_bearer(request).user; }
  // A new session of the user, or new tokens of the session `session_id`; locked by the caller.
  Json session_reply(const std::string& user_id, std::string session_id = {});
  // Ends a session with its refresh tokens, used ones included; locked by the caller.
  void end_session(const std::string& session_id);
  std::string mail_code(const std::string& email);   // locked by the caller
  bool take_code(const std::string& email, const std::string& code);  // locked by the caller
  Json user_json(const User& user) const;
  User* user_by_email(const std::string& email);
  // The gateway's answer when the keys do not let the request through.
  std::optional<Reply> refuse(const RecordedRequest& request, bool wants_bearer) const;
  Reply call_function(const RecordedRequest& request, const std::string& name);
  Reply check_pack_updates(const Json& body);

  const std::string publishable_key_;
  RequestHolds holds_;  // outlives the server, whose workers may wait in it
  std::unique_ptr<FakeServer> server_;

  mutable std::mutex mutex_;
  std::set<std::string> tokens_;
  std::map<std::string, FunctionHandler> functions_;
  std::vector<Script> scripts_;
  std::condition_variable held_changed_;
  int held_ = 0;
  std::uint64_t release_generation_ = 0;
  bool stopping_ = false;
  std::vector<Json> projects_;

  std::vector<RouteScript> route_scripts_;
  std::map<std::string, User> users_;
  std::string jwt_secret_;
  std::map<std::string, std::string> sessions_;        // live session id → user id
  std::map<std::string, std::string> refresh_tokens_;  // token → session id
  std::map<std::string, std::string> used_refresh_tokens_;  // token → session id, once traded
  struct AuthCode {
    std::string user_id;
    std::string challenge;  // S256 of the flow's verifier; empty: the flow started without one
  };
  std::map<std::string, AuthCode> auth_codes_;
  std::string newest_challenge_;
  std::chrono::seconds token_lifetime_{3600};
  std::chrono::seconds clock_offset_{0};
  struct RefreshBucket {
    double tokens;
    std::chrono::steady_clock::time_point at;
  };
  // Takes one grant from the address's bucket; false when it is empty. Locked by the caller.
  bool take_refresh_grant(const std::string& address);
  double refresh_burst_ = 30;
  double refresh_rate_ = 0.5;
  std::map<std::string, RefreshBucket> refresh_buckets_;
  std::uint64_t issued_ = 0;
  std::map<std::string, Json> profiles_;
  std::map<std::string, std::string> emailed_codes_;  // lower-case address → newest code
  std::uint64_t code_state_;
  std::map<std::pair<std::string, std::string>, std::string> objects_;
  std::unique_ptr<HostedSyncTables> sync_tables_ = std::make_unique<HostedSyncTables>();
  std::unique_ptr<HostedByosTable> byos_table_ = std::make_unique<HostedByosTable>();
};

}  // namespace tessaline::testing
