// Process entry: environment files, the start-up line, the set-up step, then a host.

#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app.hpp"
#include "dotenv.hpp"
#include "host/serve.hpp"
#include "support/log.hpp"

#ifdef TESSALINE_HAVE_DESKTOP
#include "host/desktop/desktop_host.hpp"
#endif

namespace {

struct CommandLine {
  bool serve = false;
  bool help = false;
  int port = 0;
  std::string dialog_script;
  std::vector<std::string> rest;
  std::string error;
};

CommandLine parse_command_line(int argc, char** argv) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--serve") {
      cl.serve = true;
    } else if (arg == "--port" && i + 1 < argc) {
      try {
        cl.port = std::stoi(argv[++i]);
      } catch (...) {
        cl.error = "--port needs a number";
      }
    } else if (arg == "--dialog-script" && i + 1 < argc) {
      cl.dialog_script = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      cl.help = true;
    } else {
      cl.rest.push_back(arg);
    }
  }
  return cl;
}

bool has_display() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessaline;
  // Termination signals are taken by one thread with sigwait, so every other thread has them blocked.
  sigset_t termination;
  sigemptyset(&termination);
  sigaddset(&termination, SIGINT);
  sigaddset(&termination, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &termination, nullptr);

  CommandLine cl = parse_command_line(argc, argv);
  if (cl.help) {
    std::cout << "usage: tessaline [--serve [--port N] [--dialog-script FILE]] [tessaline://...]\n";
    return 0;
  }
  if (!cl.error.empty()) {
    std::cerr << "tessaline: " << cl.error << "\n";
    return 2;
  }

  std::error_code ec;
  load_env_files(default_env_candidates(), std::filesystem::current_path(ec));
  log_line(fmt::format("[dotenv] MAIN_VITE_SUPABASE_URL set={} PUBLISHABLE_KEY set={}",
                       !env_value("MAIN_VITE_SUPABASE_URL").empty(),
                       !env_value("MAIN_VITE_SUPABASE_PUBLISHABLE_KEY").empty()));

  // The generated configuration is built on a thread of its own with a large stack.
  std::optional<Result<std::unique_ptr<App>>> created;
  {
    std::thread builder([&] { created = App::create(); });
    builder.join();
  }
  if (!created || !*created) {
    std::string error = created ? created->error() : std::string("unknown failure");
    log_line(fmt::format("Failed to setup app: error encountered during setup hook: {}", error));
    return 101;
  }
  std::unique_ptr<App> app = std::move(**created);

  bool use_desktop = !cl.serve && has_display();
#ifdef TESSALINE_HAVE_DESKTOP
  if (use_desktop) {
    int status = host::run_desktop(*app, cl.rest);
    app->shutdown();
    return status;
  }
#else
  (void)use_desktop;
#endif

  host::ServeHost serve(*app, host::ServeOptions{cl.port, {}});
  auto bound = serve.bind();
  if (!bound) {
    log_line(fmt::format("Failed to setup app: error encountered during setup hook: {}", bound.error()));
    return 101;
  }
  std::thread([&serve, termination] {
    int signal_number = 0;
    sigwait(&termination, &signal_number);
    serve.stop();
  }).detach();
  std::cout << "tessaline: serving " << serve.start_url() << std::endl;
  serve.run();
  app->shutdown();
  return 0;
}
