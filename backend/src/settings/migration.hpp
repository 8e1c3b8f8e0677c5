#pragma once

// The one-time move of the application's state files from the folders of older versions
// (siblings of the data folder) into the data folder.

#include <filesystem>
#include <memory>

#include "support/file_store.hpp"

namespace tessaline {

// Copies each state file from the first older folder that has it where the data folder lacks it
// or holds only its first-start state, then marks the data folder with ".migration_done" and
// deletes the older copies. Files already copied are listed in ".migration_progress" until the
// marker is written, so a run that is retried after a failed copy never copies one again, and
// files that are replaced whatever they hold are then only copied where they are missing.
// Failures are logged; none reaches the caller.
void migrate_legacy_data(const std::filesystem::path& data_folder, std::shared_ptr<StoreFileSystem> fs = nullptr);

}  // namespace tessaline
