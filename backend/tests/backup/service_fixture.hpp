#pragma once

// A backup service over a state file in a test folder, recording its events, with the settings
// port's own copy, a game that runs when the test says so and, when asked, a connection service.

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/event_sink.hpp"
#include "backup/connection/connection_runtime.hpp"
#include "backup/ports.hpp"
#include "backup/service.hpp"
#include "platform/secret_store.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup::testing {

// Stands in for the hosted service where a test only needs one attached: every call is refused
// as unreachable.
struct AttachedConnectionService final : ConnectionServiceClient {
  Result<ConnectionReply> call_hosted_connection_service(const Json&, std::string_view) override {
    return std::unexpected(std::string("service_unavailable"));
  }
  std::optional<std::string> signed_in_account_id() override { return std::nullopt; }
};

struct ServiceFixture {
  struct Options {
    BackupStoreState state;
    bool connection_service = false;
    // A real client to attach instead, with the account id set-up hands over as the start owner.
    std::shared_ptr<ConnectionServiceClient> client;
    std::optional<std::string> start_account;
    bool events = true;
    // Where the events go instead of the recording sink.
    std::shared_ptr<EventSink> event_sink;
    // No state file: for tests that change the state thousands of times.
    bool in_memory = false;
    // Where the store keeps token texts; in the file when none.
    std::shared_ptr<platform::SecretStore> secrets;
    // The store's file system; the real one when none.
    std::shared_ptr<StoreFileSystem> fs;
    // Who is signed in; nobody when none.
    std::shared_ptr<CloudSessionSource> session;
    // Settings the port reads and writes instead of its own copy.
    std::shared_ptr<SettingsState> settings_state;
    // How provider clients are made; the service's default when none.
    std::shared_ptr<ProviderClient> providers;
  };

  explicit ServiceFixture(Options options) { start(std::move(options)); }
  ServiceFixture() { start({}); }

  std::filesystem::path state_file() const { return dir.path() / "data" / std::string(kStateFileName); }

  // The statuses sent as "byos:status-changed", in order.
  std::vector<Json> statuses() const {
    std::vector<Json> out;
    for (const auto& [name, payload] : events->events())
      if (name == "byos:status-changed") out.push_back(payload);
    return out;
  }
  std::size_t count(std::string_view event) const {
    std::size_t n = 0;
    for (const auto& name : events->names()) n += name == event;
    return n;
  }
  BackupStoreState state() const { return service->state_snapshot(); }
  // The state as the file holds it.
  BackupStoreState saved() const { return load_byos_state(state_file())->snapshot(); }

  // Every later save fails: the temporary file's place is taken by a folder.
  void break_saves() const { std::filesystem::create_directories(state_file().string() + ".tmp"); }

  TempDir dir;
  std::shared_ptr<RecordingEventSink> events = std::make_shared<RecordingEventSink>();
  std::shared_ptr<ByosSettingsPort> settings = std::make_shared<ByosSettingsPort>();
  std::shared_ptr<std::atomic<bool>> game = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<ByosService> service;

 private:
  void start(Options options) {
    auto store = options.in_memory ? load_byos_state(std::nullopt, options.secrets, options.fs)
                                   : load_byos_state(state_file(), options.secrets, options.fs);
    if (options.state != BackupStoreState{}) {
      auto saved = update_byos_state(*store, [&](BackupStoreState& state) { state = options.state; });
      if (!saved) throw std::runtime_error(saved.error());
    }
    ByosService::Parts parts;
    parts.state = store;
    if (options.event_sink)
      parts.events = options.event_sink;
    else if (options.events)
      parts.events = events;
    parts.clock = std::make_shared<FakeClock>();
    parts.game_running = [game = game] { return game->load(); };
    parts.session = options.session;
    if (options.settings_state) settings = std::make_shared<ByosSettingsPort>(options.settings_state);
    parts.settings = settings;
    parts.providers = std::move(options.providers);
    service = ByosService::create(std::move(parts));
    if (options.client)
      service = attach_connection_service(service, options.client, options.start_account);
    else if (options.connection_service)
      service = attach_connection_service(service, std::make_shared<AttachedConnectionService>(), std::nullopt);
  }
};

}  // namespace tessaline::backup::testing
