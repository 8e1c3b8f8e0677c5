#include "export/zip_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "platform/os_error.hpp"
#include "support/ids.hpp"
#include "support/log.hpp"
#include "support/processors.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::exports {
namespace fs = std::filesystem;

namespace {

// 1980-01-01 00:00:00 in MS-DOS form: the same for every entry, whatever the file's own time.
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr std::uint32_t kUnixFileAttributes = (S_IFREG | 0644u) << 16;
constexpr std::uint16_t kMadeByUnix = (3 << 8) | 63;
constexpr std::uint16_t kVersionDeflate = 20;
constexpr std::uint16_t kVersionZip64 = 45;
constexpr std::uint16_t kFlagUtf8 = 1 << 11;
// Deflate's usual level, as the standard zip tools use it.
constexpr int kDeflateLevel = 6;
// Above this an entry would need ZIP64 sizes.
constexpr std::uintmax_t kLargestEntry = 4'293'656'963u;
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;
// Files are read and the archive written in large blocks: a few system calls per megabyte.
constexpr std::size_t kReadBlock = 256 * 1024;
constexpr std::size_t kWriteBlock = 1024 * 1024;

std::string read_error(const fs::path& file, int error) {
  return fmt::format("Failed to read file {}: {}", file.string(), platform::os_error_text(error));
}

void put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}
void put32(std::string& out, std::uint32_t value) {
  put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(value >> 16));
}
void put64(std::string& out, std::uint64_t value) {
  put32(out, static_cast<std::uint32_t>(value & kMax32));
  put32(out, static_cast<std::uint32_t>(value >> 32));
}
void store32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint16_t name_flags(std::string_view name) {
  for (unsigned char c : name)
    if (c >= 0x80) return kFlagUtf8;
  return 0;
}

int write_bytes(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return 0;
}

// Six characters of the set mkstemp uses.
std::string temporary_suffix() {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (unsigned char byte : random_bytes(6)) suffix += kLetters[byte % kLetters.size()];
  return suffix;
}

// The local header of an entry; its CRC and sizes are zero while they are not yet known.
std::string local_header(std::string_view name, std::uint16_t flags, std::uint32_t crc, std::uint32_t compressed,
                         std::uint32_t size) {
  std::string local;
  local.reserve(30 + name.size());
  put32(local, 0x04034b50);
  put16(local, kVersionDeflate);
  put16(local, flags);
  put16(local, 8);
  put16(local, kDosTime);
  put16(local, kDosDate);
  put32(local, crc);
  put32(local, compressed);
  put32(local, size);
  put16(local, static_cast<std::uint16_t>(name.size()));
  put16(local, 0);
  local += name;
  return local;
}

// A deflate state and a read buffer, made once per worker and reset for each entry.
struct Compressor {
  z_stream stream{};
  bool ready = false;
  std::vector<unsigned char> input = std::vector<unsigned char>(kReadBlock);
  std::vector<unsigned char> output = std::vector<unsigned char>(kReadBlock);
  Compressor() { ready = deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~Compressor() {
    if (ready) deflateEnd(&stream);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
};

// A file waiting for a worker; `order` is its place in the archive.
struct Job {
  std::uint64_t order = 0;
  std::string name;
  fs::path file;
};

// An entry compressed before its turn, held until the entries before it are in the archive.
struct Deflated {
  std::string name;
  std::string data;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  std::optional<std::string> error;  // a complete message
};

}  // namespace

// One archive: its temporary file and the entries on their way into it. Entries are compressed by
// several workers at once, each entry whole by one worker, and go into the archive in the order
// they were added. Only the worker whose entry is next (its "turn") writes to the file; the others
// hold what they compressed, each at most kHeldPerEntry before it waits for its turn, and they
// take no new entry while kHeldReady bytes of finished entries wait. Each entry is one Deflate
// stream from a reset state, so the archive is the same byte for byte whatever the workers.
struct ZipWriter::State {
  static constexpr std::size_t kHeldPerEntry = 4 * 1024 * 1024;
  static constexpr std::size_t kHeldReady = 32 * 1024 * 1024;
  static constexpr std::size_t kQueued = 256;

