// The pack preview commands of the Peek Inside window. They only read inside the game folders'
// content folders, so a page cannot use them to read arbitrary files.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "app/app.hpp"
#include "commands/command_support.hpp"
#include "commands/commands.hpp"
#include "packs/fsb_decoder.hpp"
#include "packs/manifest.hpp"
#include "packs/pack_preview.hpp"
#include "platform/os_error.hpp"
#include "shell/local_file.hpp"
#include "support/file_store.hpp"

namespace tessaline {
namespace {

constexpr const char* kNotInsidePack = "This file is not inside an installed pack.";

// Sound banks hold whole songs; this is far above any the game ships.
constexpr std::uint64_t kSoundBankLimit = 512ull * 1024 * 1024;

// Only the bank's header and tables are read; pipes and devices are refused without being
// waited on.
Result<Json> inspect_bank_file(const std::filesystem::path& path) {
  auto could_not_read = [](int error) { return fail("Could not read file: " + platform::os_error_text(error)); };
  UniqueFd fd(open_regular_file(path));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return could_not_read(errno);
  if (static_cast<std::uint64_t>(st.st_size) > kSoundBankLimit) return could_not_read(EFBIG);
  auto info = inspect_fsb_bank(FileBankBytes(fd.get(), static_cast<std::uint64_t>(st.st_size)));
  if (!info) return fail(std::move(info.error()));
  try {
    return json::encode(*info);
  } catch (const std::exception& e) {
    return fail(std::string("Serialization failed: ") + e.what());
  }
}

}  // namespace

void register_preview_commands(CommandTable& table) {
  // A folder outside the game folders, a failed walk and an unreadable root all give null: the
  // window shows that it could not read the pack.
  table.bind("addons_peek", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto addon_path = args.get<std::string>("addonPath");
    if (!addon_path) return fail(addon_path.error());
    auto folder = within_game_content_folders(ctx.services, *addon_path);
    if (!folder) return Json(nullptr);
    auto tree = run_blocking<std::optional<Json>>(ctx.services,
                                                  [folder = std::move(*folder)] { return build_peek_tree(folder); });
    if (!tree || !*tree) return Json(nullptr);
    return std::move(**tree);
  });

  table.bind("addons_read_file", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto file_path = args.get<std::string>("filePath");
    if (!file_path) return fail(file_path.error());
    auto file = within_game_content_folders(ctx.services, *file_path);
    if (!file) return fail(kNotInsidePack);
    auto reply =
        run_blocking<Result<Json>>(ctx.services, [file = std::move(*file)] { return read_pack_file(file); });
    if (!reply) return fail("read task failed: " + reply.error());
    return std::move(*reply);
  });

  table.bind("addons_inspect_fsb", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto file_path = args.get<std::string>("filePath");
    if (!file_path) return fail(file_path.error());
    auto file = within_game_content_folders(ctx.services, *file_path);
    if (!file) return fail(kNotInsidePack);
    auto reply =
        run_blocking<Result<Json>>(ctx.services, [file = std::move(*file)] { return inspect_bank_file(file); });
    if (!reply) return fail("fsb inspect task failed: " + reply.error());
    return std::move(*reply);
  });

  // A pack without readable details, one outside the game folders and a failed read all give
  // null: the details panel then just shows nothing more.
  table.bind("addons_pack_details", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto pack_path = args.get<std::string>("packPath");
    if (!pack_path) return fail(pack_path.error());
    auto folder = within_game_content_folders(ctx.services, *pack_path);
    if (!folder) return Json(nullptr);
    auto details = run_blocking<std::optional<PackDetailsExtra>>(
        ctx.services, [folder = std::move(*folder)] { return read_pack_details(folder); });
    if (!details) return Json(nullptr);
    return serialize_pack_details_reply(*details);
  });
}

}  // namespace tessaline
