#include "installer/staging.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

#include "installer/extraction.hpp"
#include "installer/verification.hpp"
#include "support/file_store.hpp"
#include "support/ids.hpp"
#include "support/log.hpp"
#include "support/text.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::installer {

namespace fs = std::filesystem;

namespace {

constexpr int kNameAttempts = 32;
constexpr std::size_t kSuffixLength = 8;

// The record of a run in its staging folder, written before anything outside it changes.
// While it exists the run has not finished: an interrupted run is undone from it. Removing it
// is the moment the new version is kept.
constexpr std::string_view kJournalName = "journal";
// Present once the content is being copied to the destination instead of renamed there.
constexpr std::string_view kCopyingMarkName = "copying";
constexpr std::string_view kJournalMagic = "tessaline-staging 1\n";

struct Journal {
  std::string target;    // names inside the parent folder
  std::string existing;
  std::string backup;    // "" without a backup folder
};

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The names this module creates: a prefix and exactly 8 lower-case hexadecimal digits.
bool is_staging_folder_name(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kSuffixLength) return false;
  return std::ranges::all_of(name.substr(prefix.size()),
                             [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool is_reserved_name(std::string_view name) {
  return is_staging_folder_name(name, kStagePrefix) || is_staging_folder_name(name, kBackupPrefix);
}

std::string encode_journal(const Journal& journal) {
  std::string bytes(kJournalMagic);
  for (const std::string* name : {&journal.target, &journal.existing, &journal.backup}) {
    bytes += *name;
    bytes += '\0';  // the one byte no file name holds
  }
  return bytes;
}

std::optional<Journal> read_journal(const fs::path& file) {
  // Three file names: a journal far larger, or one that is not a regular file, is not ours.
  auto read = read_regular_file(file, 64 * 1024);
  if (read.error != 0) return std::nullopt;
  const std::string& bytes = read.bytes;
  if (!bytes.starts_with(kJournalMagic)) return std::nullopt;
  std::string_view rest = std::string_view(bytes).substr(kJournalMagic.size());
  std::vector<std::string> names;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    names.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  if (names.size() != 3 || !is_plain_name(names[0]) || !is_plain_name(names[1])) return std::nullopt;
  if (!names[2].empty() && !is_staging_folder_name(names[2], kBackupPrefix)) return std::nullopt;
  return Journal{std::move(names[0]), std::move(names[1]), std::move(names[2])};
}

Status write_small_file(const fs::path& file, std::string_view bytes, InstallFiles& files) {
  auto out = files.create_file(file);
  if (!out) return fail(error_text(out.error()));
  if (auto error = (*out)->write(bytes)) return fail(error_text(error));
  if (auto error = (*out)->close()) return fail(error_text(error));
  return ok();
}

// Written beside and renamed into place, so a reader sees the whole journal or none.
Status write_journal(const fs::path& stage, const Journal& journal, InstallFiles& files) {
  const fs::path temporary = stage / "journal.tmp";
  if (Status written = write_small_file(temporary, encode_journal(journal), files); !written) return written;
  if (auto error = files.rename(temporary, stage / kJournalName)) return fail(error_text(error));
  return ok();
}

// An exclusive lock on a folder, held while its run is in progress. The kernel drops it when
// the process ends in any way, which is how a cleanup tells a leftover from a live folder.
class FolderLock {
 public:
  enum class Outcome { locked, busy, unavailable };

  Outcome acquire(const fs::path& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    fd_ = UniqueFd();
    if (!fd.valid()) return Outcome::unavailable;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Outcome::busy : Outcome::unavailable;
    fd_ = std::move(fd);
    return Outcome::locked;
  }

  // Whether the path still names the folder that was locked (a cleanup may have removed it
  // between its creation and the lock).
  bool still_names(const fs::path& folder) const {
    struct stat held, named;
    return fd_.valid() && ::fstat(fd_.get(), &held) == 0 && ::lstat(folder.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
  }

 private:
  UniqueFd fd_;
};

struct LockedFolder {
  fs::path path;
  FolderLock lock;
};

Result<LockedFolder> create_locked_folder(const fs::path& parent, std::string_view prefix, InstallFiles& files) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    auto folder = create_unique_temp_dir(parent, prefix, files);
    if (!folder) return fail(folder.error());
    FolderLock lock;
    const FolderLock::Outcome outcome = lock.acquire(*folder);
    // Where folders cannot be locked the run goes on unlocked; cleanups then leave it alone.
    if (outcome == FolderLock::Outcome::unavailable && path_present(*folder)) return LockedFolder{*folder, {}};
    if (outcome == FolderLock::Outcome::locked && lock.still_names(*folder))
      return LockedFolder{std::move(*folder), std::move(lock)};
    // A cleanup took the new folder for a leftover and removed it: take another name.
  }
  return fail("Failed to allocate temp directory");
}

// Trailing separators and "." parts do not make another folder.
fs::path clean_dir(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

std::optional<fs::path> parent_of(const fs::path& clean) {
  if (!clean.has_relative_path()) return std::nullopt;
  fs::path parent = clean.parent_path();
  if (parent.empty()) return std::nullopt;
  return parent;
}

// Renames the content into place, or copies it where the rename is refused (another device,
// access denied). `placed` tells whether anything of ours may now be at the target.
Status move_into_place(const fs::path& content, const fs::path& target, const fs::path& stage, bool& placed,
                       InstallFiles& files) {
  const std::error_code error = files.rename(content, target);
  if (!error) {
    placed = true;
    return ok();
  }
  if (error != std::errc::cross_device_link && error != std::errc::permission_denied) return fail(error_text(error));
  if (Status marked = write_small_file(stage / kCopyingMarkName, "", files); !marked) return marked;
  placed = true;
  if (Status copied = copy_directory_recursive(content, target, files); !copied) return copied;
  if (auto removed = files.remove_all(content)) return fail(error_text(removed));
  return ok();
}

// Puts the parent back as it was before an interrupted run; false when that could not be done
// safely and the run's folders must stay.
bool undo_interrupted_run(const fs::path& parent, const fs::path& stage, const Journal& journal, InstallFiles& files) {
  const fs::path target = parent / journal.target;
  const fs::path existing = parent / journal.existing;
  const fs::path previous = journal.backup.empty() ? fs::path() : parent / journal.backup / "previous";
  // With a backup, new content reaches the target only after the previous version left for the
  // backup, and it is removed again before that version comes back. So while the previous
  // version is still in the backup, whatever is at the target is the run's; once it is gone
  // (never moved, or already restored) the target must not be touched.
  if (!journal.backup.empty() && !path_present(previous)) return true;
  // Content of the run is at the target once it left the staging folder or began to be copied.
  const bool placed =
      path_present(target) && (!path_present(stage / "content") || path_present(stage / kCopyingMarkName));
  if (placed) {
    if (auto error = files.remove_all(target)) {
      logf("[Installer] could not remove unfinished install {}: {}", target.string(), error_text(error));
      return false;
    }
  }
  if (journal.backup.empty()) return true;
  if (path_present(existing)) {
    logf("[Installer] previous content kept at {}: {} is taken", previous.string(), existing.string());
    return false;
  }
  if (auto error = files.rename(previous, existing)) {
    logf("[Installer] previous content kept at {}: {}", previous.string(), error_text(error));
    return false;
  }
  logf("[Installer] restored {} after an interrupted install", existing.string());
  return true;
}

}  // namespace

Result<fs::path> create_unique_temp_dir(const fs::path& parent, std::string_view prefix, InstallFiles& files) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string suffix = new_uuid_v4().substr(0, kSuffixLength);
    fs::path folder = parent / (std::string(prefix) + suffix);
    const std::error_code error = files.create_directory(folder);
    if (!error) return folder;
    if (error != std::errc::file_exists) return fail(error_text(error));
  }
  return fail("Failed to allocate temp directory");
}