  fs::path destination;
  std::string temporary;
  LeftoverRecords::Record record;  // dropped only after the temporary file is gone
  UniqueFd fd;
  // Written only by the entry whose turn it is, or by the caller once every worker has ended.
  std::vector<unsigned char> output = std::vector<unsigned char>(kWriteBlock);
  std::size_t buffered = 0;       // bytes of `output` not yet written
  std::uint64_t flushed = 0;      // bytes of the archive already in the file
  std::string directory;          // the central directory, built as entries are added
  std::size_t entries = 0;
  bool needs_zip64 = false;
  std::optional<std::string> write_error;  // the writer's own failure, told by finish()
  // The caller's thread only.
  std::unordered_set<std::string> names;
  std::uint64_t added = 0;
  // One per worker; with a single one, entries are compressed on the caller's thread as they are added.
  std::vector<std::unique_ptr<Compressor>> compressors;

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> queue;
  std::atomic<std::uint64_t> turn = 0;
  std::map<std::uint64_t, Deflated> finished;  // compressed before their turn
  std::size_t held = 0;                        // bytes in `finished`
  std::atomic<bool> stopped = false;           // the archive is lost: nothing more goes in
  std::optional<std::string> entry_error;      // the first entry that failed, in archive order
  bool closing = false;
  std::vector<std::jthread> workers;

  ~State() {
    end_workers(true);
    if (fd.valid()) {
      fd.close();
      ::unlink(temporary.c_str());
    }
  }

  void end_workers(bool abandon) {
    {
      std::lock_guard lock(mutex);
      closing = true;
      if (abandon) stopped = true;
    }
    changed.notify_all();
    workers.clear();
  }

  // The archive cannot be completed: `message` is the first failed entry's, or none when the
  // write itself failed (write_error holds why).
  void stop(std::optional<std::string> message) {
    {
      std::lock_guard lock(mutex);
      if (message && !entry_error) entry_error = std::move(message);
      stopped = true;
    }
    changed.notify_all();
  }

  std::uint64_t offset() const { return flushed + buffered; }

  bool flush_output() {
    if (buffered == 0) return true;
    if (int error = write_bytes(fd.get(), output.data(), buffered); error != 0) {
      write_error = platform::os_error_text(error);
      return false;
    }
    flushed += buffered;
    buffered = 0;
    return true;
  }

  bool append(std::string_view bytes) {
    while (!bytes.empty()) {
      if (buffered == output.size() && !flush_output()) return false;
      std::size_t room = std::min(output.size() - buffered, bytes.size());
      std::memcpy(output.data() + buffered, bytes.data(), room);
      buffered += room;
      bytes.remove_prefix(room);
    }
    return true;
  }

  // Writes the entry's CRC and sizes into its local header: in the buffer while it is still
  // there, else in the file.
  bool patch_header(std::uint64_t header, std::uint32_t crc, std::uint32_t compressed, std::uint32_t size) {
    unsigned char fields[12];
    store32(fields, crc);
    store32(fields + 4, compressed);
    store32(fields + 8, size);
    const std::uint64_t at = header + 14;
    if (at >= flushed) {
      std::memcpy(output.data() + (at - flushed), fields, sizeof fields);
      return true;
    }
    for (std::size_t done = 0; done < sizeof fields;) {
      ssize_t wrote = ::pwrite(fd.get(), fields + done, sizeof fields - done, static_cast<off_t>(at + done));
      if (wrote < 0) {
        if (errno == EINTR) continue;
        write_error = platform::os_error_text(errno);
        return false;
      }
      done += static_cast<std::size_t>(wrote);
    }
    return true;
  }

  void add_directory_record(std::string_view name, std::uint64_t header, std::uint32_t crc, std::uint64_t compressed,
                            std::uint64_t size) {
    const bool far = header >= kMax32;
    needs_zip64 = needs_zip64 || far;
    std::string& d = directory;
    put32(d, 0x02014b50);
    put16(d, kMadeByUnix);
    put16(d, far ? kVersionZip64 : kVersionDeflate);
    put16(d, name_flags(name));
    put16(d, 8);
    put16(d, kDosTime);
    put16(d, kDosDate);
    put32(d, crc);
    put32(d, static_cast<std::uint32_t>(compressed));
    put32(d, static_cast<std::uint32_t>(size));
    put16(d, static_cast<std::uint16_t>(name.size()));
    put16(d, far ? 12 : 0);  // extra
    put16(d, 0);             // comment
    put16(d, 0);             // disk
    put16(d, 0);             // internal attributes
    put32(d, kUnixFileAttributes);
    put32(d, far ? static_cast<std::uint32_t>(kMax32) : static_cast<std::uint32_t>(header));
    d += name;
    if (far) {
      // ZIP64 extra field: only the local header's offset does not fit.
      put16(d, 1);
      put16(d, 8);
      put64(d, header);
    }
    ++entries;
  }

