#include "worlds/world.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "packs/manifest.hpp"
#include "platform/os_error.hpp"
#include "support/file_store.hpp"
#include "support/game_json.hpp"
#include "support/log.hpp"
#include "support/text.hpp"
#include "support/unique_fd.hpp"
#include "worlds/nbt.hpp"

namespace tessaline {
namespace fs = std::filesystem;

namespace {

std::string os_error(int error) { return platform::os_error_text(error); }
std::string os_error(const std::error_code& ec) { return platform::os_error_text(ec.value()); }

// The file is made anew, never opened as found: a world folder comes from anyone's archive or a
// shared folder, and a link left under a temporary's name would lead the write outside it.
// Removing the name removes such a link, not what it points to.
Status write_bytes(const fs::path& file, std::string_view bytes, bool sync) {
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) return fail(os_error(errno));
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) return fail(os_error(errno));
  if (int error = write_all(fd.get(), bytes)) return fail(os_error(error));
  if (sync && ::fsync(fd.get()) != 0) return fail(os_error(errno));
  if (int error = fd.close()) return fail(os_error(error));
  return ok();
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view without_bom(std::string_view text) {
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  return text;
}

// A game JSON file read strictly (UTF-8, an optional byte-order mark, one value); nothing when
// it is missing or does not read.
std::optional<Json> read_strict_json_file(const fs::path& file, WorldFiles& files) {
  auto bytes = files.read(file);
  if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
  auto value = json::parse_text(without_bom(*bytes));
  if (!value) return std::nullopt;
  return std::move(*value);
}

bool path_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::int32_t le32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return static_cast<std::int32_t>(v);
}

void put_le32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

using json::member;

}  // namespace

// ------------------------------------------------------------------ file operations

Result<std::string> WorldFiles::read(const fs::path& file) {
  auto read = read_regular_file(file, kGameFileLimit);
  if (read.error != 0) return fail(os_error(read.error));
  return std::move(read.bytes);
}

Status WorldFiles::write(const fs::path& file, std::string_view bytes) { return write_bytes(file, bytes, false); }

Status WorldFiles::write_synced(const fs::path& file, std::string_view bytes) { return write_bytes(file, bytes, true); }

Status WorldFiles::rename(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(os_error(errno));
  return ok();
}

void WorldFiles::remove(const fs::path& file) { ::unlink(file.c_str()); }

