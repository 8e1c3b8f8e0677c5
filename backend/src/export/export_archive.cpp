/*
 * Walks a pack or world folder into a zip archive and builds the file names for such exports. Both
 * exports hand a fill callback to write_archive, which creates the ZipWriter, runs the callback
 * and finishes the archive only if it succeeded. A world is written first, with its entry names
 * collected in one set; each pack reference is then matched by UUID against manifests in the game
 * folders, and the best match is added under its own prefix. The shared name set keeps later packs
 * from mixing with what is already in the archive.
 */
#include "export/export_archive.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "export/zip_writer.hpp"
#include "installer/naming.hpp"
#include "packs/manifest.hpp"
#include "platform/os_error.hpp"
#include "support/game_json.hpp"
#include "support/text.hpp"
#include "worlds/world.hpp"

namespace tessaline::exports {
namespace fs = std::filesystem;

namespace {

std::string os_text(const std::error_code& error) { return platform::os_error_text(error.value()); }

// "Exists" as far as its metadata can be read.
bool folder_exists(const fs::path& folder) {
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  // The type is not checked further, so a plain file passes too; the walk then fails because it
  // cannot list it.
  return !error && status.type() != fs::file_type::not_found;
}

// Creates the writer, walks what goes into the archive, then finishes it; the failure texts of
// the two exports differ only in their word for the item.
CommandResult write_archive(const fs::path& output, std::string_view item, const LeftoverRecords* records,
                            std::size_t workers, const std::function<Status(ZipWriter&)>& fill) {
  // Adds the "Failed to export ..." lead to errors of the writer. Errors from the walk already
  // read as full sentences and are returned without it.
  auto failed = [&](std::string_view reason) {
    return CommandResult{false, fmt::format("Failed to export {}: {}", item, reason)};
  };
  auto writer = ZipWriter::create(output, records, workers);
  if (!writer) return failed(writer.error());
  if (auto filled = fill(**writer); !filled) {
    // Files are read behind the walk: one that failed before the walk did is the first failure.
    if (auto earlier = (*writer)->settle(); !earlier) return {false, earlier.error()};
    return {false, filled.error()};
  }
  // own_text marks a message that is complete in itself and must not get the lead.
  if (auto finished = (*writer)->finish(); !finished)
    return finished.error().own_text ? CommandResult{false, finished.error().message}
                                     : failed(finished.error().message);
  return {true, fmt::format("Exported to {}", output.string())};
}

// One pack that a world's pack list names.
struct Reference {
  std::string pack_id;
  VersionList version;
  std::string_view prefix;  // "resource_packs" or "behavior_packs"
  // In search order. Between equal candidates of one game folder the first data folder wins,
  // because the later sort is stable.
  std::array<std::string_view, 2> data_folders;
};

std::vector<Reference> world_references(const fs::path& world) {
  std::vector<Reference> references;
  // The references take over the strings and versions of this temporary list by move. Any type
  // other than "resource" is handled as a behavior pack.
  for (ActivePackRef& pack : read_world_pack_list(world)) {
    if (pack.type == "resource")
      references.push_back({std::move(pack.pack_id), std::move(pack.version), "resource_packs",
                            {"resource_packs", "development_resource_packs"}});
    else
      references.push_back({std::move(pack.pack_id), std::move(pack.version), "behavior_packs",
                            {"behavior_packs", "development_behavior_packs"}});
  }
  return references;
}

struct Candidate {
  fs::path folder;
  bool exact_version = false;
  // Lower is better; 0 is the game folder that holds the world.
  std::size_t rank = 0;
};

// The pack folders directly inside a data folder with their manifests' identities, read once per
// export however many references look at them.
class PackFolderIndex {
 public:
  const std::vector<std::pair<fs::path, std::optional<ManifestIdentity>>>& folders(const fs::path& data_folder) {
    // The empty list is inserted before the folder is read, so a folder that cannot be listed is
    // remembered as empty and not tried again. The returned reference stays valid as further
    // folders are added, because map nodes do not move.
    auto [it, inserted] = cache_.try_emplace(data_folder);
    if (!inserted) return it->second;
    std::error_code error;
    fs::directory_iterator entries(data_folder, error);
    if (error) return it->second;  // a folder that cannot be listed holds no candidates
    for (const auto& entry : entries) {
      std::error_code kind_error;
      // symlink_status does not follow links, so a linked folder is no candidate. When the status
      // cannot be read the type is not a directory, and the entry is passed over.
      if (kind_error || entry.symlink_status(kind_error).type() != fs::file_type::directory) continue;
      it->second.emplace_back(entry.path(), read_manifest_identity(entry.path()));
    }
    return it->second;
  }

