#include "updater/update_package.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "installer/archive.hpp"
#include "platform/os_error.hpp"
#include "platform/processes.hpp"
#include "updater/release_manifest.hpp"
#include "support/encoding.hpp"
#include "support/ids.hpp"
#include "support/text.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::updater {
namespace fs = std::filesystem;
namespace {

using namespace std::chrono_literals;

constexpr auto kVersionLimit = 10s;
constexpr auto kInstallerLimit = 10min;
constexpr std::size_t kMaxNameBytes = 4096;
constexpr std::size_t kMaxPartBytes = 255;

std::string name_text(std::string_view name) { return fmt::format("\"{}\"", name); }

// The entry's relative path (and whether it names a folder), or the refusal.
Result<std::pair<std::string, bool>> clean_name(std::string_view raw) {
  const std::string unsafe = "the update package holds an unsafe name: " + name_text(raw);
  if (raw.empty() || raw.size() > kMaxNameBytes) return fail(unsafe);
  const bool dir = raw.back() == '/';
  std::string_view body = dir ? raw.substr(0, raw.size() - 1) : raw;
  if (body.empty() || body.front() == '/') return fail(unsafe);
  if (body.find('\\') != std::string_view::npos || body.find('\0') != std::string_view::npos) return fail(unsafe);
  std::string_view rest = body;
  while (true) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == ".." || part.size() > kMaxPartBytes) return fail(unsafe);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return std::pair{std::string(body), dir};
}

std::string parent_of(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

Status remove_tree(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (ec) return fail(ec.message());
  return ok();
}

Status errno_failure(std::string_view what, const fs::path& path) {
  return fail(fmt::format("{} {}: {}", what, path.string(), platform::os_error_text(errno)));
}

constexpr std::size_t kStagingIdBytes = 6;

std::string staging_prefix(const fs::path& root) { return fmt::format(".{}.update-", root.filename().string()); }

Result<fs::path> new_staging_folder(const fs::path& root, InstallSteps& steps) {
  const fs::path parent = root.parent_path();
  for (int attempt = 0; attempt < 8; ++attempt) {
    fs::path candidate = parent / (staging_prefix(root) + encoding::to_hex(random_bytes(kStagingIdBytes)));
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) continue;
    if (auto made = steps.make_folder(candidate); !made) return fail(std::move(made.error()));
    return candidate;
  }
  return fail("no staging folder could be made beside " + root.string());
}

// Flushes the files on a few threads: the file system then commits them together instead of
// waiting for the disk once per file. The first failure ends the work.
Status flush_side_by_side(const std::vector<fs::path>& files, InstallSteps& steps) {
  constexpr std::size_t kFlushThreads = 8;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::string first_error;
  auto work = [&] {
    for (std::size_t at = next++; at < files.size() && !failed; at = next++) {
      if (auto flushed = steps.flush(files[at]); !flushed) {
        std::lock_guard lock(mutex);
        if (!failed.exchange(true)) first_error = std::move(flushed.error());
        return;
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < std::min(kFlushThreads, files.size()); ++i) {
      // Without more threads the ones there do the rest.
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break;
      }
    }
    work();
  }
  if (failed) return fail(std::move(first_error));
  return ok();
}

// Unpacks, adds the marker when the package has none, and flushes everything.
Status unpack(const std::shared_ptr<const std::string>& package, const std::vector<PackageEntry>& entries,
              const fs::path& staged, const fs::path& root, InstallSteps& steps) {
  auto archive = installer::ZipArchive::open_memory(package);
  if (!archive) return fail("the update package is not a ZIP archive: " + archive.error());
  std::set<std::string> folders;
  std::vector<fs::path> files;
  auto ensure_folder = [&](const std::string& path) -> Status {
    if (path.empty() || folders.contains(path)) return ok();
    std::vector<std::string> missing;
    for (std::string at = path; !at.empty() && !folders.contains(at); at = parent_of(at)) missing.push_back(at);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (auto made = steps.make_folder(staged / *it); !made) return made;
      folders.insert(*it);
    }
    return ok();
  };
  bool has_marker = false;
  for (const PackageEntry& entry : entries) {
    if (entry.is_dir) {
      if (auto made = ensure_folder(entry.path); !made) return made;
      continue;
    }
    if (auto made = ensure_folder(parent_of(entry.path)); !made) return made;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(entry.size));
    auto read = archive->read_entry(entry.index, entry.path, entry.size, [&](std::string_view chunk) -> Status {
      bytes.append(chunk);
      return ok();
    });
    if (!read) return read;
    if (bytes.size() != entry.size) return fail("the update package's entry " + name_text(entry.path) + " is cut short");
    if (auto written = steps.write_file(staged / entry.path, bytes, entry.executable); !written) return written;
    files.push_back(staged / entry.path);
    has_marker = has_marker || entry.path == kInstallMarker;
  }
  if (!has_marker) {
    // The next update looks for the marker in the folder this one leaves behind.
    std::ifstream in(root / kInstallMarker, std::ios::binary);
    std::stringstream marker;
    marker << in.rdbuf();
    if (auto written = steps.write_file(staged / kInstallMarker, marker.str(), false); !written) return written;
    files.push_back(staged / kInstallMarker);
  }
  if (auto flushed = flush_side_by_side(files, steps); !flushed) return flushed;
  // Folders deepest first, then the staged folder itself.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    if (auto flushed = steps.flush(staged / *it); !flushed) return flushed;
  return steps.flush(staged);
}

}  // namespace