void WorldFiles::sync_folder(const fs::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

WorldFiles& real_world_files() {
  static WorldFiles files;
  return files;
}

std::shared_ptr<std::mutex> world_write_lock(const fs::path& world) {
  static std::mutex registry_mutex;
  static std::map<std::string, std::weak_ptr<std::mutex>> registry;
  std::error_code ec;
  fs::path key = fs::weakly_canonical(fs::absolute(world, ec), ec);
  if (ec) key = world.lexically_normal();
  std::lock_guard lock(registry_mutex);
  for (auto it = registry.begin(); it != registry.end();)
    it = it->second.expired() ? registry.erase(it) : std::next(it);
  auto& slot = registry[key.string()];
  if (auto existing = slot.lock()) return existing;
  auto created = std::make_shared<std::mutex>();
  slot = created;
  return created;
}

// ------------------------------------------------------------------ level.dat

std::expected<LevelDat, LevelDatDecodeError> decode_level_dat(std::string_view bytes) {
  if (bytes.size() < 9) return std::unexpected(LevelDatDecodeError{LevelDatProblem::too_short, {}});
  const std::int32_t length = le32(bytes, 4);
  if (length <= 0 || static_cast<std::size_t>(length) > bytes.size() - 8)
    return std::unexpected(LevelDatDecodeError{LevelDatProblem::bad_length, {}});
  auto root = nbt_parse(bytes.substr(8, static_cast<std::size_t>(length)));
  if (!root) {
    const auto problem = nbt_too_large(root.error()) ? LevelDatProblem::too_large : LevelDatProblem::bad_nbt;
    return std::unexpected(LevelDatDecodeError{problem, std::move(root.error())});
  }
  return LevelDat{std::move(*root), le32(bytes, 0)};
}

std::expected<LevelDat, LevelDatReadFailure> load_level_dat(const fs::path& world, WorldFiles& files) {
  auto bytes = files.read(world / kLevelDat);
  if (!bytes) return std::unexpected(LevelDatReadFailure::unreadable);
  auto level = decode_level_dat(*bytes);
  if (!level)
    return std::unexpected(level.error().problem == LevelDatProblem::too_large ? LevelDatReadFailure::too_large
                                                                                : LevelDatReadFailure::invalid);
  return std::move(*level);
}

std::optional<LevelDat> read_level_dat(const fs::path& world, WorldFiles& files) {
  auto level = load_level_dat(world, files);
  if (!level) return std::nullopt;
  return std::move(*level);
}

Json level_dat_document(LevelDat level) {
  Json document = Json::object();
  document["parsed"] = std::move(level.root);
  document["version"] = level.version;
  return document;
}

std::string encode_level_dat(std::int32_t version, std::string_view body) {
  std::string out;
  out.reserve(8 + body.size());
  put_le32(out, static_cast<std::uint32_t>(version));
  put_le32(out, static_cast<std::uint32_t>(body.size()));
  out.append(body);
  return out;
}

// ------------------------------------------------------------------ paired replacement

namespace {

// The files written in pairs; a list naming anything else is not ours to follow (a world folder
// may come from anyone's archive).
constexpr std::string_view kPairedFiles[] = {kLevelNameTxt, kLevelDat, kWorldResourcePacks, kWorldBehaviorPacks};
constexpr std::string_view kJournalEnd = "end";

fs::path temporary_of(const fs::path& world, std::string_view name) { return world / (std::string(name) + ".tmp"); }

// The names of a complete list; nothing when it was cut short or names a file not paired.
std::optional<std::vector<std::string>> read_journal(const fs::path& world, WorldFiles& files) {
  auto bytes = files.read(world / kWorldReplaceJournal);
  if (!bytes) return std::nullopt;
  std::vector<std::string> names;
  std::string_view rest = *bytes;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (line == kJournalEnd) return rest.empty() ? std::optional(std::move(names)) : std::nullopt;
    if (std::ranges::find(kPairedFiles, line) == std::end(kPairedFiles)) return std::nullopt;
    names.emplace_back(line);
  }
  return std::nullopt;
}

bool is_regular_file_here(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(path, error));
}

bool is_link_here(const fs::path& path) {
  std::error_code error;
  return fs::is_symlink(fs::symlink_status(path, error));
}

// With the world's lock held. A failure leaves the list for a later try; until then no write
// may reuse the files it names.
Status finish_replacement_locked(const fs::path& world, WorldFiles& files) {
  const fs::path journal = world / kWorldReplaceJournal;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(journal, error))) return ok();
  if (auto names = read_journal(world, files)) {
    // Every listed file was complete before the list was written: rename those still waiting.
    for (const auto& name : *names) {
      const fs::path temporary = temporary_of(world, name);
      // None of our writes makes a link: one by a temporary's name is no file of the pair.
      if (is_link_here(temporary)) files.remove(temporary);
      if (!is_regular_file_here(temporary)) continue;
      if (auto renamed = files.rename(temporary, world / name); !renamed) {
        logf("[worlds] error: could not finish replacing {}: {}", (world / name).string(), renamed.error());
        return renamed;
      }
    }
    files.sync_folder(world);
  } else {
    // Cut while the list was written: nothing was replaced yet.
    for (std::string_view name : kPairedFiles) files.remove(temporary_of(world, name));
  }
  files.remove(journal);
  return ok();
}

struct PairedFile {
  std::string_view name;
  std::string bytes;
  std::optional<std::string> old_bytes;  // nothing when the file did not exist
};

struct PairedFailure {
  std::size_t index;  // of the file whose write failed
  std::string error;
};

