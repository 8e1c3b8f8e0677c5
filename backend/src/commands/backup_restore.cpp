// The restore and export commands: a preview of what a restore would do, the restore itself
// behind the backup service's operation slot, and the export of one backed-up item to a file the
// user chooses. Their file and network work runs on a blocking worker.

#include <filesystem>

#include "app/app.hpp"
#include "backup/restore/export.hpp"
#include "backup/run/operation_slot.hpp"
#include "backup/connection/provider_access.hpp"
#include "backup/restore/restore.hpp"
#include "backup/restore/restore_preview.hpp"
#include "backup/service.hpp"
#include "commands/command_support.hpp"
#include "commands/commands.hpp"
#include "export/export_archive.hpp"
#include "platform/file_dialogs.hpp"
#include "settings/settings.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace fs = std::filesystem;

namespace {

using backup::ByosService;

// The game folder the settings name now, handed to the backup service.
void store_game_path(Services& services, ByosService& service) {
  if (services.settings) service.set_minecraft_root_path(effective_minecraft_path(*services.settings));
}

backup::RestorePorts restore_ports(Services& services, const std::shared_ptr<ByosService>& service) {
  return backup::application_restore_ports(service, services.recycle_bin);
}

Result<Json> preview(CommandContext& ctx, const CommandArgs& args) {
  auto snapshot_id = args.opt<std::string>("snapshotId");
  if (!snapshot_id) return fail(snapshot_id.error());
  auto item_keys = args.opt<std::vector<std::string>>("itemKeys");
  if (!item_keys) return fail(item_keys.error());
  Services& services = ctx.services;
  auto service = services.managed.state<ByosService>();
  store_game_path(services, *service);
  auto ports = restore_ports(services, service);
  auto result = run_blocking<ByosRestorePreview>(services, [&] {
    return backup::preview_restore(*service, ports, *snapshot_id, *item_keys, backup::PreviewReads::cached);
  });
  if (!result) return fail(result.error());
  return json::encode(*result);
}

Result<Json> restore(CommandContext& ctx, const CommandArgs& args) {
  auto input = args.get<ByosRestoreInput>("input");
  if (!input) return fail(input.error());
  Services& services = ctx.services;
  auto service = services.managed.state<ByosService>();
  store_game_path(services, *service);
  auto admitted = backup::begin_restore_attempt(*service);
  if (!admitted) return json::encode(admitted.error());
  // The guard frees the slot, clears running and the progress, whatever the restore does.
  backup::OperationGuard guard = std::move(*admitted);
  auto ports = restore_ports(services, service);
  auto result = run_blocking<ByosRestoreResult>(services, [&] { return backup::restore_snapshot(*service, ports, *input); });
  guard.release();
  if (!result) return fail(result.error());
  return json::encode(*result);
}

Result<Json> export_item(CommandContext& ctx, const CommandArgs& args) {
  auto item_key = args.get<std::string>("itemKey");
  if (!item_key) return fail(item_key.error());
  auto snapshot_id = args.opt<std::string>("snapshotId");
  if (!snapshot_id) return fail(snapshot_id.error());
  auto destination = args.opt<std::string>("destinationPath");
  if (!destination) return fail(destination.error());
  auto suggested = args.opt<std::string>("suggestedName");
  if (!suggested) return fail(suggested.error());
  Services& services = ctx.services;

  std::string output;
  if (*destination && !text::trim(**destination).empty()) {
    output = **destination;
  } else {
    platform::DialogRequest request;
    request.kind = platform::DialogKind::SaveFile;
    const bool world = item_key->starts_with("world:");
    request.filters = {world ? platform::FileFilter{"Minecraft World", {"mcworld"}}
                             : platform::FileFilter{"Minecraft Pack", {"mcpack"}},
                       {"Zip Archive", {"zip"}}};
    request.proposed_name = exports::default_export_file_name(*item_key, *suggested);
    platform::DialogAnswer answer = services.dialogs ? services.dialogs->show(request) : std::nullopt;
    if (!answer || answer->empty()) return json::encode(ByosExportResult{false, ""});
    if (answer->front().empty() || !fs::path(answer->front()).is_absolute())
      return json::encode(ByosExportResult{false, "Invalid output path"});
    output = answer->front();
  }

  auto service = services.managed.state<ByosService>();
  auto result = run_blocking<Result<ByosExportResult>>(services, [&]() -> Result<ByosExportResult> {
    auto provider = backup::with_provider_retry(*service);
    if (!provider) return fail(provider.error());
    return backup::export_item_to_archive(**provider, *item_key, *snapshot_id, fs::path(output));
  });
  if (!result) return fail(result.error());
  if (!*result) return fail(result->error());
  return json::encode(**result);
}

}  // namespace

void register_backup_restore_commands(CommandTable& table) {
  table.bind("byos_preview_restore", preview);
  table.bind("byos_restore", restore);
  table.bind("byos_export_item_to_archive", export_item);
}

}  // namespace tessaline
