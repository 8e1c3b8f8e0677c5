/*
 * Turns a folder on disk or a ZIP archive, from a file or from memory, into a flat list of entries
 * with cleaned paths and lower-cased lookup keys. Both scans add to a ScanBudget that the caller
 * passes in, so nested sources can share one set of limits, and names that are refused become
 * notes instead of failures. A ZipArchive runs libzip over its own Source, which remembers where
 * the last read began. Reading an entry first tries to inflate it in one go with libdeflate and
 * otherwise streams it through libzip. The remaining functions search or reduce entry lists after
 * a scan.
 */
#include "installer/archive.hpp"

#include <libdeflate.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <unordered_set>

#include "installer/naming.hpp"
#include "installer/records.hpp"
#include "platform/os_error.hpp"
#include "support/arithmetic.hpp"
#include "support/file_store.hpp"
#include "support/text.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::installer {

namespace fs = std::filesystem;

namespace {

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Keeps empty parts, so "a//b" gives "a", "", "b" and "a/" gives "a", ""; callers that don't want
// them must skip them. An empty path gives no parts at all, not one empty part.
std::vector<std::string> split_path(std::string_view path) {
  std::vector<std::string> parts;
  if (path.empty()) return parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    parts.emplace_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

std::string libzip_error_text(zip_error_t* error) {
  const char* text = zip_error_strerror(error);
  return text ? text : "unknown ZIP error";
}

// The three limit messages, worded for the kind of source ("Archive" or "Folder").
std::string entry_limit_message(std::string_view kind) {
  return std::string(kind) + " exceeds the safe entry limit of " + format_grouped_count(kMaxSourceEntries);
}
std::string total_limit_message(std::string_view kind) {
  return std::string(kind) + " exceeds the safe declared size limit of " + format_grouped_count(kMaxSourceBytes) +
         " bytes";
}
std::string entry_size_message(std::string_view kind, std::string_view name) {
  return std::string(kind) + " entry " + in_quotes(name) + " exceeds the safe size limit";
}

}  // namespace

// The key and the components are taken from the path before it is moved into the entry; moving it
// earlier would leave them empty.
SourceEntry make_source_entry(std::string path, bool is_dir) {
  SourceEntry entry;
  entry.path_key = text::to_lower(path);
  entry.components = split_path(path);
  // Lower-casing never adds or removes a "/", so the key splits into the lowered components.
  entry.component_keys = split_path(entry.path_key);
  entry.path = std::move(path);
  entry.is_dir = is_dir;
  return entry;
}

// ------------------------------------------------------------------ paths

Result<std::string> normalize_archive_path(std::string_view raw) {
  std::string path(raw);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string_view rest(path);
  while (rest.starts_with('/')) rest.remove_prefix(1);
  if (rest.empty()) return std::string();
  // Matches "C:" and "C:/x", but not "C:x", which the colon check below refuses instead. Leading
  // slashes are gone by now, so "/C:/x" is caught here too.
  const bool drive = rest.size() >= 2 && ((rest[0] >= 'a' && rest[0] <= 'z') || (rest[0] >= 'A' && rest[0] <= 'Z')) &&
                     rest[1] == ':' && (rest.size() == 2 || rest[2] == '/');
  if (drive) return fail("unsafe drive path " + in_quotes(raw));
  std::string cleaned;
  for (const std::string& part : split_path(rest)) {
    // Empty and "." parts vanish, so "a//./b/" becomes "a/b". The trailing slash that marks a
    // folder is lost with them, so a caller has to look for it in the raw name.
    if (part.empty() || part == ".") continue;
    // Refused wherever it stands, even where it would stay inside: "a/../b" fails rather than
    // becoming "b".
    if (part == "..") return fail("unsafe parent traversal path " + in_quotes(raw));
    if (part.find(':') != std::string::npos) return fail("unsafe colon in path " + in_quotes(raw));
    if (!cleaned.empty()) cleaned += '/';
    cleaned += part;
  }
  // A path of only slashes and dots, such as "./", succeeds with an empty string, so callers check
  // for empty before they use the result as a name.
  return cleaned;
}

// A "__MACOSX" part at any depth hides everything below it, while the three file names count only
// as the last part: "a/Thumbs.db" is ignored, "thumbs.db/a" is not.
bool is_ignored_archive_path(std::string_view cleaned) {
  std::string last;
  for (const std::string& part : split_path(cleaned)) {
    if (part.empty()) continue;
    last = text::to_lower(part);
    if (last == "__macosx") return true;
  }
  return last == "desktop.ini" || last == ".ds_store" || last == "thumbs.db";
}

// Lighter than normalize_archive_path: it removes one leading "./" but keeps "..", doubled slashes
// and a leading slash. Such a key matches no scanned entry, because their paths were cleaned
// fully.
std::string normalize_entry_key(std::string_view path) {
  std::string key(path);
  std::replace(key.begin(), key.end(), '\\', '/');
  if (key.size() >= 2 && key.starts_with("./")) key.erase(0, 2);
  return text::to_lower(key);
}

bool path_has_prefix(std::string_view root, std::string_view path) {
  if (root.empty() || path == root) return true;
  // The slash after the root keeps the match on whole components: "packs" covers "packs/a" but not
  // "packs2/a". Case matters here, unlike in the key lookups.
  return path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
}

// Gives "a/b" for "a/b/c.txt" and an empty string, meaning the source's root, for a name without a
// folder.
std::string entry_parent_dir(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return {};
  return std::string(path.substr(0, slash));
}

std::vector<std::string> outermost_roots(std::vector<std::string> paths) {
  // Sorting puts a folder before all that lies inside it, so its root is already kept when its
  // children are tested.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  std::vector<std::string> kept;
  for (std::string& path : paths) {
    // Tests every kept root, not just the last: "a", "a-b", "a/b" sort in this order because "-"
    // comes before "/", so "a/b" is inside "a" though "a-b" was kept in between. An empty root
    // swallows all others.
    const bool inside = std::any_of(kept.begin(), kept.end(), [&](const std::string& root) {
      return root.empty() || root == path || path.starts_with(root + "/");
    });
    if (!inside) kept.push_back(std::move(path));
  }
  return kept;
}

// Names the files whose content a scan loads at once. All comparisons use the lower-cased path, so
// "Level.DAT" and "texts/en_US.LANG" count as well.
bool is_preloaded_entry_path(std::string_view cleaned_path) {
  const std::string lower = text::to_lower(cleaned_path);
  const std::string name = path_file_name(lower);
  return name == "level.dat" || name == "skins.json" || name == "manifest.json" || name == "levelname.txt" ||
         lower.ends_with(".lang") || is_supported_archive_extension(path_extension(name));
}

// ------------------------------------------------------------------ entry lists

std::vector<SourceEntry> dedupe_entries_by_path(std::vector<SourceEntry> entries) {
  std::unordered_set<std::string> seen;
  std::vector<bool> keep(entries.size(), false);
  // Walking backwards lets the last entry of a repeated path win, while the second loop keeps the
  // survivors in their old order: a1, b, a2 becomes b, a2. Paths are compared with their case, so
  // "A" and "a" both stay.
  for (std::size_t i = entries.size(); i-- > 0;) keep[i] = seen.insert(entries[i].path).second;
  std::vector<SourceEntry> kept;
  kept.reserve(seen.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (keep[i]) kept.push_back(std::move(entries[i]));
  return kept;
}

// The path is taken relative to root, and case is ignored in both. If two entries differ only in
// case, the first in the list wins. The pointer leads into the caller's vector and dies when that
// is changed or destroyed.
const SourceEntry* find_archive_entry(const std::vector<SourceEntry>& entries, std::string_view root,
                                      std::string_view path) {
  const std::string key = normalize_entry_key(path);
  const std::string wanted = root.empty() ? key : text::to_lower(root) + "/" + key;
  for (const SourceEntry& entry : entries)
    if (!entry.is_dir && entry.path_key == wanted) return &entry;
  return nullptr;
}

bool has_files_below(const std::vector<SourceEntry>& entries, std::string_view root, std::string_view folder) {
  std::string key = normalize_entry_key(folder);
  while (key.ends_with('/')) key.pop_back();
  std::string prefix = root.empty() ? std::string() : text::to_lower(root) + "/";
  // The closing slash stops "pack" from matching files in "pack2". With root and folder both empty
  // the prefix stays empty, and any file in the list is enough.
  if (!key.empty()) prefix += key + "/";
  return std::any_of(entries.begin(), entries.end(),
                     [&](const SourceEntry& entry) { return !entry.is_dir && entry.path_key.starts_with(prefix); });
}

// Content is empty for files that the scan did not load, which looks here just like an empty file;
// only preloaded entries and those from an in-memory archive give a meaningful answer.
std::optional<std::string> entry_text(const SourceEntry& entry) {
  if (!text::is_valid_utf8(entry.content)) return std::nullopt;
  return entry.content;
}

// A folder that can't be read gives the same empty result as a missing name. Directory order is
// not defined, so when several names differ only in case, which one is returned isn't either.
std::optional<fs::path> find_child_ignoring_case(const fs::path& folder, std::string_view name) {
  const std::string wanted = text::to_lower(name);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return std::nullopt;
    if (text::to_lower(text::to_valid_utf8(it->path().filename().string())) == wanted) return it->path();
  }
  return std::nullopt;
}

// Matches "manifest.json" in exactly this case, while world_root_folders compares the lowered
// keys. The pointers stay valid only as long as the caller's vector is left unchanged.
std::vector<const SourceEntry*> manifest_entries(const std::vector<SourceEntry>& entries) {
  std::vector<const SourceEntry*> found;
  for (const SourceEntry& entry : entries)
    if (!entry.is_dir && !entry.path.empty() && entry.components.back() == "manifest.json") found.push_back(&entry);
  return found;
}

// Gives one folder for each level.dat, in list order, with an empty string for the source's root.
// Roots can be nested, or repeated when names differ only in case; outermost_roots reduces such a
// list.
std::vector<std::string> world_root_folders(const std::vector<SourceEntry>& entries) {
  std::vector<std::string> roots;
  for (const SourceEntry& entry : entries)
    if (!entry.is_dir && !entry.component_keys.empty() && entry.component_keys.back() == "level.dat")
      roots.push_back(entry_parent_dir(entry.path));
  return roots;
}

std::vector<AddonInstallProblem> problem_issues(const std::vector<std::string>& texts) {
  std::vector<AddonInstallProblem> issues;
  for (const std::string& text : texts) issues.push_back(new_install_issue("error", "invalid-archive-content", text));
  return issues;
}

// ------------------------------------------------------------------ folders

namespace {

// Reads a listed file, refusing one that grew past its listed size since the listing.
Status read_listed_file(const fs::path& file, const std::string& cleaned, std::uint64_t size, std::string& out) {
  // A pipe or a device put in the file's place since the listing is not waited on.
  auto read = read_regular_file(file, size);
  // EFBIG is how the read reports more bytes than the size it was given, so it is worded as growth
  // and not as a system error.
  if (read.error == EFBIG) return fail(format_install_message(cleaned, "the file grew while it was read"));
  if (read.error != 0) return fail(format_install_message(cleaned, platform::os_error_text(read.error)));
  out = std::move(read.bytes);
  return ok();
}

}  // namespace

// Walks depth first: a folder's own entry comes right before its contents, with prefix holding the
// folder's cleaned path. Refused names only add a note, but a read error or a passed limit stops
// the whole walk and leaves the entries gathered so far in the vector.
Status scan_folder_limits(const fs::path& folder, const std::string& prefix, ScanBudget& budget,
                          std::vector<SourceEntry>& entries, std::vector<std::string>& notes) {
  std::vector<fs::directory_entry> listing;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return fail("Failed to read folder: " + platform::os_error_text(ec.value()));
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return fail("Failed to read folder entry: " + platform::os_error_text(ec.value()));
    listing.push_back(*it);
  }
  // A failed increment turns the iterator into the end iterator, so the loop ends without reaching
  // its own check; without this one a half-read folder would pass as complete.
  if (ec) return fail("Failed to read folder entry: " + platform::os_error_text(ec.value()));
  // Directory order depends on the file system; sorting by the raw name bytes makes the entry list
  // the same for the same contents.
  std::sort(listing.begin(), listing.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename().native() < b.path().filename().native();
  });

  for (const fs::directory_entry& item : listing) {
    const std::string name = text::to_valid_utf8(item.path().filename().native());
    const std::string rel = prefix.empty() ? name : prefix + "/" + name;

    // Looks at the item itself and not at a link's target, which is what lets the symlink test
    // below work.
    const fs::file_status status = item.symlink_status(ec);
    if (ec) return fail(format_install_message(rel, platform::os_error_text(ec.value())));
    if (fs::is_symlink(status)) {
      // Neither followed nor counted: a link can point anywhere on the machine.
      notes.push_back("unsafe symlink path " + in_quotes(rel));
      continue;
    }
    const bool is_dir = fs::is_directory(status);
    if (!is_dir && !fs::is_regular_file(status)) {
      // Sockets, pipes and devices: reading one could block or never end.
      notes.push_back("unsafe special file path " + in_quotes(rel));
      continue;
    }

    // A file name on disk may hold a backslash or a colon: "a\b" is listed as "a/b", and a colon
    // leads to a note. Skipping a folder here, or as ignored below, skips all that it contains.
    auto cleaned = normalize_archive_path(rel);
    if (!cleaned) {
      notes.push_back(cleaned.error());
      continue;
    }
    if (!cleaned->empty() && is_ignored_archive_path(*cleaned)) continue;

    // Counted only after the skips above, so links, special files and ignored names cost nothing.
    // An archive is counted differently, with every entry of its directory.
    budget.entries = saturating_add(budget.entries, 1);
    if (budget.entries > kMaxSourceEntries) return fail(entry_limit_message("Folder"));
    std::uint64_t size = 0;
    if (!is_dir) {
      size = item.file_size(ec);
      if (ec) return fail(format_install_message(*cleaned, platform::os_error_text(ec.value())));
      budget.bytes = saturating_add(budget.bytes, size);
      if (size > kMaxEntryBytes) return fail(entry_size_message("Folder", *cleaned));
    }
    if (budget.bytes > kMaxSourceBytes) return fail(total_limit_message("Folder"));

    SourceEntry entry = make_source_entry(*cleaned, is_dir);
    if (!is_dir) {
      if (size > 0 && is_preloaded_entry_path(entry.path)) {
        if (Status read = read_listed_file(item.path(), entry.path, size, entry.content); !read) return read;
      }
      // The cleaned path may differ from the real name, through replaced bytes or separators, so
      // later reads need the path as it is on disk.
      entry.disk_path = item.path();
      entry.size = size;
    }
    // Copied before the entry is moved into the list; the nested call needs it as its prefix.
    const std::string child_prefix = entry.path;
    entries.push_back(std::move(entry));
    if (is_dir) {
      if (Status nested = scan_folder_limits(item.path(), child_prefix, budget, entries, notes); !nested) return nested;
    }
  }
  return ok();
}