// Replaces the files together, with the world's lock held: after a cut at any point the next
// start leaves all of them old or all of them new. A failure leaves them all old.
std::expected<void, PairedFailure> replace_together(const fs::path& world, const std::vector<PairedFile>& list,
                                                    WorldFiles& files) {
  if (list.size() == 1) {
    if (auto written = write_file_atomically(world / list[0].name, list[0].bytes, files); !written)
      return std::unexpected(PairedFailure{0, written.error()});
    return {};
  }
  if (list.empty()) return {};
  const fs::path journal = world / kWorldReplaceJournal;
  auto drop_temporaries = [&](std::size_t from) {
    for (std::size_t i = from; i < list.size(); ++i) files.remove(temporary_of(world, list[i].name));
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (auto written = files.write_synced(temporary_of(world, list[i].name), list[i].bytes); !written) {
      drop_temporaries(0);
      return std::unexpected(PairedFailure{i, written.error()});
    }
  }
  files.sync_folder(world);
  std::string listed;
  for (const auto& file : list) listed.append(file.name).push_back('\n');
  listed.append(kJournalEnd).push_back('\n');
  if (auto written = files.write_synced(journal, listed); !written) {
    files.remove(journal);
    drop_temporaries(0);
    return std::unexpected(PairedFailure{0, written.error()});
  }
  files.sync_folder(world);
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto renamed = files.rename(temporary_of(world, list[i].name), world / list[i].name);
    if (renamed) continue;
    // Put back what was replaced. Should that fail too, the list and the waiting files stay,
    // and the next start finishes the replacement instead: the files still end up one pair.
    for (std::size_t j = i; j-- > 0;) {
      const PairedFile& done = list[j];
      const Status restored =
          done.old_bytes ? write_file_atomically(world / done.name, *done.old_bytes, files) : Status{};
      if (!done.old_bytes) files.remove(world / done.name);
      if (!restored) {
        logf("[worlds] error: could not restore {}: {}", (world / done.name).string(), restored.error());
        return std::unexpected(PairedFailure{i, renamed.error()});
      }
    }
    drop_temporaries(i);
    files.remove(journal);
    return std::unexpected(PairedFailure{i, renamed.error()});
  }
  files.sync_folder(world);
  files.remove(journal);
  return {};
}

}  // namespace

void finish_world_replacement(const fs::path& world, WorldFiles& files) {
  auto lock = world_write_lock(world);
  std::lock_guard guard(*lock);
  (void)finish_replacement_locked(world, files);
}

