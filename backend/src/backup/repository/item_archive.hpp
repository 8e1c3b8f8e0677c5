#pragma once

// One local item folder (a world, a pack) packaged as one ZIP archive, so that it is stored as
// one double-clickable file. The same folder content listed in the same order always gives the
// same bytes, whatever times and attributes its files carry: the run hashes the archive to tell
// whether the item changed.
//
// The writer is our own, over zlib: entries in listing order, depth first, a folder's entry right
// before its content; folders stored (mode 040755), files raw Deflate level 6 (mode 0100644)
// streamed from disk with their sizes in a data descriptor after the data; every entry dated
// 1980-01-01 00:00; no extra fields; UTF-8 flag on names beyond ASCII; links skipped, never
// followed. No ZIP64: what would need it fails the packaging instead of giving a damaged archive.
//
// The archive is hashed as it is written and held in memory while small; past the memory limit
// it moves to an owner-only file in the temporary folder, removed with the archive object.
//
// A file is stored only as one reading saw it whole: its size, times and inode are the same
// after the reading as before, and the path still names it. A file that changed meanwhile is read
// again; one that keeps changing is named in the archive, which then holds no version of it and
// is not to be stored. A file deleted since the folder was listed is simply not there.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "backup/providers/provider.hpp"
#include "backup/repository/repository.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

// What an archive without ZIP64 can hold; tests lower them.
struct ZipLimits {
  std::uint64_t max_entry_size = 0xFFFF'FFFFull;  // each file's data, before and after Deflate
  std::uint64_t max_entries = 0xFFFF;
  std::uint64_t max_offset = 0xFFFF'FFFFull;  // of every entry and of the central directory
};

// One name of a folder listing.
struct FolderEntry {
  // special: a pipe, socket or device, which is never read.
  enum class Kind { file, folder, link, unreadable, special };
  std::string name;  // the name's bytes
  Kind kind = Kind::file;
};
// A folder's entries in the order the file system gives them, or the system's error text.
using FolderLister = std::function<Result<std::vector<FolderEntry>>(const std::filesystem::path& folder)>;
// The real listing: links by lstat (never followed); a name whose type cannot be read is
// unreadable; devices, pipes and sockets are special.
Result<std::vector<FolderEntry>> list_folder_entries(const std::filesystem::path& folder);

// Bytes that several archives share, taken and given back from any thread.
class SpaceBudget {
 public:
  explicit SpaceBudget(std::uint64_t limit) : limit_(limit) {}
  SpaceBudget(const SpaceBudget&) = delete;
  SpaceBudget& operator=(const SpaceBudget&) = delete;
  // False, taking nothing, when `bytes` more would pass the limit.
  bool try_take(std::uint64_t bytes);
  void give_back(std::uint64_t bytes);
  std::uint64_t limit() const { return limit_; }
  std::uint64_t used() const;
  // The most that was taken at one time.
  std::uint64_t peak() const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t limit_;
  std::uint64_t used_ = 0;
  std::uint64_t peak_ = 0;
};

// Whether a file is as it was: the same size, modification and change times (to the
// nanosecond), inode and device.
bool same_file_state(const struct stat& a, const struct stat& b);

// An order-free sum over the entries of a folder: each name below it with its kind, each regular
// file with its size, times and inode. Two readings of a folder give the same sum only when no
// name came or went and no file changed between them, in whatever order they met the entries.
class FolderState {
 public:
  void add_file(std::string_view relative, const struct stat& info);
  // kind: 'd' a folder, 'l' a link, 's' anything else that is not a regular file.
  void add_other(std::string_view relative, char kind);
  bool operator==(const FolderState&) const = default;

 private:
  void add(std::string_view record);
  std::uint64_t low_ = 0;
  std::uint64_t high_ = 0;
  std::uint64_t count_ = 0;
};

// How often a file that changes while it is read is read before the packaging gives up on it.
inline constexpr int kFileReadAttempts = 3;

// The compressor's tables and the read and write buffers of packagings, handed from one to the
// next (from any thread) instead of taken anew for each: some 770 KB that thousands of small
// items took and gave back one after the other left their room between the blocks that outlive
// an item, and the process grew far past what it held. Freed with the last owner.
class PackagingBuffers {
 public:
  PackagingBuffers();
  ~PackagingBuffers();
  PackagingBuffers(const PackagingBuffers&) = delete;
  PackagingBuffers& operator=(const PackagingBuffers&) = delete;

 private:
  friend class PackagingLease;
  struct Set;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Set>> free_;
};

// The largest file an item archive takes, as the export: above it a file would need ZIP64 sizes.
inline constexpr std::uint64_t kLargestArchivedFile = 4'293'656'963u;

struct ItemArchiveOptions {
  ZipLimits limits;
  // Larger files are left out without being read (tests lower it).
  std::uint64_t max_file_size = kLargestArchivedFile;
  // Past this many bytes the archive moves to a temporary file. Archives wait for their upload
  // until the whole scan is done, so what each holds in memory stays small.
  std::uint64_t memory_limit = 1ull << 20;
  // Where that file goes; the system's temporary folder when empty.
  std::filesystem::path temp_dir;
  // list_folder_entries when empty.
  FolderLister list_folder;
  // When set, what goes to the temporary file is taken from it first.
  std::shared_ptr<SpaceBudget> temp_budget;
  // When the temporary file cannot be had (no budget, no space, a write error), go on hashing
  // and keep no bytes: the archive is rebuilt when it is needed. Otherwise that fails the
  // packaging as a temporary-folder failure.
  bool hash_only_fallback = false;
  // Gets the bytes of the folder's files read so far, every few MiB.
  std::function<void(std::uint64_t)> on_bytes_read;
  // Called with each file's path after its bytes were read and before it is checked; tests
  // change the file there.
  std::function<void(const std::filesystem::path&)> after_file_read;
  // Where the packaging takes its working buffers from; its own, freed after it, when null.
  std::shared_ptr<PackagingBuffers> buffers;
};

