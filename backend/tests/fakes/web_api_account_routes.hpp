#pragma once

// The account routes of the web API's fake, for the identity-toolkit back end: the username
// check and sign-in, the signed-in user's profile, avatar and Microsoft identities ("/me/…", the
// bearer being a live id token of the identity service's fake), the trade of a hosted
// session for a custom sign-in token ("/auth/migrate-session"), and the Microsoft sign-in
// ("/auth/microsoft": a Microsoft id token of the identity fake and its nonce for a custom token)
// and link ("POST /me/identities/microsoft").
//
//   WebApiFake api; IdentityToolkitFake toolkit;
//   auto accounts = install_account_routes(api, toolkit);
//   accounts->set_profile({{"id", "u1"}, {"username", "steve"}});

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "fakes/fake_catalog.hpp"
#include "fakes/identity_toolkit_fake.hpp"
#include "fakes/web_api_fake.hpp"

namespace tessaline::testing {

class WebApiAccounts {
 public:
  // Rows by user id; user names are unique without letter case.
  void set_profile(Json row);
  std::optional<Json> profile(const std::string& user_id) const;
  // The elements "/me/identities/microsoft" answers for the user ({"email", "created_at",
  // "provider_user_id"}); a link adds one.
  void set_microsoft_identities(const std::string& user_id, Json list);
  Json microsoft_identities(const std::string& user_id) const;
  struct Avatar {
    std::string content_type;
    std::string bytes;
  };
  std::optional<Avatar> avatar(const std::string& user_id) const;

 private:
  friend std::shared_ptr<WebApiAccounts> install_account_routes(
      WebApiFake&, IdentityToolkitFake&, std::function<std::optional<std::string>(std::string_view)>);
  mutable std::mutex mutex_;
  std::map<std::string, Json> profiles_;
  std::map<std::string, Json> microsoft_;
  std::map<std::string, Avatar> avatars_;
};

// Installs the routes; `trade` names the user of a hosted access token (none: refused).
std::shared_ptr<WebApiAccounts> install_account_routes(
    WebApiFake& api, IdentityToolkitFake& toolkit,
    std::function<std::optional<std::string>(std::string_view access_token)> trade = {});

// The identity service's fake and the web API's fake with these routes, as one service for the
// browser tests ("toolkit-account"): its base address is the web API's (MAIN_VITE_API_URL, the
// key kFakeToolkitKey), its endpoint entries the identity fake's. Control paths on the web API:
// "/__fake/verify-email?email=" marks the address confirmed, "/__fake/provider-account" (a body
// {"provider", "subject", "email"}) sets the account the next authorization page signs in as.
class ToolkitAccountFake final : public FakeService {
 public:
  ToolkitAccountFake();
  std::string base_url() const override { return api_.base_url(); }
  std::vector<std::pair<std::string, std::string>> endpoints() const override { return toolkit_.endpoints(); }
  void limit_recorded_bodies(std::size_t bytes) override;

 private:
  IdentityToolkitFake toolkit_;
  WebApiFake api_;
  std::shared_ptr<WebApiAccounts> accounts_;
};

}  // namespace tessaline::testing
