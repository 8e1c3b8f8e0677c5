#include "backup/repository/item_archive.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include <fmt/format.h>
#include <zlib.h>

#include "backup/repository/content.hpp"
#include "platform/os_error.hpp"
#include "support/text.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t kMadeByUnix = (3 << 8) | 20;
constexpr std::uint16_t kDosDate = 0x0021;  // 1980-01-01
constexpr std::uint16_t kFlagDataDescriptor = 1 << 3;
constexpr std::uint16_t kFlagUtf8 = 1 << 11;
constexpr std::uint32_t kFolderAttributes = (040755u << 16) | 0x10;  // Unix mode, MS-DOS folder bit
constexpr std::uint32_t kFileAttributes = 0100644u << 16;
constexpr std::size_t kReadSize = 256 * 1024;
constexpr std::size_t kFileBufferSize = 1 << 20;

void put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

using text::path_text;

fs::path temp_folder(const fs::path& configured) {
  if (!configured.empty()) return configured;
  std::error_code ec;
  fs::path folder = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : folder;
}

// A new owner-only archive file in the folder, open for writing.
Result<std::pair<UniqueFd, fs::path>> create_archive_file(const fs::path& temp_dir) {
  const fs::path folder = temp_folder(temp_dir);
  std::string pattern = (folder / (std::string(kItemArchiveFilePrefix) + "XXXXXX.zip")).native();
  const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    std::string text = platform::os_error_text(error);
    errno = error;
    return fail(std::move(text));
  }
  ::fchmod(fd, 0600);
  return std::pair<UniqueFd, fs::path>(UniqueFd(fd), fs::path(pattern));
}

}  // namespace

// ------------------------------------------------------------------ budgets

bool SpaceBudget::try_take(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  if (bytes > limit_ || used_ > limit_ - bytes) return false;
  used_ += bytes;
  peak_ = std::max(peak_, used_);
  return true;
}

void SpaceBudget::give_back(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  used_ -= std::min(used_, bytes);
}

std::uint64_t SpaceBudget::used() const {
  std::lock_guard lock(mutex_);
  return used_;
}

std::uint64_t SpaceBudget::peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

// ------------------------------------------------------------------ file states

bool same_file_state(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec && a.st_ino == b.st_ino &&
         a.st_dev == b.st_dev;
}

namespace {

// FNV-1a from the given start, then mixed so that near records give far values.
std::uint64_t record_hash(std::string_view bytes, std::uint64_t start) {
  std::uint64_t h = start;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebull;
  return h ^ (h >> 31);
}

}  // namespace

void FolderState::add(std::string_view record) {
  low_ += record_hash(record, 0xcbf29ce484222325ull);
  high_ += record_hash(record, 0x84222325cbf29ce4ull);
  ++count_;
}

void FolderState::add_file(std::string_view relative, const struct stat& info) {
  add(fmt::format("{}{}f {} {}.{} {}.{} {} {}", relative, '\0', static_cast<std::int64_t>(info.st_size),
                  static_cast<std::int64_t>(info.st_mtim.tv_sec), static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                  static_cast<std::int64_t>(info.st_ctim.tv_sec), static_cast<std::int64_t>(info.st_ctim.tv_nsec),
                  static_cast<std::uint64_t>(info.st_ino), static_cast<std::uint64_t>(info.st_dev)));
}

void FolderState::add_other(std::string_view relative, char kind) { add(fmt::format("{}{}{}", relative, '\0', kind)); }

// ------------------------------------------------------------------ the finished archive

ItemArchive::~ItemArchive() {
  if (!file_.empty()) ::unlink(file_.c_str());
  release_budget();
}

ItemArchive::ItemArchive(ItemArchive&& other) noexcept
    : bytes_(std::move(other.bytes_)),
      file_(std::exchange(other.file_, std::string())),
      size_(other.size_),
      sha256_(std::move(other.sha256_)),
      files_(std::move(other.files_)),
      left_out_(std::move(other.left_out_)),
      changed_while_read_(std::move(other.changed_while_read_)),
      read_state_(other.read_state_),
      stored_(other.stored_),
      budget_(std::move(other.budget_)),
      budget_bytes_(std::exchange(other.budget_bytes_, 0)) {}