struct PackageFailure;

// A finished archive: its bytes in memory, or an owner-only temporary file that goes with it.
class ItemArchive {
 public:
  ItemArchive() = default;
  ~ItemArchive();
  ItemArchive(ItemArchive&& other) noexcept;
  ItemArchive& operator=(ItemArchive&& other) noexcept;
  ItemArchive(const ItemArchive&) = delete;
  ItemArchive& operator=(const ItemArchive&) = delete;

  std::uint64_t size() const { return size_; }
  // SHA-256 of the bytes, 64 lower-case hex digits.
  const std::string& sha256() const { return sha256_; }
  bool in_memory() const { return file_.empty() && stored_; }
  // False for an archive of which only the size and hash were kept.
  bool stored() const { return stored_; }
  // The bytes when held in memory (empty otherwise).
  const std::string& bytes() const { return bytes_; }
  // The temporary file when the archive went to disk (empty otherwise).
  std::filesystem::path file() const { return file_; }
  // What an upload sends: the bytes, or the file read piece by piece.
  UploadSource upload_source() const;
  // All bytes, from memory or from the file.
  Result<std::string> read_all() const;
  // Every file the archive holds, in archive order, with its size, time and content hash.
  const std::vector<ArchivedFile>& files() const { return files_; }
  std::vector<ArchivedFile> take_files() { return std::move(files_); }
  // Files of the folder that the archive leaves out.
  const std::vector<LeftOutFile>& left_out() const { return left_out_; }
  // Entry names of files that changed every time they were read: the archive holds none of their
  // versions, and the folder is to be read again later.
  const std::vector<std::string>& changed_while_read() const { return changed_while_read_; }
  // The folder's entries as the packaging read them: a walk after it that gives the same state
  // found the folder as the archive holds it.
  const FolderState& read_state() const { return read_state_; }
  // Counts the memory the bytes take (what was allocated for them) against the budget until they
  // leave; false when the budget has no room.
  bool hold_in_budget(std::shared_ptr<SpaceBudget> budget);
  // Keeps the size and hash alone.
  void drop_bytes();
  // Moves bytes held in memory to an owner-only temporary file in `temp_dir` (the system's
  // temporary folder when empty); an archive already on disk stays as it is. On failure the
  // bytes stay in memory.
  // With a budget, the file's bytes are taken from it first (and given back with the file).
  Status move_to_file(const std::filesystem::path& temp_dir = {}, std::shared_ptr<SpaceBudget> budget = nullptr);

 private:
  void release_budget();
  friend class ArchiveSink;
  friend std::expected<ItemArchive, PackageFailure> package_item(const std::filesystem::path& folder,
                                                                         const ItemArchiveOptions& options);
  std::string bytes_;
  // Its text alone: a path object also holds each of its parts, several times the text, for
  // each of the thousands of archives that wait.
  std::string file_;
  std::uint64_t size_ = 0;
  std::string sha256_;
  std::vector<ArchivedFile> files_;
  std::vector<LeftOutFile> left_out_;
  std::vector<std::string> changed_while_read_;
  FolderState read_state_;
  bool stored_ = true;
  std::shared_ptr<SpaceBudget> budget_;
  std::uint64_t budget_bytes_ = 0;
};

// Why a packaging failed: the folder (reading it), or the temporary folder (writing the archive
// there), with the system's error number when there is one.
struct PackageFailure {
  std::string text;
  bool temporary_folder = false;
  int os_error = 0;
};

// Archives the folder's content (the folder itself has no entry); a file or folder deleted since
// its folder was listed is passed over. Errors: "Failed to read
// directory '{path}': {system text}", "Failed to open file '{path}': {system text}", "Failed to
// start file '{name}' in zip: {text}", "Failed to write file '{name}' in zip: {text}" (a file
// past the size limit: "Large file option has not been set"), "Failed to finalize zip archive:
// {text}" (too many entries, offsets past the limit). No partial archive is ever returned.
Result<ItemArchive> package_item_archive(const std::filesystem::path& folder, const ItemArchiveOptions& options = {});
// The same, telling a failure of the temporary folder from one of the item.
std::expected<ItemArchive, PackageFailure> package_item(const std::filesystem::path& folder,
                                                        const ItemArchiveOptions& options = {});

// The temporary files of archives start with this.
inline constexpr std::string_view kItemArchiveFilePrefix = "tessaline-item-archive-";
// Removes archive files a run left behind (a crash, a kill); the next run and the start of the
// program call it.
void remove_leftover_item_archives(const std::filesystem::path& temp_dir = {});
// The same at the program's start, for archive files last written before `started`: a backup
// this process began meanwhile keeps its own.
void remove_item_archives_of_killed_runs(const std::filesystem::path& temp_dir,
                                         std::filesystem::file_time_type started);

}  // namespace tessaline::backup