Status copy_directory_recursive(const fs::path& from, const fs::path& to, InstallFiles& files) {
  if (auto error = files.create_directories(to)) return fail(error_text(error));
  std::error_code error;
  fs::directory_iterator it(from, error);
  if (error) return fail(error_text(error));
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) return fail(error_text(error));
    const fs::path& source = it->path();
    std::error_code status_error;
    const fs::file_status status = it->symlink_status(status_error);
    if (status_error) return fail(error_text(status_error));
    if (fs::is_directory(status)) {
      if (Status copied = copy_directory_recursive(source, to / source.filename(), files); !copied) return copied;
    } else if (auto copy_error = files.copy_file(source, to / source.filename())) {
      return fail(error_text(copy_error));
    }
  }
  if (error) return fail(error_text(error));
  return ok();
}

namespace {

struct Replacement {
  fs::path parent;
  fs::path target;
  fs::path existing;
};

// The checks a replacement passes before anything is written.
Result<Replacement> check_replacement(const fs::path& existing_path, const fs::path& target_path) {
  const fs::path target = clean_dir(target_path);
  const fs::path existing = clean_dir(existing_path);
  const auto parent = parent_of(target);
  if (!parent) return fail("Target " + target.string() + " has no parent directory");
  const auto existing_parent = parent_of(existing);
  if (!existing_parent) return fail("Existing directory " + existing.string() + " has no parent directory");
  if (*parent != *existing_parent) return fail("Cannot replace a directory across different parent folders");
  // The cleanup acts on folders of these names; a pack must never be installed under one.
  if (is_reserved_name(target.filename().native()) || is_reserved_name(existing.filename().native()))
    return fail("Target " + target.string() + " has a name reserved for staging folders");
  return Replacement{*parent, target, existing};
}

Status check_target_free(const Replacement& replacement) {
  if (replacement.target != replacement.existing && path_present(replacement.target))
    return fail("Target directory " + replacement.target.string() + " already exists while replacing " +
                replacement.existing.string());
  return ok();
}

Result<StagedContent> stage_in(const fs::path& parent, const PopulateStep& populate, InstallFiles& files);

}  // namespace