void remove_stale_world_temporaries(const fs::path& worlds_folder, fs::file_time_type started) {
  static constexpr std::string_view kWritten[] = {kLevelDat, kLevelDatOld, kLevelNameTxt, kWorldResourcePacks,
                                                  kWorldBehaviorPacks};
  std::error_code error;
  for (fs::directory_iterator it(worlds_folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code status_error;
    if (it->is_symlink(status_error) || !it->is_directory(status_error)) continue;
    finish_world_replacement(it->path());
    for (std::string_view name : kWritten) {
      const fs::path temporary = it->path() / (std::string(name) + ".tmp");
      std::error_code file_error;
      const auto status = fs::symlink_status(temporary, file_error);
      // A link by a temporary's name is never one of our writes, of this run or another.
      if (!file_error && fs::is_symlink(status)) {
        fs::remove(temporary, file_error);
        continue;
      }
      if (file_error || !fs::is_regular_file(status)) continue;
      const auto changed = fs::last_write_time(temporary, file_error);
      if (!file_error && changed < started) fs::remove(temporary, file_error);
    }
  }
}

Status write_file_atomically(const fs::path& path, std::string_view bytes, WorldFiles& files) {
  if (!path.has_filename()) return fail("path has no file name");
  fs::path temporary = path.parent_path() / (path.filename().string() + ".tmp");
  if (auto written = files.write_synced(temporary, bytes); !written) {
    files.remove(temporary);
    return written;
  }
  if (auto renamed = files.rename(temporary, path); !renamed) {
    files.remove(temporary);
    return renamed;
  }
  return ok();
}

CommandResult save_level_dat(const fs::path& world, const Json& document, std::int32_t version, WorldFiles& files) {
  auto body = nbt_serialize(document);
  if (!body) return {false, "Failed to save settings: " + body.error()};
  const std::string bytes = encode_level_dat(version, *body);

  auto lock = world_write_lock(world);
  std::lock_guard guard(*lock);
  if (auto finished = finish_replacement_locked(world, files); !finished)
    return {false, "Failed to save settings: " + finished.error()};
  const fs::path old = world / kLevelDatOld;
  std::error_code ec;
  if (fs::is_regular_file(old, ec)) {
    if (auto written = write_file_atomically(old, bytes, files); !written)
      log_line("Warning: Failed to update level.dat_old backup: " + written.error());
  }
  if (auto written = write_file_atomically(world / kLevelDat, bytes, files); !written)
    return {false, "Failed to save settings: " + written.error()};
  return {true, "Settings saved successfully"};
}

// ------------------------------------------------------------------ verification and rename

bool has_required_level_tags(const Json& root) {
  const Json* value = member(root, "value");
  if (value == nullptr || !value->is_object()) return false;
  return std::ranges::all_of(kRequiredLevelTags, [&](std::string_view tag) {
    const Json* entry = member(*value, tag);
    return entry != nullptr && !entry->is_null();
  });
}

std::optional<std::string> read_level_name(const Json& root) {
  const Json* value = member(root, "value");
  const Json* entry = value ? member(*value, "LevelName") : nullptr;
  const Json* name = entry ? member(*entry, "value") : nullptr;
  if (name == nullptr || !name->is_string()) return std::nullopt;
  std::string trimmed = text::trim(name->get_ref<const std::string&>());
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

WorldVerification verify_world_folder(const fs::path& world, WorldFiles& files) {
  auto level = load_level_dat(world, files);
  if (!level && level.error() == LevelDatReadFailure::too_large) return {false, "level-dat-too-large", std::nullopt};
  if (!level) return {false, path_exists(world / kLevelDat) ? "invalid-level-dat" : "missing-level-dat", std::nullopt};
  if (!has_required_level_tags(level->root)) return {false, "missing-required-tags", std::move(*level)};
  return {true, std::nullopt, std::move(*level)};
}

CommandResult rename_world(const fs::path& world, std::string_view new_name, WorldFiles& files) {
  if (!path_exists(world)) return {false, "World folder not found"};
  const std::string name = text::trim(new_name);

  auto lock = world_write_lock(world);
  std::lock_guard guard(*lock);
  if (auto finished = finish_replacement_locked(world, files); !finished)
    return {false, "Failed to write updated level.dat: " + finished.error()};

  // Everything is read and prepared before the first file changes, so that a failure leaves
  // both names as they were.
  const fs::path level_file = world / kLevelDat;
  std::optional<std::string> level_bytes;
  std::string old_level;
  if (path_exists(level_file)) {
    auto bytes = files.read(level_file);
    if (!bytes) return {false, "Failed to read level.dat: " + bytes.error()};
    auto level = decode_level_dat(*bytes);
    if (!level) {
      switch (level.error().problem) {
        case LevelDatProblem::too_short: return {false, "Invalid level.dat format (too short)"};
        case LevelDatProblem::bad_length: return {false, "Invalid level.dat NBT length in header"};
        case LevelDatProblem::bad_nbt: return {false, "Failed to parse level.dat NBT: " + level.error().nbt_error};
        case LevelDatProblem::too_large: return {false, std::string(kLevelDatTooLarge)};
      }
    }
    Json& root = level->root;
    if (root.is_object() && root.contains("value") && root["value"].is_object() &&
        root["value"].contains("LevelName")) {
      Json& entry = root["value"]["LevelName"];
      if (entry.is_object()) entry["value"] = name;
      auto body = nbt_serialize(root);
      if (!body) return {false, "Failed to serialize updated level.dat NBT: " + body.error()};
      level_bytes = encode_level_dat(level->version, *body);
      old_level = std::move(*bytes);
    }
  }

  const fs::path name_file = world / kLevelNameTxt;
  std::optional<std::string> old_name;
  if (path_exists(name_file)) {
    auto bytes = files.read(name_file);
    // Without the old name a failed level.dat write could not be undone.
    if (!bytes) return {false, "Failed to read levelname.txt: " + bytes.error()};
    old_name = std::move(*bytes);
  }

  std::vector<PairedFile> list;
  if (old_name) list.push_back({kLevelNameTxt, name, std::move(old_name)});
  if (level_bytes) list.push_back({kLevelDat, std::move(*level_bytes), std::move(old_level)});
  if (auto replaced = replace_together(world, list, files); !replaced) {
    const bool name_failed = list[replaced.error().index].name == kLevelNameTxt;
    return {false, (name_failed ? "Failed to write levelname.txt: " : "Failed to write updated level.dat: ") +
                       replaced.error().error};
  }
  return {true, "World renamed successfully"};
}

// ------------------------------------------------------------------ creation

namespace {

constexpr std::string_view kFolderIdAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::uint64_t kFolderIdRange = 2'821'109'907'456ull;  // 36^8

std::uint64_t random_u64(RandomSource& random) {
  std::array<unsigned char, 8> bytes{};
  random.fill(bytes);
  std::uint64_t v = 0;
  for (unsigned char b : bytes) v = (v << 8) | b;
  return v;
}

// The 32-bit text hash over UTF-16 code units.
std::int32_t text_hash(std::string_view text) {
  std::uint32_t hash = 0;
  auto add = [&](std::uint32_t unit) { hash = hash * 31u + unit; };
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = text::utf8_sequence_length(text.substr(i));
    if (n == 0) {
      add(0xFFFD);
      ++i;
      continue;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(text.data() + i);
    std::uint32_t cp = n == 1   ? b[0]
                       : n == 2 ? ((b[0] & 0x1Fu) << 6) | (b[1] & 0x3Fu)
                       : n == 3
                           ? ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu)
                           : ((b[0] & 0x07u) << 18) | ((b[1] & 0x3Fu) << 12) | ((b[2] & 0x3Fu) << 6) | (b[3] & 0x3Fu);
    if (cp > 0xFFFF) {
      cp -= 0x10000;
      add(0xD800 + (cp >> 10));
      add(0xDC00 + (cp & 0x3FF));
    } else {
      add(cp);
    }
    i += n;
  }
  return static_cast<std::int32_t>(hash);
}

struct TemplateCandidate {
  std::optional<std::int64_t> generator;
  std::optional<std::int64_t> game_type;
  fs::path path;
  std::uint64_t db_size = 0;
  bool has_experiments = false;
  bool has_packs = false;
};

std::optional<std::int64_t> integer_entry(const Json& value, std::string_view name) {
  const Json* entry = member(value, name);
  const Json* v = entry ? member(*entry, "value") : nullptr;
  if (v == nullptr) return std::nullopt;
  return nbt_integer(*v);
}

bool any_experiment_on(const Json& value) {
  const Json* entry = member(value, "experiments");
  const Json* members = entry ? member(*entry, "value") : nullptr;
  if (members == nullptr || !members->is_object()) return false;
  for (const auto& [name, experiment] : members->items()) {
    const Json* type = member(experiment, "type");
    const Json* on = member(experiment, "value");
    if (type && *type == "byte" && on && on->is_number_integer() && *on == 1) return true;
  }
  return false;
}

bool lists_any_pack(const fs::path& world, WorldFiles& files) {
  for (std::string_view name : {kWorldResourcePacks, kWorldBehaviorPacks}) {
    auto list = read_strict_json_file(world / name, files);
    if (list && list->is_array() && !list->empty()) return true;
  }
  return false;
}

std::vector<TemplateCandidate> template_candidates(const fs::path& worlds, WorldFiles& files) {
  std::vector<TemplateCandidate> candidates;
  std::error_code ec;
  fs::directory_iterator it(worlds, ec);
  if (ec) return candidates;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code entry_ec;
    // Only real folders: a link to a world elsewhere is not a template.
    if (!it->is_directory(entry_ec) || it->is_symlink(entry_ec)) continue;
    auto verification = verify_world_folder(it->path(), files);
    if (!verification.valid || !verification.level) continue;
    const Json& value = verification.level->root["value"];
    TemplateCandidate candidate;
    candidate.generator = integer_entry(value, "Generator");
    candidate.game_type = integer_entry(value, "GameType");
    candidate.path = it->path();
    candidate.db_size = directory_size(it->path() / "db");
    candidate.has_experiments = any_experiment_on(value);
    candidate.has_packs = lists_any_pack(it->path(), files);
    candidates.push_back(std::move(candidate));
  }
  return candidates;
}

// Clean, pack-free, infinite survival and small first.
void rank_templates(std::vector<TemplateCandidate>& candidates) {
  auto key = [](const TemplateCandidate& c) {
    const bool infinite_survival = c.generator == 1 && c.game_type == 0;
    return std::tuple(c.has_experiments, c.has_packs, !infinite_survival, c.db_size);
  };
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](const TemplateCandidate& a, const TemplateCandidate& b) { return key(a) < key(b); });
}

}  // namespace