 private:
  std::map<fs::path, std::vector<std::pair<fs::path, std::optional<ManifestIdentity>>>> cache_;
};

// The game folder that holds the world: the folder above "minecraftWorlds".
std::optional<fs::path> world_game_folder(const fs::path& world) {
  // For "/g/minecraftWorlds/w1" the parent is "/g/minecraftWorlds" and the result "/g". With a
  // trailing separator the first parent_path only drops the separator, so a second step is needed.
  fs::path parent = world.parent_path();
  if (world.filename().empty()) parent = parent.parent_path();  // a trailing separator
  if (parent.filename() != "minecraftWorlds") return std::nullopt;
  return parent.parent_path();
}

bool world_holds_pack(const fs::path& world, std::string_view prefix, std::string_view pack_id) {
  std::error_code error;
  fs::directory_iterator entries(world / prefix, error);
  if (error) return false;
  for (const auto& entry : entries) {
    std::error_code kind_error;
    if (!entry.is_directory(kind_error)) continue;
    auto identity = read_manifest_identity(entry.path());
    // The version does not matter here: any copy with the same UUID counts as the world's own.
    if (identity && identity->uuid == pack_id) return true;
  }
  return false;
}

}  // namespace

Status zip_directory(ZipWriter& archive, const fs::path& folder, std::string_view prefix,
                     std::set<std::string>* written_names) {
  // An explicit stack replaces recursion, so deep folder trees do not use up the call stack. Each
  // item pairs a folder with its name inside the archive.
  std::vector<std::pair<fs::path, std::string>> stack = {{folder, std::string(prefix)}};
  while (!stack.empty()) {
    // The pair is moved out before pop_back destroys it.
    auto [current, current_prefix] = std::move(stack.back());
    stack.pop_back();
    std::error_code error;
    fs::directory_iterator entries(current, error);
    if (error) return fail(fmt::format("Failed to read directory {}: {}", current.string(), os_text(error)));
    for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
      if (error) break;
      const fs::directory_entry& entry = *it;
      // Only the name in the archive is repaired to valid UTF-8; the file is still opened by its
      // real path.
      const std::string name = text::to_valid_utf8(entry.path().filename().string());
      std::string entry_name = current_prefix.empty() ? name : current_prefix + "/" + name;
      std::error_code kind_error;
      const fs::file_status kind = entry.symlink_status(kind_error);
      if (kind_error)
        return fail(fmt::format("Failed to read directory entry under {}: {}", current.string(), os_text(kind_error)));
      // Nothing is written for a folder itself, so an empty folder leaves no trace in the archive.
      if (kind.type() == fs::file_type::directory) {
        stack.emplace_back(entry.path(), std::move(entry_name));
        continue;
      }
      // Only the item's own files: a link may lead anywhere on the machine (a pipe or a device
      // would stall the export), so anything but a regular file is left out.
      if (kind.type() != fs::file_type::regular) continue;
      if (written_names && !written_names->insert(entry_name).second) continue;
      std::error_code size_error;
      std::uintmax_t size = fs::file_size(entry.path(), size_error);
      // A size that cannot be read does not end the walk; the file is still handed to the writer,
      // with 0 as its size.
      if (size_error) size = 0;
      if (auto added = archive.add_file(entry_name, entry.path(), size); !added) return added;
    }
    // A failed increment turns the iterator into the end iterator, so the loop can stop normally.
    // Without this check a half-read folder would pass as complete.
    if (error)
      return fail(fmt::format("Failed to read directory entry under {}: {}", current.string(), os_text(error)));
  }
  return ok();
}

CommandResult export_addon_archive(const fs::path& addon_folder, const fs::path& output,
                                   const LeftoverRecords* records, std::size_t workers) {
  if (!folder_exists(addon_folder)) return {false, "Addon folder not found"};
  // No name set is passed, because nothing is added after this single walk.
  return write_archive(output, "addon", records, workers,
                       [&](ZipWriter& archive) { return zip_directory(archive, addon_folder, "", nullptr); });
}

