#pragma once

// Replacing a pack or world folder of the game without ever leaving it half written. The new
// content is written into a hidden staging folder beside the destination, the current version
// is moved aside into a hidden backup folder, the new content is moved into place and checked,
// and on any failure the previous folder is put back. Both hidden folders sit in the same parent
// as the destination, so every move is a rename within one file system.
//
// A run whose process dies part-way leaves its hidden folders behind with a journal of what it
// was doing. The next replacement in the same parent finds them, puts the previous version back
// when the new one was not yet verified, and removes them.
// Folders of runs still in progress are told apart by a lock that their process holds.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "installer/extraction.hpp"
#include "installer/install_files.hpp"
#include "installer/records.hpp"
#include "support/result.hpp"

namespace tessaline::installer {

inline constexpr std::string_view kStagePrefix = ".tessaline-stage-";
inline constexpr std::string_view kBackupPrefix = ".tessaline-backup-";

// Fills the empty content folder it is given.
using PopulateStep = std::function<Status(const std::filesystem::path& content)>;
// Checks the content after it was moved to the destination.
using VerifyStep = std::function<Status(const std::filesystem::path& target)>;

// Puts new content at `target`, replacing `existing` (the folder holding the version being
// replaced, `target` itself when there is none elsewhere; it must lie in the same parent). On
// failure the previous version is back at `existing`, nothing new is left at `target`, and the
// error names where the previous content is kept if it could not be moved back.
Status replace_directory_staged(const std::filesystem::path& existing, const std::filesystem::path& target,
                                const PopulateStep& populate, const VerifyStep& verify,
                                InstallFiles& files = real_install_files());

// The same in two steps, so that several folders can be written before any is placed: new
// content filled into a hidden staging folder of `parent`, then put in place. Content dropped
// without being placed is removed with its staging folder.
class StagedContent {
 public:
  StagedContent(StagedContent&&) noexcept;
  StagedContent& operator=(StagedContent&&) noexcept;
  ~StagedContent();
  const std::filesystem::path& parent() const;

  struct State;  // defined by the staging code only
  explicit StagedContent(std::unique_ptr<State> state);

 private:
  friend Status place_staged(StagedContent staged, const std::filesystem::path& existing,
                             const std::filesystem::path& target, const VerifyStep& verify);
  std::unique_ptr<State> state_;
};

// Creates `parent` when missing, cleans its leftovers, and fills a new staging folder in it.
// On failure nothing is left.
Result<StagedContent> stage_directory(const std::filesystem::path& parent, const PopulateStep& populate,
                                      InstallFiles& files = real_install_files());
// Puts staged content at `target` replacing `existing` (both in the staging folder's parent) and
// verifies it, with the guarantees of replace_directory_staged.
Status place_staged(StagedContent staged, const std::filesystem::path& existing, const std::filesystem::path& target,
                    const VerifyStep& verify);

// A pack root written to `target`, replacing the installed copy at `existing` (the target when
// there is none). A repaired manifest of the root is written instead of its own, and the root's
// repair notes and the file-name repairs of the extraction go to `repairs`.
Status replace_pack_staged(const std::filesystem::path& existing, const std::filesystem::path& target,
                           const PackInstallRoot& root, std::vector<std::string>& repairs,
                           InstallFiles& files = real_install_files());
// A world root written to `target`, a new folder or the world it replaces.
Status replace_world_staged(const std::filesystem::path& target, const WorldInstallRoot& root,
                            std::vector<std::string>& repairs, InstallFiles& files = real_install_files());

// The same roots staged in `parent` only, to be placed with place_staged. A failure tells
// whether the source's own data was at fault.
std::expected<StagedContent, ExtractFailure> stage_pack_root(const std::filesystem::path& parent,
                                                             const PackInstallRoot& root,
                                                             std::vector<std::string>& repairs,
                                                             InstallFiles& files = real_install_files());
std::expected<StagedContent, ExtractFailure> stage_world_root(const std::filesystem::path& parent,
                                                              const WorldInstallRoot& root,
                                                              std::vector<std::string>& repairs,
                                                              InstallFiles& files = real_install_files());

// Cleans what interrupted replacements left in `parent`: a previous version not yet replaced
// for good goes back to its place, unverified new content is removed, and the hidden folders are
// deleted. Folders of replacements still running are left alone. Returns the folders it had to
// keep (a previous version whose place is taken, a removal that failed).
std::vector<std::filesystem::path> recover_staging_leftovers(const std::filesystem::path& parent,
                                                             InstallFiles& files = real_install_files());

// At start: recover_staging_leftovers in every content folder of each game root, so that what a
// killed run left does not wait for the next install into the same folder.
void recover_staging_in_game_roots(const std::vector<std::string>& roots, InstallFiles& files = real_install_files());

// A new empty folder named `prefix` and 8 random lower-case hexadecimal digits.
Result<std::filesystem::path> create_unique_temp_dir(const std::filesystem::path& parent, std::string_view prefix,
                                                     InstallFiles& files = real_install_files());
// Copies a folder tree, following the listing's order; the first failure ends it.
Status copy_directory_recursive(const std::filesystem::path& from, const std::filesystem::path& to,
                                InstallFiles& files = real_install_files());

}  // namespace tessaline::installer