std::string world_folder_id(RandomSource& random) {
  const std::uint64_t limit = (std::numeric_limits<std::uint64_t>::max() / kFolderIdRange) * kFolderIdRange;
  std::uint64_t v;
  do v = random_u64(random);
  while (v >= limit);
  v %= kFolderIdRange;
  std::string id(8, '0');
  for (int i = 7; i >= 0; --i) {
    id[static_cast<std::size_t>(i)] = kFolderIdAlphabet[v % 36];
    v /= 36;
  }
  return id;
}

std::int64_t parse_world_seed(std::string_view raw, RandomSource& random) {
  const std::string trimmed = text::trim(raw);
  if (trimmed.empty()) return static_cast<std::int64_t>(random_u64(random));
  std::string_view digits = trimmed;
  std::string_view number = trimmed;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  if (number.front() == '+') number.remove_prefix(1);
  const bool all_digits = !digits.empty() && std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
  if (all_digits) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc() && end == number.data() + number.size()) return value;
  }
  return text_hash(trimmed);
}

std::uint64_t directory_size(const fs::path& folder) {
  std::uint64_t total = 0;
  auto add = [&](std::uint64_t n) {
    total =
        n > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max() : total + n;
  };
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code entry_ec;
    const bool link = it->is_symlink(entry_ec);
    if (!link && it->is_directory(entry_ec)) {
      add(directory_size(it->path()));
      continue;
    }
    struct stat st {};
    if (::stat(it->path().c_str(), &st) == 0) add(static_cast<std::uint64_t>(st.st_size));
  }
  return total;
}