  // An entry compressed before its turn goes into the archive whole; false when the archive is lost.
  bool write_finished(const Deflated& entry) {
    if (entry.error) {
      stop(entry.error);
      return false;
    }
    const std::uint64_t header = offset();
    const bool written = append(local_header(entry.name, name_flags(entry.name), entry.crc,
                                             static_cast<std::uint32_t>(entry.data.size()),
                                             static_cast<std::uint32_t>(entry.size))) &&
                         append(entry.data);
    if (!written) {
      stop(std::nullopt);
      return false;
    }
    add_directory_record(entry.name, header, entry.crc, entry.data.size(), entry.size);
    return true;
  }

  // The entry `done` is in the archive: the turn passes on, through every entry after it that is
  // already compressed.
  void pass_turn(std::uint64_t done) {
    std::unique_lock lock(mutex);
    for (std::uint64_t next = done + 1;; ++next) {
      turn = next;
      auto it = finished.find(next);
      if (it == finished.end() || stopped) break;
      Deflated entry = std::move(it->second);
      finished.erase(it);
      held -= entry.data.size();
      lock.unlock();
      const bool written = write_finished(entry);
      lock.lock();
      if (!written) break;
    }
    lock.unlock();
    changed.notify_all();
  }

  // Compresses one file. While it is not the entry's turn the output is held; once it is, what was
  // held and all that follows goes straight into the archive.
  void compress(const Job& job, Compressor& c) {
    Deflated entry{job.name};
    bool streaming = false;
    std::uint64_t header = 0, data_start = 0;
    bool lost = false;  // the archive failed while this entry was written
    auto start_streaming = [&] {
      header = offset();
      data_start = header + 30 + job.name.size();
      streaming = true;
      if (!append(local_header(job.name, name_flags(job.name), 0, 0, 0)) || !append(entry.data)) return false;
      entry.data = std::string();
      return true;
    };
    // After each piece of output: take the turn when it has come, or wait for it once the held
    // output is large.
    auto settle_output = [&] {
      if (streaming) return true;
      if (turn == job.order) return start_streaming();
      if (entry.data.size() < kHeldPerEntry) return true;
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return turn == job.order || stopped; });
      if (stopped) return false;
      lock.unlock();
      return start_streaming();
    };
    auto fail_entry = [&](std::string message) {
      entry.error = std::move(message);
      entry.data = std::string();
    };

