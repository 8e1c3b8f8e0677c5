#include "support/leftover_records.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/os_error.hpp"
#include "support/encoding.hpp"
#include "support/file_store.hpp"
#include "support/ids.hpp"
#include "support/unique_fd.hpp"

namespace tessaline {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRecordSuffix = ".path";
// A record holds one path; anything longer is not one of ours.
constexpr std::uint64_t kRecordLimit = 64 * 1024;

// A regular file (not a link) whose name starts with a dot: the only kind of temporary file
// these records are made for.
bool removable(const fs::path& file) {
  const std::string name = file.filename().string();
  if (!file.is_absolute() || name.size() < 2 || name[0] != '.') return false;
  struct stat status {};
  return ::lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

LeftoverRecords::Record& LeftoverRecords::Record::operator=(Record&& other) noexcept {
  if (this != &other) {
    release();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

void LeftoverRecords::Record::release() {
  if (path_.empty()) return;
  ::unlink(path_.c_str());
  path_.clear();
}

Result<LeftoverRecords::Record> LeftoverRecords::record(const fs::path& file) const {
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error) return fail(platform::os_error_text(error.value()));
  const fs::path absolute = fs::absolute(file, error);
  if (error) return fail(platform::os_error_text(error.value()));
  const fs::path path = folder_ / (encoding::to_hex(random_bytes(8)) + std::string(kRecordSuffix));
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) return fail(platform::os_error_text(errno));
  Record record(path);
  if (int failed = write_all(fd.get(), absolute.native()); failed != 0) return fail(platform::os_error_text(failed));
  if (int failed = fd.close(); failed != 0) return fail(platform::os_error_text(failed));
  return record;
}

void LeftoverRecords::remove_leftovers(fs::file_time_type started) const {
  std::error_code error;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const fs::path path = it->path();
    if (path.extension() != kRecordSuffix) continue;
    std::error_code entry_error;
    if (!it->is_regular_file(entry_error) || it->is_symlink(entry_error)) continue;
    const auto written = fs::last_write_time(path, entry_error);
    // A record of this run belongs to a file still being written.
    if (entry_error || written >= started) continue;
    auto read = read_regular_file(path, kRecordLimit);
    if (read.error == 0 && !read.bytes.empty()) {
      const fs::path file(read.bytes);
      if (removable(file)) ::unlink(file.c_str());
    }
    ::unlink(path.c_str());
  }
}

}  // namespace tessaline
