/*
 * Moves a fixed list of state files from sibling folders with older names into the data folder,
 * and does so until one run gets through without a failed copy. Each file is looked up in the
 * older folders, weighed against an existing target, copied through a temporary file and noted in
 * a progress file. If a copy fails, the run stops before the marker and the clean-up, so the older
 * files stay for the next start. If none fails, the marker is written and the older copies are
 * deleted, including those that lost against a newer target.
 */
#include "settings/migration.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "support/log.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace fs = std::filesystem;

namespace {

constexpr const char* kMarker = ".migration_done";
constexpr const char* kProgress = ".migration_progress";
// The order is a ranking: the first folder that has a file supplies it, and copies of that file in
// later folders are not looked at before the clean-up.
constexpr const char* kLegacyFolders[] = {"Tessaline", "tessaline", "minecraft-tessaline"};
constexpr const char* kFiles[] = {"config.json",          "addon-profiles.json",     "cloud-auth.json",
                                  "byos-cloud-backup.json", "cloud-profile-sync.json", "folder-size-cache.json",
                                  "marketplace-cache.json"};

// Searches the raw text instead of parsing it, so it works on damaged files too and ignores
// nesting. For "connected" and "true" it finds `"connected": true` and `"connected":true`, the
// spaced and the compact way of writing a member.
bool contains_member(std::string_view text, std::string_view key, std::string_view value) {
  const std::string quoted = fmt::format("\"{}\"", key);
  return text.find(quoted + ": " + std::string(value)) != std::string_view::npos ||
         text.find(quoted + ":" + std::string(value)) != std::string_view::npos;
}

// Whether an existing target still holds only what a first start writes, so that the older
// copy may replace it.
bool replaceable(std::string_view file, std::string_view text, bool retried) {
  // Empty text, which is also what an unreadable target is passed as, gives different answers:
  // config.json and addon-profiles.json need the empty list to be found and are kept, while
  // cloud-auth.json and byos-cloud-backup.json count as replaceable.
  if (file == "config.json") return contains_member(text, "skinEditorRecentSkins", "[]");
  if (file == "addon-profiles.json") return contains_member(text, "profiles", "[]");
  if (file == "cloud-auth.json") return text.find("tessaline_cloud_auth") == std::string_view::npos;
  if (file == "byos-cloud-backup.json") return !contains_member(text, "connected", "true");
  // Caches and the sync queue: taken over at the first run; on a retry the current file has been
  // in use since, and an older copy would undo that.
  return !retried;
}

bool present(const fs::path& path) {
  // Looks at the link itself and not at what it points to, so a dangling symbolic link counts as
  // present.
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> read_progress(StoreFileSystem& fs, const fs::path& file, bool& found) {
  auto read = fs.read(file);
  // A progress file that exists but can't be read still counts as found, which makes the run a
  // retry with no names known.
  found = read.state != StoreFileSystem::ReadState::missing;
  std::vector<std::string> names;
  std::string_view rest = read.bytes;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty()) names.emplace_back(line);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return names;
}

Status write_progress(StoreFileSystem& fs, const fs::path& file, const std::vector<std::string>& names) {
  // An empty list yields an empty file, which `read_progress` reports as found with no names. With
  // names, each ends in a newline: "config.json\ncloud-auth.json\n".
  std::string text;
  for (const auto& name : names) text += name + "\n";
  const fs::path temporary(file.string() + ".tmp");
  if (auto written = fs.write_synced(temporary, text); !written) return written;
  return fs.rename(temporary, file);
}

// Through a temporary sibling, so that a target is either the old or the complete new file.
Status copy_file(StoreFileSystem& fs, const fs::path& from, const fs::path& to) {
  auto read = fs.read(from);
  if (read.state == StoreFileSystem::ReadState::missing) return fail("file not found");
  if (read.state != StoreFileSystem::ReadState::ok) return fail(read.error);
  const fs::path temporary(to.string() + ".tmp");
  if (auto written = fs.write_synced(temporary, read.bytes); !written) return written;
  return fs.rename(temporary, to);
}

}  // namespace

