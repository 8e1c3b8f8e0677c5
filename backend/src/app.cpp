#include "app.hpp"

#include <thread>

#include "commands/commands.hpp"
#include "deep_link.hpp"

namespace tessaline {

App::App() : command_pool_(128, 4), blocking_pool_(64, 2) {}

App::~App() { shutdown(); }

Result<std::unique_ptr<App>> App::create(AppOptions options) {
  std::unique_ptr<App> app(new App());
  Services& s = app->services_;
  s.events = std::make_shared<EventHub>();
  s.env = options.env ? *options.env : read_app_env_config();
  s.blocking = &app->blocking_pool_;
  s.deep_links = std::make_shared<PendingDeepLinkState>();

  app->table_ = std::make_unique<CommandTable>(app->services_, app->command_pool_);
  register_app_commands(*app->table_);
  return app;
}

void App::shutdown() {
  if (stopped_.exchange(true)) return;
  command_pool_.shutdown();
  blocking_pool_.shutdown();
}

}  // namespace tessaline
