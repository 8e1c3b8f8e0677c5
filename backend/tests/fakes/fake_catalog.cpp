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

const std::map<std::string, FakeFactory>& fake_catalog() {
  // Each hosted service's fake adds its line here.
  static const std::map<std::string, FakeFactory> catalog = {
      {"catalog", [] { return std::make_unique<CatalogHostFake>(); }},
      {"dropbox", [] { return std::make_unique<DropboxFake>(); }},
      {"google-drive", [] { return std::make_unique<GoogleDriveFake>(); }},
      {"hosted-backend",
       [] {
         auto fake = std::make_unique<HostedBackendFake>();
         ConnectionServiceFake::serve_open(*fake);
         return fake;
       }},
      {"identity-toolkit", [] { return std::make_unique<IdentityToolkitFake>(); }},
      {"onedrive", [] { return std::make_unique<OneDriveFake>(); }},
      {"release", [] { return std::make_unique<ReleaseHostFake>(); }},
      {"toolkit-account", [] { return std::make_unique<ToolkitAccountFake>(); }},
      {"web-api",
       [] {
         auto fake = std::make_unique<WebApiFake>();
         ConnectionServiceFake::serve_open(*fake);
         return fake;
       }},
  };
  return catalog;
}

}  // namespace tessaline::testing
