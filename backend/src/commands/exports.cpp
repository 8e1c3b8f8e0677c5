// The export commands: one pack or world to a file chosen in a save dialog, or several into a
// folder chosen in a folder dialog, one archive each. The archives are written on a blocking
// worker; a bulk export writes them one after another and counts what was and was not written.

#include <filesystem>
#include <set>

#include "app/app.hpp"
#include "commands/command_support.hpp"
#include "commands/commands.hpp"
#include "export/export_archive.hpp"
#include "platform/file_dialogs.hpp"
#include "records/library_records.hpp"
#include "settings/settings.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace fs = std::filesystem;

namespace {

using platform::DialogKind;
using platform::DialogRequest;

struct ExportKind {
  std::string_view argument;       // "addon" or "world"
  std::string_view list_argument;  // "addons" or "worlds"
  std::string_view extension;      // ".mcpack" or ".mcworld"
  platform::FileFilter filter;
  bool world;
};

const ExportKind kAddon{"addon", "addons", ".mcpack", {"Minecraft Pack", {"mcpack"}}, false};
const ExportKind kWorld{"world", "worlds", ".mcworld", {"Minecraft World", {"mcworld"}}, true};

// The chosen file or folder, when the user chose one.
std::optional<std::string> ask(Services& services, const DialogRequest& request) {
  auto dialogs = services.dialogs;
  if (!dialogs) return std::nullopt;
  auto answer = dialogs->show(request);
  if (!answer || answer->empty()) return std::nullopt;
  return answer->front();
}

// A dialog's answer names a place on this machine only as an absolute path.
bool local_path(const std::string& chosen) { return !chosen.empty() && fs::path(chosen).is_absolute(); }

std::vector<fs::path> game_folders(Services& services) {
  std::vector<fs::path> folders;
  if (services.settings)
    for (const auto& root : settings_scan_roots(*services.settings)) folders.emplace_back(root);
  return folders;
}

// The archive's temporary file is recorded in the data folder, so that the next start removes it
// when this process is killed before the archive is done.
CommandResult write_one(const Services& services, const ExportKind& kind, const std::string& source,
                        const fs::path& destination, const std::vector<fs::path>& folders) {
  const LeftoverRecords records(services.data_dir / kLeftoverRecordsFolder);
  const LeftoverRecords* kept = services.data_dir.empty() ? nullptr : &records;
  return kind.world ? exports::export_world_archive(source, destination, folders, kept)
                    : exports::export_addon_archive(source, destination, kept);
}

Result<Json> export_single(const ExportKind& kind, CommandContext& ctx, const CommandArgs& args) {
  auto item = args.get<AddonInfo>(kind.argument);
  if (!item) return fail(item.error());
  Services& services = ctx.services;

  DialogRequest request;
  request.kind = DialogKind::SaveFile;
  // The name as the library shows it; the dialog itself refuses what a file name cannot hold.
  request.proposed_name = (text::trim(item->name).empty() ? std::string("export") : item->name) + std::string(kind.extension);
  request.filters = {kind.filter, {"Zip Archive", {"zip"}}};
  auto chosen = ask(services, request);
  if (!chosen) return json::encode(CommandResult{false, ""});
  if (!local_path(*chosen)) return json::encode(CommandResult{false, "Invalid output path"});

  const std::vector<fs::path> folders = kind.world ? game_folders(services) : std::vector<fs::path>{};
  auto result = run_blocking<CommandResult>(
      services, [&] { return write_one(services, kind, item->path, fs::path(*chosen), folders); });
  if (!result) return fail(result.error());
  return json::encode(*result);
}

Result<Json> export_bulk(const ExportKind& kind, CommandContext& ctx, const CommandArgs& args) {
  auto items = args.get<std::vector<AddonInfo>>(kind.list_argument);
  if (!items) return fail(items.error());
  Services& services = ctx.services;

  DialogRequest request;
  request.kind = DialogKind::OpenFolder;
  request.title = "Select Export Folder";
  auto chosen = ask(services, request);
  if (!chosen || !local_path(*chosen)) return json::encode(BulkExportResult{false, 0, 0});

  const std::vector<fs::path> folders = kind.world ? game_folders(services) : std::vector<fs::path>{};
  const fs::path folder(*chosen);
  auto result = run_blocking<BulkExportResult>(services, [&] {
    BulkExportResult counts{true, 0, 0};
    std::set<std::string> taken;
    for (const AddonInfo& item : *items) {
      const fs::path destination = folder / exports::bulk_export_file_name(item.name, kind.extension, taken);
      if (write_one(services, kind, item.path, destination, folders).success) ++counts.exported;
      else ++counts.failed;
    }
    return counts;
  });
  if (!result) return fail(result.error());
  return json::encode(*result);
}

}  // namespace

void register_export_commands(CommandTable& table) {
  table.bind("addons_export", [](CommandContext& ctx, const CommandArgs& args) { return export_single(kAddon, ctx, args); });
  table.bind("worlds_export", [](CommandContext& ctx, const CommandArgs& args) { return export_single(kWorld, ctx, args); });
  table.bind("addons_bulk_export",
             [](CommandContext& ctx, const CommandArgs& args) { return export_bulk(kAddon, ctx, args); });
  table.bind("worlds_bulk_export",
             [](CommandContext& ctx, const CommandArgs& args) { return export_bulk(kWorld, ctx, args); });
}

}  // namespace tessaline
