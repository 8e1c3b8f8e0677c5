#pragma once

// The provider clients pointed at their loopback fakes, with waits that only advance a fake clock.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "backup/providers/provider_config.hpp"
#include "fakes/provider_fake.hpp"
#include "support/ids.hpp"
#include "support/sleeper.hpp"
#include "support/time.hpp"

namespace tessaline::testing {

// Draws the largest value every time: jittered waits come out at their ceilings, so that a test
// can name the back-off schedule.
class HighestDraws final : public RandomSource {
 public:
  void fill(std::span<unsigned char> out) override { std::ranges::fill(out, 0xFF); }
};

struct ProviderRig {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeSleeper> sleeper = std::make_shared<FakeSleeper>(clock);

  backup::ProviderConfig config(const ProviderFake& fake, std::optional<http::Limits> limits = std::nullopt) const {
    backup::ProviderConfig config;
    http::ClientOptions options;
    if (limits) options.limits = *limits;
    config.http = std::make_shared<const http::Client>(options);
    config.hosts = backup::ProviderHosts::all_at(fake.base_url());
    config.sleeper = sleeper;
    config.clock = clock;
    config.random = std::make_shared<HighestDraws>();
    return config;
  }

  // The waits so far, in seconds.
  std::vector<double> waits() const {
    std::vector<double> out;
    for (auto wait : sleeper->sleeps()) out.push_back(std::chrono::duration<double>(wait).count());
    return out;
  }
};

inline backup::ProviderTokenSet fake_access(std::optional<std::string> root_folder_id = std::nullopt,
                                            std::string token = kFakeAccessToken) {
  backup::ProviderTokenSet tokens;
  tokens.access_token = std::move(token);
  tokens.refresh_token = "test-refresh-token";
  tokens.google_root_folder_id = std::move(root_folder_id);
  return tokens;
}

}  // namespace tessaline::testing