ItemArchive& ItemArchive::operator=(ItemArchive&& other) noexcept {
  if (this != &other) {
    if (!file_.empty()) ::unlink(file_.c_str());
    release_budget();
    bytes_ = std::move(other.bytes_);
    file_ = std::exchange(other.file_, std::string());
    size_ = other.size_;
    sha256_ = std::move(other.sha256_);
    files_ = std::move(other.files_);
    left_out_ = std::move(other.left_out_);
    changed_while_read_ = std::move(other.changed_while_read_);
    read_state_ = other.read_state_;
    stored_ = other.stored_;
    budget_ = std::move(other.budget_);
    budget_bytes_ = std::exchange(other.budget_bytes_, 0);
  }
  return *this;
}

void ItemArchive::release_budget() {
  if (budget_) budget_->give_back(budget_bytes_);
  budget_.reset();
  budget_bytes_ = 0;
}

bool ItemArchive::hold_in_budget(std::shared_ptr<SpaceBudget> budget) {
  if (!in_memory() || !budget) return true;
  // What the bytes take is what was allocated for them, which a growing buffer leaves larger.
  const std::uint64_t held = bytes_.capacity();
  if (!budget->try_take(held)) return false;
  release_budget();
  budget_ = std::move(budget);
  budget_bytes_ = held;
  return true;
}

void ItemArchive::drop_bytes() {
  if (!file_.empty()) ::unlink(file_.c_str());
  file_.clear();
  bytes_.clear();
  bytes_.shrink_to_fit();
  stored_ = false;
  release_budget();
}

UploadSource ItemArchive::upload_source() const {
  if (in_memory()) return UploadSource(bytes_);
  return UploadSource::file(file_);
}

Status ItemArchive::move_to_file(const fs::path& temp_dir, std::shared_ptr<SpaceBudget> budget) {
  if (!in_memory()) return ok();
  if (budget && !budget->try_take(size_)) return fail("the temporary space set aside for archives is used up");
  auto give_back = [&] {
    if (budget) budget->give_back(size_);
  };
  auto created = create_archive_file(temp_dir);
  if (!created) {
    give_back();
    return fail(std::move(created.error()));
  }
  auto& [fd, path] = *created;
  int error = write_all(fd.get(), bytes_);
  if (const int closed = fd.close(); error == 0) error = closed;
  if (error != 0) {
    ::unlink(path.c_str());
    give_back();
    return fail(platform::os_error_text(error));
  }
  release_budget();
  file_ = path.native();
  bytes_.clear();
  bytes_.shrink_to_fit();
  if (budget) {
    budget_ = std::move(budget);
    budget_bytes_ = size_;
  }
  return ok();
}

Result<std::string> ItemArchive::read_all() const {
  if (!stored_) return fail("the archive's bytes were not kept");
  if (in_memory()) return bytes_;
  auto chunk = UploadSource::file(file_).read(0, static_cast<std::size_t>(size_));
  if (!chunk) return fail(chunk.error());
  return std::move(chunk->bytes);
}

// ------------------------------------------------------------------ the sink

// Where the archive's bytes go: hashed on the way, kept in memory up to the limit, then moved to
// an owner-only temporary file that is removed unless the finished archive takes it over. What
// the file holds is taken from the temporary budget first; when the file cannot be had, the sink
// either keeps hashing alone (the bytes can be built again) or fails as the temporary folder's
// failure.
class ArchiveSink {
 public:
  explicit ArchiveSink(const ItemArchiveOptions& options)
      : memory_limit_(options.memory_limit),
        temp_dir_(options.temp_dir),
        budget_(options.temp_budget),
        fallback_(options.hash_only_fallback) {}
  ~ArchiveSink() { discard_file(); }
  ArchiveSink(const ArchiveSink&) = delete;
  ArchiveSink& operator=(const ArchiveSink&) = delete;

  std::uint64_t size() const { return size_; }