// Starts a walk at the source's root. The budget carries what the caller has already counted, and
// a failed walk drops the partial list.
Result<ArchiveScan> scan_folder_limits(const fs::path& folder, ScanBudget& budget) {
  ArchiveScan scan;
  if (Status status = scan_folder_limits(folder, "", budget, scan.entries, scan.unsafe_paths); !status)
    return fail(status.error());
  return scan;
}

// ------------------------------------------------------------------ ZIP archives

namespace {

// Reading a mapped file that another program cuts short raises SIGBUS at the first page past its
// new end. While a thread inflates from a mapping, such a fault in that mapping ends the inflating
// instead of the program; every other SIGBUS goes where it went before.
struct MappedRead {
  // The range covers only the packed bytes of the entry being inflated, end excluded, so a fault
  // elsewhere in the same mapping isn't taken for this read.
  const char* begin;
  const char* end;
  sigjmp_buf resume;
};
// Per thread, because the system delivers a memory fault to the thread that caused it, and each
// worker must jump back into its own stack.
thread_local MappedRead* t_mapped_read = nullptr;
struct sigaction g_earlier_bus_action {};

extern "C" void on_bus_error(int number, siginfo_t* info, void* context) {
  MappedRead* read = t_mapped_read;
  const auto* at = static_cast<const char*>(info->si_addr);
  if (read && at >= read->begin && at < read->end) siglongjmp(read->resume, 1);
  // The two handler fields may share storage, so the SA_SIGINFO flag decides which of them is
  // valid.
  if (g_earlier_bus_action.sa_flags & SA_SIGINFO) return g_earlier_bus_action.sa_sigaction(number, info, context);
  if (g_earlier_bus_action.sa_handler != SIG_DFL && g_earlier_bus_action.sa_handler != SIG_IGN)
    return g_earlier_bus_action.sa_handler(number);
  // Returning runs the faulting instruction again, now under the default action.
  struct sigaction fallback {};
  // An earlier action of ignoring SIGBUS ends here too: returning with this handler still
  // installed would fault again without end.
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGBUS, &fallback, nullptr);
}

