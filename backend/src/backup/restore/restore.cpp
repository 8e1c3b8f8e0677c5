#include "backup/restore/restore.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <expected>
#include <system_error>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "backup/repository/content.hpp"
#include "backup/repository/file_lists.hpp"
#include "backup/repository/keys.hpp"
#include "backup/restore/placement.hpp"
#include "backup/restore/restore_space.hpp"
#include "backup/repository/repository_access.hpp"
#include "backup/restore/retrieval.hpp"
#include "backup/run/run_state.hpp"
#include "skins/skin_places.hpp"
#include "platform/os_error.hpp"
#include "support/arithmetic.hpp"
#include "support/processors.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::backup {
namespace fs = std::filesystem;

std::string restore_outcome_text(std::uint32_t restored, std::uint32_t failed) {
  if (failed > 0) return fmt::format("Restore finished with {} failure{}.", failed, failed == 1 ? "" : "s");
  return fmt::format("Restore completed ({} file{} restored).", restored, restored == 1 ? "" : "s");
}

std::vector<fs::path> restore_area_bases(const ByosService& service, std::optional<std::string> game_folder) {
  std::vector<fs::path> bases;
  auto add = [&](const fs::path& path) {
    if (path.empty()) return;
    for (const fs::path& known : bases)
      if (known == path) return;
    bases.push_back(path);
  };
  if (game_folder) {
    for (const std::string& root : service.minecraft_roots_for(*game_folder)) add(root);
    add(*game_folder);
  } else {
    auto [game_root, world_root] = service.scan_minecraft_roots();
    for (const std::string& root : service.minecraft_roots_for(game_root)) add(root);
    add(game_root);
    add(world_root);
  }
  add(skins::custom_skins_dir().parent_path());
  return bases;
}

namespace {

ByosRestoreResult refused(std::string message) {
  ByosRestoreResult result;
  result.message = std::move(message);
  return result;
}

enum class Answer { none, keep_local, copy, overwrite };

Answer answer_of(const std::string& text) {
  if (text == "skip" || text == "keep_local") return Answer::keep_local;
  if (text == "copy" || text == "new_copy" || text == "restore_as_copy") return Answer::copy;
  return Answer::overwrite;
}

// What the run shares, read-only, with its world steps and file tasks.
struct RestoreContext {
  EntryFetchContext fetch;
  std::map<std::string, std::string> resolutions;
  std::unordered_set<std::string> actionable;
  fs::path game_root;
  fs::path world_root;
  ItemOverrides overrides;
  bool force = false;
  std::shared_ptr<platform::RecycleBin> trash;
  std::int64_t now_ms = 0;
  // This restore's own temporary folder.
  fs::path temp_folder;
  // The space items may take while they are staged, in the temporary folder or beside their
  // targets.
  std::shared_ptr<SpaceGate> space;