    if (turn == job.order && !start_streaming()) lost = true;
    // The walk chose a regular file; one swapped for a link or a pipe since is refused, never followed.
    UniqueFd file(::open(job.file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat status {};
    if (file.valid() && (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))) {
      file = UniqueFd(-1);
      errno = EINVAL;
    }
    if (!lost && !file.valid())
      fail_entry(fmt::format("Failed to open file {}: {}", job.file.string(), platform::os_error_text(errno)));
    if (!lost && !entry.error) {
      (void)::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
      deflateReset(&c.stream);
      uLong crc = crc32(0, nullptr, 0);
      std::uint64_t read_total = 0;
      bool at_end = false;
      while (!at_end && !lost && !entry.error) {
        if (stopped) {
          lost = true;
          break;
        }
        ssize_t got = ::read(file.get(), c.input.data(), c.input.size());
        if (got < 0) {
          if (errno == EINTR) continue;
          fail_entry(read_error(job.file, errno));
          break;
        }
        at_end = got == 0;
        read_total += static_cast<std::uint64_t>(got);
        if (read_total > kLargestEntry) {
          fail_entry(read_error(job.file, EFBIG));
          break;
        }
        crc = crc32(crc, c.input.data(), static_cast<uInt>(got));
        c.stream.next_in = c.input.data();
        c.stream.avail_in = static_cast<uInt>(got);
        const int flush = at_end ? Z_FINISH : Z_NO_FLUSH;
        while (true) {
          // Straight into the archive's buffer when it is this entry's turn, else into our own.
          if (streaming && buffered == output.size() && !flush_output()) {
            lost = true;
            break;
          }
          unsigned char* out = streaming ? output.data() + buffered : c.output.data();
          const std::size_t room = streaming ? output.size() - buffered : c.output.size();
          c.stream.next_out = out;
          c.stream.avail_out = static_cast<uInt>(room);
          const int result = deflate(&c.stream, flush);
          const std::size_t produced = room - c.stream.avail_out;
          if (streaming) buffered += produced;
          else entry.data.append(reinterpret_cast<const char*>(out), produced);
          if (result != Z_STREAM_END && result != Z_OK && result != Z_BUF_ERROR) {
            fail_entry(fmt::format("Failed to write contents of {} to zip: {}", job.name, "the compressor failed"));
            break;
          }
          if (!settle_output()) {
            lost = true;
            break;
          }
          if (result == Z_STREAM_END) break;
          if (flush == Z_NO_FLUSH && c.stream.avail_in == 0) break;
        }
      }
      entry.crc = static_cast<std::uint32_t>(crc);
      entry.size = read_total;
      const std::uint64_t compressed = streaming ? offset() - data_start : entry.data.size();
      if (!lost && !entry.error && compressed > kMax32) fail_entry(read_error(job.file, EFBIG));
      if (!lost && !entry.error && streaming) {
        if (!patch_header(header, entry.crc, static_cast<std::uint32_t>(compressed),
                          static_cast<std::uint32_t>(read_total)))
          lost = true;
        else
          add_directory_record(job.name, header, entry.crc, compressed, read_total);
      }
    }

    if (lost) {
      // A failed write (write_error tells why), or the archive stopped by an earlier entry.
      stop(std::nullopt);
      return;
    }
    if (streaming) {
      // The turn is ours: an error here is the first in the archive's order.
      if (entry.error) return stop(std::move(entry.error));
      return pass_turn(job.order);
    }
    {
      std::unique_lock lock(mutex);
      if (turn != job.order) {
        held += entry.data.size();
        finished.emplace(job.order, std::move(entry));
        return;
      }
    }
    // The turn came while the last output was made.
    if (write_finished(entry)) pass_turn(job.order);
  }

  void work(Compressor& compressor) {
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [&] {
        return stopped || (closing && queue.empty()) ||
               (!queue.empty() && (held < kHeldReady || queue.front().order == turn));
      });
      if (stopped || queue.empty()) return;
      Job job = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      changed.notify_all();
      try {
        compress(job, compressor);
      } catch (const std::exception& error) {
        // Out of memory while holding output: the archive is lost, the program is not.
        stop(fmt::format("Failed to write contents of {} to zip: {}", job.name, error.what()));
      }
      lock.lock();
    }
  }
};

ZipWriter::ZipWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

ZipWriter::~ZipWriter() = default;

