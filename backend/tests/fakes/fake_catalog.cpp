#include "fakes/fake_catalog.hpp"

#include "fakes/catalog_host_fake.hpp"

namespace tessaline::testing {

const std::map<std::string, FakeFactory>& fake_catalog() {
  // Each hosted service's fake adds its line here.
  static const std::map<std::string, FakeFactory> catalog = {
      {"catalog", [] { return std::make_unique<CatalogHostFake>(); }},
  };
  return catalog;
}

}  // namespace tessaline::testing
