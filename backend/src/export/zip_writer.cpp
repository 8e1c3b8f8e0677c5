#include "export/zip_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "platform/os_error.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::exports {
namespace fs = std::filesystem;

namespace {

// 1980-01-01 00:00:00 in MS-DOS form: the same for every entry, whatever the file's own time.
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint32_t kUnixFileAttributes = (S_IFREG | 0644u) << 16;
// Deflate's usual level, as the standard zip tools use it.
constexpr zip_uint32_t kDeflateLevel = 6;
// Above this the writer would need ZIP64 records for the entry.
constexpr std::uintmax_t kLargestEntry = 4'293'656'963u;

std::string read_error(const fs::path& file, int error) {
  return fmt::format("Failed to read file {}: {}", file.string(), platform::os_error_text(error));
}

}  // namespace

// What the whole archive shares: the first failure a file source met tells why writing ended.
struct ZipWriter::State {
  fs::path destination;
  zip_t* archive = nullptr;
  std::size_t entries = 0;
  std::optional<std::string> source_error;
};

namespace {

// A file's bytes, read whole when the archive writes its entry and released right after, so
// that only one file at a time is held in memory.
struct FileSource {
  ZipWriter::State* state;
  fs::path path;
  zip_uint64_t size;
  std::string data;
  std::size_t position = 0;
  zip_error_t error;
};

bool load(FileSource& source) {
  // The walk chose a regular file; one swapped for a link or a pipe since is refused, never followed.
  UniqueFd fd(::open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat status {};
  if (fd.get() >= 0 && (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))) {
    fd = UniqueFd(-1);
    errno = EINVAL;
  }
  if (fd.get() < 0) {
    int error = errno;
    source.state->source_error =
        fmt::format("Failed to open file {}: {}", source.path.string(), platform::os_error_text(error));
    zip_error_set(&source.error, ZIP_ER_OPEN, error);
    return false;
  }
  std::string data;
  data.reserve(static_cast<std::size_t>(source.size));
  char buffer[1 << 16];
  while (true) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      source.state->source_error = read_error(source.path, error);
      zip_error_set(&source.error, ZIP_ER_READ, error);
      return false;
    }
    if (got == 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
    if (data.size() > kLargestEntry) {
      source.state->source_error = read_error(source.path, EFBIG);
      zip_error_set(&source.error, ZIP_ER_READ, EFBIG);
      return false;
    }
  }
  source.data = std::move(data);
  source.position = 0;
  return true;
}

zip_int64_t file_source_callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<FileSource*>(user);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      return load(*source) ? 0 : -1;
    case ZIP_SOURCE_READ: {
      std::size_t left = source->data.size() - source->position;
      std::size_t count = length < left ? static_cast<std::size_t>(length) : left;
      std::memcpy(data, source->data.data() + source->position, count);
      source->position += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
      std::string().swap(source->data);
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      // The size decides the entry's headers; telling it keeps them free of ZIP64 fields.
      stat->size = source->size;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&source->error);
      delete source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// The writer does not write archives without entries, so an empty one (just the end record) is
// written here, through a temporary sibling like every other archive.
Status write_empty_archive(const fs::path& destination) {
  static constexpr char kEndRecord[22] = {'P', 'K', 5, 6};
  std::string name = ".";
  name += destination.filename().string();
  name += ".XXXXXX";
  std::string pattern = (destination.parent_path() / name).string();
  UniqueFd fd(::mkstemp(pattern.data()));
  if (fd.get() < 0) return fail(platform::os_error_text(errno));
  int error = 0;
  // Shared like any other archive (mkstemp made it owner-only).
  if (::fchmod(fd.get(), 0644) != 0 ||
      ::write(fd.get(), kEndRecord, sizeof kEndRecord) != static_cast<ssize_t>(sizeof kEndRecord) ||
      ::fsync(fd.get()) != 0)
    error = errno;
  if (int closed = fd.close(); error == 0) error = closed;
  if (error == 0 && ::rename(pattern.c_str(), destination.c_str()) != 0) error = errno;
  if (error == 0) return ok();
  ::unlink(pattern.c_str());
  return fail(platform::os_error_text(error));
}

}  // namespace

ZipWriter::ZipWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

ZipWriter::~ZipWriter() {
  if (state_ && state_->archive) zip_discard(state_->archive);
}

Result<std::unique_ptr<ZipWriter>> ZipWriter::create(const fs::path& destination) {
  // The archive is created only when it is finished; ask now whether it can be, so that a
  // destination that cannot be written fails before any work.
  struct stat folder {};
  fs::path parent = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
  if (::stat(parent.c_str(), &folder) != 0) return fail(platform::os_error_text(errno));
  if (!S_ISDIR(folder.st_mode)) return fail(platform::os_error_text(ENOTDIR));
  struct stat existing {};
  if (::stat(destination.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
    return fail(platform::os_error_text(EISDIR));

  int error = 0;
  zip_t* archive = zip_open(destination.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    zip_error_t reason;
    zip_error_init_with_code(&reason, error);
    std::string text = zip_error_strerror(&reason);
    zip_error_fini(&reason);
    return fail(text);
  }
  auto state = std::make_unique<State>();
  state->destination = destination;
  state->archive = archive;
  return std::unique_ptr<ZipWriter>(new ZipWriter(std::move(state)));
}

Status ZipWriter::add_file(std::string_view entry_name, const fs::path& file, std::uintmax_t size) {
  std::string name(entry_name);
  if (size > kLargestEntry)
    return fail(fmt::format("Failed to write contents of {} to zip: {}", name,
                            "the file is too large for an archive without ZIP64"));
  auto* source = new FileSource{state_.get(), file, size, {}, 0, {}};
  zip_error_init(&source->error);
  zip_source_t* zip_source = zip_source_function(state_->archive, file_source_callback, source);
  if (zip_source == nullptr) {
    zip_error_fini(&source->error);
    delete source;
    return fail(fmt::format("Failed to write zip header for {}: {}", name, zip_strerror(state_->archive)));
  }
  zip_int64_t index = zip_file_add(state_->archive, name.c_str(), zip_source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    std::string reason = zip_strerror(state_->archive);
    zip_source_free(zip_source);
    return fail(fmt::format("Failed to write zip header for {}: {}", name, reason));
  }
  auto at = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(state_->archive, at, ZIP_CM_DEFLATE, kDeflateLevel) != 0 ||
      zip_file_set_dostime(state_->archive, at, kDosTime, kDosDate, 0) != 0 ||
      zip_file_set_external_attributes(state_->archive, at, 0, ZIP_OPSYS_UNIX, kUnixFileAttributes) != 0)
    return fail(fmt::format("Failed to write zip header for {}: {}", name, zip_strerror(state_->archive)));
  ++state_->entries;
  return ok();
}

std::expected<void, ZipWriter::FinishError> ZipWriter::finish() {
  zip_t* archive = std::exchange(state_->archive, nullptr);
  if (state_->entries == 0) {
    zip_discard(archive);
    if (auto written = write_empty_archive(state_->destination); !written)
      return std::unexpected(FinishError{written.error(), false});
    return {};
  }
  if (zip_close(archive) == 0) return {};
  // The writer removed its temporary file; the destination is as it was.
  std::string reason = zip_strerror(archive);
  zip_discard(archive);
  if (state_->source_error) return std::unexpected(FinishError{*state_->source_error, true});
  return std::unexpected(FinishError{reason, false});
}

}  // namespace tessaline::exports
