#pragma once

// Scope keys: the text that names a local item in the settings' item lists and, as itemKey, in
// every snapshot. It stays the same from one listing to the next and is unique within a list:
// "{type}:{uuid}" when that is enough, then "@{category}/{folder}", then "#" and a short hash of
// the path.

#include <string>
#include <vector>

#include "backup/backup_items.hpp"

namespace tessaline::backup {

// "{category}/{folder}", each trimmed of white space and lower-cased.
std::string scope_key_suffix(const BackupScanItem& item);

// Keys unique within one group, in input order:
// 1. base = "{type}:{uuid trimmed}", "__missing_uuid__" standing in for a blank uuid;
// 2. a blank uuid or a base met more than once gives "{base}@{scope_key_suffix}";
// 3. a key still met more than once gets "#{short_content_id(path)}" (the lower-cased path);
// 4. one still shared after that (paths differing only in letter case) gets "#" and the first 12
//    hex digits of SHA-256 of the path as it is.
std::vector<KeyedBackupItem> assign_scope_keys_in_group(const std::vector<BackupScanItem>& items);

// Keys of a whole listing: the home group (other_root false) and the other group keyed apart; an
// other-group key equal to a home key gets "#{short_content_id(path)}"; a key still shared after
// that gets rule 4 above. Input order is kept.
std::vector<KeyedBackupItem> assign_backup_scope_keys(const std::vector<BackupScanItem>& items);

}  // namespace tessaline::backup