void catch_mapped_read_faults() {
  static std::once_flag installed;
  // The signal action belongs to the whole process. Installing it a second time would store
  // on_bus_error as the earlier action, and forwarding would then call itself forever.
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_earlier_bus_action);
  });
}

// Inflates `packed`, whose first byte was read as `first`, into exactly `out_size` bytes (output
// that would not fit is refused, never written past it); false when the file behind a mapping
// lost those bytes meanwhile. Nothing here may need a destructor: a fault leaves by a long jump.
bool inflate_exactly(libdeflate_decompressor* inflater, const char* packed, std::size_t packed_size, char first,
                    char* out, std::size_t out_size, bool from_mapping, bool& inflated) {
  MappedRead read{packed, packed + packed_size, {}};
  if (from_mapping) {
    catch_mapped_read_faults();
    // The 1 saves the signal mask as well. SIGBUS is blocked while its handler runs, and a jump
    // that didn't restore the mask would leave it blocked, so the next fault would end the
    // program.
    if (sigsetjmp(read.resume, 1) != 0) {
      // After the jump, locals changed since sigsetjmp have no defined value, so this branch uses
      // none of them.
      t_mapped_read = nullptr;
      return false;
    }
    // Set only once resume is filled; a fault before that would jump to an unprepared buffer.
    t_mapped_read = &read;
  }
  std::size_t produced = 0;
  // The first byte is compared inside the guarded stretch because reading it already touches the
  // mapping; a difference means the view does not show what libzip read. Given a place for the
  // produced size, libdeflate also reports success for output that is too short, hence the last
  // comparison.
  inflated = (packed_size == 0 || packed[0] == first) &&
             libdeflate_deflate_decompress(inflater, packed, packed_size, out, out_size, &produced) ==
                 LIBDEFLATE_SUCCESS &&
             produced == out_size;
  // Cleared before returning, or a later fault in this range would jump into a stack frame that no
  // longer exists.
  t_mapped_read = nullptr;
  return true;
}

}  // namespace