void migrate_legacy_data(const fs::path& data_folder, std::shared_ptr<StoreFileSystem> fs_ptr) {
  StoreFileSystem& files = fs_ptr ? *fs_ptr : *real_store_file_system();
  const fs::path marker = data_folder / kMarker;
  if (present(marker)) return;
  const fs::path parent = data_folder.parent_path();
  // A root folder is its own parent and a bare relative name has none; neither has siblings to
  // search.
  if (parent.empty() || parent == data_folder) return;
  if (auto created = files.create_folders(data_folder); !created) {
    logf("[migration] failed to create config dir {}: {}", data_folder.string(), created.error());
    return;
  }

  // The data folder itself can carry an older folder's name (the temporary-folder fallback is
  // "tessaline"): it is never a source, or its own files would be deleted at the clean-up.
  std::vector<fs::path> legacy_folders;
  for (const char* folder : kLegacyFolders) {
    std::error_code ec;
    const fs::path candidate = parent / folder;
    // Comparing paths alone would miss the same folder reached through a link or, where case is
    // ignored, through another spelling. If the check fails, as for a folder that doesn't exist,
    // the candidate stays in the list and simply yields no files.
    if (candidate == data_folder || fs::equivalent(candidate, data_folder, ec)) continue;
    legacy_folders.push_back(candidate);
  }

  const fs::path progress_file = data_folder / kProgress;
  bool retried = false;
  std::vector<std::string> copied = read_progress(files, progress_file, retried);

  bool all_copied = true;
  for (const char* name : kFiles) {
    // Say config.json was copied and cloud-auth.json failed: the next run finds config.json in the
    // list and skips it, even if its target looks replaceable again, and tries only the rest.
    if (std::find(copied.begin(), copied.end(), name) != copied.end()) continue;
    fs::path legacy;
    for (const auto& folder : legacy_folders) {
      std::error_code ec;
      if (fs::exists(folder / name, ec)) {
        legacy = folder / name;
        break;
      }
    }
    if (legacy.empty()) continue;
    const fs::path target = data_folder / name;
    std::error_code ec;
    if (fs::exists(target, ec)) {
      auto read = files.read(target);
      std::string text = read.state == StoreFileSystem::ReadState::ok && text::is_valid_utf8(read.bytes)
                             ? std::move(read.bytes)
                             : std::string();
      if (!replaceable(name, text, retried)) continue;
    }
    if (auto status = copy_file(files, legacy, target); !status) {
      logf("[migration] failed to copy {} to {}: {}", legacy.string(), target.string(), status.error());
      all_copied = false;
      continue;
    }
    log_out(fmt::format("[migration] successfully migrated {} to {}", legacy.string(), target.string()));
    copied.emplace_back(name);
    // Written after each copy and not once at the end, so that a run cut short loses at most the
    // note of its last file.
    if (auto recorded = write_progress(files, progress_file, copied); !recorded)
      logf("[migration] failed to record progress in {}: {}", progress_file.string(), recorded.error());
  }

  if (!all_copied) {
    // An empty list still tells the next run that it is a retry.
    if (!retried && copied.empty()) (void)write_progress(files, progress_file, copied);
    log_line("[migration] One or more files failed to migrate. Aborting cleanup to prevent data loss.");
    return;
  }

  (void)files.write_synced(marker, "1");
  std::error_code ignored;
  fs::remove(progress_file, ignored);
  for (const auto& folder : legacy_folders) {
    for (const char* name : kFiles) {
      // Every older folder is gone through, not just the one that supplied the file, since a file
      // may lie in several of them.
      const fs::path legacy = folder / name;
      if (!present(legacy)) continue;
      std::error_code ec;
      if (fs::remove(legacy, ec) && !ec) {
        log_out(fmt::format("[migration] cleaned up migrated legacy file {}", legacy.string()));
      } else {
        logf("[migration] failed to delete legacy file {}: {} (os error {})", legacy.string(), ec.message(),
             ec.value());
      }
    }
  }
}

}  // namespace tessaline
