#pragma once

// Checks of an installed pack or world folder against what was meant to be installed, run after
// the new content was moved into place; a failed check puts the previous version back. Also the
// header version of a pack root's manifest as its source holds it. Nothing here writes.

#include <filesystem>
#include <optional>

#include "installer/records.hpp"
#include "support/result.hpp"

namespace tessaline::installer {

// The manifest must still name the root's UUID (byte for byte) and a module of its pack type;
// a skin pack must keep its skins.json and every texture it names that the source held. The
// error texts name what is wrong ("Installed skin pack lost texture "{}" during staging").
Status verify_installed_pack(const std::filesystem::path& folder, const PackInstallRoot& root);

// "Installed world failed verification ({code})" unless the folder is a valid world.
Status verify_installed_world(const std::filesystem::path& folder);

// The header version of the root's manifest.json in the source (unreadable values read as
// [1, 0, 0]); nothing without a readable manifest, a header object or a version.
std::optional<VersionList> source_manifest_version(const PackInstallRoot& root);

}  // namespace tessaline::installer