  // Where the archive stands, to go back to when an entry is written again.
  struct Mark {
    std::uint64_t size = 0;
    Sha256 hash;
  };
  Mark mark() const { return Mark{size_, hash_}; }
  // Forgets every byte written since the mark.
  Status rewind(const Mark& mark) {
    hash_ = mark.hash;
    if (hash_only_ || !fd_.valid()) {
      if (!hash_only_) memory_.resize(static_cast<std::size_t>(mark.size));
      size_ = mark.size;
      return ok();
    }
    const std::uint64_t on_disk = size_ - buffer_.size();
    if (mark.size >= on_disk) {
      buffer_.resize(static_cast<std::size_t>(mark.size - on_disk));
    } else {
      buffer_.clear();
      if (::ftruncate(fd_.get(), static_cast<off_t>(mark.size)) != 0 ||
          ::lseek(fd_.get(), static_cast<off_t>(mark.size), SEEK_SET) < 0) {
        const int error = errno;
        size_ = mark.size;
        // Hashing alone from here on when that is allowed; the bytes can be built again.
        return temp_failed(platform::os_error_text(error), error);
      }
    }
    if (budget_) {
      budget_->give_back(taken_ - std::min(taken_, mark.size));
      taken_ = std::min(taken_, mark.size);
    }
    size_ = mark.size;
    return ok();
  }

  // Set when the temporary folder failed the packaging.
  const std::optional<PackageFailure>& temp_failure() const { return temp_failure_; }

  Status write(std::string_view bytes) {
    if (bytes.empty()) return ok();
    hash_.update(bytes);
    size_ += bytes.size();
    if (hash_only_) return ok();
    if (!fd_.valid()) {
      if (memory_.size() + bytes.size() <= memory_limit_) {
        memory_.append(bytes);
        return ok();
      }
      if (auto moved = spill(); !moved || hash_only_) return moved;
    }
    if (!take(bytes.size())) return temp_failed("the temporary space set aside for archives is used up", 0);
    if (buffer_.size() + bytes.size() > kFileBufferSize) {
      if (auto flushed = flush(); !flushed || hash_only_) return flushed;
      if (bytes.size() >= kFileBufferSize) return write_out(bytes);
    }
    buffer_.append(bytes);
    return ok();
  }

  Result<ItemArchive> finish() {
    ItemArchive archive;
    archive.size_ = size_;
    archive.sha256_ = hash_.hex_digest();
    if (hash_only_) {
      archive.stored_ = false;
    } else if (fd_.valid()) {
      if (auto flushed = flush(); !flushed) return fail(std::move(flushed.error()));
      if (hash_only_) {
        archive.stored_ = false;
        return archive;
      }
      if (const int error = fd_.close(); error != 0) {
        if (auto failed = temp_failed(platform::os_error_text(error), error); !failed) return fail(failed.error());
        archive.stored_ = false;
        return archive;
      }
      archive.file_ = std::exchange(file_, fs::path()).native();
      archive.budget_ = std::move(budget_);
      archive.budget_bytes_ = std::exchange(taken_, 0);
    } else {
      // A buffer grown by appending holds up to twice its bytes; the archive keeps what it needs.
      memory_.shrink_to_fit();
      archive.bytes_ = std::move(memory_);
    }
    return archive;
  }

 private:
  bool take(std::uint64_t bytes) {
    if (!budget_) return true;
    if (!budget_->try_take(bytes)) return false;
    taken_ += bytes;
    return true;
  }

  void discard_file() {
    if (fd_.valid()) (void)fd_.close();
    if (!file_.empty()) ::unlink(file_.c_str());
    file_.clear();
    if (budget_) budget_->give_back(taken_);
    taken_ = 0;
  }

  // The temporary file cannot be had: hash alone from here on, or fail.
  Status temp_failed(std::string text, int error) {
    discard_file();
    memory_.clear();
    memory_.shrink_to_fit();
    buffer_.clear();
    buffer_.shrink_to_fit();
    if (fallback_) {
      hash_only_ = true;
      return ok();
    }
    temp_failure_ = PackageFailure{text, true, error};
    return fail(std::move(text));
  }

  Status spill() {
    if (!take(memory_.size())) return temp_failed("the temporary space set aside for archives is used up", 0);
    auto created = create_archive_file(temp_dir_);
    if (!created) return temp_failed(std::move(created.error()), errno);
    fd_ = std::move(created->first);
    file_ = std::move(created->second);
    auto written = write_out(memory_);
    memory_.clear();
    memory_.shrink_to_fit();
    if (!hash_only_) buffer_.reserve(kFileBufferSize);
    return written;
  }