CommandResult create_world(const fs::path& game_folder, const CreateWorldOptions& options,
                           const WorldCreationTools& tools) {
  WorldFiles& files = tools.files ? *tools.files : real_world_files();
  RandomSource& random = tools.random ? *tools.random : system_random();
  const auto clock = tools.clock ? tools.clock : system_clock();
  auto failure = [](std::string why) { return CommandResult{false, "Failed to create world: " + why}; };

  std::string name = text::trim(options.name);
  if (name.empty()) name = "My World";

  const fs::path worlds = game_folder / "minecraftWorlds";
  std::error_code ec;
  fs::create_directories(worlds, ec);
  if (ec) return failure(os_error(ec));

  auto candidates = template_candidates(worlds, files);
  if (candidates.empty()) return failure("no valid Minecraft world template was found in this profile.");
  rank_templates(candidates);
  const fs::path template_world = candidates.front().path;

  fs::path folder;
  do folder = worlds / (world_folder_id(random) + world_folder_id(random));
  while (fs::exists(fs::symlink_status(folder, ec)));
  if (::mkdir(folder.c_str(), 0777) != 0) return failure(os_error(errno));

  // From here on a failure leaves nothing behind.
  auto undo = [&](std::string why) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return failure(std::move(why));
  };
  if (::mkdir((folder / "db").c_str(), 0777) != 0) return undo(os_error(errno));
  // Each file appears whole or not at all, even when the process is cut short.
  if (auto written = write_file_atomically(folder / kLevelNameTxt, name, files); !written)
    return undo(written.error());

  auto level = read_level_dat(template_world, files);
  if (!level) return undo("template world level.dat is invalid.");
  Json& root = level->root;
  if (!root.is_object() || !root.contains("value") || !root["value"].is_object())
    return undo("template root malformed.");
  Json& value = root["value"];

  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clock->now().time_since_epoch()).count();
  const auto flag = [](bool on) { return nbt_typed("byte", on ? 1 : 0); };
  value["LevelName"] = nbt_typed("string", name);
  value["Generator"] = nbt_typed("int", options.generator_type);
  value["GameType"] = nbt_typed("int", options.game_mode);
  value["Difficulty"] = nbt_typed("int", options.difficulty);
  value["LastPlayed"] = nbt_typed("long", long_to_json(std::max<std::int64_t>(seconds, 0)));
  value["RandomSeed"] = nbt_typed("long", long_to_json(parse_world_seed(options.seed, random)));
  value["commandsEnabled"] = flag(options.cheats_enabled);
  value["cheatsEnabled"] = flag(options.cheats_enabled);
  value["hasBeenLoadedInCreative"] = flag(options.cheats_enabled || options.game_mode == 1);
  value["showcoordinates"] = flag(options.show_coordinates);
  value["bonusChestEnabled"] = flag(options.bonus_chest);
  value["startWithMapEnabled"] = flag(options.start_with_map);
  value["bonusChestSpawned"] = flag(false);
  value["educationFeaturesEnabled"] = flag(false);

  // A new world starts with every experiment off.
  if (value.contains("experiments")) {
    Json& experiments = value["experiments"];
    const Json* type = member(experiments, "type");
    if (type && *type == "compound" && experiments.contains("value") && experiments["value"].is_object()) {
      Json& toggles = experiments["value"];
      for (auto it = toggles.begin(); it != toggles.end(); ++it) {
        const Json* entry_type = member(*it, "type");
        if (entry_type && *entry_type == "byte") *it = nbt_typed("byte", 0);
      }
      toggles["experiments_ever_used"] = nbt_typed("byte", 0);
      toggles["saved_with_toggled_experiments"] = nbt_typed("byte", 0);
    }
  }

  auto body = nbt_serialize(root);
  if (!body) return undo(body.error());
  if (auto written = write_file_atomically(folder / kLevelDat, encode_level_dat(level->version, *body), files);
      !written)
    return undo(written.error());
  return {true, "World created successfully"};
}

