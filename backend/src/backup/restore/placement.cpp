#include "backup/restore/placement.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <climits>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "backup/repository/keys.hpp"
#include "platform/os_error.hpp"
#include "platform/recycle_bin.hpp"
#include "support/ids.hpp"
#include "support/log.hpp"
#include "support/text.hpp"
#include "support/unique_fd.hpp"
#include "worlds/world.hpp"

namespace tessaline::backup {
namespace fs = std::filesystem;

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

namespace {

std::atomic<std::uint32_t> g_restore_counter{0};

std::uint32_t next_restore_number() { return g_restore_counter.fetch_add(1); }

std::string placement_error_text(const std::error_code& error) {
  return error.category() == std::system_category() || error.category() == std::generic_category()
             ? platform::os_error_text(error.value())
             : error.message();
}

bool exists_no_follow(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Writes the bytes to a new file (replacing one that is there, never following a link at the
// name), flushed when asked.
Status write_whole_file(const fs::path& file, std::string_view bytes, bool flush) {
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (fd.get() < 0) return fail(platform::os_error_text(errno));
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(platform::os_error_text(errno));
    }
    written += static_cast<std::size_t>(n);
  }
  if (flush && ::fsync(fd.get()) != 0) return fail(platform::os_error_text(errno));
  if (int closed = fd.close(); closed != 0) return fail(platform::os_error_text(closed));
  return ok();
}

// Copies a file's bytes and mode (following a link at `from`): 0, or the errno of the failure.
// The library's copy turns a short copy, as on a full disk, into an input/output error.
int copy_file_bytes(const fs::path& from, const fs::path& to) {
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return errno;
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) return errno;
  UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777));
  if (!out.valid()) return errno;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    if (int failed = write_all(out.get(), std::string_view(buffer.data(), static_cast<std::size_t>(n))); failed != 0)
      return failed;
  }
  if (::fchmod(out.get(), info.st_mode & 07777) != 0) return errno;
  return out.close();
}

void flush_folder(const fs::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// A name "<...>-<pid>-<n>" or "<pid>-<n>": the pid, when the name ends so.
std::optional<pid_t> pid_of_name(std::string_view name) {
  auto last = name.rfind('-');
  if (last == std::string_view::npos || last + 1 >= name.size()) return std::nullopt;
  auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos && text.size() <= 10;
  };
  if (!digits(name.substr(last + 1))) return std::nullopt;
  std::string_view head = name.substr(0, last);
  auto before = head.rfind('-');
  std::string_view pid_text = before == std::string_view::npos ? head : head.substr(before + 1);
  if (!digits(pid_text)) return std::nullopt;
  auto value = std::stoull(std::string(pid_text));
  if (value == 0 || value > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max())) return std::nullopt;
  return static_cast<pid_t>(value);
}

bool is_dead(pid_t pid) { return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

// Whether the folder belongs to a process that no longer runs.
bool left_by_dead_process(std::string_view name) {
  auto pid = pid_of_name(name);
  return pid && is_dead(*pid);
}

fs::path system_temp_folder() {
  std::error_code ignored;
  fs::path temp = fs::temp_directory_path(ignored);
  return temp.empty() ? fs::path("/tmp") : temp;
}

// The process of a private restore folder's name, "tessaline-restore-<pid>-XXXXXX".
std::optional<pid_t> pid_of_private_folder(std::string_view name) {
  const std::string prefix = std::string(kRestoreTempFolder) + "-";
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 10 || name.size() - dash - 1 != 6) return std::nullopt;
  const std::string_view digits = name.substr(0, dash);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const auto value = std::stoull(std::string(digits));
  if (value == 0 || value > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max())) return std::nullopt;
  return static_cast<pid_t>(value);
}