  const std::unordered_map<std::string, SnapshotItemMetadata>& items() const { return fetch.items; }
  CloudStorageProvider& provider() const { return *fetch.provider; }
  const fs::path& root_of(const SnapshotItemMetadata& item) const {
    return item.item_type == BackupItemType::world ? world_root : game_root;
  }
  std::optional<fs::path> item_folder(const SnapshotItemMetadata& item) const {
    if (auto found = overrides.find(item.item_key); found != overrides.end()) return fs::path(found->second);
    return local_target_for_item(root_of(item), item);
  }
  std::optional<Answer> resolution(const std::string& key) const {
    auto found = resolutions.find(key);
    if (found == resolutions.end()) return std::nullopt;
    return answer_of(found->second);
  }
};

// Why an item was not put in place, with the words of the system or the storage when known.
// `connection`: the account connection changed; the run's message says so for every item.
struct Failure {
  enum Kind { download, check, missing, temp_space, game_space, connection, other };
  Kind kind = other;
  std::string detail;
  Failure(Kind k = other, std::string d = {}) : kind(k), detail(std::move(d)) {}
};

bool out_of_space(int error_number) { return error_number == ENOSPC || error_number == EDQUOT; }
// Error texts carry the system's message, with or without its number.
bool out_of_space(std::string_view error_text) {
  for (int error_number : {ENOSPC, EDQUOT})
    if (error_text.find(std::generic_category().message(error_number)) != std::string_view::npos) return true;
  return false;
}

std::string failure_reason(const Failure& failure, std::string_view name) {
  switch (failure.kind) {
    case Failure::download:
      if (!failure.detail.empty()) return fmt::format("The download of {} failed: {}", name, failure.detail);
      break;
    case Failure::check:
      return fmt::format("The download of {} did not pass its check.", name);
    case Failure::missing:
      return fmt::format("The backup copy of {} was not found in the cloud storage.", name);
    case Failure::temp_space:
      return fmt::format("There is not enough free space in the temporary folder to restore {}.", name);
    case Failure::game_space:
      return fmt::format("There is not enough free space in the game folder to restore {}.", name);
    case Failure::connection:
    case Failure::other:
      break;
  }
  if (failure.detail.empty()) return fmt::format("{} could not be restored.", name);
  return fmt::format("{} could not be restored: {}", name, failure.detail);
}

// A failure to put a staged item in the game folder.
Failure placement_failure(const Status& placed) {
  if (placed) return Failure::other;
  return out_of_space(placed.error()) ? Failure(Failure::game_space) : Failure(Failure::other, placed.error());
}

// A failed write of a temporary file, by its errno.
Failure temp_write_failure(int error_number) {
  if (out_of_space(error_number)) return Failure::temp_space;
  return Failure(Failure::other, platform::os_error_text(error_number));
}

// Why a fetch gave no good bytes: bytes that did not check out, else the storage's refusal or
// a cut connection, else nothing found.
Failure fetch_failure(const FetchNotes& notes) {
  if (notes.write_error != 0) return temp_write_failure(notes.write_error);
  if (notes.mismatched) return Failure::check;
  if (notes.provider_error) return Failure(Failure::download, *notes.provider_error);
  return Failure::missing;
}

// The entry's bytes, when they match its recorded size and hash, else why not.
std::expected<std::string, Failure> fetch_checked(const BackupFileEntry& entry, const RestoreContext& context) {
  FetchNotes notes;
  auto bytes = fetch_entry_content(entry, context.fetch, &notes);
  if (bytes && verify_blob_hash(*bytes, entry)) return std::move(*bytes);
  if (bytes) notes.mismatched = true;
  return std::unexpected(fetch_failure(notes));
}

// The entry's item archive, checked, extracted into the folder. The archive passes through a
// file in `base` (where the folder lies too), never through memory, and nothing is extracted
// before its size and hash check out; the file is gone afterwards whatever happened.
std::optional<Failure> fetch_and_extract(const BackupFileEntry& entry, const RestoreContext& context,
                                         const fs::path& folder, const fs::path& base) {
  const fs::path archive = restore_temp_dir_name(base, entry.item_key);
  std::error_code error;
  fs::create_directories(archive.parent_path(), error);
  if (error) return temp_write_failure(error.value());
  std::optional<Failure> failure;
  FetchNotes notes;
  if (!fetch_entry_to_file(entry, context.fetch, archive, &notes)) {
    failure = fetch_failure(notes);
  } else if (auto extracted = extract_zip_file_to_folder(archive, folder); !extracted) {
    failure = out_of_space(extracted.error()) ? Failure(Failure::temp_space) : Failure(Failure::other, extracted.error());
  }
  fs::remove(archive, error);
  return failure;
}

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// 0, or the errno of the failure.
int write_file(const fs::path& path, std::string_view bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.valid()) return errno;
  if (int failed = write_all(fd.get(), bytes); failed != 0) return failed;
  return fd.close();
}

// The archive's entries carry a fixed date; the extracted files take the times the backup found
// (each file's own where the snapshot lists them, else the item's), so that the next preview
// finds the restored item in sync without hashing it.
void set_tree_times(const fs::path& folder, const BackupFileEntry& entry, const RestoreContext& context) {
  std::unordered_map<std::string, double> times;
  if (entry.files) {
    for (const ArchivedFile& file : *entry.files) times.emplace(file.path, file.mtime_ms);
  } else if (entry.files_key) {
    // Without its list the restore still succeeds: every file then takes the item's time.
    if (auto files = load_file_list(context.provider(), *entry.files_key))
      for (const ArchivedFile& file : *files) times.emplace(file.path, file.mtime_ms);
  }
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
    auto found = times.find(it->path().lexically_relative(folder).generic_string());
    set_restored_file_times(it->path(), found == times.end() ? entry.mtime_ms : found->second);
  }
}

bool is_world_archive(const std::vector<const BackupFileEntry*>& files) {
  return files.size() == 1 &&
         (files[0]->relative_path.ends_with(".mcworld") || files[0]->relative_path.ends_with(".zip"));
}

