/*
 * Keeps a JSON document in one file so that a reader finds either the last completed save or the
 * new one. JsonFileStore takes bytes in through read(); its three save functions meet in
 * write_locked(), which sets aside content that did not load, writes the temporary sibling,
 * renames it and flushes the folder. The save mutex, shared by path, is held through that disk
 * work, and state_mutex_ just briefly for flags and kept bytes; where both are held, the save
 * mutex comes first. The store's disk access goes through StoreFileSystem, except that read()
 * removes a stale temporary itself.
 */
#include "support/file_store.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/os_error.hpp"
#include "support/log.hpp"
#include "support/unique_fd.hpp"

namespace tessaline {
namespace fs = std::filesystem;

namespace {

std::string errno_text(std::string_view what, const fs::path& path, int error) {
  return fmt::format("{} {}: {}", what, path.string(), platform::os_error_text(error));
}

// Saves of one path are serialised even when two stores name it.
std::shared_ptr<std::mutex> save_mutex_for(const fs::path& file) {
  static std::mutex registry_mutex;
  // Weak pointers let a mutex die with the last store that uses it. Expired entries are swept on
  // each call, so the map does not grow with paths no longer in use.
  static std::map<std::string, std::weak_ptr<std::mutex>> registry;
  std::error_code ec;
  fs::path absolute = fs::absolute(file, ec);
  // Paths are compared as text: "/srv/a/../s.json" and "/srv/s.json" share a key, while symbolic
  // links are not resolved, so a file reached through one has a separate mutex.
  std::string key = (ec ? file : absolute).lexically_normal().string();
  std::lock_guard lock(registry_mutex);
  for (auto it = registry.begin(); it != registry.end();)
    it = it->second.expired() ? registry.erase(it) : std::next(it);
  auto& slot = registry[key];
  if (auto existing = slot.lock()) return existing;
  auto created = std::make_shared<std::mutex>();
  slot = created;
  return created;
}

}  // namespace

namespace {

// The descriptor of a regular file opened without waiting (a FIFO would block the open), with its
// metadata; -1 with errno otherwise. O_NONBLOCK changes nothing for a regular file's reads.
int open_regular_file_with(const fs::path& file, struct stat& st) {
  // A terminal at the path is opened before fstat can refuse it; O_NOCTTY keeps it from becoming
  // the controlling terminal of the process.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    // Set after the close, which may itself change errno; callers read it as soon as they see -1.
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

int open_regular_file(const fs::path& file) {
  struct stat st {};
  const int fd = open_regular_file_with(file, st);
  // The descriptor goes to callers that may hand it on: it blocks as any other would.
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

RegularFileRead read_regular_file(const fs::path& file, std::uint64_t max_bytes) {
  RegularFileRead result;
  struct stat st {};
  UniqueFd fd(open_regular_file_with(file, st));
  if (fd.get() < 0) {
    result.error = errno;
    return result;
  }
  // Refused from the metadata, before any memory is taken. The check inside the loop covers files
  // that grow or report size 0.
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    result.error = EFBIG;
    return result;
  }
  // Read straight into the text, sized by the metadata: a file holding what its metadata says is
  // read in one call, with no second call to see its end. Files whose metadata tells no size (the
  // system's /proc files) are read until their end, and a file that grows while it is read
  // still stops at the limit.
  const auto expected = static_cast<std::size_t>(st.st_size);
  // The spare byte reveals growth. A file of 100 bytes gets room for 101: a read of 100 ends the
  // loop, while a read of 101 means the file has grown and reading goes on.
  std::size_t capacity = expected > 0 ? expected + 1 : 4096;
  std::size_t used = 0;
  result.bytes.resize(capacity);
  while (expected == 0 || used != expected) {
    const ssize_t n = ::read(fd.get(), result.bytes.data() + used, capacity - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      result.bytes.clear();
      return result;
    }
    used += static_cast<std::size_t>(n);
    if (used > max_bytes) {
      result.error = EFBIG;
      result.bytes.clear();
      return result;
    }
    if (used == capacity) {
      // One byte more than the limit is enough to notice that the file exceeds it. The largest
      // value is left as it is, since adding 1 would wrap to 0 and leave no room.
      const std::uint64_t limit = max_bytes == UINT64_MAX ? max_bytes : max_bytes + 1;
      capacity = static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::size_t>(capacity * 2, 65536), limit));
      result.bytes.resize(capacity);
    }
  }
  // Drops the unused room; a file that shrank while it was read ends here with fewer bytes than
  // its metadata said.
  result.bytes.resize(used);
  return result;
}

// ------------------------------------------------------------------ file system

StoreFileSystem::ReadResult StoreFileSystem::read(const fs::path& file) {
  ReadResult result;
  UniqueFd fd(open_regular_file(file));
  if (fd.get() < 0) {
    int error = errno;
    // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist. The
    // distinction matters to JsonFileStore: after `missing` it may save, after `failed` it refuses
    // to.
    if (error == ENOENT || error == ENOTDIR) {
      result.state = ReadState::missing;
    } else {
      result.state = ReadState::failed;
      result.error = errno_text("cannot open", file, error);
    }
    return result;
  }
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result.state = ReadState::failed;
      result.error = errno_text("cannot read", file, errno);
      // A partial read is dropped so that its bytes cannot be taken for a short but complete file.
      result.bytes.clear();
      return result;
    }
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  result.state = ReadState::ok;
  return result;
}