  Status flush() {
    auto written = write_out(buffer_);
    buffer_.clear();
    return written;
  }

  Status write_out(std::string_view bytes) {
    if (const int error = write_all(fd_.get(), bytes); error != 0)
      return temp_failed(platform::os_error_text(error), error);
    return ok();
  }

  std::uint64_t memory_limit_;
  fs::path temp_dir_;
  std::shared_ptr<SpaceBudget> budget_;
  bool fallback_;
  std::uint64_t taken_ = 0;
  bool hash_only_ = false;
  std::optional<PackageFailure> temp_failure_;
  Sha256 hash_;
  std::uint64_t size_ = 0;
  std::string memory_;
  UniqueFd fd_;
  fs::path file_;
  std::string buffer_;
};

// ------------------------------------------------------------------ working buffers

struct PackagingBuffers::Set {
  Set() {
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    input.resize(kReadSize);
    output.resize(kReadSize);
  }
  ~Set() { deflateEnd(&stream); }
  Set(const Set&) = delete;
  Set& operator=(const Set&) = delete;

  z_stream stream{};  // zlib keeps its address: the set never moves
  std::string input;
  std::string output;
};

PackagingBuffers::PackagingBuffers() = default;
PackagingBuffers::~PackagingBuffers() = default;

// A set for one packaging: from the buffers given, back to them afterwards; else its own.
class PackagingLease {
 public:
  explicit PackagingLease(std::shared_ptr<PackagingBuffers> from) : from_(std::move(from)) {
    if (from_) {
      std::lock_guard lock(from_->mutex_);
      if (!from_->free_.empty()) {
        set_ = std::move(from_->free_.back());
        from_->free_.pop_back();
      }
    }
    if (!set_) set_ = std::make_unique<PackagingBuffers::Set>();
  }
  ~PackagingLease() {
    if (!from_) return;
    std::lock_guard lock(from_->mutex_);
    from_->free_.push_back(std::move(set_));
  }
  PackagingLease(const PackagingLease&) = delete;
  PackagingLease& operator=(const PackagingLease&) = delete;

  PackagingBuffers::Set& operator*() const { return *set_; }

 private:
  std::shared_ptr<PackagingBuffers> from_;
  std::unique_ptr<PackagingBuffers::Set> set_;
};

namespace {

// ------------------------------------------------------------------ the ZIP writer

std::string finalize_error(std::string_view text) { return fmt::format("Failed to finalize zip archive: {}", text); }

class ItemZipWriter {
 public:
  ItemZipWriter(ArchiveSink& sink, const ZipLimits& limits, std::function<void(std::uint64_t)> on_bytes_read,
                std::shared_ptr<PackagingBuffers> buffers)
      : sink_(sink),
        limits_(limits),
        on_bytes_read_(std::move(on_bytes_read)),
        lease_(std::move(buffers)),
        stream_((*lease_).stream),
        input_((*lease_).input),
        output_((*lease_).output) {}
  ItemZipWriter(const ItemZipWriter&) = delete;
  ItemZipWriter& operator=(const ItemZipWriter&) = delete;

  Status add_folder(const std::string& name) {
    if (name.size() > 0xFFFF) return fail(fmt::format("Failed to add folder '{}' to zip: the name is too long", name));
    auto offset = entry_offset();
    if (!offset) return fail(std::move(offset.error()));
    Central entry{name, 10, flags_for(name), 0, 0, 0, 0, *offset, kFolderAttributes};
    if (auto written = sink_.write(local_header(entry)); !written)
      return fail(fmt::format("Failed to add folder '{}' to zip: {}", name, written.error()));
    central_.push_back(std::move(entry));
    return ok();
  }

