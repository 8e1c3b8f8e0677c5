#pragma once

// Content identity and the small pure helpers of the backup engine: SHA-256 as 64 lower-case
// hex digits, raw Deflate decoding of downloaded blobs and their checks, upload content types,
// what a manifest protects, the short content id, progress records and the item selection.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "backup/repository/repository.hpp"
#include "records/backup_status_records.hpp"
#include "support/result.hpp"

namespace tessaline {
class ByosSettingsPort;
}

namespace tessaline::backup {

// SHA-256 fed piece by piece (files, archives as they are written).
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  // The state so far, to go on from later as if nothing had been added since.
  Sha256(const Sha256& other);
  Sha256& operator=(const Sha256& other);
  void update(std::string_view bytes);
  // The digest as 64 lower-case hex digits; the object then starts over.
  std::string hex_digest();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

std::string sha256_hex(std::string_view bytes);
// The file's content hash, read in pieces: "<system text> (os error N)" when it cannot be read.
Result<std::string> sha256_file_hex(const std::filesystem::path& file);

// One raw Deflate stream (no zlib or gzip wrapper) decoded from memory; the decoder's message
// when it cannot be decoded. With `max_output`, decoding stops once the output passes it (at
// most max_output + 1 bytes come back): remote bytes never inflate without bound.
Result<std::string> inflate_raw_deflate(std::string_view bytes, std::optional<std::uint64_t> max_output = std::nullopt);

// A blob by its compression method: none gives a copy, exactly "deflate" its inflation
// ("Failed to decompress deflate blob: {}"), anything else "Unsupported blob compression
// method: '{}'". `max_output` bounds the inflation as above.
Result<std::string> inflate_blob(std::string_view bytes, const std::optional<std::string>& method,
                                 std::optional<std::uint64_t> max_output = std::nullopt);

// Downloaded bytes that hold the entry's file either as is or as a raw Deflate stream: the file
// when either form checks out against the entry's size and hash, else the bytes unchanged.
std::string decode_verified_blob(std::string bytes, const BackupFileEntry& entry);
// Length equal to the entry's size (tested first), then SHA-256 equal to its hash as text.
bool verify_blob_hash(std::string_view bytes, const BackupFileEntry& entry);

// The upload content type of a file by its extension, compared exactly.
std::string_view content_type_for_path(std::string_view path);

// What a manifest protects: the item keys of its add-ons (packs and skins) and the UUIDs of its
// worlds, each once, in no fixed order.
struct BackedUpKeys {
  std::vector<std::string> addon_keys;
  std::vector<std::string> world_uuids;
};
BackedUpKeys backed_up_keys_of_manifest(const SnapshotManifest& manifest);

// The status text when it is exactly "connected".
std::optional<std::string> is_connected_status(std::optional<std::string_view> status);

// The first 12 hex digits of SHA-256 of the Unicode-lower-cased text.
std::string short_content_id(std::string_view text);

// The percent clamped to 0..100 and rounded (halves away from zero); not a number gives 0.
ByosProgressStatus progress_status(std::string_view operation, std::string_view stage, double percent,
                                   std::uint32_t completed, std::uint32_t total);

// The user's backup item selection.
struct BackupItemSelection {
  bool selected_scope = false;  // byosItemScope is exactly "selected"
  std::unordered_set<std::string> excluded;
  std::unordered_set<std::string> selected;
  std::unordered_set<std::string> included;
};
// Read through the settings port: the lists are copied under its lock, the sets built after.
BackupItemSelection backup_runtime_snapshot(const ByosSettingsPort& settings);

}  // namespace tessaline::backup