// A folder itself (never a link to one) that this user owns: the only kind of leftover in the
// shared temporary folder that a sweep may remove.
bool own_real_folder(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// What killed restores left in the temporary folder: their private folders, and what an older
// version left in its shared one.
void sweep_temp_leftovers() {
  const fs::path temp = system_temp_folder();
  std::error_code error;
  std::vector<fs::path> leftovers;
  for (fs::directory_iterator it(temp, error); !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    auto pid = pid_of_private_folder(name);
    if (pid && is_dead(*pid) && own_real_folder(it->path())) leftovers.push_back(it->path());
  }
  error.clear();
  const fs::path shared = temp / std::string(kRestoreTempFolder);
  if (own_real_folder(shared)) {
    for (fs::directory_iterator it(shared, error); !error && it != fs::directory_iterator(); it.increment(error))
      if (left_by_dead_process(it->path().filename().string())) leftovers.push_back(it->path());
  }
  // remove_all removes a link it meets, never what the link points to.
  for (const fs::path& leftover : leftovers) remove_quietly(leftover);
  if (own_real_folder(shared)) ::rmdir(shared.c_str());
}

// A fresh folder in the base's restore area for one staged item.
Result<fs::path> claim_area_folder(const fs::path& area_base) {
  const fs::path area = area_base / std::string(kRestoreAreaFolder);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::error_code error;
    fs::create_directories(area, error);
    if (error) return fail(fmt::format("Failed to create directory '{}': {}", area.string(), placement_error_text(error)));
    fs::path folder = area / fmt::format("{}-{}", ::getpid(), next_restore_number());
    if (::mkdir(folder.c_str(), 0700) == 0) return folder;
    // Another task may have removed the empty area in between: make it again.
    if (errno != EEXIST && errno != ENOENT)
      return fail(fmt::format("Failed to create directory '{}': {}", folder.string(), platform::os_error_text(errno)));
  }
  return fail(fmt::format("Failed to create directory in '{}'", area.string()));
}

void release_area_folder(const fs::path& folder) {
  remove_quietly(folder);
  // The area itself goes once nothing else is staged there.
  ::rmdir(folder.parent_path().c_str());
}

Status write_marker(const fs::path& folder, const fs::path& target) {
  const fs::path marker = folder / std::string(kRestoreMarkerName);
  if (auto written = write_whole_file(marker, target.string(), true); !written) return written;
  flush_folder(folder);
  return ok();
}

// Moves a staged file into the area folder: a rename, else a copy and removal of the original.
Status move_file(const fs::path& source, const fs::path& target) {
  if (::rename(source.c_str(), target.c_str()) == 0) return ok();
  if (errno != EXDEV) return fail(platform::os_error_text(errno));
  if (int failed = copy_file_bytes(source, target); failed != 0) return fail(platform::os_error_text(failed));
  std::error_code error;
  fs::remove(source, error);
  return ok();
}

// Staged content, marked, in the area; then the swap. `name` is the staged item's name there.
// Without a trash the target must be absent.
Status place_through_area(const fs::path& folder, const fs::path& item, const fs::path& target,
                          platform::RecycleBin* trash) {
  if (auto marked = write_marker(folder, target); !marked) return marked;
  if (exists_no_follow(target)) {
    if (trash == nullptr) return fail(platform::os_error_text(EEXIST));
    if (auto recycled = trash->recycle(target); !recycled)
      return fail("Could not move the current copy to the Recycle Bin: " + recycled.error());
  }
  std::error_code ignored;
  fs::create_directories(target.parent_path(), ignored);
  if (::rename(item.c_str(), target.c_str()) != 0) return fail(platform::os_error_text(errno));
  return ok();
}

}  // namespace

Result<fs::path> claim_restore_area_folder(const fs::path& area_base) { return claim_area_folder(area_base); }

void release_restore_area_folder(const fs::path& folder) { release_area_folder(folder); }

fs::path restore_temp_dir_name(const fs::path& folder, std::string_view item_key) {
  std::string key;
  key.reserve(item_key.size());
  for (char c : item_key) key += std::string_view("<>*/:?\\|\"").find(c) == std::string_view::npos ? c : '_';
  return folder / fmt::format("{}-{}", key, next_restore_number());
}