// A folder in `base` holding the world as the snapshot has it, or why there is none.
std::expected<fs::path, Failure> stage_world(const SnapshotItemMetadata& world,
                                             const std::vector<const BackupFileEntry*>& files,
                                             const RestoreContext& context, const fs::path& base) {
  const fs::path folder = restore_temp_dir_name(base, world.item_key);
  remove_quietly(folder);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(temp_write_failure(error.value()));
  auto staged = [&]() -> std::optional<Failure> {
    if (is_world_archive(files)) {
      if (auto failure = fetch_and_extract(*files[0], context, folder, base)) return failure;
      set_tree_times(folder, *files[0], context);
      return std::nullopt;
    }
    auto written = [](int failed) { return temp_write_failure(failed); };
    for (const BackupFileEntry* entry : files) {
      auto staged_file = safe_join(folder, entry->relative_path);
      if (!staged_file) return Failure::other;
      fs::create_directories(staged_file->parent_path(), error);
      if (error) return written(error.value());
      // A file the preview found unchanged is taken from the local world when it still matches.
      if (!context.force && !context.actionable.contains(entry->file_key)) {
        auto local = find_entry_by_key(context.world_root, world, entry->relative_path, context.overrides);
        auto bytes = local ? read_file(*local) : std::nullopt;
        if (bytes && verify_blob_hash(*bytes, *entry) && write_file(*staged_file, *bytes) == 0) {
          set_restored_file_times(*staged_file, entry->mtime_ms);
          continue;
        }
      }
      auto bytes = fetch_checked(*entry, context);
      if (!bytes) return std::move(bytes.error());
      if (int failed = write_file(*staged_file, *bytes); failed != 0) return written(failed);
      set_restored_file_times(*staged_file, entry->mtime_ms);
    }
    return std::nullopt;
  }();
  if (staged) {
    remove_quietly(folder);
    return std::unexpected(*staged);
  }
  return folder;
}

// Every unpacked file takes at least this much of a disk.
constexpr std::uint64_t kFileBlock = 4096;

// What an item archive takes while it is staged: the archive itself and the files it unpacks
// to, as the backup recorded them; an entry without those records counts its own size again.
SpaceGate::Need archive_need(const BackupFileEntry& entry) {
  std::uint64_t content = entry.size;
  std::uint64_t count = 1;
  if (entry.files) {
    content = 0;
    for (const ArchivedFile& file : *entry.files) content = saturating_add(content, file.size);
    count = entry.files->size();
  }
  if (entry.total_bytes) content = *entry.total_bytes;
  if (entry.file_count) count = *entry.file_count;
  const std::uint64_t unpacked = saturating_add(content, count * kFileBlock);
  return {saturating_add(entry.size, unpacked), unpacked};
}

SpaceGate::Need loose_need(const std::vector<const BackupFileEntry*>& files) {
  std::uint64_t bytes = 0;
  for (const BackupFileEntry* entry : files) bytes = saturating_add(bytes, saturating_add(entry->size, kFileBlock));
  return {bytes, bytes};
}

// One staged item and the space it holds until it is placed; when it was staged beside its
// target, the area folder it lies in goes with whatever is left there.
class Staging {
 public:
  Staging() = default;
  Staging(Staging&& other) noexcept
      : folder(std::move(other.folder)), grant_(std::move(other.grant_)), area_folder_(std::exchange(other.area_folder_, {})) {}
  Staging& operator=(Staging&& other) noexcept {
    if (this != &other) {
      give_back();
      folder = std::move(other.folder);
      grant_ = std::move(other.grant_);
      area_folder_ = std::exchange(other.area_folder_, {});
    }
    return *this;
  }
  ~Staging() { give_back(); }

  fs::path folder;

 private:
  friend std::expected<Staging, Failure> stage_where_it_fits(
      const RestoreContext&, const fs::path&, SpaceGate::Need,
      const std::function<std::expected<fs::path, Failure>(const fs::path&)>&);
  // The folder goes before its space is given back to the next item.
  void give_back() noexcept {
    if (!area_folder_.empty()) release_restore_area_folder(std::exchange(area_folder_, {}));
    grant_.reset();
  }
  std::optional<SpaceGate::Grant> grant_;
  fs::path area_folder_;
};