// ------------------------------------------------------------------ pack lists

std::string pack_list_text(const Json& list) {
  return json::write(list, json::Layout::indented, json::KeyOrder::sorted);
}

namespace {

// The entries a pack-list file holds now, by pack id in file order, for keeping what the game
// wrote into them.
std::unordered_map<std::string, std::vector<Json>> entries_by_pack(const std::optional<std::string>& bytes) {
  std::unordered_map<std::string, std::vector<Json>> out;
  if (!bytes || !text::is_valid_utf8(*bytes)) return out;
  auto list = json::parse_text(without_bom(*bytes));
  if (!list || !list->is_array()) return out;
  for (auto& entry : *list) {
    const Json* id = member(entry, "pack_id");
    if (id && id->is_string()) out[id->get<std::string>()].push_back(std::move(entry));
  }
  return out;
}

Json pack_list(const std::vector<ProfilePackRef>& packs, std::string_view type,
               std::unordered_map<std::string, std::vector<Json>> previous) {
  Json list = Json::array();
  for (const auto& pack : packs) {
    if (pack.type != type) continue;
    Json entry = Json::object();
    auto& earlier = previous[pack.uuid];
    if (!earlier.empty()) {
      entry = std::move(earlier.front());
      earlier.erase(earlier.begin());
    }
    entry["pack_id"] = pack.uuid;
    entry["version"] = pack.version;
    list.push_back(std::move(entry));
  }
  return list;
}

struct PackListFile {
  fs::path target;
  std::optional<std::string> old_bytes;  // nothing when the file did not exist
  std::string text;
};

}  // namespace