struct StagedContent::State {
  fs::path parent;
  LockedFolder stage;
  InstallFiles* files = nullptr;
  bool placed = false;

  fs::path content() const { return stage.path / "content"; }
  ~State() {
    if (!placed) files->remove_all(stage.path);
  }
};

StagedContent::StagedContent(std::unique_ptr<State> state) : state_(std::move(state)) {}
StagedContent::StagedContent(StagedContent&&) noexcept = default;
StagedContent& StagedContent::operator=(StagedContent&&) noexcept = default;
StagedContent::~StagedContent() = default;

const fs::path& StagedContent::parent() const { return state_->parent; }

namespace {

Result<StagedContent> stage_in(const fs::path& parent, const PopulateStep& populate, InstallFiles& files) {
  auto stage = create_locked_folder(parent, kStagePrefix, files);
  if (!stage) return fail(stage.error());
  auto state = std::make_unique<StagedContent::State>();
  state->parent = parent;
  state->stage = std::move(*stage);
  state->files = &files;
  // From here on the state removes the staging folder on every way out.
  if (auto error = files.create_directory(state->content())) return fail(error_text(error));
  if (Status filled = populate(state->content()); !filled) return fail(filled.error());
  return StagedContent(std::move(state));
}

}  // namespace

Result<StagedContent> stage_directory(const fs::path& parent_path, const PopulateStep& populate, InstallFiles& files) {
  const fs::path parent = clean_dir(parent_path);
  if (auto error = files.create_directories(parent)) return fail(error_text(error));
  recover_staging_leftovers(parent, files);
  return stage_in(parent, populate, files);
}