// Stages an item where it fits: `stage` fills a folder it takes in the base it is given. An item
// that ran out of room while others held space is tried again alone, and one the temporary
// folder could not hold even alone is tried beside its target (below `area_base`); only an item
// that fits nowhere fails for want of space.
std::expected<Staging, Failure> stage_where_it_fits(
    const RestoreContext& context, const fs::path& area_base, SpaceGate::Need need,
    const std::function<std::expected<fs::path, Failure>(const fs::path&)>& stage) {
  bool alone = false;
  bool beside_only = false;
  for (;;) {
    auto grant = context.space->acquire(area_base, need, alone, beside_only);
    if (!grant) return std::unexpected(Failure::temp_space);
    const SpaceGate::Place place = grant->place();
    Staging staging;
    fs::path base = context.temp_folder;
    if (place == SpaceGate::Place::beside_target) {
      auto folder = claim_restore_area_folder(area_base);
      if (!folder)
        return std::unexpected(out_of_space(folder.error()) ? Failure(Failure::temp_space)
                                                             : Failure(Failure::other, folder.error()));
      staging.area_folder_ = base = *folder;
    }
    auto staged = stage(base);
    if (staged) {
      staging.folder = std::move(*staged);
      staging.grant_ = std::move(grant);
      return staging;
    }
    if (staged.error().kind != Failure::temp_space) return std::unexpected(std::move(staged.error()));
    if (grant->crowded() && !alone) {
      alone = true;
    } else if (place == SpaceGate::Place::temporary && !beside_only) {
      alone = beside_only = true;
    } else {
      return std::unexpected(std::move(staged.error()));
    }
  }
}

enum class FileOutcome { restored, skipped, failed };
struct FileResult {
  FileOutcome outcome;
  bool advances;
  Failure failure = Failure::other;  // of a failed file
};

// One pack or skin file, start to end.
FileResult restore_file(const BackupFileEntry& entry, const RestoreContext& context) {
  auto found = context.items().find(entry.item_key);
  if (found == context.items().end()) return {FileOutcome::skipped, true};
  const SnapshotItemMetadata& item = found->second;
  const bool archive = entry.relative_path.ends_with(".mcpack") ||
                       (item.item_type != BackupItemType::world && item.container_folder != "skins" &&
                        entry.relative_path.ends_with(".zip"));
  auto folder = context.item_folder(item);
  std::optional<fs::path> target =
      archive ? folder : find_entry_by_key(context.root_of(item), item, entry.relative_path, context.overrides);
  if (!target || !folder) return {FileOutcome::failed, true};

  // A copy answer cannot make a second pack or skin beside the first: the local one stays.
  auto answer = context.resolution(target->string());
  if (!answer || (*answer != Answer::keep_local && *answer != Answer::copy)) {
    auto by_item = context.resolution(item.item_key);
    if (by_item && (*by_item == Answer::keep_local || *by_item == Answer::copy)) answer = by_item;
  }
  if (answer && (*answer == Answer::keep_local || *answer == Answer::copy)) return {FileOutcome::skipped, true};
  if (!context.force && !context.actionable.contains(entry.file_key)) return {FileOutcome::skipped, true};

  const fs::path area = restore_area_base(context.root_of(item), *folder);
  if (!archive) {
    auto bytes = fetch_checked(entry, context);
    if (!bytes) return {FileOutcome::failed, false, std::move(bytes.error())};
    if (!context.provider().prepare()) return {FileOutcome::failed, false, Failure::connection};
    auto placed = place_restored_file(*bytes, *target, entry.mtime_ms, area, *context.trash);
    if (!placed) return {FileOutcome::failed, false, placement_failure(placed)};
    return {FileOutcome::restored, true};
  }
  auto staging = stage_where_it_fits(context, area, archive_need(entry),
                                     [&](const fs::path& base) -> std::expected<fs::path, Failure> {
                                       const fs::path staged = restore_temp_dir_name(base, item.item_key);
                                       if (auto failure = fetch_and_extract(entry, context, staged, base)) {
                                         remove_quietly(staged);
                                         return std::unexpected(*failure);
                                       }
                                       set_tree_times(staged, entry, context);
                                       return staged;
                                     });
  if (!staging) return {FileOutcome::failed, false, staging.error()};
  if (!context.provider().prepare()) {
    remove_quietly(staging->folder);
    return {FileOutcome::failed, false, Failure::connection};
  }
  auto placed = replace_from_staging(staging->folder, *target, area, *context.trash);
  remove_quietly(staging->folder);
  if (!placed) return {FileOutcome::failed, false, placement_failure(placed)};
  return {FileOutcome::restored, true};
}

}  // namespace

