#pragma once

// What the storage provider fakes (Google Drive, Microsoft Graph, Dropbox) share: a FakeServer
// whose unscripted requests reach the fake's model, the access tokens the fake accepts, and
// faults injected per request (by method, path and the n-th matching request), and the request
// that tells which account a token belongs to.
//
//   GoogleDriveFake drive;                       // accepts "test-access-token"
//   drive.inject(ProviderFault::reply("DELETE", "/drive/v3/files/*", 500).repeated(5));
//   drive.inject(ProviderFault::dropped("PUT", "/upload/drive/v3/files", ProviderFault::Drop::after_store).at(2));

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_catalog.hpp"
#include "fakes/fake_server.hpp"

namespace tessaline::testing {

inline constexpr const char* kFakeAccessToken = "test-access-token";

struct ProviderFault {
  enum class Drop {
    none,
    before_store,  // the connection ends before the model sees the request
    after_store,   // the model stores the request, then the connection ends without a reply
  };

  std::string method;  // empty matches any
  std::string path;    // the decoded path; a final "*" matches any rest
  // When set, only requests whose stored-file path (where the fake can tell it) contains this.
  std::string file;
  int nth = 1;         // the first matching request it applies to (1-based)
  int times = 1;       // how many matching requests from there; 0 means every later one

  std::optional<int> status;  // answered instead of the model
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;  // added to the reply (Retry-After: …)
  std::chrono::milliseconds delay{0};                        // before the model acts
  bool stall = false;                                        // never answer
  Drop drop = Drop::none;
  std::size_t keep_fewer = 0;   // an upload chunk: the model stores this many bytes fewer than sent
  bool expire_session = false;  // the upload session is gone before this request

  static ProviderFault reply(std::string method, std::string path, int status, std::string body = "",
                             std::string content_type = "application/json");
  static ProviderFault delayed(std::string method, std::string path, std::chrono::milliseconds delay);
  static ProviderFault stalled(std::string method, std::string path);
  static ProviderFault dropped(std::string method, std::string path, Drop drop);
  static ProviderFault short_chunk(std::string method, std::string path, std::size_t keep_fewer);
  static ProviderFault expired_session(std::string method, std::string path);

  ProviderFault& at(int n) & { nth = n; return *this; }
  ProviderFault&& at(int n) && { nth = n; return std::move(*this); }
  ProviderFault&& repeated(int count) && { times = count; return std::move(*this); }
  ProviderFault&& on_file(std::string part) && {
    file = std::move(part);
    return std::move(*this);
  }
  ProviderFault&& with_header(std::string name, std::string value) && {
    headers.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
  }
};

// Holds one request at the fake until the test lets it go: the request has arrived, and the
// model has not seen it yet. Tests set two writers' steps in an order of their choosing.
class RequestGate {
 public:
  // Blocks until the request arrived.
  void wait_reached();
  bool reached() const;
  void release();

 private:
  friend class ProviderFake;
  void arrive_and_wait();
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool released_ = false;
};

// Which request a gate holds: the `nth` (1-based) from now that matches the method, the path
// (a final "*" matches any rest), the stored-file path part (where the fake can tell it) and
// the bearer token (empty: any).
struct GateMatch {
  std::string method;
  std::string path;
  std::string file;
  std::string token;
  int nth = 1;
};

class ProviderFake : public FakeService {
 public:
  ~ProviderFake() override;

  FakeServer& server() { return *server_; }
  std::string base_url() const override { return server_->url(); }
  std::string url(std::string_view path) const { return server_->url(path); }
  std::vector<RecordedRequest> requests() const { return server_->requests(); }
  std::vector<RecordedRequest> requests(std::string_view method, std::string_view path) const {
    return server_->requests(method, path);
  }
  void clear_requests() { server_->clear_requests(); }
  void limit_recorded_bodies(std::size_t bytes) override { server_->set_record_body_limit(bytes); }

  // Accepted until its expiry (Unix ms on the fake's clock; none: for ever), then refused with
  // the provider's 401.
  void accept_token(std::string token, std::optional<std::int64_t> expires_at_ms = std::nullopt);
  // In one fake_services process the storage providers accept the access tokens the account
  // connection service hands out, as the real providers accept what the real service obtains:
  // a fake that joined is told of every such token until it stops.
  void join_token_relay();
  static void accept_relayed_token(const std::string& token);
  // The fake's clock in Unix ms (0 until set).
  void set_now_ms(std::int64_t now_ms);
  void inject(ProviderFault fault);
  void clear_faults();
  std::shared_ptr<RequestGate> hold(GateMatch match);

  // The reply body of the provider's "who is this token's account" request (method and path of
  // identity_route()), answered to every accepted token.
  void set_identity(Json body);
  virtual std::pair<std::string, std::string> identity_route() const = 0;

 protected:
  explicit ProviderFake(std::vector<std::string> tokens);
  // Derived fakes call this first in their destructor, so no request reaches a half-gone model.
  void stop();

  // How the matched faults change what the model does with a request.
  struct Effects {
    std::size_t keep_fewer = 0;
    bool expire_session = false;
  };
  virtual Reply model(const RecordedRequest& request, const Effects& effects) = 0;
  // The provider's own answer to a missing or unknown token.
  virtual Reply unauthorized() const = 0;
  // Whether the request must carry a bearer token the fake accepts; false also lets requests
  // through that carry none (upload session addresses).
  virtual bool needs_token(const RecordedRequest&) const { return true; }
  // The stored-file path a request names, for faults limited to files; none when unknown.
  virtual std::optional<std::string> file_of(const RecordedRequest&) const { return std::nullopt; }

  bool token_accepted(const RecordedRequest& request) const;

  mutable std::mutex model_mutex_;  // guards each derived fake's model

 private:
  Reply dispatch(const RecordedRequest& request);

  std::unique_ptr<FakeServer> server_;
  mutable std::mutex fault_mutex_;
  std::map<std::string, std::optional<std::int64_t>> tokens_;  // token → expiry
  std::int64_t now_ms_ = 0;
  Json identity_;
  struct Armed {
    ProviderFault fault;
    int seen = 0;
  };
  std::vector<Armed> faults_;
  struct Gate {
    GateMatch match;
    int seen = 0;
    std::shared_ptr<RequestGate> gate;
  };
  std::vector<Gate> gates_;
};

// Control paths of every provider fake besides "/__fake/fault" and "/__fake/clear-faults":
// "/__fake/token" {"token", "expiresAtMs"?}, "/__fake/now" {"nowMs"}, "/__fake/identity" <body>.
//
// A fault from its JSON form (the "/__fake/fault" control path of every provider fake):
// {"method", "path", "file", "nth", "times", "status", "body", "contentType", "headers": {…}, "delayMs",
// "stall", "drop": "before_store" | "after_store", "keepFewer", "expireSession"}.
std::optional<ProviderFault> provider_fault_from_json(const Json& value);

}  // namespace tessaline::testing
