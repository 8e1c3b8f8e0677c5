#pragma once

// What an install source holds directly (pack folders, world folders, or Java Edition content
// that Bedrock Edition cannot use), and the install plan made from it: the roots to copy, the
// issues and notes to show, and the file-extension promises (.mcpack a single pack, .mcaddon
// packs, .mcworld and .mctemplate a world). Also the test whether an archive holding only
// further .mcpack archives is a clean add-on bundle. All of it reads the entries already in
// memory; the only reads beyond them are the first bytes of skin textures.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/archive.hpp"
#include "installer/inspection/manifest.hpp"
#include "installer/inspection/world_root.hpp"
#include "installer/records.hpp"

namespace tessaline::installer {

// One manifest.json of a source and what its inspection found.
struct PackCandidate {
  std::string root;  // the manifest's folder, letters as stored; "" at the top
  ManifestInspection inspection;
  bool valid() const { return !inspection.error.has_value(); }
  bool operator==(const PackCandidate&) const = default;
};

struct SourceDetection {
  DetectedKind kind = DetectedKind::unknown;
  std::vector<PackCandidate> valid_packs;    // kept candidates without an error, in entry order
  std::vector<PackCandidate> invalid_packs;  // kept candidates with one
  std::vector<WorldRootInspection> valid_worlds;
  std::vector<WorldRootInspection> failed_worlds;
  std::vector<std::string> world_roots;  // outermost world folders, in byte order
  std::vector<std::string> problems;     // one line per rejected candidate or world
  std::vector<AddonInstallProblem> issues;
  std::optional<std::string> message;  // why the kind was decided; absent for a clean pack, bundle or world
  bool operator==(const SourceDetection&) const = default;
};

inline constexpr std::string_view kJavaShaderPackMessage =
    "This appears to be a Minecraft Java Edition shader pack (OptiFine/Iris format). Bedrock Edition cannot install "
    "Java shader packs.";
inline constexpr std::string_view kJavaResourcePackMessage =
    "This appears to be a Minecraft Java Edition resource pack. Bedrock Edition cannot install Java resource packs.";

SourceDetection detect_source_content(const std::vector<SourceEntry>& entries);

// Whether a pack folder sits in a world's own resource_packs or behavior_packs folder.
bool lies_in_world_pack_folder(std::string_view world_root, std::string_view pack_root);

// The steps of detection over candidate lists, each keeping list order.
std::vector<std::string> valid_candidate_roots(const std::vector<PackCandidate>& candidates);
// Drops candidates inside a valid pack's folder (letter case ignored); a valid pack at the top
// of the source hides all others.
std::vector<PackCandidate> drop_nested_candidates(std::vector<PackCandidate> candidates,
                                                  const std::vector<std::string>& valid_roots);
// Drops candidates that are a world's own folder or lie in its pack folders.
std::vector<PackCandidate> drop_world_owned_candidates(std::vector<PackCandidate> candidates,
                                                       const std::vector<std::string>& world_roots);
struct SplitCandidates {
  std::vector<PackCandidate> valid;
  std::vector<PackCandidate> invalid;
};
SplitCandidates split_valid_invalid(std::vector<PackCandidate> candidates);

// ------------------------------------------------------------------ install roots

// The first `count` bytes of a file entry whose content was not loaded by the scan (a file of
// an archive on disk); nothing when it cannot be read.
using EntryPrefixReader = std::function<std::optional<std::string>(const SourceEntry& entry, std::size_t count)>;
// Reads from the archive the entries were scanned from; it must stay open while the reader is used.
EntryPrefixReader archive_prefix_reader(ZipArchive& archive);

// One root per valid candidate (candidates lacking a UUID or pack kind give none). A skin pack
// none of whose skins.json textures is a PNG gets the "missing-valid-skins" warning.
std::vector<InstallRoot> build_pack_roots(const std::vector<PackCandidate>& candidates, const SharedEntries& entries,
                                          std::string_view source_path, std::string_view extension,
                                          const EntryPrefixReader& read_prefix = {});
WorldInstallRoot build_world_root(const WorldRootInspection& world, const SharedEntries& entries,
                                  std::string_view source_path, std::string_view extension);

// ------------------------------------------------------------------ classification

// The plan of a source from its detection. `source_path` is the dropped path or the virtual path
// of a nested archive, `extension` lower-case with its dot ("" for a folder); `issues` and
// `repairs` are what the planner already raised for the source. `read_prefix` serves sources
// whose files are not all in memory (an archive on disk).
InstallPlan classify_source_content(SharedEntries entries, SourceDetection detection, std::string source_path,
                                    std::string extension, std::vector<AddonInstallProblem> issues,
                                    std::vector<std::string> repairs, const EntryPrefixReader& read_prefix = {});

// "a pack", "a world", "an addon bundle", ...; "unknown content" otherwise.
std::string describe_content_kind(DetectedKind kind);
// "a " before the text unless it already starts with "a " or "an ".
std::string with_indefinite_article(std::string_view text);
// The detection's message, else the no-content text, worded for a folder when the extension is empty.
std::string no_content_found_message(const std::optional<std::string>& message, std::string_view extension);
// "success" with no issues, "partial" with any.
InstallStatus inspection_overall_status(const std::vector<AddonInstallProblem>& issues);

// ------------------------------------------------------------------ embedded bundles

// Whether a source that holds only embedded archives is a clean add-on bundle: two or more
// distinct .mcpack files and nothing else, each planned as exactly one pack without errors.
bool looks_like_addon_bundle(const std::vector<SourceEntry>& outer_entries, const SourceDetection& detection,
                             const std::vector<SourceEntry>& embedded_archives,
                             const std::vector<InstallPlan>& embedded_plans);

}  // namespace tessaline::installer
