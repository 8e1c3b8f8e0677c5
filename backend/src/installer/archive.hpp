#pragma once

// One view of an install source, whether a folder on disk or a ZIP archive: a flat list of
// entries with cleaned relative paths, held to the per-source safety limits. Only the small files
// that inspection reads (and nested archives) are loaded; everything else stays on disk or in
// the archive and is streamed when it is installed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/install_records.hpp"
#include "support/result.hpp"

struct zip;

namespace tessaline::installer {

// Limits per install source, shared by the source and every archive nested inside it.
inline constexpr std::uint64_t kMaxSourceEntries = 100000;
inline constexpr std::uint64_t kMaxEntryBytes = 268435456;        // 256 MiB
inline constexpr std::uint64_t kMaxSourceBytes = 4294967296ULL;  // 4 GiB
// Entries up to this size (uncompressed and compressed) are read whole and inflated in one call
// by libdeflate, which is faster than zlib's inflating chunk by chunk; larger ones are streamed.
// Each archive reader holds at most twice this much.
inline constexpr std::uint64_t kWholeEntryBytes = 16 * 1024 * 1024;

// One file or folder of a source.
struct SourceEntry {
  std::string path;                         // cleaned: "/" separators, no empty, "." or ".." parts
  std::string path_key;                     // `path` lower-cased
  std::vector<std::string> components;      // `path` split at "/"
  std::vector<std::string> component_keys;  // each component lower-cased
  std::string content;                      // the bytes when they were read during the scan
  std::optional<std::filesystem::path> disk_path;  // files of a folder source
  std::uint64_t size = 0;                   // as listed or declared; 0 for folders
  std::uint64_t archive_index = 0;          // position in the ZIP archive
  bool is_dir = false;
  bool operator==(const SourceEntry&) const = default;
};

// Builds the keys and components of an entry from its cleaned path.
SourceEntry make_source_entry(std::string path, bool is_dir);

// Counters of one top-level source; every scan of that source adds to them.
struct ScanBudget {
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;     // declared (archives) or listed (folders) sizes
  std::uint32_t archives = 0;  // archives scanned
  std::uint32_t embedded = 0;  // embedded archives taken into work by the planner
};

struct ArchiveScan {
  std::vector<SourceEntry> entries;
  std::vector<std::string> unsafe_paths;  // one reason per refused entry
  std::vector<std::string> repairs;
  std::vector<AddonInstallProblem> issues;
};

// ------------------------------------------------------------------ paths

// The cleaned path of a stored name, or the refusal text quoting the name as stored.
Result<std::string> normalize_archive_path(std::string_view raw);
// Operating-system clutter (__MACOSX folders, .DS_Store, Thumbs.db, desktop.ini).
bool is_ignored_archive_path(std::string_view cleaned);
// The look-up key of a relative path: backslashes to "/", one leading "./" dropped, lower-cased.
std::string normalize_entry_key(std::string_view path);
// True when the root is empty, equals the path, or is a folder above it.
bool path_has_prefix(std::string_view root, std::string_view path);
// The text before the last "/"; "" when there is none or it is the first character.
std::string entry_parent_dir(std::string_view path);
// The distinct paths in byte order, without those that lie inside another.
std::vector<std::string> outermost_roots(std::vector<std::string> paths);
// Whether a file with this name is read during a scan, so inspection and nested archives
// need not go back to the source.
bool is_preloaded_entry_path(std::string_view cleaned_path);

// ------------------------------------------------------------------ entry lists

// Of entries with the same path the last one stays; the survivors keep their order.
std::vector<SourceEntry> dedupe_entries_by_path(std::vector<SourceEntry> entries);
// The first file entry at `path` below `root` (letter case ignored, backslashes accepted).
const SourceEntry* find_archive_entry(const std::vector<SourceEntry>& entries, std::string_view root,
                                      std::string_view path);
// Whether some file lies below `folder` of `root`.
bool has_files_below(const std::vector<SourceEntry>& entries, std::string_view root, std::string_view folder);
// The entry's content as text, or none when it is not UTF-8.
std::optional<std::string> entry_text(const SourceEntry& entry);
// The child of a folder on disk whose name equals `name` ignoring letter case.
std::optional<std::filesystem::path> find_child_ignoring_case(const std::filesystem::path& folder,
                                                              std::string_view name);
// The file entries named exactly "manifest.json".
std::vector<const SourceEntry*> manifest_entries(const std::vector<SourceEntry>& entries);
// The folders holding a level.dat (any letter case), duplicates kept.
std::vector<std::string> world_root_folders(const std::vector<SourceEntry>& entries);
// One "invalid-archive-content" error per text.
std::vector<AddonInstallProblem> problem_issues(const std::vector<std::string>& texts);

// ------------------------------------------------------------------ folders

// Scans `folder` (whose cleaned path inside the source is `prefix`) into `entries`, adding to the
// budget; refused names and links go to `notes`. Fails on the first limit or read error.
Status scan_folder_limits(const std::filesystem::path& folder, const std::string& prefix, ScanBudget& budget,
                          std::vector<SourceEntry>& entries, std::vector<std::string>& notes);
// A whole folder source.
Result<ArchiveScan> scan_folder_limits(const std::filesystem::path& folder, ScanBudget& budget);

// ------------------------------------------------------------------ ZIP archives

struct ZipEntryInfo {
  std::string name;  // as stored, in UTF-8
  std::uint64_t size = 0;  // declared uncompressed size
};

// A ZIP archive read with libzip, from a file or from bytes held in memory (an archive nested in
// another). Not shared between threads.
class ZipArchive {
 public:
  static Result<ZipArchive> open_file(const std::filesystem::path& path);
  static Result<ZipArchive> open_memory(std::shared_ptr<const std::string> bytes);