// What libzip reads an archive from: a file, read with pread, or bytes in memory. It keeps where
// the last read began, so that an entry's data can be taken where libzip itself found it: from
// the bytes, or from a mapping of the file, without copying it first.
struct ZipArchive::Source {
  UniqueFd file;
  // Keeps the string alive for as long as view points into it; null for an archive read from a
  // file.
  std::shared_ptr<const std::string> bytes;
  const char* view = nullptr;  // the whole archive, when it is in memory or could be mapped
  std::uint64_t size = 0;
  std::optional<time_t> modified;
  // The only read position there is: pread takes an explicit offset, so the descriptor's own
  // offset is never used.
  std::uint64_t position = 0;
  std::uint64_t last_read_at = 0;
  // Holds the last failure of a callback until libzip asks for it with ZIP_SOURCE_ERROR.
  zip_error_t error;

  Source() { zip_error_init(&error); }
  Source(const Source&) = delete;
  // An in-memory archive has a view but no file, so the destructor unmaps only what mmap returned
  // and never the string's bytes.
  bool mapped() const { return file.valid() && view; }
  Source& operator=(const Source&) = delete;
  ~Source() {
    if (mapped()) ::munmap(const_cast<char*>(view), static_cast<std::size_t>(size));
    zip_error_fini(&error);
  }