  // Adds the file; `file` gets the size and SHA-256 of the bytes read.
  Status add_file(const std::string& name, int fd, ArchivedFile& file) {
    if (name.size() > 0xFFFF) return fail(fmt::format("Failed to start file '{}' in zip: the name is too long", name));
    auto offset = entry_offset();
    if (!offset) return fail(std::move(offset.error()));
    Central entry{name, 20, static_cast<std::uint16_t>(flags_for(name) | kFlagDataDescriptor), 8, 0, 0, 0, *offset,
                  kFileAttributes};
    if (auto written = sink_.write(local_header(entry)); !written)
      return fail(fmt::format("Failed to start file '{}' in zip: {}", name, written.error()));
    auto copied = copy_deflated(fd, entry);
    if (!copied) return fail(fmt::format("Failed to write file '{}' in zip: {}", name, copied.error()));
    file.hash = file_hash_.hex_digest();
    file.size = last_size_;
    central_.push_back(std::move(entry));
    return ok();
  }

  // Where the archive stands before an entry, to write it again from there.
  struct Mark {
    ArchiveSink::Mark sink;
    std::size_t entries = 0;
    std::uint64_t read_total = 0;
  };
  Mark mark() const { return Mark{sink_.mark(), central_.size(), read_total_}; }
  Status rewind(const Mark& mark) {
    central_.erase(central_.begin() + static_cast<std::ptrdiff_t>(mark.entries), central_.end());
    read_total_ = mark.read_total;
    return sink_.rewind(mark.sink);
  }

  Status finish() {
    if (central_.size() > limits_.max_entries)
      return fail(finalize_error(fmt::format("{} entries are more than an archive without ZIP64 holds ({})",
                                             central_.size(), limits_.max_entries)));
    const std::uint64_t directory_offset = sink_.size();
    if (directory_offset > limits_.max_offset) return fail(finalize_error(too_large()));
    std::string directory;
    for (const auto& entry : central_) {
      put32(directory, 0x02014b50);
      put16(directory, kMadeByUnix);
      put16(directory, entry.version_needed);
      put16(directory, entry.flags);
      put16(directory, entry.method);
      put16(directory, 0);  // time 00:00
      put16(directory, kDosDate);
      put32(directory, entry.crc);
      put32(directory, entry.compressed);
      put32(directory, entry.uncompressed);
      put16(directory, static_cast<std::uint16_t>(entry.name.size()));
      put16(directory, 0);  // extra
      put16(directory, 0);  // comment
      put16(directory, 0);  // disk
      put16(directory, 0);  // internal attributes
      put32(directory, entry.external);
      put32(directory, entry.offset);
      directory += entry.name;
    }
    if (directory.size() > limits_.max_offset) return fail(finalize_error(too_large()));
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<std::uint16_t>(central_.size()));
    put16(end, static_cast<std::uint16_t>(central_.size()));
    put32(end, static_cast<std::uint32_t>(directory.size()));
    put32(end, static_cast<std::uint32_t>(directory_offset));
    put16(end, 0);
    if (auto written = sink_.write(directory); !written) return fail(finalize_error(written.error()));
    if (auto written = sink_.write(end); !written) return fail(finalize_error(written.error()));
    return ok();
  }

 private:
  struct Central {
    std::string name;
    std::uint16_t version_needed;
    std::uint16_t flags;
    std::uint16_t method;
    std::uint32_t crc;
    std::uint32_t compressed;
    std::uint32_t uncompressed;
    std::uint32_t offset;
    std::uint32_t external;
  };

  std::string too_large() const {
    return fmt::format("the archive passes {} bytes, which needs ZIP64 offsets", limits_.max_offset);
  }

  // Offsets are stored in 32 bits: an entry that would start past them stops the packaging now.
  Result<std::uint32_t> entry_offset() const {
    if (sink_.size() > limits_.max_offset) return fail(finalize_error(too_large()));
    return static_cast<std::uint32_t>(sink_.size());
  }

  static std::uint16_t flags_for(const std::string& name) {
    for (unsigned char c : name)
      if (c >= 0x80) return kFlagUtf8;
    return 0;
  }

  static std::string local_header(const Central& entry) {
    std::string out;
    out.reserve(30 + entry.name.size());
    put32(out, 0x04034b50);
    put16(out, entry.version_needed);
    put16(out, entry.flags);
    put16(out, entry.method);
    put16(out, 0);
    put16(out, kDosDate);
    put32(out, 0);  // crc and sizes follow the data (folders have none)
    put32(out, 0);
    put32(out, 0);
    put16(out, static_cast<std::uint16_t>(entry.name.size()));
    put16(out, 0);
    out += entry.name;
    return out;
  }

