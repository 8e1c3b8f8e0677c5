#include "export/zip_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "platform/os_error.hpp"
#include "support/ids.hpp"
#include "support/log.hpp"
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

}  // namespace

// One archive: its temporary file, one deflate state and two fixed buffers serve every entry.
struct ZipWriter::State {
  fs::path destination;
  std::string temporary;
  LeftoverRecords::Record record;  // dropped only after the temporary file is gone
  UniqueFd fd;
  z_stream stream{};
  bool stream_ready = false;
  std::vector<unsigned char> input = std::vector<unsigned char>(kReadBlock);
  std::vector<unsigned char> output = std::vector<unsigned char>(kWriteBlock);
  std::size_t buffered = 0;       // bytes of `output` not yet written
  std::uint64_t flushed = 0;      // bytes of the archive already in the file
  std::string directory;          // the central directory, built as entries are added
  std::unordered_set<std::string> names;
  std::size_t entries = 0;
  bool needs_zip64 = false;
  std::optional<std::string> write_error;  // the writer's own failure, told by finish()

  ~State() {
    if (stream_ready) deflateEnd(&stream);
    if (fd.valid()) {
      fd.close();
      ::unlink(temporary.c_str());
    }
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
};

ZipWriter::ZipWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

ZipWriter::~ZipWriter() = default;

Result<std::unique_ptr<ZipWriter>> ZipWriter::create(const fs::path& destination, const LeftoverRecords* records) {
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
  if (deflateInit2(&state->stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return fail("the compressor could not start");
  state->stream_ready = true;
  return std::unique_ptr<ZipWriter>(new ZipWriter(std::move(state)));
}

Status ZipWriter::add_file(std::string_view entry_name, const fs::path& file, std::uintmax_t size) {
  State& s = *state_;
  const std::string name(entry_name);
  if (size > kLargestEntry)
    return fail(fmt::format("Failed to write contents of {} to zip: {}", name,
                            "the file is too large for an archive without ZIP64"));
  if (name.size() > 0xFFFF)
    return fail(fmt::format("Failed to write zip header for {}: {}", name, "the name is too long"));
  // After a failed write the archive is lost; finish() tells why.
  if (s.write_error) return ok();
  // Two files whose names read the same once made valid text cannot both be kept.
  if (!s.names.insert(name).second)
    return fail(fmt::format("Failed to write zip header for {}: {}", name, "File already exists"));

  // The walk chose a regular file; one swapped for a link or a pipe since is refused, never followed.
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat status {};
  if (fd.valid() && (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))) {
    fd = UniqueFd(-1);
    errno = EINVAL;
  }
  if (!fd.valid()) return fail(fmt::format("Failed to open file {}: {}", file.string(), platform::os_error_text(errno)));
  (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  const std::uint64_t header = s.offset();
  const std::uint16_t flags = name_flags(name);
  std::string local;
  local.reserve(30 + name.size());
  put32(local, 0x04034b50);
  put16(local, kVersionDeflate);
  put16(local, flags);
  put16(local, 8);
  put16(local, kDosTime);
  put16(local, kDosDate);
  put32(local, 0);  // CRC and sizes, written once the data is through
  put32(local, 0);
  put32(local, 0);
  put16(local, static_cast<std::uint16_t>(name.size()));
  put16(local, 0);
  local += name;
  if (!s.append(local)) return ok();

  deflateReset(&s.stream);
  uLong crc = crc32(0, nullptr, 0);
  std::uint64_t read_total = 0;
  const std::uint64_t data_start = s.offset();
  bool at_end = false;
  while (!at_end) {
    ssize_t got = ::read(fd.get(), s.input.data(), s.input.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(read_error(file, errno));
    }
    at_end = got == 0;
    read_total += static_cast<std::uint64_t>(got);
    if (read_total > kLargestEntry) return fail(read_error(file, EFBIG));
    crc = crc32(crc, s.input.data(), static_cast<uInt>(got));
    s.stream.next_in = s.input.data();
    s.stream.avail_in = static_cast<uInt>(got);
    const int flush = at_end ? Z_FINISH : Z_NO_FLUSH;
    while (true) {
      if (s.buffered == s.output.size() && !s.flush_output()) return ok();
      s.stream.next_out = s.output.data() + s.buffered;
      s.stream.avail_out = static_cast<uInt>(s.output.size() - s.buffered);
      const int result = deflate(&s.stream, flush);
      s.buffered = s.output.size() - s.stream.avail_out;
      if (result == Z_STREAM_END) break;
      if (result != Z_OK && result != Z_BUF_ERROR) {
        s.write_error = "the compressor failed";
        return ok();
      }
      if (flush == Z_NO_FLUSH && s.stream.avail_in == 0) break;
    }
  }
  const std::uint64_t compressed = s.offset() - data_start;
  if (compressed > kMax32) return fail(read_error(file, EFBIG));
  if (!s.patch_header(header, static_cast<std::uint32_t>(crc), static_cast<std::uint32_t>(compressed),
                      static_cast<std::uint32_t>(read_total)))
    return ok();

  const bool far = header >= kMax32;
  s.needs_zip64 = s.needs_zip64 || far;
  std::string& d = s.directory;
  put32(d, 0x02014b50);
  put16(d, kMadeByUnix);
  put16(d, far ? kVersionZip64 : kVersionDeflate);
  put16(d, flags);
  put16(d, 8);
  put16(d, kDosTime);
  put16(d, kDosDate);
  put32(d, static_cast<std::uint32_t>(crc));
  put32(d, static_cast<std::uint32_t>(compressed));
  put32(d, static_cast<std::uint32_t>(read_total));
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
  ++s.entries;
  return ok();
}

std::expected<void, ZipWriter::FinishError> ZipWriter::finish() {
  State& s = *state_;
  auto failed = [&]() { return std::unexpected(FinishError{*s.write_error, false}); };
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