ByosRestoreResult restore_snapshot(ByosService& service, const RestorePorts& ports, const ByosRestoreInput& input) {
  // What a killed run left is finished or cleared before anything else is staged.
  sweep_restore_leftovers(restore_area_bases(service));
  // The run stages in a folder it makes for itself, gone with everything in it when it ends.
  auto temp_folder = make_restore_temp_folder();
  if (!temp_folder) {
    const int error = errno;
    return refused(out_of_space(error) ? "There is not enough free space in the temporary folder to restore."
                                       : std::move(temp_folder.error()));
  }
  struct RemoveTempFolder {
    fs::path folder;
    ~RemoveTempFolder() { remove_quietly(folder); }
  } remove_temp_folder{*temp_folder};
  set_progress(service, progress_status("restore", "preparing_restore", 0, 0, 0));

  ByosRestorePreview preview = preview_restore(service, ports, input.snapshot_id, input.item_keys, PreviewReads::direct);
  if (!preview.success || !preview.snapshot_id) return refused(preview.message);
  const std::string snapshot_id = *preview.snapshot_id;

  const std::map<std::string, std::string> resolutions = input.conflict_resolutions.value_or(std::map<std::string, std::string>{});
  std::vector<ByosRestoreTarget> unresolved;
  for (const ByosRestoreTarget& conflict : preview.conflicts)
    if (!resolutions.contains(conflict.target_path) && !resolutions.contains(conflict.item_key))
      unresolved.push_back(conflict);
  if (!unresolved.empty()) {
    ByosRestoreResult result = refused(std::string(kConflictsNeedResolutionText));
    result.conflicts = std::move(unresolved);
    result.requires_resolution = true;
    return result;
  }

  auto provider = ports.provider(false);
  if (!provider) return refused(provider.error());
  auto loaded = load_snapshot_manifest(**provider, snapshot_id);
  if (!loaded) return refused(loaded.error());
  if (!*loaded) return refused(std::string(kManifestNotLoadedText));
  const SnapshotManifest& manifest = (*loaded)->manifest;

  auto context = std::make_shared<RestoreContext>();
  context->fetch.layout = (*loaded)->storage_tag;
  context->fetch.provider = *provider;
  std::unordered_set<std::string> wanted;
  if (input.item_keys) wanted.insert(input.item_keys->begin(), input.item_keys->end());
  for (const SnapshotItemMetadata& item : manifest.items)
    if (!input.item_keys || wanted.contains(item.item_key)) context->fetch.items[item.item_key] = item;
  std::vector<const BackupFileEntry*> files;
  for (const BackupFileEntry& entry : manifest.entries)
    if (context->fetch.items.contains(entry.item_key)) files.push_back(&entry);
  if (preview.actionable_file_keys)
    context->actionable.insert(preview.actionable_file_keys->begin(), preview.actionable_file_keys->end());
  auto [game_root, world_root] = service.scan_minecraft_roots();
  context->game_root = game_root;
  context->world_root = world_root;

  if (context->fetch.layout == "v2" && manifest.storage_format == "packed") {
    if (auto blobs = load_blob_index(**provider); blobs) {
      context->fetch.blob_index = std::move(*blobs);
      // Each pack is read only as far as the last blob wanted from it reaches.
      std::vector<std::string> pack_ids;
      std::unordered_map<std::string, std::uint64_t> pack_ends;
      for (const BackupFileEntry* entry : files)
        if (auto location = context->fetch.blob_index->blobs.find(entry->hash); location != context->fetch.blob_index->blobs.end()) {
          const V2BlobLocation& blob = location->second;
          auto [end, added] = pack_ends.try_emplace(blob.pack_id, 0);
          if (added) pack_ids.push_back(blob.pack_id);
          end->second = std::max(end->second, saturating_add(blob.offset, blob.length));
        }
      for (const std::string& pack_id : pack_ids)
        if (auto bytes = download_within(**provider, "v2/packs/" + pack_id + ".pack", pack_ends.at(pack_id));
            bytes && *bytes)
          context->fetch.packs[pack_id] = std::move((*bytes)->bytes);
    }
  }

  const auto total = static_cast<std::uint32_t>(files.size());
  std::uint32_t completed = 0;
  std::uint32_t restored = 0;
  std::uint32_t skipped = 0;
  std::uint32_t failed = 0;
  ThrottledProgress progress(service);
  auto publish = [&] {
    const double percent = total == 0 ? 100.0 : static_cast<double>(completed) * 100.0 / total;
    progress(progress_status("restore", "restoring", percent, completed, total));
  };
  publish();

  context->overrides = ports.overrides ? ports.overrides() : ItemOverrides{};
  context->resolutions = resolutions;
  context->force = input.force_overwrite.value_or(false);
  context->trash = ports.trash;
  context->now_ms = service.byos_now_ms();
  context->temp_folder = *temp_folder;
  context->space = std::make_shared<SpaceGate>(ports.free_space, *temp_folder);

  std::mutex failures_mutex;
  std::unordered_map<std::string, Failure> failure_by_item;
  auto note_failure = [&](const std::string& item_key, Failure failure) {
    if (failure.kind == Failure::connection) return;
    std::lock_guard lock(failures_mutex);
    failure_by_item.try_emplace(item_key, failure);
  };

  // Worlds, then pack and skin files.
  std::vector<const BackupFileEntry*> pack_files;
  std::unordered_map<std::string, std::vector<const BackupFileEntry*>> world_files;
  std::vector<std::string> world_order;
  for (const BackupFileEntry* entry : files) {
    const SnapshotItemMetadata& item = context->fetch.items.at(entry->item_key);
    if (item.item_type != BackupItemType::world) {
      pack_files.push_back(entry);
      continue;
    }
    auto& list = world_files[item.item_key];
    if (list.empty()) world_order.push_back(item.item_key);
    list.push_back(entry);
  }
  // A world without files in the snapshot has nothing to put in place of the local one.

  // What each world needs, decided in item order before anything is fetched.
  struct WorldJob {
    const SnapshotItemMetadata* world = nullptr;
    const std::vector<const BackupFileEntry*>* entries = nullptr;
    std::optional<Answer> answer;
    bool stage = false;
    std::expected<Staging, Failure> staged = std::unexpected(Failure::other);  // under `staging`
  };
  std::vector<WorldJob> jobs;
  jobs.reserve(world_order.size());
  for (const std::string& key : world_order) {
    WorldJob job;
    job.world = &context->fetch.items.at(key);
    job.entries = &world_files.at(key);
    const auto& entries = *job.entries;
    // For a world the item's own answer decides first, then its folder, then the first file path
    // that has one.
    std::optional<Answer> answer = context->resolution(key);
    // The preview names an archived world's folder as its conflict: an answer under it counts.
    if (auto folder = context->item_folder(*job.world); !answer && folder) answer = context->resolution(folder->string());
    for (std::size_t i = 0; !answer && i < entries.size(); ++i)
      if (auto local = find_entry_by_key(context->world_root, *job.world, entries[i]->relative_path, context->overrides))
        answer = context->resolution(local->string());
    // A world the preview found in sync is left as it is, unless the overwrite is forced.
    const bool in_sync = std::ranges::none_of(
        entries, [&](const BackupFileEntry* entry) { return context->actionable.contains(entry->file_key); });
    job.answer = answer;
    job.stage = !(answer == Answer::keep_local || (in_sync && !context->force));
    jobs.push_back(std::move(job));
  }

  // Worlds left as they are count first, in item order.
  for (const WorldJob& job : jobs)
    if (!job.stage) {
      const auto n = static_cast<std::uint32_t>(job.entries->size());
      skipped += n;
      completed += n;
      publish();
    }

  // The others are fetched, checked and unpacked several at once, as far as the space they take
  // allows, and placed one by one as they become ready: each holds its space until placed.
  const std::size_t to_stage = static_cast<std::size_t>(std::ranges::count_if(jobs, &WorldJob::stage));
  const std::size_t width = std::max<std::size_t>(1, std::min({to_stage, usable_processors(), kRestoreParallelWorlds}));
  std::mutex staging;
  std::condition_variable staging_changed;
  std::size_t next_to_stage = 0;
  std::deque<std::size_t> ready;
  auto stager = [&] {
    for (;;) {
      std::size_t i;
      {
        std::lock_guard lock(staging);
        while (next_to_stage < jobs.size() && !jobs[next_to_stage].stage) ++next_to_stage;
        if (next_to_stage >= jobs.size()) return;
        i = next_to_stage++;
      }
      const WorldJob& job = jobs[i];
      std::expected<Staging, Failure> staged = std::unexpected(Failure::other);
      try {
        const fs::path worlds_folder = context->world_root / "minecraftWorlds";
        const auto target = job.answer == Answer::copy ? std::optional(worlds_folder / "x") : context->item_folder(*job.world);
        const fs::path area = restore_area_base(context->world_root, target.value_or(worlds_folder / "x"));
        staged = stage_where_it_fits(
            *context, area, is_world_archive(*job.entries) ? archive_need(*job.entries->front()) : loose_need(*job.entries),
            [&](const fs::path& base) { return stage_world(*job.world, *job.entries, *context, base); });
      } catch (const std::exception&) {
        staged = std::unexpected(Failure::other);
      }
      std::lock_guard lock(staging);
      jobs[i].staged = std::move(staged);
      ready.push_back(i);
      staging_changed.notify_all();
    }
  };
  std::vector<std::jthread> stagers;
  for (std::size_t t = 0; t < (to_stage > 0 ? width : 0); ++t) stagers.emplace_back(stager);

  for (std::size_t placed_count = 0; placed_count < to_stage; ++placed_count) {
    std::size_t i;
    std::expected<Staging, Failure> staged = std::unexpected(Failure::other);
    {
      std::unique_lock lock(staging);
      staging_changed.wait(lock, [&] { return !ready.empty(); });
      i = ready.front();
      ready.pop_front();
      staged = std::move(jobs[i].staged);
    }
    const WorldJob& job = jobs[i];
    const auto n = static_cast<std::uint32_t>(job.entries->size());
    bool placed = false;
    Failure failure = staged ? Failure::other : staged.error();
    if (staged) {
      try {
        failure = Failure::connection;
        if (context->provider().prepare()) {
          Status put = fail("no place for the world");
          if (job.answer == Answer::copy) {
            const fs::path worlds_folder = context->world_root / "minecraftWorlds";
            auto copied = place_world_copy(staged->folder, *job.world, context->world_root, context->now_ms,
                                           restore_area_base(context->world_root, worlds_folder / "x"));
            put = copied ? ok() : fail(copied.error());
          } else if (auto target = context->item_folder(*job.world)) {
            put = replace_from_staging(staged->folder, *target, restore_area_base(context->world_root, *target),
                                       *context->trash);
          }
          placed = put.has_value();
          failure = placement_failure(put);
        }
      } catch (const std::exception&) {
        placed = false;
      }
      remove_quietly(staged->folder);
    }
    // The space it held goes back here, with its area folder when it was staged beside its target.
    staged = std::unexpected(Failure::other);
    if (!placed) note_failure(job.world->item_key, failure);
    (placed ? restored : failed) += n;
    completed += n;
    publish();
  }
  stagers.clear();

  // Pack and skin files, eight at a time; the counts and progress follow each as it ends.
  std::mutex collect;
  for_each_bounded(pack_files.size(), kRestoreParallelFiles, [&](std::size_t i) {
    FileResult result{FileOutcome::failed, true};
    try {
      result = restore_file(*pack_files[i], *context);
    } catch (const std::exception&) {
      result = {FileOutcome::failed, true};
    }
    std::lock_guard lock(collect);
    if (result.outcome == FileOutcome::failed) note_failure(pack_files[i]->item_key, result.failure);
    (result.outcome == FileOutcome::restored ? restored : result.outcome == FileOutcome::skipped ? skipped : failed) += 1;
    if (result.advances) {
      ++completed;
      publish();
    }
  });

  ByosRestoreResult result;
  result.restored = restored;
  result.skipped = skipped;
  result.failed = failed;
  // Each failed item once, in item order, with the first reason it met.
  std::vector<ByosRestoreFailure> failures;
  for (const SnapshotItemMetadata& item : manifest.items)
    if (auto found = failure_by_item.find(item.item_key); found != failure_by_item.end())
      failures.push_back({item.item_key, item.name, failure_reason(found->second, item.name)});
  if (!failures.empty()) result.failures = std::move(failures);
  // A connection that changed meanwhile fails the run, with the counts of what did happen.
  if (auto unchanged = context->provider().prepare(); !unchanged) {
    result.message = unchanged.error().message;
    return result;
  }
  mark_snapshot_restored(service, snapshot_id, failed == 0);
  result.success = failed == 0;
  result.message = restore_outcome_text(restored, failed);
  return result;
}

}  // namespace tessaline::backup
