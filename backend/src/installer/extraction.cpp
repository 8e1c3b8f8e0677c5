#include "installer/extraction.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>

#include "installer/install_files.hpp"
#include "installer/naming.hpp"
#include "installer/records.hpp"
#include "platform/os_error.hpp"
#include "support/file_store.hpp"
#include "support/processors.hpp"
#include "support/text.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::installer {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;
// A worker of its own for about every 16 MiB to inflate, up to 8.
constexpr std::uint64_t kBytesPerWorker = 16 * 1024 * 1024;
constexpr std::uint64_t kMaxWorkers = 8;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string read_failure(std::string_view path, std::string_view reason) {
  return "Failed to read archive entry " + quoted(path) + ": " + std::string(reason);
}

std::string larger_than_declared(std::string_view path) {
  return "Archive entry " + quoted(path) + " is larger than its declared size";
}

std::string join_from(const std::vector<std::string>& parts, std::size_t first) {
  std::string joined;
  for (std::size_t i = first; i < parts.size(); ++i) {
    if (i > first) joined += '/';
    joined += parts[i];
  }
  return joined;
}

std::size_t component_count(std::string_view path) {
  return path.empty() ? 0 : static_cast<std::size_t>(std::ranges::count(path, '/')) + 1;
}

bool is_virtual_source(std::string_view source_path) {
  return source_path.find(kVirtualPathSeparator) != std::string_view::npos;
}

struct WritePath {
  std::string path;
  bool repaired = false;
};

WritePath path_to_write(const std::string& relative, const std::map<std::string, std::string>& overrides) {
  if (!overrides.empty()) {
    if (auto it = overrides.find(text::to_lower(relative)); it != overrides.end()) {
      // The override comes from the source's own skins.json: only a clean relative path is taken.
      auto cleaned = normalize_archive_path(it->second);
      if (cleaned && !cleaned->empty() && *cleaned == it->second) return {it->second, it->second != relative};
    }
  }
  const std::size_t slash = relative.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::string lower_name = text::to_lower(std::string_view(relative).substr(name_start));
  for (std::string_view known : kKnownGameFileNames) {
    if (lower_name != known) continue;
    std::string path = relative.substr(0, name_start) + std::string(known);
    const bool repaired = path != relative;
    return {std::move(path), repaired};
  }
  return {relative, false};
}

using Step = std::expected<void, ExtractFailure>;

std::unexpected<ExtractFailure> stopped(std::string text) { return std::unexpected(ExtractFailure{std::move(text)}); }
std::unexpected<ExtractFailure> source_fault(std::string text) {
  return std::unexpected(ExtractFailure{std::move(text), true});
}

// At most one byte past the declared size, so a file that grew is caught without reading it all.
Step copy_from_disk(const SourceEntry& entry, OutputFile& out) {
  // A pipe or a device put in the file's place since the scan is refused, not waited on.
  const UniqueFd file(open_regular_file(*entry.disk_path));
  if (!file.valid()) return stopped(format_install_message_record(entry.path, platform::os_error_text(errno)));

  const std::uint64_t limit =
      entry.size == std::numeric_limits<std::uint64_t>::max() ? entry.size : entry.size + 1;
  std::string buffer(kCopyChunk, '\0');
  std::uint64_t total = 0;
  while (total < limit) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), limit - total));
    const ssize_t got = ::read(file.get(), buffer.data(), want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return stopped(read_failure(entry.path, platform::os_error_text(errno)));
    }
    if (got == 0) break;
    total += static_cast<std::uint64_t>(got);
    if (total > entry.size) return source_fault(larger_than_declared(entry.path));
    if (auto error = out.write(std::string_view(buffer.data(), static_cast<std::size_t>(got))))
      return stopped(read_failure(entry.path, error_text(error)));
  }
  return {};
}

class ArchiveStream {
 public:
  ArchiveStream(std::string_view source_path, std::uint64_t whole_entry_bytes)
      : source_path_(source_path), whole_entry_bytes_(whole_entry_bytes) {}

  Step copy(const SourceEntry& entry, OutputFile& out) {
    if (is_virtual_source(source_path_))
      return stopped("Cannot stream entry " + entry.path + " because " + std::string(source_path_) +
                     " is a virtual path. Nested archives must be preloaded.");
    if (!archive_) {
      if (Status opened = open(); !opened) return stopped(opened.error());
    }
    const std::string index = std::to_string(entry.archive_index);
    auto info = archive_->entry_info(entry.archive_index);
    if (!info) return stopped(format_install_count(index, info.error()));
    // The archive may have been replaced since the scan; never write another entry's data.
    auto cleaned = normalize_archive_path(info->name);
    if (!cleaned || *cleaned != entry.path)
      return stopped(format_install_count(index, "the archive changed after it was read"));
    bool write_failed = false;
    auto sink = [&](std::string_view chunk) -> Status {
      if (auto error = out.write(chunk)) {
        write_failed = true;
        return fail(read_failure(entry.path, error_text(error)));
      }
      return ok();
    };
    Status read = archive_->read_entry(entry.archive_index, entry.path, entry.size, sink, whole_entry_bytes_);
    if (read) return {};
    // Everything else the reader reports is the entry's own data: too long, or undecodable.
    return write_failed ? stopped(read.error()) : source_fault(read.error());
  }