  zip_int64_t read(void* data, zip_uint64_t length) {
    // Noted before either kind of read moves the position; data_in_place relies on it.
    last_read_at = position;
    if (!file.valid()) {
      // A position at or past the end gives zero bytes, which libzip takes as the end; the test
      // also keeps the subtraction from wrapping.
      const std::uint64_t count = position < size ? std::min<std::uint64_t>(length, size - position) : 0;
      if (count) std::memcpy(data, view + position, static_cast<std::size_t>(count));
      position += count;
      return static_cast<zip_int64_t>(count);
    }
    auto* at = static_cast<char*>(data);
    std::uint64_t done = 0;
    // Short only at the end of the file, as a stdio read is.
    while (done < length) {
      // Each call asks for at most 1 GiB, and the loop gathers the rest, so a short pread doesn't
      // look like the end of the file.
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, 1u << 30));
      const ssize_t got = ::pread(file.get(), at + done, want, static_cast<off_t>(position + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        zip_error_set(&error, ZIP_ER_READ, errno);
        return -1;
      }
      if (got == 0) break;
      done += static_cast<std::uint64_t>(got);
    }
    // Moved only after the loop, so a failed read leaves the position where it was.
    position += done;
    return static_cast<zip_int64_t>(done);
  }

  // The single callback through which libzip does all its reading; self is the Source given to
  // zip_source_function_create. Failures return -1 and leave their reason in the source's error.
  static zip_int64_t call(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& source = *static_cast<Source*>(self);
    switch (command) {
      case ZIP_SOURCE_OPEN:
        source.position = 0;
        return 0;
      case ZIP_SOURCE_READ:
        return source.read(data, length);
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_FREE:  // the archive owns the source
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source.error);
        if (!stat) return -1;
        zip_stat_init(stat);
        stat->size = source.size;
        stat->valid |= ZIP_STAT_SIZE;
        // Only an archive from a file has a time; leaving the valid bit unset tells libzip that
        // none is known.
        if (source.modified) {
          stat->mtime = *source.modified;
          stat->valid |= ZIP_STAT_MTIME;
        }
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source.error, data, length);
      case ZIP_SOURCE_SEEK: {
        // libzip's helper resolves the offset against start, position or end, and refuses a result
        // outside 0 to size, setting the error itself.
        const zip_int64_t at = zip_source_seek_compute_offset(source.position, source.size, data, length, &source.error);
        if (at < 0) return -1;
        source.position = static_cast<std::uint64_t>(at);
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(source.position);
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_SEEKABLE;
      default:
        zip_error_set(&source.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

Result<ZipArchive> ZipArchive::open_file(const fs::path& path) {
  auto source = std::make_unique<Source>();
  // Only a regular file: opening a pipe would wait for a writer that never comes.
  source->file = UniqueFd(open_regular_file(path));
  if (!source->file.valid()) return fail(platform::os_error_text(errno));
  struct stat info {};
  if (::fstat(source->file.get(), &info) != 0) return fail(platform::os_error_text(errno));
  source->size = static_cast<std::uint64_t>(info.st_size);
  source->modified = info.st_mtime;
  // Without a mapping every entry is read through a copy, as from any other file.
  if (source->size > 0 && source->size <= std::numeric_limits<std::size_t>::max()) {
    void* view = ::mmap(nullptr, static_cast<std::size_t>(source->size), PROT_READ, MAP_SHARED, source->file.get(), 0);
    if (view != MAP_FAILED) source->view = static_cast<const char*>(view);
  }
  return open_source(std::move(source));
}

Result<ZipArchive> ZipArchive::open_memory(std::shared_ptr<const std::string> bytes) {
  auto source = std::make_unique<Source>();
  // A null pointer becomes an empty string, because in_memory() tells the two kinds of archive
  // apart by whether bytes is set.
  source->bytes = bytes ? std::move(bytes) : std::make_shared<const std::string>();
  source->view = source->bytes->data();
  source->size = source->bytes->size();
  return open_source(std::move(source));
}

Result<ZipArchive> ZipArchive::open_source(std::unique_ptr<Source> source) {
  zip_error_t error;
  zip_error_init(&error);
  // libzip keeps this raw pointer for the life of the handle. The Source lives on the heap, so
  // moving the ZipArchive moves only the owner and the address stays good.
  zip_source_t* reader = zip_source_function_create(&Source::call, source.get(), &error);
  if (!reader) {
    // The text is copied out first, since zip_error_fini may free what it points to.
    std::string text = libzip_error_text(&error);
    zip_error_fini(&error);
    return fail(std::move(text));
  }
  // libzip converts every entry's time with mktime, which takes the C library's time zone lock
  // and checks the zone file each time: the extraction workers opening one archive together
  // spent longer waiting on each other for it than reading the directory.
  static std::mutex opening;
  zip_t* handle = nullptr;
  {
    std::lock_guard lock(opening);
    handle = zip_open_from_source(reader, ZIP_RDONLY, &error);
  }
  if (!handle) {
    // libzip takes over the reader only when opening succeeds; after a failure it still has to be
    // freed here. Its FREE command leaves the Source itself to the unique_ptr.
    zip_source_free(reader);
    std::string text = libzip_error_text(&error);
    zip_error_fini(&error);
    return fail(std::move(text));
  }
  zip_error_fini(&error);
  return ZipArchive(handle, std::move(source));
}

// The buffers and the inflater of whole reads, kept for the next entry.
struct ZipArchive::WholeReader {
  libdeflate_decompressor* inflater = nullptr;
  std::unique_ptr<char[]> packed;
  std::unique_ptr<char[]> unpacked;
  std::size_t packed_capacity = 0;
  std::size_t unpacked_capacity = 0;

  ~WholeReader() {
    if (inflater) libdeflate_free_decompressor(inflater);
  }

  // Growing replaces the buffer without copying, so earlier contents and pointers are lost. A
  // request for 1,000 bytes allocates 65,536; a later one for 200,000 allocates exactly that. Even
  // a size of 0 gives a usable pointer.
  static char* reserve(std::unique_ptr<char[]>& buffer, std::size_t& capacity, std::size_t size) {
    if (!buffer || capacity < size) {
      capacity = std::max<std::size_t>(size, 64 * 1024);
      buffer = std::make_unique_for_overwrite<char[]>(capacity);
    }
    return buffer.get();
  }
};

ZipArchive::ZipArchive(struct zip* handle, std::unique_ptr<Source> source)
    : handle_(handle), source_(std::move(source)) {}

// The handle is swapped for null so that the moved-from archive's destructor has nothing to
// discard.
ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      source_(std::move(other.source_)),
      buffer_(std::move(other.buffer_)),
      whole_(std::move(other.whole_)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
  if (this != &other) {
    // The old handle goes before its source is replaced, because discarding calls back into that
    // Source. The destructor keeps the same order, as members are destroyed after its body.
    if (handle_) zip_discard(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    source_ = std::move(other.source_);
    buffer_ = std::move(other.buffer_);
    whole_ = std::move(other.whole_);
  }
  return *this;
}

ZipArchive::~ZipArchive() {
  if (handle_) zip_discard(handle_);
}

bool ZipArchive::in_memory() const { return source_ && source_->bytes; }

std::uint64_t ZipArchive::entry_count() const {
  const zip_int64_t count = zip_get_num_entries(handle_, 0);
  // libzip reports a failure as -1, which a plain cast would turn into a count of 2^64 - 1.
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

Result<ZipEntryInfo> ZipArchive::entry_info(std::uint64_t index) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(handle_, index, 0, &stat) != 0) return fail(libzip_error_text(zip_get_error(handle_)));
  // A zip_stat field means something only when its valid bit is set.
  if (!(stat.valid & ZIP_STAT_NAME) || !stat.name || !(stat.valid & ZIP_STAT_SIZE))
    return fail("the entry has no name or size");
  return ZipEntryInfo{stat.name, stat.size};
}

Result<std::optional<std::uint32_t>> ZipArchive::unix_mode(std::uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(handle_, index, 0, &system, &attributes) != 0)
    return fail(libzip_error_text(zip_get_error(handle_)));
  // Entries made on another system carry no Unix mode; that is an empty optional, not an error.
  if (system != ZIP_OPSYS_UNIX) return std::optional<std::uint32_t>{};
  // The mode sits in the upper 16 bits: 0x81A40000 gives 0x81A4, octal 100644, a regular file with
  // rw-r--r--.
  return std::optional<std::uint32_t>(attributes >> 16);
}

// Returns the name's bytes as stored, without libzip's character set conversion. The view points
// into libzip's memory, so it must not outlive the archive.
std::string_view ZipArchive::raw_entry_name(std::uint64_t index) {
  const char* name = zip_get_name(handle_, index, ZIP_FL_ENC_RAW);
  return name ? std::string_view(name) : std::string_view();
}

// Returns the entry's full checked data, or nothing when the streaming read has to take over, be
// it for an unsupported method, a size above the limit or damage. The view points into the reused
// buffers and holds only until the next whole read from this archive.
std::optional<std::string_view> ZipArchive::read_whole(std::uint64_t index, std::uint64_t declared_size,
                                                       std::uint64_t whole_entry_bytes) {
  if (declared_size > whole_entry_bytes) return std::nullopt;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(handle_, index, 0, &stat) != 0) return std::nullopt;
  constexpr zip_uint64_t kNeeded =
      ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
  // Encrypted entries go to libzip, as does any entry that lacks one of the fields the checks
  // below depend on.
  if ((stat.valid & kNeeded) != kNeeded || stat.encryption_method != ZIP_EM_NONE) return std::nullopt;
  const bool stored = stat.comp_method == ZIP_CM_STORE;
  if (!stored && stat.comp_method != ZIP_CM_DEFLATE) return std::nullopt;
  // The sizes of the central directory bound both buffers; stored data is its own size.
  if (stat.size != declared_size || stat.comp_size > whole_entry_bytes || (stored && stat.comp_size != stat.size))
    return std::nullopt;

  if (!whole_) whole_ = std::make_unique<WholeReader>();
  WholeReader& reader = *whole_;
  if (!reader.inflater && !(reader.inflater = libdeflate_alloc_decompressor())) return std::nullopt;
  const auto packed_size = static_cast<std::size_t>(stat.comp_size);
  const auto size = static_cast<std::size_t>(stat.size);

  // Deflated data is inflated where it lies in the archive's bytes when they are at hand; a
  // mapping's pages then leave this process again, so an install does not hold the archive.
  char first = 0;
  std::optional<std::string_view> in_place;
  // Stored data is always copied: the checksum and the caller would otherwise read the mapping
  // itself, outside the fault guard that covers only the inflating.
  if (!stored && packed_size > 0) in_place = data_in_place(index, packed_size, first);
  std::string_view data;
  if (in_place) {
    data = *in_place;
  } else {
    char* const packed = WholeReader::reserve(reader.packed, reader.packed_capacity, packed_size);
    // ZIP_FL_COMPRESSED hands over the packed bytes as they are, so libzip neither inflates nor
    // checks them.
    zip_file_t* file = zip_fopen_index(handle_, index, ZIP_FL_COMPRESSED);
    if (!file) return std::nullopt;
    std::size_t filled = 0;
    while (filled < packed_size) {
      const zip_int64_t got = zip_fread(file, packed + filled, packed_size - filled);
      if (got <= 0) break;
      filled += static_cast<std::size_t>(got);
    }
    zip_fclose(file);
    if (filled != packed_size) return std::nullopt;
    data = std::string_view(packed, packed_size);
    first = packed_size > 0 ? packed[0] : 0;
  }
  if (!stored) {
    char* const unpacked = WholeReader::reserve(reader.unpacked, reader.unpacked_capacity, size);
    // Bytes in memory can't be cut short by another program, so only a mapped file needs the
    // signal guard.
    const bool from_mapping = in_place && source_->mapped();
    bool inflated = false;
    const bool readable =
        inflate_exactly(reader.inflater, data.data(), data.size(), first, unpacked, size, from_mapping, inflated);
    // The whole mapping: a fault can map a large page-cache folio reaching into entries that
    // other workers inflate, each from a mapping of its own.
    if (from_mapping)
      ::madvise(const_cast<char*>(source_->view), static_cast<std::size_t>(source_->size), MADV_DONTNEED);
    if (!readable || !inflated) return std::nullopt;
    data = std::string_view(unpacked, size);
  }
  // The packed read bypasses libzip's own CRC check, so it is made here, before the caller sees a
  // byte. That lets read_entry start over by streaming without handing out anything twice.
  if (libdeflate_crc32(0, data.data(), data.size()) != stat.crc) return std::nullopt;
  return data;
}