Result<fs::path> make_restore_temp_folder() {
  const fs::path temp = system_temp_folder();
  std::string pattern = (temp / fmt::format("{}-{}-XXXXXX", kRestoreTempFolder, ::getpid())).native();
  if (::mkdtemp(pattern.data()) == nullptr) {
    const int error = errno;
    std::string text = fmt::format("Failed to create a temporary folder in '{}': {}", text::path_text(temp),
                                   platform::os_error_text(error));
    errno = error;
    return fail(std::move(text));
  }
  return fs::path(pattern);
}

std::string staging_file_name(std::string_view file_name) { return std::string(file_name) + std::string(kStagingSuffix); }

std::string restored_copy_name(std::string_view name, std::int64_t now_unix_ms) {
  using namespace std::chrono;
  const auto day = floor<days>(sys_time<milliseconds>(milliseconds(now_unix_ms)));
  const year_month_day date(day);
  return fmt::format("{} (Restored {:04}-{:02}-{:02})", text::trim(name), static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

namespace {

// The source is freed here whatever happens.
Status extract_zip_source(zip_source_t* source, zip_error_t& error, const fs::path& folder) {
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (archive == nullptr) {
    std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (source) zip_source_free(source);
    return fail("Failed to read zip archive: " + reason);
  }
  zip_error_fini(&error);
  struct Closer {
    zip_t* archive;
    ~Closer() { zip_discard(archive); }
  } closer{archive};

  std::error_code made;
  fs::create_directories(folder, made);
  if (made) return fail(fmt::format("Failed to create directory '{}': {}", folder.string(), placement_error_text(made)));

  auto refuse = [](const std::string& reason) { return fail("Failed to extract archive: " + reason); };
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw_name = zip_get_name(archive, index, 0);
    if (raw_name == nullptr) return refuse(zip_strerror(archive));
    const std::string name = raw_name;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0) return refuse(zip_strerror(archive));
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
      return refuse(fmt::format("entry '{}' is encrypted", name));
    if ((stat.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(stat.comp_method, 0))
      return refuse(fmt::format("entry '{}' uses an unsupported compression method", name));
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX &&
        ((attributes >> 16) & S_IFMT) == S_IFLNK)
      return refuse(fmt::format("entry '{}' is a link", name));
    const bool absolute = name.starts_with('/') || name.starts_with('\\') || is_windows_absolute_path(name);
    auto target = absolute ? std::nullopt : safe_join(folder, name);
    const bool is_folder = name.ends_with('/') || name.ends_with('\\');
    if (!target) {
      // A bare "./" or "/" names the folder itself; any other unsafe name stops the extraction.
      if (is_folder && !absolute && name.find("..") == std::string::npos) continue;
      return refuse(fmt::format("entry '{}' lies outside the destination folder", name));
    }
    std::error_code created;
    if (is_folder) {
      fs::create_directories(*target, created);
      if (created) return refuse(fmt::format("{}: {}", target->string(), placement_error_text(created)));
      continue;
    }
    fs::create_directories(target->parent_path(), created);
    if (created) return refuse(fmt::format("{}: {}", target->parent_path().string(), placement_error_text(created)));
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (entry == nullptr) return refuse(fmt::format("{}: {}", name, zip_strerror(archive)));
    UniqueFd fd(::open(target->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
      int opened = errno;
      zip_fclose(entry);
      return refuse(fmt::format("{}: {}", target->string(), platform::os_error_text(opened)));
    }
    char buffer[1 << 16];
    while (true) {
      zip_int64_t got = zip_fread(entry, buffer, sizeof buffer);
      if (got < 0) {
        std::string reason = zip_error_strerror(zip_file_get_error(entry));
        zip_fclose(entry);
        return refuse(fmt::format("{}: {}", name, reason));
      }
      if (got == 0) break;
      std::size_t written = 0;
      while (written < static_cast<std::size_t>(got)) {
        ssize_t n = ::write(fd.get(), buffer + written, static_cast<std::size_t>(got) - written);
        if (n < 0) {
          if (errno == EINTR) continue;
          int failed = errno;
          zip_fclose(entry);
          return refuse(fmt::format("{}: {}", target->string(), platform::os_error_text(failed)));
        }
        written += static_cast<std::size_t>(n);
      }
    }
    if (zip_fclose(entry) != 0) return refuse(fmt::format("{}: {}", name, zip_strerror(archive)));
    if (int closed = fd.close(); closed != 0)
      return refuse(fmt::format("{}: {}", target->string(), platform::os_error_text(closed)));
  }
  return ok();
}

}  // namespace

Status extract_zip_to_folder(std::string_view bytes, const fs::path& folder) {
  zip_error_t error;
  zip_error_init(&error);
  return extract_zip_source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error), error, folder);
}

