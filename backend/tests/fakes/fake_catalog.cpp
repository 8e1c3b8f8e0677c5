#include "fakes/fake_catalog.hpp"

namespace tessaline::testing {

const std::map<std::string, FakeFactory>& fake_catalog() {
  // Each hosted service's fake adds its line here.
  static const std::map<std::string, FakeFactory> catalog = {};
  return catalog;
}

}  // namespace tessaline::testing
