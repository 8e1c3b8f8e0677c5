#pragma once

// Worlds of the game: level.dat (an 8-byte header and a little-endian NBT document, see nbt.hpp),
// creating a world from a template world of the same game folder, renaming, verifying a world
// folder, and the two pack-list files of a world with their one writer.
//
// Writes to one world folder (level.dat saves, renames, pack lists) are serialised by a
// per-world lock inside this module, so callers may run them on any thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/library_records.hpp"
#include "records/profile_records.hpp"
#include "support/ids.hpp"
#include "support/json.hpp"
#include "support/result.hpp"
#include "support/time.hpp"

namespace tessaline {

// The file operations of world writes; tests override single ones to force failures. Error
// texts are the operating system's ("No such file or directory (os error 2)").
class WorldFiles {
 public:
  virtual ~WorldFiles() = default;
  virtual Result<std::string> read(const std::filesystem::path& file);
  // Creates the file anew and writes the bytes: whatever had that name (a link included) is
  // removed first, never written through.
  virtual Status write(const std::filesystem::path& file, std::string_view bytes);
  // The same, then flushes the data to disk before closing.
  virtual Status write_synced(const std::filesystem::path& file, std::string_view bytes);
  // Replaces `to` if it exists.
  virtual Status rename(const std::filesystem::path& from, const std::filesystem::path& to);
  // Best effort; a missing file is not an error.
  virtual void remove(const std::filesystem::path& file);
  // Flushes the folder's entries (made, renamed, removed) to disk; best effort.
  virtual void sync_folder(const std::filesystem::path& folder);
};

WorldFiles& real_world_files();

// The lock that serialises writes to one world folder (links resolved).
std::shared_ptr<std::mutex> world_write_lock(const std::filesystem::path& world);

// ------------------------------------------------------------------ level.dat

inline constexpr std::string_view kLevelDat = "level.dat";
inline constexpr std::string_view kLevelDatOld = "level.dat_old";
inline constexpr std::string_view kLevelNameTxt = "levelname.txt";

struct LevelDat {
  Json root;                 // typed NBT JSON {name, type, value}
  std::int32_t version = 0;  // storage version from the header
};

// Header and NBT of the world's level.dat; nothing when it cannot be read, is shorter than 9
// bytes, has a length field that is not positive or runs past the file, or does not parse.
std::optional<LevelDat> read_level_dat(const std::filesystem::path& world, WorldFiles& files = real_world_files());

// A level.dat whose document is beyond the reading budget (see NbtBudget) is refused with this.
inline constexpr std::string_view kLevelDatTooLarge = "This world's level.dat is too large to read.";

// The same with the reason nothing was read.
enum class LevelDatReadFailure { unreadable, invalid, too_large };
std::expected<LevelDat, LevelDatReadFailure> load_level_dat(const std::filesystem::path& world,
                                                            WorldFiles& files = real_world_files());

// The same checks on bytes already read.
enum class LevelDatProblem { too_short, bad_length, bad_nbt, too_large };
struct LevelDatDecodeError {
  LevelDatProblem problem;
  std::string nbt_error;  // for bad_nbt
};
std::expected<LevelDat, LevelDatDecodeError> decode_level_dat(std::string_view bytes);

// {"parsed": root, "version": storage version}: the reply of worlds_read_level_dat.
Json level_dat_document(LevelDat level);

// Storage version, body length, body.
std::string encode_level_dat(std::int32_t version, std::string_view body);

// Replaces the file through "<name>.tmp" beside it (written, flushed, renamed over the target).
// On any failure the temporary file is removed and the target is untouched.
Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                             WorldFiles& files = real_world_files());

// Writes the document behind a header with `version`; an existing level.dat_old file gets the
// same bytes first (a failure there is only logged). {true, "Settings saved successfully"} or
// {false, "Failed to save settings: ..."}.
CommandResult save_level_dat(const std::filesystem::path& world, const Json& document, std::int32_t version,
                             WorldFiles& files = real_world_files());

// ------------------------------------------------------------------ verification and rename

// The entries every world's level.dat holds.
inline constexpr std::string_view kRequiredLevelTags[] = {"LevelName",  "Generator",  "GameType",      "Difficulty",
                                                          "RandomSeed", "LastPlayed", "StorageVersion"};

struct WorldVerification {
  bool valid = false;
  // Empty when valid; else "missing-level-dat", "invalid-level-dat", "level-dat-too-large" (a
  // world all the same, only its settings cannot be read) or "missing-required-tags".
  std::optional<std::string> code;
  // Present whenever level.dat was read (also with "missing-required-tags").
  std::optional<LevelDat> level;
};

WorldVerification verify_world_folder(const std::filesystem::path& world, WorldFiles& files = real_world_files());

// Whether the root's value holds every required tag as a non-null entry.
bool has_required_level_tags(const Json& root);

