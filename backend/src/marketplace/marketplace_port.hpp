#pragma once

// What the application's background tasks need of the marketplace service. The marketplace
// service implements it.

namespace tessaline::marketplace {

class MarketplacePort {
 public:
  virtual ~MarketplacePort() = default;
  // Drops the in-memory catalogue when it has not been used for ten minutes; never waits for a lock.
  virtual void release_idle_catalog() = 0;
};

}  // namespace tessaline::marketplace