 private:
  Status open() {
    const std::string path(source_path_);
    // Told apart from an unreadable directory, which the archive reader reports alike.
    if (!UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)).valid())
      return fail(open_archive_file_error(platform::os_error_text(errno)));
    auto archive = ZipArchive::open_file(path);
    if (!archive) return fail(read_archive_error(archive.error()));
    archive_.emplace(std::move(*archive));
    return ok();
  }

  std::string_view source_path_;
  std::uint64_t whole_entry_bytes_;
  std::optional<ZipArchive> archive_;
};

}  // namespace

std::size_t default_extract_workers(std::uint64_t streamed_bytes) {
  const auto by_size = static_cast<std::size_t>(std::min<std::uint64_t>(streamed_bytes / kBytesPerWorker + 1, kMaxWorkers));
  return std::min(by_size, usable_processors());
}

std::string casing_repair_note(std::string_view relative_path) {
  return "Normalized archive path casing for " + std::string(relative_path);
}

ExtractResult extract_install_root(const std::vector<SourceEntry>& entries, std::string_view root,
                                  const fs::path& destination, std::string_view source_path,
                                  const ExtractOptions& options, InstallFiles& files) {
  const std::string prefix = root.empty() ? std::string() : text::to_lower(root) + "/";
  const std::size_t root_parts = component_count(root);
  std::vector<std::string> notes;

  // Every file to write, in entry order. Entries that end up at the same file (names that
  // differ in letter case only) stay together, so the later one wins as it would one by one.
  struct Target {
    fs::path file;
    std::vector<const SourceEntry*> entries;
  };
  std::vector<Target> targets;
  std::unordered_map<std::string, std::size_t> target_of;
  std::set<fs::path> folders;
  std::uint64_t streamed_bytes = 0;
  for (const SourceEntry& entry : entries) {
    // Folders appear only as parents of files; empty ones are not reproduced.
    if (entry.is_dir) continue;
    std::string relative;
    if (prefix.empty()) {
      relative = entry.path;
    } else {
      if (!entry.path_key.starts_with(prefix) || entry.components.size() <= root_parts) continue;
      relative = join_from(entry.components, root_parts);
    }
    if (relative.empty()) continue;

    WritePath write = path_to_write(relative, options.path_overrides);
    if (write.repaired) push_unique_text(notes, casing_repair_note(relative));
    fs::path file = path_below(destination, write.path);
    folders.insert(file.parent_path());
    auto [at, added] = target_of.try_emplace(file.native(), targets.size());
    if (added) targets.push_back({std::move(file), {}});
    targets[at->second].entries.push_back(&entry);
    if (entry.content.empty() && !entry.disk_path) streamed_bytes += entry.size;
  }

  // The folders first, so that the files can then be written in any order.
  for (const fs::path& folder : folders)
    if (auto error = files.create_directories(folder)) return stopped(error_text(error));

  auto write_entry = [&](const SourceEntry& entry, const fs::path& file, ArchiveStream& archive) -> Step {
    auto out = files.create_file(file);
    if (!out) return stopped(error_text(out.error()));
    Step filled;
    if (auto replaced = options.replaced_contents.find(entry.path_key); replaced != options.replaced_contents.end()) {
      if (auto error = (*out)->write(replaced->second)) filled = stopped(error_text(error));
    } else if (!entry.content.empty()) {
      if (auto error = (*out)->write(entry.content)) filled = stopped(error_text(error));
    } else if (entry.disk_path) {
      filled = copy_from_disk(entry, **out);
    } else if (entry.size == 0 && is_virtual_source(source_path)) {
      // A nested archive's entries were all read, and held to their sizes, by its scan.
    } else {
      // Also an entry that declares nothing: its data must not hold more.
      filled = archive.copy(entry, **out);
    }
    if (!filled) return filled;
    if (auto error = (*out)->close()) return stopped(error_text(error));
    return {};
  };

  // Inflating is most of an install's time, so large roots are written by several workers,
  // each reading the archive through a handle of its own. Work is taken in entry order and a
  // failure stops what comes after it; the failure reported is the first in entry order, as if
  // the files had been written one by one.
  std::size_t workers = options.workers;
  if (workers == 0) workers = default_extract_workers(streamed_bytes);
  workers = std::max<std::size_t>(1, std::min(workers, targets.size()));

  std::atomic<std::size_t> next = 0;
  std::atomic<std::size_t> failed_at = std::numeric_limits<std::size_t>::max();
  std::mutex failure_mutex;
  ExtractFailure failure;
  auto work = [&] {
    ArchiveStream archive(source_path, options.whole_entry_bytes);
    for (;;) {
      const std::size_t index = next.fetch_add(1);
      if (index >= targets.size() || index > failed_at.load()) return;
      for (const SourceEntry* entry : targets[index].entries) {
        Step written;
        try {
          written = write_entry(*entry, targets[index].file, archive);
        } catch (const std::exception& error) {
          written = stopped(error.what());
        }
        if (written) continue;
        std::lock_guard lock(failure_mutex);
        if (index < failed_at.load()) {
          failed_at.store(index);
          failure = std::move(written.error());
        }
        break;
      }
    }
  };
  std::vector<std::jthread> helpers;
  for (std::size_t n = 1; n < workers; ++n) helpers.emplace_back(work);
  work();
  helpers.clear();
  if (failed_at.load() != std::numeric_limits<std::size_t>::max()) return std::unexpected(std::move(failure));
  return notes;
}

}  // namespace tessaline::installer