// The trimmed LevelName text; nothing when absent, not a text or blank.
std::optional<std::string> read_level_name(const Json& root);

// Sets levelname.txt (when present) and LevelName (when present) to the trimmed name. Both
// files are prepared and written to temporary siblings before either is replaced; when
// level.dat cannot be replaced, levelname.txt gets its old text back. A failure leaves the
// world as it was.
CommandResult rename_world(const std::filesystem::path& world, std::string_view new_name,
                           WorldFiles& files = real_world_files());

// ------------------------------------------------------------------ creation

struct WorldCreationTools {
  WorldFiles* files = nullptr;                   // the real file system when null
  RandomSource* random = nullptr;                // the system's generator when null
  std::shared_ptr<const Clock> clock = nullptr;  // the system clock when null
};

// Makes a world in <game folder>/minecraftWorlds from the best template world there: a fresh
// folder with an empty db folder, levelname.txt and the template's level.dat carrying the
// options. A failure after the folder was made removes it again.
CommandResult create_world(const std::filesystem::path& game_folder, const CreateWorldOptions& options,
                           const WorldCreationTools& tools = {});

// 8 characters of 0-9a-z: a uniform value below 36^8 in base 36.
std::string world_folder_id(RandomSource& random = system_random());

// A decimal text within the signed 64-bit range gives its value; an empty text a random seed;
// any other text its 32-bit text hash (h = h * 31 + UTF-16 unit), sign-extended.
std::int64_t parse_world_seed(std::string_view text, RandomSource& random = system_random());

// Bytes below the folder: sub-folders that are not links are walked, everything else counts
// with its (link-followed) size; saturating.
std::uint64_t directory_size(const std::filesystem::path& folder);

// ------------------------------------------------------------------ pack lists

inline constexpr std::string_view kWorldResourcePacks = "world_resource_packs.json";
inline constexpr std::string_view kWorldBehaviorPacks = "world_behavior_packs.json";

// A world's two names (levelname.txt and level.dat) and its two pack lists are each replaced as
// a pair: both new files are written complete beside the old ones, then this file in the world
// folder lists the pair, and only then are they renamed into place. A run cut short after the
// list was written is finished by the next: both files get the new bytes; cut before, both keep
// the old ones.
inline constexpr std::string_view kWorldReplaceJournal = "tessaline-replace.journal";

// Finishes (or, when the list is incomplete, undoes) the replacement of a pair the end of an
// earlier run cut short in the world folder. Writes to the world wait for it.
void finish_world_replacement(const std::filesystem::path& world, WorldFiles& files = real_world_files());

// At start: finishes every world's cut replacement in `worlds_folder`, then removes the other
// temporary siblings ("<name>.tmp") that writes of level.dat, level.dat_old, levelname.txt and
// the pack lists cut short by the end of an earlier run left. Only files last changed before
// `started` are removed, so a write of this run is never touched; a link by one of those names
// is no write of ours and goes whenever it was made.
void remove_stale_world_temporaries(const std::filesystem::path& worlds_folder,
                                    std::filesystem::file_time_type started);

// The two-space pretty form of a pack list ("[]" when empty), keys of every object in byte order.
std::string pack_list_text(const Json& list);

// What becomes of the entries the pack lists hold when they are rewritten.
enum class PackListEntries {
  keep_members,  // an entry already listed for the same pack keeps the members the game wrote
  exact,         // every entry is {pack_id, version} and nothing else
};

struct PackListWriteFailure {
  bool world_missing = false;  // nothing exists at the world path; nothing was written
  std::string error;           // the operating system's text of the failed step otherwise
};

// The one writer of a world's pack lists: replaces both lists with the chosen packs ("resource"
// and "behavior" types, in the given order; others are dropped). Both files go to temporary
// siblings and are then renamed; if the second rename fails the first file gets its old content
// back. Writes to one world are serialised.
std::expected<void, PackListWriteFailure> replace_world_pack_lists(const std::filesystem::path& world,
                                                                   const std::vector<ProfilePackRef>& packs,
                                                                   PackListEntries entries,
                                                                   WorldFiles& files = real_world_files());

// worlds_update_packs: the writer keeping the game's members of each entry (a subpack choice)
// with the new version. {true, "Packs updated"}, {false, "World folder not found"} or
// {false, "Failed to update packs: ..."}.
CommandResult write_world_pack_lists(const std::filesystem::path& world, const std::vector<ProfilePackRef>& packs,
                                     WorldFiles& files = real_world_files());

// The packs the world applies: resource entries first, then behaviour entries. Unreadable files
// and entries without a text pack_id contribute nothing.
std::vector<ActivePackRef> read_world_pack_list(const std::filesystem::path& world);

// The pack ids of minecraftpe/global_resource_packs.json in each game folder, each once, in the
// order found.
std::vector<std::string> read_global_resource_packs(const std::vector<std::filesystem::path>& game_folders);

}  // namespace tessaline