  ZipArchive(ZipArchive&& other) noexcept;
  ZipArchive& operator=(ZipArchive&& other) noexcept;
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;
  ~ZipArchive();

  bool in_memory() const;
  std::uint64_t entry_count() const;
  Result<ZipEntryInfo> entry_info(std::uint64_t index);
  // The entry's Unix mode bits (file type and permissions) when it was stored by a Unix system.
  Result<std::optional<std::uint32_t>> unix_mode(std::uint64_t index);
  // The name's bytes as stored, unconverted (empty when the entry has none): a cheap first look
  // when most entries are passed over.
  std::string_view raw_entry_name(std::uint64_t index);

  // Inflates one entry into `sink`, never past one byte more than `declared_size`. An entry of at
  // most `whole_entry_bytes` that is stored or deflated, not encrypted, and whose data has exactly
  // its declared size and CRC-32 reaches the sink in one piece; any other entry, and one whose
  // whole reading finds a fault, is inflated chunk by chunk, so that a fault reads the same either
  // way. Errors: "Failed to read archive entry "{name}": {reason}", "Archive entry "{name}" is
  // larger than its declared size", or the sink's own text.
  Status read_entry(std::uint64_t index, std::string_view name, std::uint64_t declared_size,
                    const std::function<Status(std::string_view)>& sink,
                    std::uint64_t whole_entry_bytes = kWholeEntryBytes);
  // The first `count` bytes of an entry (fewer when it is shorter), without inflating the rest:
  // enough to recognise a file by its signature.
  Result<std::string> read_entry_prefix(std::uint64_t index, std::size_t count);

 private:
  struct WholeReader;
  struct Source;

  ZipArchive(struct zip* handle, std::unique_ptr<Source> source);
  static Result<ZipArchive> open_source(std::unique_ptr<Source> source);
  // The entry's checked bytes when it can be read whole (see read_entry), else none.
  std::optional<std::string_view> read_whole(std::uint64_t index, std::uint64_t declared_size,
                                             std::uint64_t whole_entry_bytes);
  // Where a deflated entry's data lies in the archive's bytes, found where libzip reads it.
  std::optional<std::string_view> data_in_place(std::uint64_t index, std::uint64_t packed_size, char& first);

  static constexpr std::size_t kReadChunk = 64 * 1024;
  struct zip* handle_ = nullptr;
  std::unique_ptr<Source> source_;  // what libzip reads; outlives the handle
  std::unique_ptr<char[]> buffer_;            // of read_entry, made once per archive
  std::unique_ptr<WholeReader> whole_;        // made at the first whole read
};

// Scans an opened archive against the budget. Every limit is checked on the declared sizes of
// the whole central directory before anything is inflated, and again on the inflated bytes.
// Archives in memory (nested ones) have every file loaded, since they cannot be streamed from
// disk later; archives on disk load only the files inspection reads. For the archive the user
// chose (`top_level`), an unreadable entry reads "Failed to read archive: {}".
Result<ArchiveScan> scan_archive_limits(ZipArchive& archive, ScanBudget& budget, bool top_level = false);

}  // namespace tessaline::installer