// ------------------------------------------------------------------ real steps

Status InstallSteps::make_folder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0755) != 0) return errno_failure("cannot create", folder);
  // Not narrowed by the umask: the folder becomes the install folder.
  if (::chmod(folder.c_str(), 0755) != 0) return errno_failure("cannot set the mode of", folder);
  return ok();
}

Status InstallSteps::write_file(const fs::path& file, std::string_view bytes, bool executable) {
  const mode_t mode = executable ? 0755 : 0644;
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
  if (!fd.valid()) return errno_failure("cannot create", file);
  if (::fchmod(fd.get(), mode) != 0) return errno_failure("cannot set the mode of", file);
  while (!bytes.empty()) {
    ssize_t wrote = ::write(fd.get(), bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno_failure("cannot write", file);
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  // Starts writing the file out now, so the flush after the last file finds little left to wait for.
  (void)::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  if (::close(fd.release()) != 0) return errno_failure("cannot write", file);
  return ok();
}

Status InstallSteps::flush(const fs::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) return errno_failure("cannot open", path);
  if (::fsync(fd.get()) != 0) return errno_failure("cannot flush", path);
  return ok();
}

Status InstallSteps::exchange(const fs::path& a, const fs::path& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno == ENOSYS || errno == EINVAL)
      return fail("the file system of " + b.string() + " cannot exchange folders in one step");
    return errno_failure("cannot exchange", b);
  }
  return ok();
}

Result<std::string> InstallSteps::program_version(const fs::path& program) {
  auto run = platform::run_command({program.string(), "--version"}, kVersionLimit);
  if (!run) return fail(std::move(run.error()));
  if (run->exit_status != 0) return fail(fmt::format("it ended with status {}", run->exit_status));
  return std::move(run->stdout_bytes);
}

Status InstallSteps::run_installer(const std::vector<std::string>& argv) {
  auto run = platform::run_command(argv, kInstallerLimit);
  if (!run) return fail(std::move(run.error()));
  if (run->exit_status != 0)
    return fail(fmt::format("the installer ended with status {}: {}", run->exit_status,
                            text::trim(std::string_view(run->stderr_bytes).substr(0, 512))));
  return ok();
}

std::shared_ptr<InstallSteps> real_install_steps() { return std::make_shared<InstallSteps>(); }

// ------------------------------------------------------------------ package

Result<std::vector<PackageEntry>> list_package(const std::shared_ptr<const std::string>& package) {
  auto archive = installer::ZipArchive::open_memory(package);
  if (!archive) return fail("the update package is not a ZIP archive: " + archive.error());
  const std::uint64_t count = archive->entry_count();
  if (count > kMaxPackageEntries) return fail("the update package holds more files than allowed");
  std::vector<PackageEntry> entries;
  std::map<std::string, bool> kinds;  // path → is a folder
  std::uint64_t unpacked = 0;
  for (std::uint64_t index = 0; index < count; ++index) {
    auto info = archive->entry_info(index);
    if (!info) return fail("the update package cannot be read: " + info.error());
    auto name = clean_name(info->name);
    if (!name) return fail(std::move(name.error()));
    auto mode = archive->unix_mode(index);
    if (!mode) return fail("the update package cannot be read: " + mode.error());
    PackageEntry entry{.path = name->first, .is_dir = name->second, .index = index, .size = info->size};
    if (*mode) {
      const std::uint32_t type = **mode & S_IFMT;
      if (type == S_IFLNK) return fail("the update package holds a link: " + name_text(info->name));
      if (type == S_IFDIR) entry.is_dir = true;
      else if (type != S_IFREG && type != 0)
        return fail("the update package holds an entry that is neither a file nor a folder: " + name_text(info->name));
      entry.executable = !entry.is_dir && (**mode & 0111) != 0;
    }
    if (entry.is_dir) entry.size = 0;
    if (!kinds.emplace(entry.path, entry.is_dir).second)
      return fail("the update package names " + name_text(entry.path) + " twice");
    unpacked += entry.size;
    if (unpacked > kMaxUnpackedBytes) return fail("the update package is larger than allowed when unpacked");
    entries.push_back(std::move(entry));
  }
  // A file cannot also be a folder that other entries lie in.
  for (const auto& entry : entries)
    for (std::string at = parent_of(entry.path); !at.empty(); at = parent_of(at))
      if (auto found = kinds.find(at); found != kinds.end() && !found->second)
        return fail("the update package names " + name_text(at) + " as a file and as a folder");
  auto program = kinds.find(std::string(kProgramPath));
  if (program == kinds.end() || program->second) return fail("the update package has no bin/tessaline");
  return entries;
}

