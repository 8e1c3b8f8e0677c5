#pragma once

// The figures about the active provider's repository that the backup status shows before any
// run or listing: snapshot count, newest backup time and item count, per provider, and whether
// the newest snapshot is one this device has not seen (then a restore is suggested).

#include "backup/run/retention.hpp"
#include "backup/service.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

// Reads both indexes of the active provider and records the figures (two saves, two status
// events). No active provider: nothing. A failed handle or index read: its text, nothing
// recorded.
Status refresh_remote_snapshot_summary(ByosService& service, const ProviderSource& provider);

}  // namespace tessaline::backup