Status place_staged(StagedContent staged, const fs::path& existing_path, const fs::path& target_path,
                    const VerifyStep& verify) {
  StagedContent::State& state = *staged.state_;
  InstallFiles& files = *state.files;
  auto checked = check_replacement(existing_path, target_path);
  if (!checked) return fail(checked.error());
  if (Status free = check_target_free(*checked); !free) return free;
  const auto& [parent, target, existing] = *checked;
  if (parent != state.parent) return fail("Cannot replace a directory across different parent folders");
  const fs::path stage = state.stage.path;
  const fs::path content = state.content();
  // The staging folder is this function's to remove from here on, or to leave with its journal.
  state.placed = true;

  const bool has_existing = path_present(existing);
  std::optional<LockedFolder> backup;
  if (has_existing) {
    auto created = create_locked_folder(parent, kBackupPrefix, files);
    if (!created) {
      files.remove_all(stage);
      return fail(created.error());
    }
    backup.emplace(std::move(*created));
  }
  const fs::path previous = backup ? backup->path / "previous" : fs::path();

  bool placed = false;
  Status run = [&]() -> Status {
    const Journal journal{target.filename().native(), existing.filename().native(),
                          backup ? backup->path.filename().native() : std::string()};
    if (Status written = write_journal(stage, journal, files); !written) return written;
    if (has_existing) {
      if (auto error = files.rename(existing, previous)) return fail(error_text(error));
    }
    if (Status moved = move_into_place(content, target, stage, placed, files); !moved) return moved;
    if (Status checked = verify(target); !checked) return checked;
    // From here on an interrupted run keeps the new version.
    if (auto error = files.remove_all(stage / kJournalName)) return fail(error_text(error));
    return ok();
  }();

  if (run) {
    files.remove_all(stage);
    if (backup) files.remove_all(backup->path);
    return ok();
  }
  const std::string& failure = run.error();

  if (!backup || !path_present(previous)) {
    // The existing folder was never touched; only what this run put at the target goes.
    if (placed && path_present(target)) {
      // Left with its journal, the staging folder lets the next install finish the removal.
      if (files.remove_all(target)) return fail(failure);
    }
    files.remove_all(stage);
    if (backup) files.remove_all(backup->path);
    return fail(failure);
  }

  // The staging folder keeps its journal below, so that the next install can still restore.
  const std::string kept = "Install failed and previous content could not be restored for " + existing.string() +
                           ": " + failure;
  if (placed && path_present(target)) {
    if (auto error = files.remove_all(target))
      return fail(kept + "; replacement cleanup failed: " + error_text(error) + "; previous content preserved at " +
                  previous.string());
  }
  if (auto error = files.rename(previous, existing))
    return fail(kept + "; restore failure: " + error_text(error) + "; previous content preserved at " +
                previous.string());
  files.remove_all(stage);
  files.remove_all(backup->path);
  return fail(failure);
}

Status replace_directory_staged(const fs::path& existing, const fs::path& target, const PopulateStep& populate,
                                const VerifyStep& verify, InstallFiles& files) {
  auto checked = check_replacement(existing, target);
  if (!checked) return fail(checked.error());
  if (auto error = files.create_directories(checked->parent)) return fail(error_text(error));
  recover_staging_leftovers(checked->parent, files);
  // Checked before the content is written, and again when it is placed.
  if (Status free = check_target_free(*checked); !free) return free;
  auto staged = stage_in(checked->parent, populate, files);
  if (!staged) return fail(staged.error());
  return place_staged(std::move(*staged), existing, target, verify);
}

std::vector<fs::path> recover_staging_leftovers(const fs::path& parent, InstallFiles& files) {
  std::vector<std::string> stages;
  std::vector<std::string> backups;
  std::error_code error;
  for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    std::error_code status_error;
    if (!it->is_directory(status_error) || it->is_symlink(status_error)) continue;
    std::string name = it->path().filename().native();
    if (is_staging_folder_name(name, kStagePrefix)) stages.push_back(std::move(name));
    else if (is_staging_folder_name(name, kBackupPrefix)) backups.push_back(std::move(name));
  }
  std::ranges::sort(stages);
  std::ranges::sort(backups);

  std::vector<fs::path> kept;
  std::set<std::string> backups_needed;
  for (const std::string& name : stages) {
    const fs::path stage = parent / name;
    FolderLock lock;
    if (lock.acquire(stage) != FolderLock::Outcome::locked) continue;  // a run in progress
    if (path_present(stage / kJournalName)) {
      auto journal = read_journal(stage / kJournalName);
      if (!journal || !undo_interrupted_run(parent, stage, *journal, files)) {
        kept.push_back(stage);
        if (journal && !journal->backup.empty()) backups_needed.insert(journal->backup);
        continue;
      }
    }
    if (files.remove_all(stage)) kept.push_back(stage);
  }
  // A backup no journal refers to is what a finished run had not yet deleted.
  for (const std::string& name : backups) {
    const fs::path backup = parent / name;
    if (backups_needed.contains(name)) {
      kept.push_back(backup);
      continue;
    }
    FolderLock lock;
    if (lock.acquire(backup) != FolderLock::Outcome::locked) continue;
    if (files.remove_all(backup)) kept.push_back(backup);
  }
  return kept;
}