Result<std::unique_ptr<ZipWriter>> ZipWriter::create(const fs::path& destination, const LeftoverRecords* records,
                                                     std::size_t workers) {
  struct stat folder {};
  fs::path parent = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
  if (::stat(parent.c_str(), &folder) != 0) return fail(platform::os_error_text(errno));
  if (!S_ISDIR(folder.st_mode)) return fail(platform::os_error_text(ENOTDIR));
  struct stat existing {};
  if (::stat(destination.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
    return fail(platform::os_error_text(EISDIR));

  auto state = std::make_unique<State>();
  state->destination = destination;
  // The archive grows in a temporary sibling that replaces the destination only when complete.
  // Its name is chosen here rather than by mkstemp so that it can be recorded before it exists.
  const std::string prefix = "." + destination.filename().string() + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    state->temporary = (parent / (prefix + temporary_suffix())).string();
    if (records) {
      auto recorded = records->record(state->temporary);
      // The archive matters more than its record: without one it is still written.
      if (recorded) state->record = std::move(*recorded);
      else log_line("[export] warning: could not record " + state->temporary + ": " + recorded.error());
    }
    state->fd = UniqueFd(::open(state->temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (state->fd.valid()) break;
    const int error = errno;
    // The name is someone else's file: its record must not outlive this attempt.
    state->record.release();
    if (error != EEXIST) return fail(platform::os_error_text(error));
  }
  if (!state->fd.valid()) return fail(platform::os_error_text(EEXIST));
  // Owner-only while it is written; shared like any other file once it is an archive.
  if (::fchmod(state->fd.get(), 0644) != 0) return fail(platform::os_error_text(errno));
  if (workers == 0) workers = usable_processors();
  for (std::size_t i = 0; i < std::max<std::size_t>(workers, 1); ++i) {
    state->compressors.push_back(std::make_unique<Compressor>());
    if (!state->compressors.back()->ready) return fail("the compressor could not start");
  }
  if (workers > 1) {
    State* shared = state.get();
    for (auto& compressor : state->compressors)
      state->workers.emplace_back([shared, c = compressor.get()] { shared->work(*c); });
  }
  return std::unique_ptr<ZipWriter>(new ZipWriter(std::move(state)));
}

Status ZipWriter::add_file(std::string_view entry_name, const fs::path& file, std::uintmax_t size) {
  State& s = *state_;
  std::string name(entry_name);
  if (size > kLargestEntry)
    return fail(fmt::format("Failed to write contents of {} to zip: {}", name,
                            "the file is too large for an archive without ZIP64"));
  if (name.size() > 0xFFFF)
    return fail(fmt::format("Failed to write zip header for {}: {}", name, "the name is too long"));
  {
    std::unique_lock lock(s.mutex);
    // An entry before this one failed: the walk can stop.
    if (s.entry_error) return fail(*s.entry_error);
    // After a failed write the archive is lost; finish() tells why.
    if (s.stopped) return ok();
  }
  // Two files whose names read the same once made valid text cannot both be kept.
  if (!s.names.insert(name).second)
    return fail(fmt::format("Failed to write zip header for {}: {}", name, "File already exists"));

  Job job{s.added++, std::move(name), file};
  if (s.workers.empty()) {
    s.compress(job, *s.compressors.front());
    std::lock_guard lock(s.mutex);
    if (s.entry_error) return fail(*s.entry_error);
    return ok();
  }
  std::unique_lock lock(s.mutex);
  s.changed.wait(lock, [&] { return s.queue.size() < State::kQueued || s.stopped; });
  if (s.entry_error) return fail(*s.entry_error);
  if (s.stopped) return ok();
  s.queue.push_back(std::move(job));
  lock.unlock();
  s.changed.notify_all();
  return ok();
}

Status ZipWriter::settle() {
  State& s = *state_;
  s.end_workers(false);
  if (s.entry_error) return fail(*s.entry_error);
  return ok();
}

std::expected<void, ZipWriter::FinishError> ZipWriter::finish() {
  State& s = *state_;
  auto failed = [&]() { return std::unexpected(FinishError{*s.write_error, false}); };
  if (auto settled = settle(); !settled) return std::unexpected(FinishError{settled.error(), true});
  if (s.write_error) return failed();
  const std::uint64_t directory_offset = s.offset();
  if (!s.append(s.directory)) return failed();
  const std::uint64_t directory_size = s.directory.size();
  const bool zip64 = s.needs_zip64 || s.entries >= 0xFFFF || directory_offset >= kMax32 || directory_size >= kMax32;
  std::string end;
  if (zip64) {
    // An archive past the classic limits ends with the ZIP64 records that readers look for.
    const std::uint64_t record = s.offset();
    put32(end, 0x06064b50);
    put64(end, 44);
    put16(end, kMadeByUnix);
    put16(end, kVersionZip64);
    put32(end, 0);
    put32(end, 0);
    put64(end, s.entries);
    put64(end, s.entries);
    put64(end, directory_size);
    put64(end, directory_offset);
    put32(end, 0x07064b50);
    put32(end, 0);
    put64(end, record);
    put32(end, 1);
  }
  const auto count16 = static_cast<std::uint16_t>(zip64 && s.entries >= 0xFFFF ? 0xFFFF : s.entries);
  put32(end, 0x06054b50);
  put16(end, 0);
  put16(end, 0);
  put16(end, count16);
  put16(end, count16);
  put32(end, directory_size >= kMax32 ? static_cast<std::uint32_t>(kMax32) : static_cast<std::uint32_t>(directory_size));
  put32(end, directory_offset >= kMax32 ? static_cast<std::uint32_t>(kMax32) : static_cast<std::uint32_t>(directory_offset));
  put16(end, 0);
  if (!s.append(end) || !s.flush_output()) return failed();
  if (int closed = s.fd.close(); closed != 0) {
    ::unlink(s.temporary.c_str());
    s.write_error = platform::os_error_text(closed);
    return failed();
  }
  if (::rename(s.temporary.c_str(), s.destination.c_str()) != 0) {
    s.write_error = platform::os_error_text(errno);
    ::unlink(s.temporary.c_str());
    return failed();
  }
  s.record.release();
  return {};
}

}  // namespace tessaline::exports