StoreFileSystem::PassRead StoreFileSystem::read_for_one_pass(const fs::path& file) {
  ReadResult read = this->read(file);
  return {.state = read.state, .bytes = std::move(read.bytes), .error = std::move(read.error)};
}

Status StoreFileSystem::create_folders(const fs::path& folder) {
  if (folder.empty()) return ok();
  std::vector<fs::path> missing;
  // Climbs until something exists. For /a/b/c with only /a present, `missing` becomes /a/b/c, /a/b
  // and is created in reverse, parents first. A relative path ends at the empty path, an absolute
  // one at the root, which is its own parent.
  for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return fail(errno_text("cannot create folder", p, ENOTDIR));
      // The state files' own folder is owner-only whoever made it; its parents are left alone.
      if (p == folder && (st.st_mode & 077) != 0) ::chmod(p.c_str(), st.st_mode & 0700);
      break;
    }
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST is accepted because another thread or process may have made the folder since the stat
    // above.
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return fail(errno_text("cannot create folder", *it, errno));
    ::chmod(it->c_str(), 0700);  // whatever the umask says
  }
  return ok();
}

namespace {

// `write` must pass on a failure that its sink returns: a failed piece is noticed here only
// through the result of `write`, and otherwise a partial file would be reported as written.
Status write_file_synced(const fs::path& file, const std::function<Status(const StoreFileSystem::PieceSink&)>& write) {
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (fd.get() < 0) return fail(errno_text("cannot create", file, errno));
  // The mode given to open applies only to a file it creates. One that already existed keeps its
  // permissions, so they are narrowed here before the first byte goes in.
  if (::fchmod(fd.get(), 0600) != 0) return fail(errno_text("cannot restrict", file, errno));
  auto written = write([&](std::string_view piece) -> Status {
    if (int error = write_all(fd.get(), piece)) return fail(errno_text("cannot write", file, error));
    return ok();
  });
  if (!written) return written;
  // The data must be on disk before the caller renames the file; otherwise a power loss could
  // leave the final name on a file with missing content.
  if (::fsync(fd.get()) != 0) return fail(errno_text("cannot flush", file, errno));
  if (int error = fd.close()) return fail(errno_text("cannot close", file, error));
  return ok();
}

}  // namespace

Status StoreFileSystem::write_synced(const fs::path& file, std::string_view bytes) {
  return write_file_synced(file, [bytes](const PieceSink& sink) { return sink(bytes); });
}

