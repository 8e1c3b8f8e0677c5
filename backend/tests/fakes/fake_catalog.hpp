#pragma once

// The hosted-service fakes that `fake_services` can start for the browser tests, by name. Each fake
// is the same C++ class the back-end suites use in-process.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessaline::testing {

class FakeService {
 public:
  virtual ~FakeService() = default;
  // "http://127.0.0.1:<port>": where the fake listens.
  virtual std::string base_url() const = 0;
  // The endpoint-table entries this fake stands in for, with their addresses on the fake.
  virtual std::vector<std::pair<std::string, std::string>> endpoints() const { return {}; }
  // Recorded request bodies keep at most this many bytes (large uploads in benchmarks).
  virtual void limit_recorded_bodies(std::size_t bytes) {}
};

using FakeFactory = std::function<std::unique_ptr<FakeService>()>;

// Every fake by service name ("google-drive", "hosted-backend", …).
const std::map<std::string, FakeFactory>& fake_catalog();

}  // namespace tessaline::testing
