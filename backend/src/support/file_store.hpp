#pragma once

// One JSON state file of the application: loaded once, saved whole through a temporary sibling
// ("<name>.tmp", flushed, then renamed over the file), owner-only on disk.
//
// Saving: callers change their record under their own lock, release it, then call
// `save_latest(snapshot)`. Saves of one file run one at a time; each writes the state that the
// snapshot gives at that moment, and a caller whose change a finished save already holds returns
// at once, so an older state never lands after a newer one.
//
// A file that exists but did not load completely (bad bytes, wrong shape, a dropped item) is
// copied to "<name>.corrupt" before the first save overwrites it. A file that could not be read
// because of an I/O error is never overwritten by this store.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline {

// Opens a file for reading only when it is a regular file; a pipe or a device standing at the
// path is refused (EINVAL) without being waited on. -1 with errno set when it fails.
int open_regular_file(const std::filesystem::path& file);

// A file's bytes, read only when it is a regular file of at most `max_bytes`. `error` is the
// errno of a failure (EINVAL: not a regular file, EFBIG: larger than the limit), else 0.
struct RegularFileRead {
  int error = 0;
  std::string bytes;
};
RegularFileRead read_regular_file(const std::filesystem::path& file, std::uint64_t max_bytes);

// A file's bytes mapped read-only and private, for a reader that goes through them once: it
// gives back the pages it has passed as it goes, so that a large file is never resident whole,
// and a page it comes back to is read again from the file. Unmapped when it goes.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;

  bool mapped() const { return data_ != nullptr; }
  std::string_view text() const { return {static_cast<const char*>(data_), size_}; }
  // The reader needs nothing before `offset` for now: the whole pages before it are given back,
  // a batch at a time.
  void passed(std::size_t offset);

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t released_ = 0;  // pages before this offset are given back
};

// The file operations of the store; tests override single ones to force failures.
class StoreFileSystem {
 public:
  enum class ReadState { ok, missing, failed };
  struct ReadResult {
    ReadState state = ReadState::missing;
    std::string bytes;
    std::string error;
  };
  // A read for one pass through the bytes: `mapped` holds them where the file system maps the
  // file, `bytes` otherwise.
  struct PassRead {
    ReadState state = ReadState::missing;
    std::string bytes;
    MappedFile mapped;
    std::string error;

    std::string_view text() const { return mapped.mapped() ? mapped.text() : std::string_view(bytes); }
    void passed(std::size_t offset) { mapped.passed(offset); }
  };

  virtual ~StoreFileSystem() = default;
  virtual ReadResult read(const std::filesystem::path& file);
  // The same states and errors as read(). The real file system maps a non-empty regular file, for
  // files too large to hold whole beside what is decoded from them; here the bytes come from
  // read().
  virtual PassRead read_for_one_pass(const std::filesystem::path& file);
  // Creates the missing folders of the path, each owner-only (0700), and makes the folder
  // itself owner-only when it already existed.
  virtual Status create_folders(const std::filesystem::path& folder);
  // Creates or truncates the file owner-only (0600), writes the bytes and flushes them to disk.
  virtual Status write_synced(const std::filesystem::path& file, std::string_view bytes);
  // Takes each piece of a text as it is written.
  using PieceSink = std::function<Status(std::string_view piece)>;
  // As write_synced, for the text that `write` hands to its sink piece by piece. The real file
  // system writes each piece as it comes, so that a large text is never held whole; here the
  // pieces are gathered and given to write_synced().
  virtual Status write_synced_in_pieces(const std::filesystem::path& file,
                                        const std::function<Status(const PieceSink&)>& write);
  virtual Status rename(const std::filesystem::path& from, const std::filesystem::path& to);
  // Adds the bytes at the end of the file (created owner-only when missing) and flushes them.
  virtual Status append_synced(const std::filesystem::path& file, std::string_view bytes);
  // Cuts the file back to `size` bytes and flushes it.
  virtual Status truncate_synced(const std::filesystem::path& file, std::uint64_t size);
  // Removes a file; one that is missing is no error.
  virtual Status remove(const std::filesystem::path& file);
  // Flushes a folder's entries (the rename) to disk; best effort.
  virtual void sync_folder(const std::filesystem::path& folder);
};

