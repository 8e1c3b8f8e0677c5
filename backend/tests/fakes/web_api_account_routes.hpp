#pragma once

// The account routes of the web API's fake, for the identity-toolkit back end: the username
// check and sign-in, the signed-in user's profile, avatar and Microsoft identities ("/me/…", the
// bearer being a live id token of the identity service's fake), and the trade of a hosted
// session for a custom sign-in token ("/auth/migrate-session").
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

#include "fakes/identity_toolkit_fake.hpp"
#include "fakes/web_api_fake.hpp"

namespace tessaline::testing {

class WebApiAccounts {
 public:
  // Rows by user id; user names are unique without letter case.
  void set_profile(Json row);
  std::optional<Json> profile(const std::string& user_id) const;
  // The elements "/me/identities/microsoft" answers for the user.
  void set_microsoft_identities(const std::string& user_id, Json list);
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

}  // namespace tessaline::testing