Status StoreFileSystem::write_synced_in_pieces(const fs::path& file, const std::function<Status(const PieceSink&)>& write) {
  std::string text;
  auto gathered = write([&text](std::string_view piece) -> Status {
    text += piece;
    return ok();
  });
  // When the writer fails here, nothing has touched the disk. In the real file system the target
  // has by then been created or truncated.
  if (!gathered) return gathered;
  return write_synced(file, text);
}

Status StoreFileSystem::rename(const fs::path& from, const fs::path& to) {
  // rename(2) replaces the name in one step, so whoever opens `to` gets the old file or the new
  // one whole. Both paths must lie on the same file system.
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(errno_text("cannot replace", to, errno));
  return ok();
}

Status StoreFileSystem::append_synced(const fs::path& file, std::string_view bytes) {
  // The mode counts only when the file is created; unlike write_file_synced, this leaves the
  // permissions of an existing file alone.
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  if (fd.get() < 0) return fail(errno_text("cannot open", file, errno));
  if (int error = write_all(fd.get(), bytes)) return fail(errno_text("cannot write", file, error));
  // fdatasync also flushes the new file length, which is needed to read the added bytes back, but
  // may leave out timestamps.
  if (::fdatasync(fd.get()) != 0) return fail(errno_text("cannot flush", file, errno));
  if (int error = fd.close()) return fail(errno_text("cannot close", file, error));
  return ok();
}

Status StoreFileSystem::truncate_synced(const fs::path& file, std::uint64_t size) {
  // Without O_CREAT a missing file is an error. `size` must not exceed the present length, because
  // ftruncate would lengthen the file with zero bytes.
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.get() < 0) return fail(errno_text("cannot open", file, errno));
  if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) return fail(errno_text("cannot cut", file, errno));
  if (::fdatasync(fd.get()) != 0) return fail(errno_text("cannot flush", file, errno));
  if (int error = fd.close()) return fail(errno_text("cannot close", file, error));
  return ok();
}

Status StoreFileSystem::remove(const fs::path& file) {
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) return fail(errno_text("cannot remove", file, errno));
  return ok();
}