  Status emit(std::uint64_t& compressed) {
    const std::size_t produced = output_.size() - stream_.avail_out;
    compressed += produced;
    if (compressed > limits_.max_entry_size) return fail("Large file option has not been set");
    return sink_.write(std::string_view(output_.data(), produced));
  }

  Status copy_deflated(int fd, Central& entry) {
    deflateReset(&stream_);
    std::uint64_t compressed = 0;
    std::uint64_t uncompressed = 0;
    uLong crc = crc32(0, nullptr, 0);
    while (true) {
      const ssize_t n = ::read(fd, input_.data(), input_.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail(platform::os_error_text(errno));
      }
      uncompressed += static_cast<std::uint64_t>(n);
      if (uncompressed > limits_.max_entry_size) return fail("Large file option has not been set");
      read_total_ += static_cast<std::uint64_t>(n);
      if (on_bytes_read_ && read_total_ >= next_report_) {
        on_bytes_read_(read_total_);
        next_report_ = read_total_ + kReportEvery;
      }
      crc = crc32(crc, reinterpret_cast<const Bytef*>(input_.data()), static_cast<uInt>(n));
      file_hash_.update(std::string_view(input_.data(), static_cast<std::size_t>(n)));
      stream_.next_in = reinterpret_cast<Bytef*>(input_.data());
      stream_.avail_in = static_cast<uInt>(n);
      const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
      int status = Z_OK;
      do {
        stream_.next_out = reinterpret_cast<Bytef*>(output_.data());
        stream_.avail_out = static_cast<uInt>(output_.size());
        status = deflate(&stream_, flush);
        if (status == Z_STREAM_ERROR) return fail("the compressor failed");
        if (auto written = emit(compressed); !written) return written;
      } while (stream_.avail_out == 0);
      if (flush == Z_FINISH) break;
    }
    last_size_ = uncompressed;
    entry.crc = static_cast<std::uint32_t>(crc);
    entry.compressed = static_cast<std::uint32_t>(compressed);
    entry.uncompressed = static_cast<std::uint32_t>(uncompressed);
    std::string descriptor;
    put32(descriptor, 0x08074b50);
    put32(descriptor, entry.crc);
    put32(descriptor, entry.compressed);
    put32(descriptor, entry.uncompressed);
    return sink_.write(descriptor);
  }

  static constexpr std::uint64_t kReportEvery = 4u << 20;

  ArchiveSink& sink_;
  ZipLimits limits_;
  std::function<void(std::uint64_t)> on_bytes_read_;
  std::uint64_t read_total_ = 0;
  std::uint64_t next_report_ = kReportEvery;
  PackagingLease lease_;
  z_stream& stream_;
  std::string& input_;
  std::string& output_;
  std::vector<Central> central_;
  Sha256 file_hash_;
  std::uint64_t last_size_ = 0;
};

// The entry name of a listed name: UTF-8 text, "\" a separator like "/".
std::string entry_name(std::string_view prefix, std::string_view name) {
  std::string out(prefix);
  out += text::to_valid_utf8(name);
  for (char& c : out)
    if (c == '\\') c = '/';
  const auto first = out.find_first_not_of('/');
  out.erase(0, first == std::string::npos ? out.size() : first);
  return out;
}

struct Level {
  fs::path folder;
  std::string prefix;      // entry name prefix: "" or "db/"
  std::string raw_prefix;  // the same as the folder names it, for the folder's state
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
};

// Whether a path that could not be opened or listed is gone: deleted since its folder was listed.
bool vanished(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace

Result<std::vector<FolderEntry>> list_folder_entries(const fs::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return fail(platform::os_error_text(errno));
  DIR* dir = ::fdopendir(fd.get());
  if (!dir) return fail(platform::os_error_text(errno));
  fd.release();
  std::unique_ptr<DIR, int (*)(DIR*)> owned(dir, ::closedir);
  std::vector<FolderEntry> out;
  while (true) {
    errno = 0;
    const dirent* found = ::readdir(dir);
    if (!found) {
      if (errno != 0) return fail(platform::os_error_text(errno));
      break;
    }
    const std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry{std::string(name), FolderEntry::Kind::file};
    unsigned char type = found->d_type;
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(::dirfd(dir), found->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        entry.kind = FolderEntry::Kind::unreadable;
        out.push_back(std::move(entry));
        continue;
      }
      type = S_ISDIR(info.st_mode)   ? DT_DIR
             : S_ISLNK(info.st_mode) ? DT_LNK
             : S_ISREG(info.st_mode) ? DT_REG
                                     : DT_FIFO;
    }
    if (type == DT_DIR) entry.kind = FolderEntry::Kind::folder;
    else if (type == DT_LNK) entry.kind = FolderEntry::Kind::link;
    else if (type != DT_REG) entry.kind = FolderEntry::Kind::special;
    out.push_back(std::move(entry));
  }
  return out;
}

