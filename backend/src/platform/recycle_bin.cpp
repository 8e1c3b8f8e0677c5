#include "platform/recycle_bin.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include <fmt/format.h>

#include "platform/known_folders.hpp"
#include "platform/os_error.hpp"

namespace tessaline::platform {
namespace fs = std::filesystem;
namespace {

Status errno_status() { return fail(os_error_text(errno)); }

Status ensure_trash_dirs(const fs::path& trash) {
  std::error_code ec;
  fs::create_directories(trash.parent_path(), ec);
  for (const fs::path& dir : {trash, trash / "files", trash / "info"}) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errno_status();
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return errno_status();
    if (!S_ISDIR(st.st_mode)) return fail(fmt::format("{} is not a folder", dir.string()));
  }
  return ok();
}

std::optional<dev_t> device_of(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_dev;
}

// The topmost folder above path on the same file system.
fs::path mount_top(const fs::path& path) {
  fs::path top = path.parent_path();
  auto dev = device_of(top);
  while (dev && top.has_relative_path()) {
    fs::path up = top.parent_path();
    if (device_of(up) != dev) break;
    top = up;
  }
  return top;
}

// The trash folder of a mount: .Trash/<uid> when the administrator prepared .Trash (a sticky
// folder, not a link), else .Trash-<uid>.
std::optional<fs::path> mount_trash(const fs::path& top) {
  std::string uid = std::to_string(::getuid());
  struct stat st {};
  fs::path shared = top / ".Trash";
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    fs::path mine = shared / uid;
    if (ensure_trash_dirs(mine)) return mine;
  }
  fs::path own = top / (".Trash-" + uid);
  if (ensure_trash_dirs(own)) return own;
  return std::nullopt;
}

bool unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~' || c == '/' || c == '!' || c == '*' || c == '\'' || c == '(' || c == ')';
}

struct Reserved {
  fs::path info;
  fs::path target;
};

// Claims a unique name by creating its .trashinfo exclusively, as the trash format asks.
Result<Reserved> reserve(const fs::path& trash, const std::string& name, const std::string& info_text) {
  for (int n = 1; n < 10000; ++n) {
    std::string candidate = n == 1 ? name : fmt::format("{}.{}", name, n);
    fs::path info = trash / "info" / (candidate + ".trashinfo");
    int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return fail(os_error_text(errno));
    }
    bool written = ::write(fd, info_text.data(), info_text.size()) == static_cast<ssize_t>(info_text.size());
    int saved = errno;
    ::close(fd);
    if (!written) {
      ::unlink(info.c_str());
      return fail(os_error_text(saved));
    }
    fs::path target = trash / "files" / candidate;
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
      // A stray item without its info file: leave it and try the next name.
      ::unlink(info.c_str());
      continue;
    }
    return Reserved{info, target};
  }
  return fail("no free name in the trash");
}

Status move_into(const fs::path& trash, const fs::path& item, const std::string& recorded_path, bool allow_copy) {
  if (auto made = ensure_trash_dirs(trash); !made) return made;
  auto reserved = reserve(trash, item.filename().string(), trash_info_text(recorded_path, std::time(nullptr)));
  if (!reserved) return fail(reserved.error());
  if (::rename(item.c_str(), reserved->target.c_str()) == 0) return ok();
  int saved = errno;
  if (saved != EXDEV || !allow_copy) {
    ::unlink(reserved->info.c_str());
    return fail(os_error_text(saved));
  }
  std::error_code ec;
  fs::copy(item, reserved->target,
           fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    fs::remove_all(reserved->target, ec);
    ::unlink(reserved->info.c_str());
    return fail(fmt::format("{} (os error {})", ec.message(), ec.value()));
  }
  fs::remove_all(item, ec);
  if (ec) return fail(fmt::format("{} (os error {})", ec.message(), ec.value()));
  return ok();
}

}  // namespace

std::string trash_info_text(const std::string& original_path, std::time_t deleted_at) {
  std::string encoded;
  for (unsigned char c : original_path) {
    if (unreserved(c)) encoded += static_cast<char>(c);
    else encoded += fmt::format("%{:02X}", c);
  }
  std::tm local {};
  ::localtime_r(&deleted_at, &local);
  return fmt::format("[Trash Info]\nPath={}\nDeletionDate={:04}-{:02}-{:02}T{:02}:{:02}:{:02}\n", encoded,
                     local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                     local.tm_sec);
}

FreedesktopTrash::FreedesktopTrash(std::optional<fs::path> home_trash) : home_trash_(std::move(home_trash)) {}

Status FreedesktopTrash::recycle(const fs::path& path) {
  std::error_code ec;
  fs::path item = fs::absolute(path, ec).lexically_normal();
  if (ec) return fail(fmt::format("{} (os error {})", ec.message(), ec.value()));
  if (!item.has_filename()) item = item.parent_path();
  struct stat st {};
  if (::lstat(item.c_str(), &st) != 0) return errno_status();

  fs::path home;
  if (home_trash_) {
    home = *home_trash_;
  } else if (auto data = xdg_data_home()) {
    home = *data / "Trash";
  } else {
    return fail("the trash folder cannot be found: HOME is not set");
  }
  if (auto made = ensure_trash_dirs(home); !made) return made;

  if (home_trash_ || device_of(home) == st.st_dev) return move_into(home, item, item.string(), true);

  fs::path top = mount_top(item);
  if (auto trash = mount_trash(top)) {
    // Items in a mount's trash record their path relative to the mount.
    std::string relative = item.lexically_relative(top).string();
    if (move_into(*trash, item, relative, false)) return ok();
  }
  return move_into(home, item, item.string(), true);
}

Status RecordingRecycleBin::recycle(const fs::path& path) {
  std::lock_guard lock(mutex_);
  if (error_) return fail(*error_);
  recycled_.push_back(path);
  return ok();
}

std::vector<fs::path> RecordingRecycleBin::recycled() const {
  std::lock_guard lock(mutex_);
  return recycled_;
}

void RecordingRecycleBin::fail_with(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  error_ = std::move(error);
}

}  // namespace tessaline::platform
