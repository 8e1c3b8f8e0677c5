#pragma once

// What the interface asks of the account's pack metadata: the entries that the user's computers
// recorded within the last 90 days, for the Add-ons page's cloud-only cards, and the dismissal
// of chosen entries.

#include "support/json.hpp"
#include "support/result.hpp"
#include "records/profile_records.hpp"

namespace tessaline::sync {

class CloudSyncService;

// One listed entry: {"uuid", "type", "name", "description", "version", "manifestVersion",
// "dependencies", "updatedAt"}.
Json cloud_pack_metadata_json(const SyncedPackMetadataRow& row);

// The entries of the rows seen within the last 90 days (a row without a readable time, or with
// one in the future, is listed), in the back end's order; [] when nobody is signed in or sync is
// off. Fails with the back end's text when the listing fails.
Result<Json> list_cloud_pack_metadata(CloudSyncService& service);

// Deletes the account's rows of the resource and behaviour packs named in `packs` (any JSON
// array; elements that do not name one are passed over), one after another, stopping at the
// first failure. Replies {"message", "removed", "success"}.
Json dismiss_cloud_pack_metadata(CloudSyncService& service, const Json& packs);

}  // namespace tessaline::sync