std::expected<ItemArchive, PackageFailure> package_item(const fs::path& folder, const ItemArchiveOptions& options) {
  const FolderLister list = options.list_folder ? options.list_folder : FolderLister(list_folder_entries);
  ArchiveSink sink(options);
  ItemZipWriter zip(sink, options.limits, options.on_bytes_read, options.buffers);
  std::vector<ArchivedFile> files;
  std::vector<LeftOutFile> left_out;
  std::vector<std::string> changed_while_read;
  FolderState state;
  // A failed write of the archive is the temporary folder's, whatever step it happened in.
  auto failed = [&](std::string text) {
    PackageFailure failure{std::move(text), false, 0};
    if (sink.temp_failure()) {
      failure.temporary_folder = true;
      failure.os_error = sink.temp_failure()->os_error;
    }
    return std::unexpected(std::move(failure));
  };

  auto listed = [&](const fs::path& path) -> Result<std::vector<FolderEntry>> {
    auto entries = list(path);
    if (!entries) return fail(fmt::format("Failed to read directory '{}': {}", path_text(path), entries.error()));
    return entries;
  };

  enum class Read { added, passed_over, failed };
  // One file, read until a reading saw it whole. `error` gets the text of a failure.
  auto add_file = [&](const fs::path& path, std::string name, const std::string& relative,
                      std::string& error) -> Read {
    for (int attempt = 1;; ++attempt) {
      UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
      if (!fd.valid()) {
        const int open_error = errno;
        // Deleted since the listing (or while it was read): not part of the folder any more.
        if (open_error == ENOENT) return Read::passed_over;
        // Swapped for a link since the listing.
        if (open_error == ELOOP) {
          state.add_other(relative, 'l');
          left_out.push_back({std::move(name), "a link"});
          return Read::passed_over;
        }
        error = fmt::format("Failed to open file '{}': {}", path_text(path), platform::os_error_text(open_error));
        return Read::failed;
      }
      struct stat before {};
      if (::fstat(fd.get(), &before) != 0) {
        error = fmt::format("Failed to open file '{}': {}", path_text(path), platform::os_error_text(errno));
        return Read::failed;
      }
      // The listing's type may be stale: what is open now decides.
      if (!S_ISREG(before.st_mode)) {
        state.add_other(relative, S_ISDIR(before.st_mode) ? 'd' : 's');
        left_out.push_back({std::move(name), "not a regular file"});
        return Read::passed_over;
      }
      if (before.st_size > 0 && static_cast<std::uint64_t>(before.st_size) > options.max_file_size) {
        state.add_file(relative, before);
        left_out.push_back({std::move(name), "too large to archive"});
        return Read::passed_over;
      }
      ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
      const auto mark = zip.mark();
      ArchivedFile file{name, 0, 0, {}};
      if (auto added = zip.add_file(name, fd.get(), file); !added) {
        error = std::move(added.error());
        return Read::failed;
      }
      if (options.after_file_read) options.after_file_read(path);
      // Whole only when nothing about the file moved while it was read and the path still names it:
      // a write in place moves its size or times, a save by rename gives the path another inode.
      struct stat after {};
      struct stat named {};
      const bool kept = ::fstat(fd.get(), &after) == 0 && same_file_state(before, after) &&
                        file.size == static_cast<std::uint64_t>(before.st_size);
      const bool named_found = ::lstat(path.c_str(), &named) == 0;
      const bool gone = !named_found && errno == ENOENT;
      if (kept && named_found && named.st_ino == before.st_ino && named.st_dev == before.st_dev) {
        if (before.st_mtim.tv_sec >= 0)
          file.mtime_ms = (static_cast<double>(before.st_mtim.tv_sec) +
                           static_cast<double>(before.st_mtim.tv_nsec) / 1e9) * 1000.0;
        state.add_file(relative, before);
        files.push_back(std::move(file));
        return Read::added;
      }
      if (auto rewound = zip.rewind(mark); !rewound) {
        error = fmt::format("Failed to write file '{}' in zip: {}", name, rewound.error());
        return Read::failed;
      }
      if (gone) return Read::passed_over;
      if (attempt == kFileReadAttempts) {
        changed_while_read.push_back(std::move(name));
        return Read::passed_over;
      }
    }
  };

  auto top = listed(folder);
  if (!top) return failed(std::move(top.error()));
  std::vector<Level> stack;
  stack.push_back({folder, "", "", std::move(*top)});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.entries.size()) {
      stack.pop_back();
      continue;
    }
    const FolderEntry& entry = level.entries[level.next++];
    std::string name = entry_name(level.prefix, entry.name);
    const std::string relative = level.raw_prefix + entry.name;
    // Only the item's own regular files: a link may lead anywhere, and a pipe or a device would
    // be read for as long as it gives bytes.
    if (entry.kind == FolderEntry::Kind::link) {
      state.add_other(relative, 'l');
      left_out.push_back({std::move(name), "a link"});
      continue;
    }
    if (entry.kind == FolderEntry::Kind::special) {
      state.add_other(relative, 's');
      left_out.push_back({std::move(name), "not a regular file"});
      continue;
    }
    if (entry.kind == FolderEntry::Kind::unreadable) {
      left_out.push_back({std::move(name), "its type could not be read"});
      continue;
    }
    const fs::path path = level.folder / entry.name;
    if (entry.kind == FolderEntry::Kind::folder) {
      auto children = listed(path);
      if (!children) {
        if (vanished(path)) continue;
        return failed(std::move(children.error()));
      }
      while (!name.empty() && name.back() == '/') name.pop_back();
      // A name of separators alone adds no entry of its own.
      if (!name.empty()) {
        name += '/';
        if (auto added = zip.add_folder(name); !added) return failed(std::move(added.error()));
      }
      state.add_other(relative, 'd');
      // `level` and `entry` are not used past this point: the push may move them.
      stack.push_back({path, name, relative + "/", std::move(*children)});
      continue;
    }
    // A file whose name reads as a folder (a name ending in "\\") would not come back as a file.
    if (name.empty() || name.back() == '/') {
      struct stat info {};
      if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) state.add_file(relative, info);
      continue;
    }
    std::string error;
    if (add_file(path, std::move(name), relative, error) == Read::failed) return failed(std::move(error));
  }
  if (auto finished = zip.finish(); !finished) return failed(std::move(finished.error()));
  auto archive = sink.finish();
  if (!archive) return failed(std::move(archive.error()));
  archive->files_ = std::move(files);
  archive->left_out_ = std::move(left_out);
  archive->changed_while_read_ = std::move(changed_while_read);
  archive->read_state_ = state;
  return std::move(*archive);
}

Result<ItemArchive> package_item_archive(const fs::path& folder, const ItemArchiveOptions& options) {
  auto packaged = package_item(folder, options);
  if (!packaged) return fail(std::move(packaged.error().text));
  return std::move(*packaged);
}

void remove_leftover_item_archives(const fs::path& temp_dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(temp_folder(temp_dir), ec)) {
    const std::string name = entry.path().filename().native();
    if (name.starts_with(kItemArchiveFilePrefix) && name.ends_with(".zip") && entry.is_regular_file(ec))
      fs::remove(entry.path(), ec);
  }
}

void remove_item_archives_of_killed_runs(const fs::path& temp_dir, fs::file_time_type started) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(temp_folder(temp_dir), ec)) {
    const std::string name = entry.path().filename().native();
    if (!name.starts_with(kItemArchiveFilePrefix) || !name.ends_with(".zip") || !entry.is_regular_file(ec)) continue;
    const auto written = entry.last_write_time(ec);
    if (!ec && written < started) fs::remove(entry.path(), ec);
  }
}

}  // namespace tessaline::backup