std::optional<std::string_view> ZipArchive::data_in_place(std::uint64_t index, std::uint64_t packed_size,
                                                           char& first) {
  if (!source_->view) return std::nullopt;
  // libzip finds the data past the entry's local header; its first read of the data says where.
  zip_file_t* file = zip_fopen_index(handle_, index, ZIP_FL_COMPRESSED);
  if (!file) return std::nullopt;
  // Reading a single byte is enough to make libzip seek to the data and call Source::read, which
  // records the offset. The byte itself is later compared with the view.
  const zip_int64_t got = zip_fread(file, &first, 1);
  const std::uint64_t at = source_->last_read_at;
  zip_fclose(file);
  // Subtracting instead of adding avoids overflow. With size 1000 and at 900 there are 100 bytes
  // left, so a packed size of 150 is refused.
  if (got != 1 || at > source_->size || packed_size > source_->size - at) return std::nullopt;
  return std::string_view(source_->view + at, static_cast<std::size_t>(packed_size));
}

// Hands the data to sink in order: one piece after a whole read, several when streaming, and no
// call at all for an empty entry. A failure while streaming can come after sink has taken some
// data, so the caller must drop partial output. An error from sink ends the read and is returned
// as it is.
Status ZipArchive::read_entry(std::uint64_t index, std::string_view name, std::uint64_t declared_size,
                              const std::function<Status(std::string_view)>& sink, std::uint64_t whole_entry_bytes) {
  // A fault found by the whole read is left for the streaming read below to find and word.
  if (auto whole = read_whole(index, declared_size, whole_entry_bytes))
    return whole->empty() ? ok() : sink(*whole);
  auto read_error = [&](std::string reason) {
    return fail("Failed to read archive entry " + in_quotes(name) + ": " + reason);
  };
  zip_file_t* file = zip_fopen_index(handle_, index, 0);
  if (!file) return read_error(libzip_error_text(zip_get_error(handle_)));
  // Closes the file on every way out, including a failing sink.
  struct Closer {
    zip_file_t* file;
    ~Closer() { zip_fclose(file); }
  } closer{file};

  // One byte past the declared size is enough to tell that the data lies about its size.
  const std::uint64_t limit = declared_size == std::numeric_limits<std::uint64_t>::max() ? declared_size : declared_size + 1;
  std::uint64_t total = 0;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kReadChunk);
  char* const buffer = buffer_.get();
  // For 10 declared bytes the limit is 11: an entry holding more brings the total to 11 and fails
  // before that chunk reaches sink. An honest one gets a last read of one byte that returns 0,
  // which takes libzip to the end of the data, where it checks the CRC.
  while (total < limit) {
    const std::uint64_t want = std::min<std::uint64_t>(kReadChunk, limit - total);
    const zip_int64_t got = zip_fread(file, buffer, want);
    if (got < 0) return read_error(libzip_error_text(zip_file_get_error(file)));
    if (got == 0) break;
    total += static_cast<std::uint64_t>(got);
    if (total > declared_size) return fail("Archive entry " + in_quotes(name) + " is larger than its declared size");
    if (Status written = sink(std::string_view(buffer, static_cast<std::size_t>(got))); !written) return written;
  }
  return ok();
}

