#pragma once

// A stateful stand-in for the hosted account-connection service. It has no server of its own
// for the service: its one route joins the hosted back end's fake (the function
// "byos-connection") and the web API's fake ("/byos/connection"), whichever the test uses. Only
// the provider's authorization page ("/authorize") runs on a server of its own.
//
// One connection row per account; every change raises its revision. Actions: status, start,
// complete, access, migrate, disconnect, switch. A bearer whose "sub" names no account is
// answered 401. Faults are scripted per request, in front of the model.
//
//   ConnectionServiceFake connections;
//   connections.attach(hosted);
//   connections.add_account(user_id);
//   connections.fault({.kind = ConnectionServiceFake::FaultKind::status, .status = 503});

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_server.hpp"

namespace tessaline::testing {

class HostedBackendFake;
class WebApiFake;

class ConnectionServiceFake {
 public:
  struct Row {
    std::optional<std::string> provider;
    std::optional<std::string> provider_subject;
    std::uint64_t revision = 0;
    std::string status = "disconnected";
    // Kept here only; never part of a reply.
    std::optional<std::string> refresh_token;
  };

  enum class FaultKind {
    status,              // `status` with an error body (and Retry-After when set); nothing applied
    stall,               // never answers; nothing applied
    closed_mid_body,     // headers, then the connection closes; nothing applied
    refuse,              // {"success":false,"code":`code`} (no code member when empty); nothing applied
    trailing_text,       // the model's answer followed by " x"
    repeated_key,        // the model's answer with "success" given twice
    revocation_pending,  // the model's answer with revocationPending true
    hold,                // waits until release(), then the model answers
  };
  struct Fault {
    FaultKind kind = FaultKind::status;
    int status = 500;
    std::optional<int> retry_after;
    std::string code;
    std::string action;  // only requests of this action; empty: any
  };

  ConnectionServiceFake();
  ~ConnectionServiceFake();
  ConnectionServiceFake(const ConnectionServiceFake&) = delete;
  ConnectionServiceFake& operator=(const ConnectionServiceFake&) = delete;

  void attach(HostedBackendFake& hosted);
  void attach(WebApiFake& api);
  // For the fake_services program: a model owned by the service's fake, where every bearer with
  // a "sub" is an account.
  static std::shared_ptr<ConnectionServiceFake> serve_open(HostedBackendFake& hosted);
  static std::shared_ptr<ConnectionServiceFake> serve_open(WebApiFake& api);

  void add_account(const std::string& id);
  void set_row(const std::string& id, Row row);
  // The account has no connection at all ("connection": null).
  void clear_row(const std::string& id);
  std::optional<Row> row(const std::string& id) const;
  // "status" replies carry fresh credentials for a connected row when set.
  void set_status_credentials(bool include);
  // The fake's clock (Unix ms) and the lifetime of the access it hands out.
  void set_now_ms(std::int64_t now_ms);
  void set_credential_lifetime(std::chrono::milliseconds lifetime);
  // Told of every access token handed out, with its expiry (a provider fake accepts it then).
  void on_credentials(std::function<void(const std::string& token, std::int64_t expires_at_ms)> listener);

  // The next request (of the fault's action) meets the fault, `times` times.
  void fault(Fault fault, int times = 1);
  // Waits until a request is held (false after the time-out); release() lets the held ones go on.
  bool wait_until_held(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void release();
  // The provider's authorization page that "start" points at.
  std::string authorize_url() const;

  // The bodies received, in order, as sent (with faulted ones).
  std::vector<std::string> raw_bodies() const;
  std::vector<std::string> actions() const;
  void clear_requests();

  Reply handle(const RecordedRequest& request, const Json& body);

 private:
  struct PendingAuthorization {
    std::string account;
    std::string provider;
    std::string challenge;
    std::string redirect_uri;
    std::optional<std::string> code;
  };
  Json connection_json(const Row& row) const;
  Json credentials_json(const std::string& account);
  Reply model(const std::string& account, const Json& body);
  Reply authorize(const RecordedRequest& request);

  std::unique_ptr<FakeServer> pages_;
  mutable std::mutex mutex_;
  std::condition_variable held_changed_;
  int held_ = 0;
  std::uint64_t release_generation_ = 0;
  std::set<std::string> accounts_;
  std::map<std::string, Row> rows_;
  std::map<std::string, PendingAuthorization> pending_;  // by state
  std::deque<std::pair<Fault, int>> faults_;
  std::vector<std::string> bodies_;
  std::vector<std::string> actions_;
  bool status_credentials_ = false;
  bool open_accounts_ = false;
  std::int64_t now_ms_ = 1'700'000'000'000;
  std::chrono::milliseconds lifetime_{3'600'000};
  std::uint64_t issued_ = 0;
  std::function<void(const std::string&, std::int64_t)> on_credentials_;
};

}  // namespace tessaline::testing
