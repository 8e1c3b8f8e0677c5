#pragma once

// Disconnecting the account's storage provider on every device, or switching the account to
// another provider, each optionally after deleting the backups stored at the old provider.
// The commands run these in order holding the operation slot: the deletion first (a failed one
// changes nothing), then the hosted service's disconnect or switch, then, for a switch, the
// settings.

#include <cstdint>
#include <optional>
#include <string_view>

#include "backup/service.hpp"
#include "records/library_records.hpp"

namespace tessaline::backup {

class SyncedSettingsStore;

inline constexpr std::string_view kBackupsDeletedClause = "Your cloud backups were deleted.";
inline constexpr std::string_view kBackupsKeptClause = "Your cloud backups were kept.";

// Removes the provider's whole backup root with the access the service holds for it (renewed
// first when it is about to expire), then forgets the provider's history. Fails with the text
// the user sees; nothing else changes then.
Status delete_remote_backups(ByosService& service, ByosProvider provider);

// Has the hosted service disconnect the account's connection (`target` none) or switch it to
// `target`, refusing when its revision is no longer `expected_revision`. A disconnect the
// service cannot confirm stays pending on this device and is retried by later resolutions.
// `deleted` says the backups were deleted first (it words the reply).
CommandResult disconnect_or_switch_provider(ByosService& service, std::optional<std::uint64_t> expected_revision,
                                            std::optional<ByosProvider> target, bool deleted);

// The provider becomes the backup settings' provider; the account's synced settings follow
// (a failure is printed only) and the status is announced.
void sync_settings_after_switch(ByosService& service, const SyncedSettingsStore* store, ByosProvider provider);

}  // namespace tessaline::backup
