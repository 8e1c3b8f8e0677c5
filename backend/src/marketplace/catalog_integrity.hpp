#pragma once

// What makes a downloaded catalogue trustworthy: file digests, bounded gzip decompression, the
// delta chain and its application, the id order every project list follows, and the check of a
// finished list against the manifest by count and checksum. Also the paths a manifest may name.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "marketplace/catalog_fetcher.hpp"
#include "marketplace/catalog_records.hpp"
#include "support/result.hpp"

namespace tessaline::marketplace {

// Download limits (bytes as served) and the limit of one decompressed file.
inline constexpr std::size_t kManifestByteLimit = 1'048'576;
inline constexpr std::size_t kDeltaByteLimit = 33'554'432;
inline constexpr std::size_t kSnapshotByteLimit = 67'108'864;
inline constexpr std::size_t kDecompressedByteLimit = 268'435'456;
inline constexpr std::string_view kManifestPath = "v1/manifest.json";

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string catalog_sha256_hex(std::string_view bytes);
// The manifest's digest against a computed one: same length, equal with ASCII letters folded.
bool catalog_digest_matches(std::string_view computed, std::string_view expected);

// Inflates a gzip file whole (several members are joined, as `gzip -d` does); more than `limit`
// bytes of output fail without inflating the rest. Errors: "could not decompress catalog file:
// <zlib's text>", "catalog file is larger than allowed".
Result<std::string> decompress_catalog_file(std::string_view gzip_bytes,
                                            std::size_t limit = kDecompressedByteLimit);

// The deltas from `current` to `target`, greedily in manifest order: an empty chain when the
// versions are equal, none when no chain ends exactly at the target.
std::optional<std::vector<CatalogDeltaRef>> catalog_delta_chain(const std::vector<CatalogDeltaRef>& deltas,
                                                                std::uint64_t current, std::uint64_t target);

// The catalogue's id order: ids that spell a number up to 2^64 - 1 (an optional "+", digits,
// leading zeros allowed) by that number, every other id after them; equal numbers by their bytes.
std::strong_ordering compare_catalog_ids(std::string_view a, std::string_view b);
// Sorts stably into the id order.
void sort_catalog_projects(std::vector<CatalogProject>& projects);

// Removals, then upserts, then download counts (ids not held are passed over); the result is
// in id order.
std::vector<CatalogProject> apply_catalog_delta(std::vector<CatalogProject> projects, const CatalogDeltaFile& delta);

// The order-free checksum over "<id>|<mediaRevision>|<downloadsCount>" of every project:
// 16 lower-case hexadecimal digits.
std::string catalog_checksum(const std::vector<CatalogProject>& projects);

// Count (an empty list never passes) and checksum (byte for byte) against the manifest.
Status verify_catalog(const std::vector<CatalogProject>& projects, const CatalogManifest& manifest);

enum class CatalogPathKind { delta, snapshot };
// A path taken from the manifest: under v1/deltas/ or v1/snapshots/, ending in ".json.gz", no
// "..", only ASCII letters, digits, "-", ".", "/" and "_". Error: "catalog manifest names an
// unexpected delta path" (or snapshot path).
Status check_catalog_path(CatalogPathKind kind, std::string_view path);

// Fetches a delta or snapshot file, checks its digest and inflates it. Errors: the fetcher's,
// "<path> not found", "<path> failed its integrity check" and the decompression's.
Result<std::string> download_catalog_file(const CatalogSource& source, std::string_view path,
                                          std::string_view expected_sha256, std::size_t max_bytes);

}  // namespace tessaline::marketplace
