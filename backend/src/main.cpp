// Process entry: environment files, the start-up line, the set-up step, then a host.

#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/app.hpp"
#include "app/dotenv.hpp"
#include "host/serve.hpp"
#include "platform/file_dialogs.hpp"
#include "platform/shell_open.hpp"
#include "platform/known_folders.hpp"
#include "platform/single_instance.hpp"
#include "platform/url_scheme.hpp"
#include "platform/window_port.hpp"
#include "shell/deep_link.hpp"
#include "support/log.hpp"
#include "updater/restart.hpp"
#include "updater/updater_port.hpp"

#include "host/desktop/desktop_host.hpp"

#ifdef TESSALINE_DESKTOP_LIBRARY
#include <dlfcn.h>
#endif

namespace {

sigset_t termination_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// Runs before the shared libraries' initialisers: some of them start threads (the web view's
// among them), and a thread keeps the mask it was started with. So every thread holds the
// termination signals back and only the waiting thread below takes them.
void block_termination_signals(int, char**, char**) {
  const sigset_t set = termination_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}
[[gnu::used, gnu::section(".preinit_array")]] void (*const hold_termination_signals)(int, char**, char**) =
    &block_termination_signals;

// The one thread that takes termination signals. The first ends the application the way closing
// its window does, once a host has said how; a second one ends the process at once.
class TerminationWatch {
 public:
  void start() {
    std::thread([this] { wait(); }).detach();
  }
  // The host is up: a signal ends it through `end`. After a signal that came first, `end` runs
  // at once, from a thread of its own, as it would have from the waiting one.
  void arm(std::function<void()> end) {
    std::lock_guard lock(mutex_);
    end_ = std::move(end);
    if (requested_) std::thread([this] { run_end(); }).detach();
  }
  // The host is going away: a signal from now on finds the application ending already. Waits
  // for an ending in progress, which may still use the host.
  void disarm() {
    {
      std::lock_guard lock(mutex_);
      end_ = nullptr;
      requested_ = true;
    }
    std::lock_guard ending(ending_);
  }

 private:
  void run_end() {
    std::lock_guard ending(ending_);
    std::function<void()> end;
    {
      std::lock_guard lock(mutex_);
      end = std::exchange(end_, nullptr);
    }
    if (end) end();
  }

  void wait() {
    const sigset_t set = termination_signals();
    int signal_number = 0;
    while (sigwait(&set, &signal_number) != 0) {
    }
    bool already = false;
    {
      std::lock_guard lock(mutex_);
      already = std::exchange(requested_, true);
    }
    tessaline::log_line(fmt::format("tessaline: SIG{} received, {}", sigabbrev_np(signal_number),
                                    already ? "already closing" : "closing"));
    run_end();
    while (sigwait(&set, &signal_number) != 0) {
    }
    // Asked again while closing: end now, as the signal would without a handler.
    std::signal(signal_number, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
  }

  std::mutex mutex_;
  std::mutex ending_;
  bool requested_ = false;
  std::function<void()> end_;
};

// What closing window "main" does: the watcher stops, the window closes, the application exits.
void end_like_window_close(tessaline::Services& services) {
  if (services.hooks.stop_folder_watcher) services.hooks.stop_folder_watcher();
  if (auto window = services.window) {
    (void)window->close();
    window->request_exit(0);
  }
}

struct CommandLine {
  bool serve = false;
  bool help = false;
  bool version = false;
  int port = 0;
  std::string dialog_script;
  std::string shell_log;
  bool test_clock = false;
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
    } else if (arg == "--test-clock") {
      cl.test_clock = true;
    } else if (arg == "--shell-log" && i + 1 < argc) {
      cl.shell_log = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      cl.help = true;
    } else if (arg == "--version") {
      cl.version = true;
    } else {
      cl.rest.push_back(arg);
    }
  }
  return cl;
}

constexpr std::string_view kProductPackageName = "tessaline";

// The application is ending: a later start is told so and waits until this process has
// installed a downloaded update and let go of the guard, and then starts on its own.
void leave(const std::unique_ptr<tessaline::platform::SingleInstance>& instance) {
  if (instance) instance->leave([] { tessaline::log_line("tessaline: a new start waits until this one has ended"); });
}

// The application has ended: a downloaded update is installed on the way out.
void install_update_at_exit(tessaline::App& app) {
  if (auto updater = app.services().managed.try_state<tessaline::updater::UpdaterPort>())
    updater->install_update_at_exit();
}

// After an installed update, the new program takes this process's place.
int restart_or(tessaline::updater::ExecRestart& restart, int status) {
  if (auto started = restart.exec_if_requested(); !started) tessaline::log_line("[Updater] " + started.error());
  return status;
}

#ifdef TESSALINE_DESKTOP_LIBRARY
// The window's code and GTK with it are loaded only for a window: the library beside the
// program. None when it cannot be loaded (the reason is logged).
tessaline::host::RunDesktopEntry load_desktop() {
  const auto library = tessaline::platform::current_program().parent_path() / TESSALINE_DESKTOP_LIBRARY;
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    tessaline::log_line(fmt::format("tessaline: no window, serving instead: {}", why ? why : library.string()));
    return nullptr;
  }
  // Kept loaded for the rest of the process: GTK cannot be unloaded.
  auto entry = reinterpret_cast<tessaline::host::RunDesktopEntry>(dlsym(handle, tessaline::host::kRunDesktopSymbol));
  if (!entry) tessaline::log_line(fmt::format("tessaline: no window, serving instead: {} lacks {}", library.string(),
                                              tessaline::host::kRunDesktopSymbol));
  return entry;
}
#endif

