// The cloud-sync commands: the sync status for the Settings page, and the account's pack
// metadata that the Add-ons page shows as cloud-only cards and dismisses. None of them changes
// the sync state or sends an event.

#include "app/app.hpp"
#include "commands/commands.hpp"
#include "records/profile_records.hpp"
#include "sync/pack_metadata_commands.hpp"
#include "sync/sync_service.hpp"

namespace tessaline {

void register_sync_commands(CommandTable& table) {
  table.bind("cloud_sync_status", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    return json::encode(ctx.services.managed.state<sync::CloudSyncService>()->build_sync_status());
  });

  table.bind("cloud_sync_list_pack_metadata", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    return sync::list_cloud_pack_metadata(*ctx.services.managed.state<sync::CloudSyncService>());
  });

  table.bind("cloud_sync_dismiss_pack_metadata", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    const Json* packs = args.find("packs");
    if (packs == nullptr) return fail(args.missing("packs"));
    // Any element is accepted; the ones that name no pack are passed over.
    if (!packs->is_array()) return fail(args.wrap("packs", json::invalid_type(*packs, "a sequence")));
    return sync::dismiss_cloud_pack_metadata(*ctx.services.managed.state<sync::CloudSyncService>(), *packs);
  });
}

}  // namespace tessaline
