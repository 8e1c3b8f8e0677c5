#pragma once

// One install source (a folder, an archive file, or an archive found inside another) turned
// into its install plan. Sources with direct content go to classification; a source that holds
// only further archives has each of them planned in turn, from the bytes already in memory, and
// the results merged into one plan. Nothing is written to disk.

#include <cstdint>
#include <string>

#include "installer/archive.hpp"
#include "installer/inspection/direct.hpp"
#include "installer/records.hpp"
#include "support/result.hpp"

namespace tessaline::installer {

// Embedded archives taken into work per top-level source, over all levels.
inline constexpr std::uint32_t kMaxEmbeddedArchives = 50;
// Depth of the deepest archive that is planned; the top-level source has depth 0.
inline constexpr unsigned kMaxArchiveNesting = 4;

// `scan` is the source's scan or the text of its failure; `source_path` the dropped path (or the
// virtual path "outer :: inner" of a nested archive); `extension` lower-case with its dot, ""
// for a folder. The budget belongs to the top-level source and is shared by every level.
// `read_prefix` reads file starts that the scan did not load (the entries of an archive on disk);
// nested archives need none. Never fails: every problem ends up in the plan.
InstallPlan plan_install_source(Result<ArchiveScan> scan, std::string source_path, std::string extension,
                                unsigned depth, ScanBudget& budget, const EntryPrefixReader& read_prefix = {});

}  // namespace tessaline::installer
