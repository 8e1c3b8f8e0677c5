// The pack preview commands of the Peek Inside window. They only read inside the game folders'
// content folders, so a page cannot use them to read arbitrary files.

#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "app.hpp"
#include "commands/commands.hpp"
#include "local_file.hpp"
#include "manifest.hpp"

namespace tessaline {

namespace {

namespace fs = std::filesystem;

// The canonical path when it lies inside one of the pack and world folders of the game folders
// in effect, else nothing. The roots are asked for afresh: settings may have changed.
std::optional<fs::path> check_inside_pack_folders(const std::string& path, Services& services) {
  if (!services.local_file_roots) return std::nullopt;
  return resolve_within_roots(path, game_pack_roots(services.local_file_roots->game_data_folders()));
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

}  // namespace

void register_preview_commands(CommandTable& table) {
  // A pack without readable details, one outside the game folders and a failed read all give
  // null: the details panel then just shows nothing more.
  table.bind("addons_pack_details", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto pack_path = args.get<std::string>("packPath");
    if (!pack_path) return fail(pack_path.error());
    auto folder = check_inside_pack_folders(*pack_path, ctx.services);
    if (!folder) return Json(nullptr);
    auto details = run_blocking<std::optional<PackDetailsExtra>>(
        ctx.services, [folder = std::move(*folder)] { return read_pack_details(folder); });
    if (!details) return Json(nullptr);
    return serialize_pack_details_reply(*details);
  });
}

}  // namespace tessaline