// Gives the first count bytes, or fewer if the entry ends sooner. It stops early, so neither the
// declared size nor the checksum of the entry is verified.
Result<std::string> ZipArchive::read_entry_prefix(std::uint64_t index, std::size_t count) {
  zip_file_t* file = zip_fopen_index(handle_, index, 0);
  if (!file) return fail(libzip_error_text(zip_get_error(handle_)));
  std::string prefix(count, '\0');
  std::size_t filled = 0;
  while (filled < count) {
    const zip_int64_t got = zip_fread(file, prefix.data() + filled, count - filled);
    if (got < 0) {
      std::string text = libzip_error_text(zip_file_get_error(file));
      zip_fclose(file);
      return fail(std::move(text));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  zip_fclose(file);
  // Cuts off the zero bytes that a short entry left unfilled.
  prefix.resize(filled);
  return prefix;
}

// Works in two passes: the first adds up all declared sizes, the second cleans names and loads
// content. The budget keeps its totals between calls, so an archive inside another uses up the
// same limits; top_level changes only the error wording.
Result<ArchiveScan> scan_archive_limits(ZipArchive& archive, ScanBudget& budget, bool top_level) {
  budget.archives += 1;
  const std::uint64_t count = archive.entry_count();
  budget.entries = saturating_add(budget.entries, count);
  if (budget.entries > kMaxSourceEntries) return fail(entry_limit_message("Archive"));

  // The whole central directory is held to the limits before a single byte is inflated.
  std::vector<ZipEntryInfo> infos;
  // Reserved only after the entry limit has held, so a huge count can't ask for huge memory.
  infos.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t index = 0; index < count; ++index) {
    auto info = archive.entry_info(index);
    if (!info) return fail((top_level ? "Failed to read archive: " : "Failed to read archive entry: ") + info.error());
    // The sum sticks at the largest value instead of wrapping round to a small one, so an enormous
    // declared size can't slip under the total limit.
    budget.bytes = saturating_add(budget.bytes, info->size);
    if (info->size > kMaxEntryBytes) return fail(entry_size_message("Archive", info->name));
    if (budget.bytes > kMaxSourceBytes) return fail(total_limit_message("Archive"));
    infos.push_back(std::move(*info));
  }

  ArchiveScan scan;
  scan.entries.reserve(infos.size());
  bool saw_backslash = false;
  for (std::uint64_t index = 0; index < count; ++index) {
    const ZipEntryInfo& info = infos[static_cast<std::size_t>(index)];
    if (info.name.find('\\') != std::string::npos) saw_backslash = true;
    auto cleaned = normalize_archive_path(info.name);
    if (!cleaned) {
      // A refused name drops just this entry; its error text is kept for the caller and the scan
      // goes on.
      scan.unsafe_paths.push_back(cleaned.error());
      continue;
    }
    if (!cleaned->empty() && is_ignored_archive_path(*cleaned)) continue;

    // Taken from the raw name, because cleaning removes the trailing separator: "packs/" is
    // already "packs" in cleaned.
    const bool is_dir = info.name.ends_with('/') || info.name.ends_with('\\');
    SourceEntry entry = make_source_entry(std::move(*cleaned), is_dir);
    // The archive's own number for the entry, needed to read it later; its place in the list
    // shifts when entries are skipped or deduplicated.
    entry.archive_index = index;
    if (!is_dir) {
      entry.size = info.size;
      // Archives in memory cannot be streamed again later, so all of theirs is read now (an
      // entry that declares nothing too: its data must not hold more).
      if (archive.in_memory() || is_preloaded_entry_path(entry.path)) {
        std::string& content = entry.content;
        // Appends, since the data may arrive in several chunks. One unreadable entry fails the
        // whole scan, so content that is only partly read never gets out.
        Status read = archive.read_entry(index, info.name, info.size, [&content](std::string_view chunk) {
          content.append(chunk);
          return ok();
        });
        if (!read) return fail(read.error());
      }
    }
    scan.entries.push_back(std::move(entry));
  }
  // One note covers the whole archive, and it is also added when the only backslashes were in
  // names that were refused or ignored.
  if (saw_backslash) scan.repairs.push_back("Normalized Windows-style backslash separators in archive paths");
  // Runs last, so repeated paths have already counted against the limits; of each path the entry
  // latest in the archive stays.
  scan.entries = dedupe_entries_by_path(std::move(scan.entries));
  return scan;
}

}  // namespace tessaline::installer
