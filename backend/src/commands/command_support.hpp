#pragma once

// Small pieces that several command families share.

#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string_view>

#include "app/app.hpp"
#include "config/event_sink.hpp"
#include "library/library_cache.hpp"
#include "platform/file_dialogs.hpp"
#include "shell/local_file.hpp"
#include "support/result.hpp"

namespace tessaline {

// The canonical path when it lies inside the pack and world folders of the game folders in
// effect (asked afresh, settings may have changed), else nothing.
inline std::optional<std::filesystem::path> within_game_content_folders(Services& services, std::string_view path) {
  if (!services.local_file_roots) return std::nullopt;
  return resolve_within_roots(std::filesystem::path(path),
                              game_pack_roots(services.local_file_roots->game_data_folders()));
}

// A command changed the game's folders: every cached list is stale, and the pages list again.
inline void library_changed(Services& services) {
  if (services.library_cache) {
    services.library_cache->clear_addons();
    services.library_cache->clear_worlds();
  }
  if (services.events) {
    services.events->emit("addons-updated");
    services.events->emit("worlds-updated");
  }
}

// Runs the body on a blocking worker and waits for it; an error when the task could not run or
// ended by an exception.
template <class T>
Result<T> run_blocking(Services& services, std::function<T()> body) {
  auto task = std::make_shared<std::packaged_task<T()>>(std::move(body));
  auto result = task->get_future();
  if (!services.blocking || !services.blocking->post([task] { (*task)(); })) return fail("the task was cancelled");
  try {
    return result.get();
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("the task failed");
  }
}

// The answer of a dialog, or none when the host shows no dialogs.
inline platform::DialogAnswer show_dialog(Services& services, const platform::DialogRequest& request) {
  auto dialogs = services.dialogs;
  if (!dialogs) return std::nullopt;
  return dialogs->show(request);
}

}  // namespace tessaline