void recover_staging_in_game_roots(const std::vector<std::string>& roots, InstallFiles& files) {
  static constexpr std::string_view kContentFolders[] = {
      "resource_packs",           "behavior_packs",           "skin_packs",           "minecraftWorlds",
      "development_resource_packs", "development_behavior_packs", "development_skin_packs"};
  for (const std::string& root : roots) {
    if (root.empty()) continue;
    for (std::string_view folder : kContentFolders) recover_staging_leftovers(fs::path(root) / folder, files);
  }
}

// ------------------------------------------------------------------ pack and world forms

namespace {

const std::vector<SourceEntry>& entries_of(const std::shared_ptr<const std::vector<SourceEntry>>& entries) {
  static const std::vector<SourceEntry> kNoEntries;
  return entries ? *entries : kNoEntries;
}

// A repaired manifest of the root is written instead of its own; skin textures go where
// skins.json names them.
ExtractOptions pack_extract_options(const PackInstallRoot& root, std::vector<std::string>& repairs) {
  ExtractOptions options;
  options.path_overrides = root.skin_textures;
  if (root.repaired_manifest) {
    const std::string key = root.root.empty() ? "manifest.json" : text::to_lower(root.root) + "/manifest.json";
    options.replaced_contents.emplace(key, *root.repaired_manifest);
    for (const std::string& note : root.repair_notes) push_unique_text(repairs, note);
  }
  return options;
}

// Extraction as a populate step; the reason of a failure is kept for the caller.
PopulateStep extract_step(const std::vector<SourceEntry>& entries, std::string_view root, std::string_view source_file,
                          const ExtractOptions& options, std::vector<std::string>& repairs, InstallFiles& files,
                          ExtractFailure& failure) {
  return [&, root, source_file](const fs::path& content) -> Status {
    auto notes = extract_install_root(entries, root, content, source_file, options, files);
    if (!notes) {
      failure = notes.error();
      return fail(failure.text);
    }
    for (std::string& note : *notes) push_unique_text(repairs, std::move(note));
    return ok();
  };
}

std::expected<StagedContent, ExtractFailure> stage_root(const fs::path& parent, const std::vector<SourceEntry>& entries,
                                                        std::string_view root, std::string_view source_file,
                                                        const ExtractOptions& options, std::vector<std::string>& repairs,
                                                        InstallFiles& files) {
  ExtractFailure failure;
  auto staged = stage_directory(parent, extract_step(entries, root, source_file, options, repairs, files, failure), files);
  if (staged) return std::move(*staged);
  // Failures before the extraction (the staging folder itself) are not the source's.
  if (failure.text.empty()) failure.text = staged.error();
  return std::unexpected(std::move(failure));
}

}  // namespace

Status replace_pack_staged(const fs::path& existing, const fs::path& target, const PackInstallRoot& root,
                           std::vector<std::string>& repairs, InstallFiles& files) {
  const ExtractOptions options = pack_extract_options(root, repairs);
  ExtractFailure failure;
  return replace_directory_staged(
      existing, target,
      extract_step(entries_of(root.entries), root.root, root.source_file, options, repairs, files, failure),
      [&](const fs::path& folder) { return verify_installed_pack(folder, root); }, files);
}

Status replace_world_staged(const fs::path& target, const WorldInstallRoot& root, std::vector<std::string>& repairs,
                            InstallFiles& files) {
  const ExtractOptions options;
  ExtractFailure failure;
  return replace_directory_staged(
      target, target, extract_step(entries_of(root.entries), root.root, root.source_file, options, repairs, files, failure),
      [](const fs::path& folder) { return verify_installed_world(folder); }, files);
}

std::expected<StagedContent, ExtractFailure> stage_pack_root(const fs::path& parent, const PackInstallRoot& root,
                                                             std::vector<std::string>& repairs, InstallFiles& files) {
  return stage_root(parent, entries_of(root.entries), root.root, root.source_file, pack_extract_options(root, repairs),
                    repairs, files);
}

std::expected<StagedContent, ExtractFailure> stage_world_root(const fs::path& parent, const WorldInstallRoot& root,
                                                              std::vector<std::string>& repairs, InstallFiles& files) {
  return stage_root(parent, entries_of(root.entries), root.root, root.source_file, {}, repairs, files);
}

}  // namespace tessaline::installer