Status extract_zip_file_to_folder(const fs::path& archive, const fs::path& folder) {
  zip_error_t error;
  zip_error_init(&error);
  return extract_zip_source(zip_source_file_create(archive.c_str(), 0, -1, &error), error, folder);
}

namespace {

Status copy_tree(const fs::path& source, const fs::path& target) {
  std::error_code error;
  fs::create_directories(target, error);
  if (error) return fail(fmt::format("Failed to create directory '{}': {}", target.string(), placement_error_text(error)));
  fs::directory_iterator it(source, error);
  if (error) return fail(fmt::format("Failed to read directory '{}': {}", source.string(), placement_error_text(error)));
  for (; it != fs::directory_iterator(); it.increment(error)) {
    const fs::path from = it->path();
    const fs::path to = target / from.filename();
    auto status = fs::symlink_status(from, error);
    if (error) return fail(fmt::format("Failed to read '{}': {}", from.string(), placement_error_text(error)));
    if (fs::is_directory(status)) {
      if (auto copied = copy_tree(from, to); !copied) return copied;
      continue;
    }
    // A link is copied as the content it points to.
    if (int failed = copy_file_bytes(from, to); failed != 0)
      return fail(fmt::format("Failed to copy '{}': {}", from.string(), platform::os_error_text(failed)));
  }
  if (error) return fail(fmt::format("Failed to read directory '{}': {}", source.string(), placement_error_text(error)));
  return ok();
}

}  // namespace

Status move_folder(const fs::path& source, const fs::path& target) {
  if (::rename(source.c_str(), target.c_str()) == 0) return ok();
  if (auto copied = copy_tree(source, target); !copied) return copied;
  remove_quietly(source);
  return ok();
}

void set_restored_file_times(const fs::path& file, double mtime_ms) {
  double seconds = 0;
  double nanos = 0;
  if (!std::isnan(mtime_ms)) {
    if (!std::isfinite(mtime_ms)) return;
    seconds = std::trunc(mtime_ms / 1000.0);
    nanos = std::fmod(mtime_ms, 1000.0) * 1'000'000.0;
    nanos = std::trunc(std::clamp(nanos, 0.0, 999'999'999.0));
  }
  if (seconds < static_cast<double>(std::numeric_limits<std::int64_t>::min() / 2) ||
      seconds > static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2))
    return;
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = static_cast<long>(nanos);
  times[1] = times[0];
  ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

fs::path restore_area_base(const fs::path& root, const fs::path& item_folder) {
  const fs::path relative = item_folder.lexically_normal().lexically_relative(root.lexically_normal());
  if (!root.empty() && !relative.empty() && *relative.begin() != ".." && relative != ".") return root;
  return item_folder.parent_path();
}

