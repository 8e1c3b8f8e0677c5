/*
 * Creates the app for tests with its data below a given root. The simulated form fills in options
 * a test left open and ties the app and its sleeper to one fake clock, which it returns with the
 * app. The accessors then fetch the app's managed services, casting a port to its concrete type
 * where tests need more than the port offers.
 */
#include "support/app_fixture.hpp"

#include <unistd.h>

namespace tessaline::testing {

Result<std::unique_ptr<App>> create_test_app(const std::filesystem::path& root) {
  AppOptions options{AppEnvConfig{}};
  options.data_dir = root / "appdata" / "com.tessaline.app";
  return App::create(std::move(options));
}

Result<SimulatedApp> create_simulated_app(const std::filesystem::path& root, AppOptions options) {
  SimulatedApp simulated;
  // Only a FakeClock passed in is kept; any other clock is replaced, so that app, sleeper and test
  // share one simulated time.
  simulated.clock = options.clock ? std::dynamic_pointer_cast<FakeClock>(options.clock) : nullptr;
  if (!simulated.clock) simulated.clock = std::make_shared<FakeClock>();
  simulated.sleeper = std::make_shared<SimulatedSleeper>(simulated.clock);
  options.clock = simulated.clock;
  options.sleeper = simulated.sleeper;
  if (!options.env) options.env = AppEnvConfig{};
  if (!options.data_dir) options.data_dir = root / "appdata" / "com.tessaline.app";
  if (!options.endpoints) options.endpoints = Endpoints();
  if (!options.game) {
    GameConfig game;
    game.image_name = "no-such-game-" + std::to_string(::getpid());
    options.game = game;
  }
  auto app = App::create(std::move(options));
  if (!app) return fail(std::move(app.error()));
  simulated.app = std::move(*app);
  return simulated;
}

std::shared_ptr<AuthService> SimulatedApp::account() { return services().managed.state<AuthService>(); }
// Null when the managed port is of another class; the same goes for backup() and updater().
std::shared_ptr<sync::CloudSyncScheduler> SimulatedApp::sync() {
  return std::dynamic_pointer_cast<sync::CloudSyncScheduler>(services().managed.state<sync::CloudSyncPort>());
}
std::shared_ptr<BackupServiceAdapter> SimulatedApp::backup() {
  return std::dynamic_pointer_cast<BackupServiceAdapter>(services().managed.state<backup::BackupServicePort>());
}
std::shared_ptr<updater::AppUpdaterState> SimulatedApp::updater() {
  return std::dynamic_pointer_cast<updater::AppUpdaterState>(services().managed.state<updater::UpdaterPort>());
}

std::string reply_text(const Result<Json>& reply) {
  return reply ? json::to_compact(*reply) : "error: " + reply.error();
}

}  // namespace tessaline::testing
