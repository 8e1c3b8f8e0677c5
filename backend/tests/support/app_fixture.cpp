#include "support/app_fixture.hpp"

namespace tessaline::testing {

Result<std::unique_ptr<App>> create_test_app(const std::filesystem::path& root) {
  AppOptions options{AppEnvConfig{}};
  options.data_dir = root / "appdata" / "com.tessaline.app";
  return App::create(std::move(options));
}

std::string reply_text(const Result<Json>& reply) {
  return reply ? json::to_compact(*reply) : "error: " + reply.error();
}

}  // namespace tessaline::testing
