#pragma once

// Keeps one metadata row per installed resource and behaviour pack in the account: rows of packs
// that no device has seen for 90 days and that are not installed here are deleted, and a row is
// sent for every installed pack the account lacks, holds older, or has not seen for 30 days.

#include <cstdint>
#include <string_view>

#include "support/result.hpp"

namespace tessaline::sync {

class CloudSyncService;

inline constexpr std::int64_t kPackRefreshAgeMs = 2'592'000'000;  // 30 days
inline constexpr std::int64_t kPackExpiryAgeMs = 7'776'000'000;   // 90 days

// The number of rows sent. A failed listing or deletion is logged and the run goes on; only a
// failed send is returned. Runs inside a pull or a flush, under their guard.
Result<std::uint32_t> sync_pack_metadata(CloudSyncService& service, std::string_view user_id);

// now - then, held at the limits of a signed 64-bit number.
std::int64_t saturating_age(std::int64_t now, std::int64_t then);

}  // namespace tessaline::sync
