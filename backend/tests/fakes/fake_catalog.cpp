#include "fakes/fake_catalog.hpp"

#include "fakes/catalog_host_fake.hpp"
#include "fakes/connection_service_fake.hpp"
#include "fakes/dropbox_fake.hpp"
#include "fakes/google_drive_fake.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "fakes/identity_toolkit_fake.hpp"
#include "fakes/onedrive_fake.hpp"
#include "fakes/release_host_fake.hpp"
#include "fakes/web_api_account_routes.hpp"
#include "fakes/web_api_fake.hpp"

namespace tessaline::testing {
namespace {

template <class Fake>
std::unique_ptr<FakeService> relayed() {
  auto fake = std::make_unique<Fake>();
  fake->join_token_relay();
  return fake;
}

void relay_tokens(const std::shared_ptr<ConnectionServiceFake>& model) {
  model->on_credentials([](const std::string& token, std::int64_t) { ProviderFake::accept_relayed_token(token); });
}

}  // namespace

const std::map<std::string, FakeFactory>& fake_catalog() {
  // Each hosted service's fake adds its line here.
  static const std::map<std::string, FakeFactory> catalog = {
      {"catalog", [] { return std::make_unique<CatalogHostFake>(); }},
      {"dropbox", [] { return relayed<DropboxFake>(); }},
      {"google-drive", [] { return relayed<GoogleDriveFake>(); }},
      {"hosted-backend",
       [] {
         auto fake = std::make_unique<HostedBackendFake>();
         relay_tokens(ConnectionServiceFake::serve_open(*fake));
         return fake;
       }},
      {"identity-toolkit", [] { return std::make_unique<IdentityToolkitFake>(); }},
      {"onedrive", [] { return relayed<OneDriveFake>(); }},
      {"release", [] { return std::make_unique<ReleaseHostFake>(); }},
      {"toolkit-account", [] { return std::make_unique<ToolkitAccountFake>(); }},
      {"web-api",
       [] {
         auto fake = std::make_unique<WebApiFake>();
         relay_tokens(ConnectionServiceFake::serve_open(*fake));
         return fake;
       }},
  };
  return catalog;
}

}  // namespace tessaline::testing