namespace {

Status place_staged(const fs::path& staged, const fs::path& target, const fs::path& area_base,
                    platform::RecycleBin* trash) {
  auto folder = claim_area_folder(area_base);
  if (!folder) return fail(folder.error());
  struct stat info {};
  const bool is_folder = ::lstat(staged.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  const fs::path item = *folder / (is_folder ? std::string(kRestoreItemName) : staging_file_name(target.filename().string()));
  Status moved = is_folder ? move_folder(staged, item) : move_file(staged, item);
  if (moved) moved = place_through_area(*folder, item, target, trash);
  release_area_folder(*folder);
  return moved;
}

}  // namespace

Status replace_from_staging(const fs::path& staged, const fs::path& target, const fs::path& area_base,
                            platform::RecycleBin& trash) {
  return place_staged(staged, target, area_base, &trash);
}

Status place_restored_file(std::string_view bytes, const fs::path& target, double mtime_ms, const fs::path& area_base,
                           platform::RecycleBin& trash) {
  auto folder = claim_area_folder(area_base);
  if (!folder) return fail(folder.error());
  const fs::path staged = *folder / staging_file_name(target.filename().string());
  Status placed = write_whole_file(staged, bytes, false);
  if (placed) {
    set_restored_file_times(staged, mtime_ms);
    placed = write_marker(*folder, target);
  }
  if (placed) {
    std::error_code ignored;
    fs::create_directories(target.parent_path(), ignored);
    if (::rename(staged.c_str(), target.c_str()) != 0) {
      // Only a plain file may be swapped out through the trash; a folder or link stays.
      struct stat info {};
      if (::lstat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        if (auto recycled = trash.recycle(target); !recycled)
          placed = fail("Could not move the current copy to the Recycle Bin: " + recycled.error());
        else if (::rename(staged.c_str(), target.c_str()) != 0)
          placed = fail(platform::os_error_text(errno));
      } else {
        placed = fail(platform::os_error_text(errno));
      }
    }
  }
  release_area_folder(*folder);
  return placed;
}

namespace {

// The file's bytes when it is a plain file of at most `limit` bytes (a link is not followed);
// none otherwise, and nothing past the limit is read.
std::optional<std::string> read_small_file(int dir_fd, const char* name, std::size_t limit) {
  UniqueFd fd(::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string bytes(limit + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > limit) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

// The name a restored copy is given before its date: levelname.txt of the staged world, else
// the item's name, else its folder's name; only a text a world name can be counts.
std::string copy_base_name(const fs::path& staged, const SnapshotItemMetadata& world) {
  auto usable = [](std::string_view text) { return text.size() <= kWorldNameLimit && text::is_valid_utf8(text); };
  if (auto text = read_small_file(AT_FDCWD, (staged / std::string(kLevelNameTxt)).c_str(), kWorldNameLimit);
      text && usable(*text))
    return std::move(*text);
  if (usable(world.name)) return world.name;
  return text::to_valid_utf8(std::string_view(world.folder_name).substr(0, kWorldNameLimit));
}

}  // namespace

Result<fs::path> place_world_copy(const fs::path& staged, const SnapshotItemMetadata& world, const fs::path& world_root,
                                  std::int64_t now_unix_ms, const fs::path& area_base) {
  const fs::path destination = world_root / "minecraftWorlds" / new_uuid_v4();
  const std::string copy_name = restored_copy_name(copy_base_name(staged, world), now_unix_ms);
  (void)write_whole_file(staged / std::string(kLevelNameTxt), copy_name, false);
  // level.dat carries the name too; a world without one keeps the name in levelname.txt alone.
  (void)rename_world(staged, copy_name);
  // A fresh folder: nothing there goes to the trash.
  if (auto placed = place_staged(staged, destination, area_base, nullptr); !placed) return fail(placed.error());
  return destination;
}

namespace {

// The names in an open folder, read through a copy of its descriptor.
std::vector<std::string> names_in_folder(int dir_fd) {
  std::vector<std::string> names;
  const int copy = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// The folder holding the marker's target, opened from the base one component at a time without
// following a link, and the target's name in it; none unless the target lies strictly inside
// the base (not in its restore area) and is named without "." or "..", through real folders.
std::optional<std::pair<UniqueFd, std::string>> open_target_parent(const fs::path& base, const fs::path& target) {
  if (!target.is_absolute()) return std::nullopt;
  for (const fs::path& part : target.relative_path())
    if (part == "." || part == "..") return std::nullopt;
  fs::path normal_base = base.lexically_normal();
  if (!normal_base.has_filename()) normal_base = normal_base.parent_path();
  std::vector<std::string> parts;
  for (const fs::path& part : target.lexically_relative(normal_base)) {
    std::string name = part.string();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    parts.push_back(std::move(name));
  }
  if (parts.empty() || parts.front() == kRestoreAreaFolder) return std::nullopt;
  UniqueFd dir(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (std::size_t i = 0; dir.valid() && i + 1 < parts.size(); ++i)
    dir = UniqueFd(::openat(dir.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.valid()) return std::nullopt;
  return std::pair{std::move(dir), parts.back()};
}

// One dead restore's folder in the area: its staged item is put back where its marker says when
// that place lies inside the base and is free; anything else is logged. The folder goes.
void finish_area_folder(const fs::path& base, int area_fd, const fs::path& area, const std::string& name) {
  const fs::path folder_path = area / name;
  UniqueFd folder(::openat(area_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (folder.valid() && ::fstat(folder.get(), &info) == 0 && info.st_uid == ::geteuid()) {
    auto marker = read_small_file(folder.get(), std::string(kRestoreMarkerName).c_str(), PATH_MAX);
    // The staged item is whatever besides the marker lies there, a real folder or file.
    std::optional<std::string> item;
    for (std::string& entry : names_in_folder(folder.get())) {
      struct stat entry_info {};
      if (entry != kRestoreMarkerName && ::fstatat(folder.get(), entry.c_str(), &entry_info, AT_SYMLINK_NOFOLLOW) == 0 &&
          (S_ISDIR(entry_info.st_mode) || S_ISREG(entry_info.st_mode)))
        item = std::move(entry);
    }
    // Without a marker the item was never complete: it goes without a word.
    if (marker && !marker->empty() && item) {
      const fs::path target(*marker);
      auto parent = open_target_parent(base, target);
      struct stat there {};
      if (!parent) {
        logf("[BYOS] removed the restore leftover {}: its target {} is not a place inside {} reached without a link",
             text::path_text(folder_path), text::path_text(target), text::path_text(base));
      } else if (::fstatat(parent->first.get(), parent->second.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 ||
                 errno != ENOENT) {
        logf("[BYOS] removed the restore leftover {}: {} is there already", text::path_text(folder_path),
             text::path_text(target));
      } else if (::renameat(folder.get(), item->c_str(), parent->first.get(), parent->second.c_str()) != 0) {
        logf("[BYOS] removed the restore leftover {}: it could not be moved to {}: {}", text::path_text(folder_path),
             text::path_text(target), platform::os_error_text(errno));
      }
    }
  }
  release_area_folder(folder_path);
}

}  // namespace

void sweep_restore_leftovers(const std::vector<fs::path>& area_bases) {
  for (const fs::path& base : area_bases) {
    const fs::path area = base / std::string(kRestoreAreaFolder);
    UniqueFd base_fd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!base_fd.valid()) continue;
    UniqueFd area_fd(::openat(base_fd.get(), std::string(kRestoreAreaFolder).c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!area_fd.valid()) {
      // Only a link can stand there in the area's place: it goes, what it points to stays.
      struct stat info {};
      if (::fstatat(base_fd.get(), std::string(kRestoreAreaFolder).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(info.st_mode)) {
        logf("[BYOS] restore area {} was a link and was removed", text::path_text(area));
        ::unlinkat(base_fd.get(), std::string(kRestoreAreaFolder).c_str(), 0);
      }
      continue;
    }
    for (const std::string& name : names_in_folder(area_fd.get()))
      if (left_by_dead_process(name)) finish_area_folder(base, area_fd.get(), area, name);
    ::unlinkat(base_fd.get(), std::string(kRestoreAreaFolder).c_str(), AT_REMOVEDIR);
  }
  sweep_temp_leftovers();
}

}  // namespace tessaline::backup
