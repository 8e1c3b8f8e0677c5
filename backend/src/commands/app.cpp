/*
 * Binds the page's window, theme, dialog and shell commands to the platform objects held in the
 * services. A handler reads its arguments first, then reaches for the window, the shell or a
 * dialog and turns the outcome into JSON. A missing argument fails the call, and so does a missing
 * window for minimize, maximize and the maximized query; a missing shell is passed over and the
 * reply is still empty. Closing is the one command that goes on working after its reply, through a
 * detached thread.
 */
#include <chrono>
#include <thread>

#include "app/app.hpp"
#include "commands/command_support.hpp"
#include "commands/commands.hpp"
#include "platform/file_dialogs.hpp"
#include "platform/shell_open.hpp"
#include "platform/window_port.hpp"
#include "shell/deep_link.hpp"
#include "shell/shell_links.hpp"
#include "shell/window_events.hpp"
#include "support/task_pool.hpp"

namespace tessaline {
namespace {

using platform::DialogKind;
using platform::DialogRequest;

constexpr auto kCloseDelay = std::chrono::milliseconds(1500);

// Turns an empty window pointer into an error, so callers can dereference the inner pointer once
// they have tested the result.
Result<std::shared_ptr<platform::WindowPort>> main_window(Services& services) {
  auto window = services.window;
  if (!window) return fail("window not found: main");
  return window;
}

// The hook may be unset, hence the test. Callers run this before they look at the error of the
// window call, so the watcher is updated even when minimizing or maximizing failed.
void follow_window(Services& services) {
  if (services.hooks.update_watcher_for_window) services.hooks.update_watcher_for_window();
}

// A missing answer and an answer without paths both give [], so a dialog that yields nothing is
// not an error for the page.
Json paths_json(const platform::DialogAnswer& answer) {
  Json list = Json::array();
  if (answer)
    for (const auto& path : *answer) list.push_back(path);
  return list;
}

}  // namespace

void register_app_commands(CommandTable& table) {
  // Accepts a log line from the page and discards it.
  table.bind("dev_log", [](CommandContext&, const CommandArgs& args) -> Result<Json> {
    // Both arguments are still required: a call without level or message fails, although the
    // values are not used.
    auto level = args.get<std::string>("level");
    if (!level) return fail(level.error());
    auto message = args.get<std::string>("message");
    if (!message) return fail(message.error());
    return Json();
  });

  table.bind("frontend_ready", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    mark_interface_ready(ctx.services);
    return Json();
  });

  table.bind("window_minimize", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto window = main_window(ctx.services);
    if (!window) return fail(window.error());
    auto done = (*window)->minimize();
    follow_window(ctx.services);
    if (!done) return fail(done.error());
    return Json();
  });

  table.bind("window_maximize", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto window = main_window(ctx.services);
    if (!window) return fail(window.error());
    auto maximized = (*window)->is_maximized();
    // Only a query that succeeds and says true leads to unmaximize. A failed query counts as not
    // maximized, so the window is then maximized.
    auto done = (maximized && *maximized) ? (*window)->unmaximize() : (*window)->maximize();
    follow_window(ctx.services);
    if (!done) return fail(done.error());
    return Json();
  });

  table.bind("window_close", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    Services& s = ctx.services;
    if (s.hooks.stop_folder_watcher) s.hooks.stop_folder_watcher();
    // Sampled before the window is asked to close. An unset hook counts as no waiting update,
    // which leads to the delayed exit below.
    bool update_waits = s.hooks.update_downloaded && s.hooks.update_downloaded();
    auto window = s.window;
    if (window) (void)window->close();
    // A waiting update is installed when the application ends with its window; otherwise the
    // application is asked to exit a moment after the reply has gone out.
    if (!update_waits && window) {
      // Detached so that the reply does not wait out the 1.5 seconds. The thread holds its own
      // copy of the window pointer, as the handler's local is gone by then.
      std::thread([window] {
        std::this_thread::sleep_for(kCloseDelay);
        window->request_exit(0);
      }).detach();
    }
    return Json();
  });

  table.bind("window_is_maximized", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    auto window = main_window(ctx.services);
    if (!window) return fail(window.error());
    auto maximized = (*window)->is_maximized();
    // Unlike window_maximize, a failed query is reported here and not read as false.
    if (!maximized) return fail(maximized.error());
    return Json(*maximized);
  });

  table.bind("theme_get_active", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    return Json(active_theme(ctx.services));
  });

  table.bind("dialog_open_file", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    DialogRequest request;
    request.kind = DialogKind::OpenFiles;
    request.filters = {{"Minecraft Addons", {"mcpack", "mcaddon", "mcworld", "mctemplate", "zip"}}};
    return paths_json(show_dialog(ctx.services, request));
  });

  table.bind("dialog_open_folders", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    DialogRequest request;
    request.kind = DialogKind::OpenFolders;
    return paths_json(show_dialog(ctx.services, request));
  });

  table.bind("dialog_open_directory", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    DialogRequest request;
    request.kind = DialogKind::OpenFolder;
    auto answer = show_dialog(ctx.services, request);
    // No choice gives null, and if the answer holds several paths only the first is returned.
    if (!answer || answer->empty()) return Json();
    return Json(answer->front());
  });

  table.bind("shell_open_path", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto path = args.get<std::string>("path");
    if (!path) return fail(path.error());
    if (auto shell = ctx.services.shell) (void)shell->open_path(*path);
    return Json();
  });

  table.bind("shell_reveal_path", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto path = args.get<std::string>("path");
    if (!path) return fail(path.error());
    auto shell = ctx.services.shell;
    // When revealing fails, the parent folder is opened instead. The outcome of that second
    // attempt is dropped, so the reply is the same either way.
    if (shell && !shell->reveal(*path)) (void)shell->open_path(parent_folder_of(*path));
    return Json();
  });

  table.bind("shell_open_external", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto url = args.get<std::string>("url");
    if (!url) return fail(url.error());
    // A refused address fails the call, whereas the result of opening one is dropped. The test
    // comes before the shell lookup, so a refusal is reported even without a shell.
    if (!may_open_externally(*url))
      return fail("This address cannot be opened: only http, https, mailto and tel links are opened.");
    if (auto shell = ctx.services.shell) (void)shell->open_url(rewrite_external_url(*url));
    return Json();
  });
}

}  // namespace tessaline