std::shared_ptr<StoreFileSystem> real_store_file_system();

struct JsonFileStoreOptions {
  std::string log_tag = "[store]";  // starts the store's log lines
  json::Layout layout = json::Layout::indented;
  json::KeyOrder order = json::KeyOrder::as_built;
  bool keep_corrupt_copy = true;  // caches just start over
  bool log_save_failures = true;  // off where the caller logs a failed save in its own words
};

class JsonFileStore {
 public:
  enum class LoadState {
    loaded,      // read and decoded
    missing,     // no file yet
    unreadable,  // an I/O error: saves are refused
    unusable,    // read but not decoded completely: copied aside before the first save
  };

  explicit JsonFileStore(std::filesystem::path file, JsonFileStoreOptions options = {},
                         std::shared_ptr<StoreFileSystem> fs = nullptr);

  const std::filesystem::path& file() const { return file_; }
  std::filesystem::path temporary_file() const;
  std::filesystem::path corrupt_file() const;

  struct Raw {
    LoadState state = LoadState::missing;
    std::string bytes;
    std::string error;
  };
  // Reads the file's bytes (state loaded, missing or unreadable).
  Raw read();

  // Reads and decodes the file; a missing, unreadable or unusable file gives the fallback.
  template <class T>
  T load_or(T fallback, const std::function<Result<T>(std::string_view)>& decode, LoadState* state = nullptr) {
    Raw raw = read();
    LoadState outcome = raw.state;
    if (raw.state == LoadState::loaded) {
      auto decoded = decode(raw.bytes);
      if (decoded) {
        if (state) *state = outcome;
        return std::move(*decoded);
      }
      outcome = LoadState::unusable;
      mark_unusable(std::move(raw.bytes), decoded.error());
    }
    if (state) *state = outcome;
    return fallback;
  }

  // The same with the strict record reader.
  template <class T>
  T load_record_or(T fallback, LoadState* state = nullptr) {
    return load_or<T>(std::move(fallback), [](std::string_view text) { return json::read_text<T>(text); }, state);
  }

  // The loaded file was not taken over completely (an item dropped, a member rejected): keep
  // the bytes read last as "<name>.corrupt" before the next save overwrites the file.
  void mark_incomplete(std::string_view why);

  // Writes the snapshot's value unless a finished save already holds every change made before
  // this call. Call it after releasing the lock that `snapshot` takes.
  Status save_latest(const std::function<Json()>& snapshot);
  // Writes this value (for callers that serialise their saves themselves).
  Status save(const Json& value);
  // Writes the text that `write` hands over piece by piece, written by the caller in the store's
  // layout: a large file saved without its whole document or text in memory.
  Status save_in_pieces(const std::function<Status(const StoreFileSystem::PieceSink&)>& write);

 private:
  void mark_unusable(std::string bytes, std::string why);
  // Writes the temporary file with `write`, then puts it in place (save lock held).
  Status write_locked(const std::function<Status(const std::filesystem::path& temporary)>& write);

  std::filesystem::path file_;
  JsonFileStoreOptions options_;
  std::shared_ptr<StoreFileSystem> fs_;
  std::shared_ptr<std::mutex> save_mutex_;  // one per file path in this process

  std::mutex state_mutex_;
  std::optional<std::string> last_read_;     // bytes of the last read, for a later copy aside
  std::optional<std::string> corrupt_bytes_;  // to be copied aside before the next save
  std::string corrupt_reason_;
  bool blocked_ = false;

  std::uint64_t requested_ = 0;  // save requests so far (under state_mutex_)
  std::uint64_t completed_ = 0;  // requests covered by a finished save (under the save lock)
};

}  // namespace tessaline
