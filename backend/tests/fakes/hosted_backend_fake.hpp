#pragma once

// A loopback stand-in for the hosted back end (the service behind MAIN_VITE_SUPABASE_URL): its
// gateway, which wants the publishable key as "apikey" and, for functions, a bearer that is that
// key or a signed-in user's access token; and its edge functions under /functions/v1/<name>.
// Built in: the marketplace function "check-pack-updates", answering "get_marketplace",
// "get_marketplace_media" and "get_project_detail" from a list of project objects; the report
// functions "submit-feedback" and "submit-install-report", accepting any JSON object.
//
// Every request is recorded with its headers and body. Scripted replies (statuses, bodies,
// delays, stalls, dropped connections) stand in front of a function's own answer, per action.
// Each area of the service gets its section here: Auth (/auth/v1/…), the REST tables
// (/rest/v1/<table>), Storage (/storage/v1/…) and the other functions.
//
//   HostedBackendFake hosted;
//   hosted.set_marketplace_projects({{{"id", "1"}, {"name", "Castle"}}});
//   hosted.script_function("check-pack-updates", "get_marketplace", Reply::text(500, "oops"), 1);
//   config.supabase_url = hosted.base_url(); config.supabase_publishable_key = hosted.publishable_key();

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_catalog.hpp"
#include "fakes/fake_server.hpp"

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
  void clear_scripts();

  // ---------------------------------------------------------------- marketplace

  // The projects "check-pack-updates" serves, in their order: pages are cut from the matches
  // (search in the name, category in className or categories, both without letter case); media
  // and details are found by id.
  void set_marketplace_projects(std::vector<Json> projects);

 private:
  struct Script {
    std::string function;
    std::string action;
    Reply reply;
    int remaining = 0;  // 0: without end
  };

  Reply dispatch(const RecordedRequest& request);
  // The gateway's answer when the keys do not let the request through.
  std::optional<Reply> refuse(const RecordedRequest& request, bool wants_bearer) const;
  Reply call_function(const RecordedRequest& request, const std::string& name);
  Reply check_pack_updates(const Json& body);

  const std::string publishable_key_;
  std::unique_ptr<FakeServer> server_;

  mutable std::mutex mutex_;
  std::set<std::string> tokens_;
  std::map<std::string, FunctionHandler> functions_;
  std::vector<Script> scripts_;
  std::vector<Json> projects_;
};

}  // namespace tessaline::testing