std::expected<void, PackListWriteFailure> replace_world_pack_lists(const fs::path& world,
                                                                   const std::vector<ProfilePackRef>& packs,
                                                                   PackListEntries entries, WorldFiles& files) {
  auto lock = world_write_lock(world);
  std::lock_guard guard(*lock);
  struct stat st {};
  if (::stat(world.c_str(), &st) != 0) return std::unexpected(PackListWriteFailure{.world_missing = true});
  auto failure = [](std::string why) { return std::unexpected(PackListWriteFailure{.error = std::move(why)}); };
  if (auto finished = finish_replacement_locked(world, files); !finished) return failure(finished.error());

  std::array<PackListFile, 2> lists;
  const std::array<std::string_view, 2> names = {kWorldResourcePacks, kWorldBehaviorPacks};
  const std::array<std::string_view, 2> types = {"resource", "behavior"};
  for (std::size_t i = 0; i < 2; ++i) {
    PackListFile& file = lists[i];
    file.target = world / names[i];
    if (path_exists(file.target)) {
      auto bytes = files.read(file.target);
      // Without the old bytes a failed second rename could not be undone.
      if (!bytes) return failure(bytes.error());
      file.old_bytes = std::move(*bytes);
    }
    auto previous = entries == PackListEntries::keep_members ? entries_by_pack(file.old_bytes)
                                                               : std::unordered_map<std::string, std::vector<Json>>{};
    file.text = pack_list_text(pack_list(packs, types[i], std::move(previous)));
  }

  std::vector<PairedFile> list;
  for (std::size_t i = 0; i < lists.size(); ++i)
    list.push_back({names[i], std::move(lists[i].text), std::move(lists[i].old_bytes)});
  if (auto replaced = replace_together(world, list, files); !replaced) return failure(replaced.error().error);
  return {};
}

CommandResult write_world_pack_lists(const fs::path& world, const std::vector<ProfilePackRef>& packs,
                                     WorldFiles& files) {
  auto written = replace_world_pack_lists(world, packs, PackListEntries::keep_members, files);
  if (written) return {true, "Packs updated"};
  if (written.error().world_missing) return {false, "World folder not found"};
  return {false, "Failed to update packs: " + written.error().error};
}

std::vector<ActivePackRef> read_world_pack_list(const fs::path& world) {
  std::vector<ActivePackRef> packs;
  const std::array<std::pair<std::string_view, std::string_view>, 2> files = {
      std::pair{kWorldResourcePacks, std::string_view("resource")},
      std::pair{kWorldBehaviorPacks, std::string_view("behavior")}};
  for (const auto& [name, type] : files) {
    auto list = read_strict_json_file(world / name, real_world_files());
    if (!list || !list->is_array()) continue;
    for (const auto& entry : *list) {
      const Json* id = member(entry, "pack_id");
      if (id == nullptr || !id->is_string()) continue;
      const Json* version = member(entry, "version");
      ActivePackRef pack;
      pack.pack_id = id->get<std::string>();
      pack.version = version ? pack_version_from_json(*version) : std::vector<std::int32_t>{1, 0, 0};
      pack.type = std::string(type);
      packs.push_back(std::move(pack));
    }
  }
  return packs;
}

std::vector<std::string> read_global_resource_packs(const std::vector<fs::path>& game_folders) {
  std::vector<std::string> ids;
  for (const auto& folder : game_folders) {
    auto list = read_strict_json_file(folder / "minecraftpe" / "global_resource_packs.json", real_world_files());
    if (!list || !list->is_array()) continue;
    for (const auto& entry : *list) {
      const Json* id = member(entry, "pack_id");
      if (id == nullptr || !id->is_string()) continue;
      const auto& text = id->get_ref<const std::string&>();
      if (std::ranges::find(ids, text) == ids.end()) ids.push_back(text);
    }
  }
  return ids;
}

}  // namespace tessaline