bool has_display() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessaline;
  // Termination signals are taken by one thread with sigwait, so every other thread has them
  // blocked (since before the libraries started any; again here for a start without that step).
  block_termination_signals(argc, argv, nullptr);
  // Never destroyed: the waiting thread outlives main.
  static TerminationWatch& termination = *new TerminationWatch;

  CommandLine cl = parse_command_line(argc, argv);
  if (cl.help) {
    std::cout << "usage: tessaline [--version] [--serve [--port N] [--dialog-script FILE] [--shell-log FILE] [--test-clock]] "
                 "[tessaline://...]\n";
    return 0;
  }
  // An update is checked by asking its program this before it is installed.
  if (cl.version) {
    std::cout << kProductPackageName << " " << kAppVersion << "\n";
    return 0;
  }
  if (!cl.error.empty()) {
    std::cerr << "tessaline: " << cl.error << "\n";
    return 2;
  }

  termination.start();

  std::error_code ec;
  load_env_files(default_env_candidates(), std::filesystem::current_path(ec));
  log_line(fmt::format("[dotenv] MAIN_VITE_SUPABASE_URL set={} PUBLISHABLE_KEY set={}",
                       !env_value("MAIN_VITE_SUPABASE_URL").empty(),
                       !env_value("MAIN_VITE_SUPABASE_PUBLISHABLE_KEY").empty()));

  // A later start hands its arguments to the running instance and ends before any window.
  std::unique_ptr<platform::SingleInstance> instance;
  if (auto runtime = platform::runtime_dir()) {
    platform::SecondStart mine{std::vector<std::string>(argv + 1, argv + argc),
                               std::filesystem::current_path(ec).string()};
    auto outcome = platform::SingleInstance::acquire(*runtime, platform::kAppIdentifier, mine);
    if (outcome && std::holds_alternative<platform::SingleInstance::Forwarded>(*outcome)) return 0;
    if (outcome) instance = std::move(std::get<std::unique_ptr<platform::SingleInstance>>(*outcome));
    else log_line(fmt::format("tessaline: running without the single-instance guard: {}", outcome.error()));
  }

  // The fixed public hosts are read once; a bad endpoints file ends the start, in either host.
  auto endpoints = Endpoints::from_environment();
  if (!endpoints) {
    log_line(fmt::format("Failed to setup app: error encountered during setup hook: {}", endpoints.error()));
    return 101;
  }
  // The configuration record is laid out on a thread of its own with a large stack.
  auto context = build_context(*endpoints);
  if (!context) {
    log_line(fmt::format("tessaline: {}", context.error()));
    return 101;
  }
  AppOptions options;
  auto restart = std::make_shared<updater::ExecRestart>();
  options.updater.restart = restart;
  options.updater.arguments = std::vector<std::string>(argv + 1, argv + argc);
  options.endpoints = *endpoints;
  options.context = std::move(*context);
  auto created = App::create(std::move(options));
  if (!created) {
    log_line(fmt::format("Failed to setup app: error encountered during setup hook: {}", created.error()));
    return 101;
  }
  std::unique_ptr<App> app = std::move(*created);

  // Links of the scheme start this program; failures are of no consequence. Joined on the way
  // out (its helper has a time limit): a helper left running would write into the user's folders
  // after the program has ended.
  std::jthread scheme_registration([] {
    (void)platform::register_url_scheme(platform::kAppIdentifier, std::string(kDeepLinkScheme),
                                        platform::current_program());
  });
  route_start_urls(app->services(), cl.rest);
  auto accept_second_starts = [&instance, &app] {
    if (!instance) return;
    Services* services = &app->services();
    instance->on_second_start([services](const platform::SecondStart& start) {
      on_second_instance(*services, start.args, start.working_dir);
    });
  };

  bool use_desktop = !cl.serve && has_display();
#ifdef TESSALINE_DESKTOP_LIBRARY
  host::RunDesktopEntry run_desktop = use_desktop ? load_desktop() : nullptr;
  if (run_desktop) {
    Services* services = &app->services();
    host::DesktopOptions desktop{cl.rest, [&accept_second_starts, services] {
                                   accept_second_starts();
                                   termination.arm([services] { end_like_window_close(*services); });
                                 }};
    int status = run_desktop(app.get(), &desktop);
    leave(instance);
    termination.disarm();
    install_update_at_exit(*app);
    app->shutdown();
    instance.reset();
    return restart_or(*restart, status);
  }
#else
  (void)use_desktop;
#endif

  if (!cl.dialog_script.empty())
    app->services().dialogs = std::make_shared<platform::ScriptedFileDialogs>(cl.dialog_script);
  if (!cl.shell_log.empty()) app->services().shell = std::make_shared<platform::LoggingShellOpener>(cl.shell_log);
  host::ServeHost serve(*app, host::ServeOptions{cl.port, {}, cl.test_clock});
  accept_second_starts();
  auto bound = serve.bind();
  if (!bound) {
    log_line(fmt::format("Failed to setup app: error encountered during setup hook: {}", bound.error()));
    return 101;
  }
  termination.arm([services = &app->services()] { end_like_window_close(*services); });
  std::cout << "tessaline: serving " << serve.start_url() << std::endl;
  serve.run();
  leave(instance);
  termination.disarm();
  install_update_at_exit(*app);
  app->shutdown();
  instance.reset();
  return restart_or(*restart, 0);
}
