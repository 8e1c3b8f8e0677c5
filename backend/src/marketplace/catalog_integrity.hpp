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

// The most the catalogue may add to the program's memory while it is updated or loaded; the
// limits below are set from it. Its peak comes in an update from the loaded copy: the current
// index (every text twice, as it is and lower-cased) is held beside a working copy of every
// project and the new file's text or document. On the largest catalogues the limits accept
// (catalog_integrity_bench, LargestAcceptedCatalogue: 100,000 projects in 48 MiB) that is some
// 210 MiB by a delta and 185 MiB by a new snapshot; an update from nothing takes 125 MiB, a load
// 117 MiB. The cost grows with the text and with the number of projects, never with anything
// else the limits leave open, so no catalogue within both costs more than one at both.
inline constexpr std::size_t kCatalogMemoryBudget = 268'435'456;  // 256 MiB
// kCatalogProjectLimit: catalog_records.hpp.
// A snapshot's decompressed text. The saved file holds the same projects with every member
// written: at most this, and some 200 bytes more for each project.
inline constexpr std::size_t kDecompressedByteLimit = 50'331'648;  // 48 MiB
inline constexpr std::size_t kSavedCatalogByteLimit = kDecompressedByteLimit + 256 * kCatalogProjectLimit;
// A delta is read whole, as a document up to ten times its text, beside the index and the
// working copy: one that changes more than this holds is left, and the update takes the
// snapshot instead.
inline constexpr std::size_t kDeltaDecompressedByteLimit = 2'097'152;  // 2 MiB

// Download limits (bytes as served): no gzip file larger than its decompressed limit allows
// (deflate's stored blocks add 5 bytes in 65,535) can be within it.
inline constexpr std::size_t kManifestByteLimit = 1'048'576;
inline constexpr std::size_t kDeltaByteLimit = kDeltaDecompressedByteLimit + kDeltaDecompressedByteLimit / 8192 + 1024;
inline constexpr std::size_t kSnapshotByteLimit = kDecompressedByteLimit + kDecompressedByteLimit / 8192 + 1024;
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

// Fetches a delta or snapshot file, checks its digest and inflates it to at most `unpacked_limit`
// bytes. Errors: the fetcher's, "<path> not found", "<path> failed its integrity check" and the
// decompression's.
Result<std::string> download_catalog_file(const CatalogSource& source, std::string_view path,
                                          std::string_view expected_sha256, std::size_t max_bytes,
                                          std::size_t unpacked_limit = kDecompressedByteLimit);

}  // namespace tessaline::marketplace