void StoreFileSystem::sync_folder(const fs::path& folder) {
  // A bare file name such as "state.json" has an empty parent path, which stands for the current
  // folder.
  UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// ------------------------------------------------------------------ mapped files

namespace {
// Pages are given back this many bytes at a time, not one system call per record.
constexpr std::size_t kReleaseBatch = 256 * 1024;
}  // namespace

MappedFile::~MappedFile() {
  if (data_) ::munmap(data_, size_);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      released_(std::exchange(other.released_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    // The mapping held so far has to go before its address is overwritten. The self-assignment
    // check keeps the object from unmapping the pages it is about to keep.
    if (data_) ::munmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    released_ = std::exchange(other.released_, 0);
  }
  return *this;
}

void MappedFile::passed(std::size_t offset) {
  if (!data_) return;
  static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Rounded down to whole pages, since the page holding `offset` is still needed. With 4096-byte
  // pages, offset 300000 gives 73 * 4096 = 299008, past the 262144 of a first batch, so pages are
  // released; offset 200000 gives 196608 and waits. An offset behind `released_` returns here too,
  // so the subtraction below cannot wrap.
  const std::size_t end = std::min(offset, size_) / page * page;
  if (end < released_ + kReleaseBatch) return;
  // A private mapping that was never written drops the pages; touched again, they are read
  // anew from the file.
  ::madvise(static_cast<char*>(data_) + released_, end - released_, MADV_DONTNEED);
  released_ = end;
}

namespace {

// Replaces just the two streaming calls. A class derived directly from StoreFileSystem gets them
// routed through its own read() and write_synced() instead.
class RealStoreFileSystem final : public StoreFileSystem {
 public:
  PassRead read_for_one_pass(const fs::path& file) override {
    struct stat st {};
    UniqueFd fd(open_regular_file_with(file, st));
    if (fd.get() >= 0 && st.st_size > 0) {
      const auto size = static_cast<std::size_t>(st.st_size);
      // The mapping stays valid after `fd` closes on return. Size 0 is excluded above because mmap
      // refuses an empty length.
      void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
      if (data != MAP_FAILED) {
        ::madvise(data, size, MADV_SEQUENTIAL);
        return {.state = ReadState::ok, .mapped = MappedFile(data, size)};
      }
    }
    // Missing and unreadable files, empty ones and those that cannot be mapped: as read() gives them.
    return StoreFileSystem::read_for_one_pass(file);
  }

  Status write_synced_in_pieces(const fs::path& file, const std::function<Status(const PieceSink&)>& write) override {
    return write_file_synced(file, write);
  }
};

}  // namespace

std::shared_ptr<StoreFileSystem> real_store_file_system() {
  static const std::shared_ptr<StoreFileSystem> fs = std::make_shared<RealStoreFileSystem>();
  return fs;
}

// ------------------------------------------------------------------ store

JsonFileStore::JsonFileStore(fs::path file, JsonFileStoreOptions options, std::shared_ptr<StoreFileSystem> fs)
    : file_(std::move(file)),
      options_(std::move(options)),
      fs_(fs ? std::move(fs) : real_store_file_system()),
      save_mutex_(save_mutex_for(file_)) {}

// The suffix follows the whole name, so "state.json" gives "state.json.tmp". Being in the same
// folder, the temporary can be renamed over the file without crossing file systems.
fs::path JsonFileStore::temporary_file() const { return fs::path(file_.string() + ".tmp"); }
fs::path JsonFileStore::corrupt_file() const { return fs::path(file_.string() + ".corrupt"); }

JsonFileStore::Raw JsonFileStore::read() {
  {
    // A save cut short (the process killed, a full disk) leaves its temporary sibling behind; the
    // file itself still holds the last completed save.
    std::lock_guard save_lock(*save_mutex_);
    // The save lock keeps this from deleting a temporary that another store in this process is
    // still writing. lstat looks at the entry itself, so a symbolic link is removed and not
    // followed.
    struct stat st {};
    if (::lstat(temporary_file().c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(temporary_file().c_str());
  }
  auto result = fs_->read(file_);
  Raw raw;
  switch (result.state) {
    case StoreFileSystem::ReadState::ok: raw.state = LoadState::loaded; break;
    case StoreFileSystem::ReadState::missing: raw.state = LoadState::missing; break;
    case StoreFileSystem::ReadState::failed: raw.state = LoadState::unreadable; break;
  }
  raw.bytes = std::move(result.bytes);
  raw.error = std::move(result.error);
  std::lock_guard lock(state_mutex_);
  if (raw.state == LoadState::unreadable) {
    // Not cleared by a later read that succeeds: once set, this store refuses saves for the rest
    // of its life.
    blocked_ = true;
    logf("{} {} cannot be read and will not be overwritten: {}", options_.log_tag, file_.string(), raw.error);
  }
  // Kept for mark_incomplete(), which may be called long after the caller has used up its own
  // copy. Any other outcome drops the bytes of an earlier read.
  if (raw.state == LoadState::loaded) last_read_ = raw.bytes;
  else last_read_.reset();
  return raw;
}

// Only remembers the bytes; write_locked() puts them on disk at the next save. A later marking
// before that save replaces an earlier one.
void JsonFileStore::mark_unusable(std::string bytes, std::string why) {
  std::lock_guard lock(state_mutex_);
  if (!options_.keep_corrupt_copy) return;
  corrupt_bytes_ = std::move(bytes);
  corrupt_reason_ = std::move(why);
}

void JsonFileStore::mark_incomplete(std::string_view why) {
  std::lock_guard lock(state_mutex_);
  if (!options_.keep_corrupt_copy || !last_read_) return;
  corrupt_bytes_ = *last_read_;
  corrupt_reason_ = std::string(why);
}

// Tickets let one write serve several callers. Say ticket 1 is being written when tickets 2 and 3
// queue up: the next holder of the save lock finds `requested_` at 3, writes once and sets
// `completed_` to 3, and the other returns without writing.
Status JsonFileStore::save_latest(const std::function<Json()>& snapshot) {
  std::uint64_t ticket;
  {
    std::lock_guard lock(state_mutex_);
    ticket = ++requested_;
  }
  std::lock_guard save_lock(*save_mutex_);
  if (completed_ >= ticket) return ok();  // a save that started after our change already wrote it
  std::uint64_t covered;
  {
    std::lock_guard lock(state_mutex_);
    // Read before the snapshot is taken: every request counted here made its change beforehand, so
    // the snapshot holds it. Read afterwards, the count could include a change that the snapshot
    // missed.
    covered = requested_;
  }
  // Runs with the save mutex held but not state_mutex_. The callback must not save this file
  // itself, because the mutex is not recursive.
  Json value = snapshot();
  auto status = write_locked([&](const fs::path& temporary) {
    return fs_->write_synced(temporary, json::write(value, options_.layout, options_.order));
  });
  // A failed save leaves the count alone, so the next waiting caller tries again with a fresh
  // snapshot.
  if (status) completed_ = covered;
  return status;
}

// Touches neither ticket counter, so a save_latest() waiting behind it still writes its own
// snapshot.
Status JsonFileStore::save(const Json& value) {
  std::lock_guard save_lock(*save_mutex_);
  return write_locked([&](const fs::path& temporary) {
    return fs_->write_synced(temporary, json::write(value, options_.layout, options_.order));
  });
}

// The save lock is held while `write` produces its text, so other saves of the file wait that
// long, and `write` must not start one.
Status JsonFileStore::save_in_pieces(const std::function<Status(const StoreFileSystem::PieceSink&)>& write) {
  std::lock_guard save_lock(*save_mutex_);
  return write_locked([&](const fs::path& temporary) { return fs_->write_synced_in_pieces(temporary, write); });
}

Status JsonFileStore::write_locked(const std::function<Status(const fs::path& temporary)>& write) {
  std::optional<std::string> corrupt;
  std::string reason;
  {
    // The kept bytes are copied out so that the disk work below runs without state_mutex_, and
    // marking the file does not have to wait for it.
    std::lock_guard lock(state_mutex_);
    if (blocked_) return fail(fmt::format("{} could not be read and is not overwritten", file_.string()));
    corrupt = corrupt_bytes_;
    reason = corrupt_reason_;
  }
  const fs::path folder = file_.parent_path();
  // Comes before both writes, as the corrupt copy and the temporary go into this folder.
  if (auto status = fs_->create_folders(folder); !status) {
    if (options_.log_save_failures) logf("{} failed to save {}: {}", options_.log_tag, file_.string(), status.error());
    return status;
  }
  if (corrupt) {
    if (auto status = fs_->write_synced(corrupt_file(), *corrupt); !status) {
      // Without the copy the unusable file stays as it is.
      logf("{} failed to keep a copy of {}: {}", options_.log_tag, file_.string(), status.error());
      return status;
    }
    logf("{} {} did not load ({}); its content was kept as {}", options_.log_tag, file_.string(), reason,
         corrupt_file().string());
    std::lock_guard lock(state_mutex_);
    // Forgotten only once the copy is on disk: a failed copy is tried again at the next save, and
    // a successful one is not written anew by each later save.
    corrupt_bytes_.reset();
  }
  // Until the rename below, the file itself is untouched. A temporary left by a failure is
  // overwritten by the next save or removed by the next read().
  if (auto status = write(temporary_file()); !status) {
    if (options_.log_save_failures) logf("{} failed to save {}: {}", options_.log_tag, file_.string(), status.error());
    return status;
  }
  if (auto status = fs_->rename(temporary_file(), file_); !status) {
    if (options_.log_save_failures) logf("{} failed to save {}: {}", options_.log_tag, file_.string(), status.error());
    return status;
  }
  // The new content is already in place, so a failed flush of the folder does not turn the save
  // into a failure.
  fs_->sync_folder(folder);
  return ok();
}

}  // namespace tessaline