CommandResult export_world_archive(const fs::path& world_folder, const fs::path& output,
                                   const std::vector<fs::path>& game_folders, const LeftoverRecords* records,
                                   std::size_t workers) {
  if (!folder_exists(world_folder)) return {false, "World folder not found"};
  return write_archive(output, "world", records, workers, [&](ZipWriter& archive) -> Status {
    std::set<std::string> written;
    // The world's own files must go first: they fill the name set that the pack steps below check
    // against.
    if (auto added = zip_directory(archive, world_folder, "", &written); !added) return added;

    const std::optional<fs::path> own_game_folder = world_game_folder(world_folder);
    // With game folders A, B, C and the world inside B, the ranks are 1, 0 and 3. Two paths that
    // resolve to the same folder get the same rank.
    auto rank_of = [&](const fs::path& game_folder) -> std::size_t {
      if (own_game_folder && same_canonical_path(game_folder, *own_game_folder)) return 0;
      for (std::size_t i = 0; i < game_folders.size(); ++i)
        if (same_canonical_path(game_folders[i], game_folder)) return i + 1;
      return game_folders.size() + 1;
    };
    // Ranks are computed once, since each comparison resolves paths on disk; they run parallel to
    // game_folders.
    std::vector<std::size_t> ranks;
    for (const auto& game_folder : game_folders) ranks.push_back(rank_of(game_folder));

    PackFolderIndex index;
    for (const Reference& reference : world_references(world_folder)) {
      // The world's own copy was already archived with its files.
      if (world_holds_pack(world_folder, reference.prefix, reference.pack_id)) continue;
      std::vector<Candidate> candidates;
      for (std::size_t g = 0; g < game_folders.size(); ++g)
        for (std::string_view data_folder : reference.data_folders)
          for (const auto& [folder, identity] : index.folders(game_folders[g] / data_folder))
            if (identity && identity->uuid == reference.pack_id)
              candidates.push_back({folder, identity->version == reference.version, ranks[g]});
      // An exact version beats any folder priority: an exact match in C with rank 3 comes before
      // another version in B with rank 0. Without an exact match the best-ranked other version is
      // still used.
      std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.exact_version != b.exact_version) return a.exact_version;
        return a.rank < b.rank;
      });
      if (candidates.empty()) continue;
      const std::string folder_name = candidates.front().folder.filename().string();
      // A pack whose folder name is not valid UTF-8 is left out whole, whereas file names inside a
      // pack are repaired.
      if (!text::is_valid_utf8(folder_name)) continue;
      const std::string prefix = fmt::format("{}/{}", reference.prefix, folder_name);
      // The closing slash keeps "resource_packs/Foo" from matching entries of
      // "resource_packs/Foo2".
      const std::string taken = prefix + "/";
      // A folder name already in use, by the world or by an earlier pack, makes this pack drop
      // out, so files of two packs never end up in one folder.
      if (std::any_of(written.begin(), written.end(), [&](const std::string& name) { return name.starts_with(taken); }))
        continue;
      if (auto added = zip_directory(archive, candidates.front().folder, prefix, &written); !added) return added;
    }
    return ok();
  });
}

std::optional<ManifestIdentity> read_manifest_identity(const fs::path& pack_folder) {
  auto manifest = read_json_file(pack_folder / "manifest.json");
  if (!manifest || !manifest->is_object()) return std::nullopt;
  auto header = manifest->find("header");
  if (header == manifest->end() || !header->is_object()) return std::nullopt;
  auto uuid = header->find("uuid");
  if (uuid == header->end() || !uuid->is_string() || uuid->get_ref<const std::string&>().empty()) return std::nullopt;
  auto version = header->find("version");
  // A missing version counts as 1.0.0, which is then what a world's reference must name for an
  // exact match.
  return ManifestIdentity{uuid->get<std::string>(),
                          version == header->end() ? VersionList{1, 0, 0} : pack_version_from_json(*version)};
}

bool same_canonical_path(const fs::path& a, const fs::path& b) {
  // A path that cannot be resolved, such as a missing folder, is compared as written, so two
  // spellings of it count as different.
  auto resolved = [](const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    return error ? path : canonical;
  };
  return resolved(a) == resolved(b);
}

// This shares the installer's rules for folder names, so a change there also changes export names.
std::string sanitize_file_name(std::string_view text) { return installer::safe_folder_name(text); }

std::string default_export_file_name(std::string_view item_id, const std::optional<std::string>& name) {
  std::string_view extension = item_id.starts_with("world:") ? ".mcworld" : ".mcpack";
  // The name falls back to "export" twice: first when it is missing or blank, then when making it
  // safe leaves nothing. An id "world:1" with the name " Castle " gives "Castle.mcworld".
  std::string base = name ? text::trim(*name) : std::string();
  if (base.empty()) base = "export";
  base = sanitize_file_name(base);
  if (base.empty()) base = "export";
  return base + std::string(extension);
}

std::string bulk_export_file_name(std::string_view name, std::string_view extension, std::set<std::string>& taken) {
  std::string base = sanitize_file_name(name);
  if (base.empty()) base = "export";
  std::string file_name = base + std::string(extension);
  // Counting starts at 2 because the plain name is the first. With "Castle.mcpack" taken, the next
  // is "Castle (2).mcpack", then "Castle (3).mcpack".
  for (int n = 2; taken.contains(file_name); ++n) file_name = fmt::format("{} ({}){}", base, n, extension);
  // The caller must pass the same set for every item of one bulk export, or repeated names go
  // unnoticed.
  taken.insert(file_name);
  return file_name;
}

}  // namespace tessaline::exports