Result<fs::path> find_install_root(const std::optional<fs::path>& configured) {
  const std::string refused = "this copy was not installed from a release package";
  fs::path root;
  if (configured) {
    root = *configured;
  } else {
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec || program.parent_path().filename() != "bin") return fail(refused);
    root = program.parent_path().parent_path();
  }
  std::error_code ec;
  if (!fs::is_regular_file(root / kInstallMarker, ec)) return fail(refused);
  return root;
}

Result<fs::path> stage_package(const std::shared_ptr<const std::string>& package, const fs::path& root,
                               std::string_view version, InstallSteps& steps) {
  auto entries = list_package(package);
  if (!entries) return fail(std::move(entries.error()));
  auto staged = new_staging_folder(root, steps);
  if (!staged) return fail(std::move(staged.error()));
  auto discard = [&](std::string error) -> Result<fs::path> {
    (void)remove_tree(*staged);
    return fail(std::move(error));
  };
  if (auto unpacked = unpack(package, *entries, *staged, root, steps); !unpacked)
    return discard(std::move(unpacked.error()));
  // The package's own program must say it is the version the manifest promised.
  auto answer = steps.program_version(*staged / kProgramPath);
  if (!answer) return discard("the unpacked update did not answer --version: " + answer.error());
  const std::string line = text::trim(std::string_view(*answer).substr(0, answer->find('\n')));
  const std::size_t space = line.rfind(' ');
  const std::string_view reported = std::string_view(line).substr(space == std::string::npos ? 0 : space + 1);
  if (reported != version)
    return discard(fmt::format("the unpacked update reports version {} instead of {}", name_text(line), version));
  return *staged;
}

std::size_t remove_interrupted_installs(const fs::path& root) {
  const std::string prefix = staging_prefix(root);
  std::size_t removed = 0;
  std::error_code ec;
  fs::directory_iterator it(root.parent_path(), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::string_view id = std::string_view(name).substr(prefix.size());
    const bool ours = id.size() == kStagingIdBytes * 2 &&
                      std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    // Only folders: a link of that name is not followed.
    std::error_code kind;
    if (!ours || !fs::is_directory(it->symlink_status(kind))) continue;
    if (remove_tree(it->path())) ++removed;
  }
  return removed;
}

Status refuse_rollback(std::string_view version, std::string_view running_version) {
  auto offered = parse_semver(version);
  auto running = parse_semver(running_version);
  if (!offered || !running)
    return fail(fmt::format("the update's version {} cannot be compared with the running version {}",
                            name_text(version), name_text(running_version)));
  if (compare_semver(*offered, *running) <= 0)
    return fail(fmt::format("the update's version {} is not newer than the running version {}", name_text(version),
                            name_text(running_version)));
  return ok();
}

Status check_package_version(const std::shared_ptr<const std::string>& package, std::string_view version,
                             InstallSteps& steps) {
  // Unpacked in a private folder: the install folder may be one only the installer can write.
  const fs::path folder =
      fs::temp_directory_path() / fmt::format("tessaline-update-check-{}", encoding::to_hex(random_bytes(6)));
  if (::mkdir(folder.c_str(), 0700) != 0)
    return fail("the update package cannot be checked: " + platform::os_error_text(errno));
  auto staged = stage_package(package, folder / "tessaline", version, steps);
  (void)remove_tree(folder);
  if (!staged) return fail(std::move(staged.error()));
  return ok();
}

Status swap_install_folder(const fs::path& staged, const fs::path& root, InstallSteps& steps) {
  // The new tree takes the root's mode, so the swap changes nothing but the contents.
  std::error_code ec;
  const auto root_mode = fs::status(root, ec).permissions();
  if (!ec) fs::permissions(staged, root_mode, fs::perm_options::replace, ec);
  if (auto swapped = steps.exchange(staged, root); !swapped) {
    (void)remove_tree(staged);
    return fail("the installed program cannot be replaced: " + swapped.error());
  }
  (void)steps.flush(root.parent_path());
  // The staged name now holds the old tree.
  (void)remove_tree(staged);
  return ok();
}

}  // namespace tessaline::updater
