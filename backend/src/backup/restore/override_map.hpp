#pragma once

// The Override map: where each backed-up item lies on this PC now, by its scope key. A restore
// writes an item found here into that folder instead of its default one; the item-history
// listing shows that folder's icon.

#include "backup/repository/keys.hpp"

namespace tessaline::backup {

class ByosService;

// The local candidates of the service's game folder (its preset list when it holds one), keyed
// as the backup run keys them; each scope key mapped to the item's folder (for a custom skin, the
// folder holding its file), a later item of one key replacing an earlier one. Never fails: unreadable places add nothing.
ItemOverrides restore_task_step(const ByosService& service);

}  // namespace tessaline::backup
