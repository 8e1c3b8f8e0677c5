#pragma once

// What the installer, the pack preview and the updater hand to the interface: the install reply
// with its per-source reports, pack details, sound bank contents and the updater status.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/library_records.hpp"
#include "support/json.hpp"

namespace tessaline {

// ------------------------------------------------------------------ sound banks

// The codec of a sound bank's audio; which header number maps to which is the bank reader's.
enum class FsbFormat {
  pcm8, pcm16, pcm24, pcm32, pcm_float, gc_adpcm, ima_adpcm, vag, he_vag,
  xma, mpeg, celt, atrac9, xwma, vorbis, fadpcm, opus,
};

struct FsbStreamEntry {
  std::uint64_t index = 0;          // position in the bank, from 0
  std::optional<std::string> name;  // written as null for an unnamed stream
  bool operator==(const FsbStreamEntry&) const = default;
};

// The reply of addons_inspect_fsb. `num_streams` is written from the stream list.
struct FsbBankInfo {
  FsbFormat format = FsbFormat::pcm16;
  std::vector<FsbStreamEntry> streams;
  bool operator==(const FsbBankInfo&) const = default;
};

// ------------------------------------------------------------------ pack details

struct PackModuleSummary {
  std::string type;
  std::optional<VersionList> version;
  bool operator==(const PackModuleSummary&) const = default;
};

// The reply of addons_pack_details (null when the preview has no details).
struct PackDetailsExtra {
  std::int32_t format_version = 0;
  std::optional<VersionList> min_engine_version;
  std::optional<std::string> pack_scope;
  std::vector<PackModuleSummary> modules;
  std::vector<std::string> authors;
  std::optional<std::string> license;
  std::optional<std::string> url;
  std::optional<std::string> generated_with;
  bool operator==(const PackDetailsExtra&) const = default;
};

// ------------------------------------------------------------------ install results

enum class InstallStatus { success, partial, failed };
enum class DetectedKind { pack, addon_bundle, world, java_resource_pack, java_shader, unknown };
enum class InstalledKind { pack, world };
enum class InstallAction { installed, updated, reinstalled, downgraded };

// One warning or error. Only the exact severity "warning" is a warning; any other text is an error.
struct AddonInstallProblem {
  std::string severity;
  std::string code;  // kebab-case, e.g. "missing-pack-dependency"
  std::string message;
  bool operator==(const AddonInstallProblem&) const = default;
};

struct AddonInstalledTarget {
  std::string name;
  std::string folder_name;
  std::string install_path;
  InstalledKind kind = InstalledKind::pack;
  std::optional<InstallAction> action;  // the interface reads an absent action as "installed"
  std::optional<std::string> type;      // "resource", "behavior" or "skin"
  std::optional<std::string> uuid;      // written as null when absent
  std::optional<std::string> pack_path;
  std::optional<bool> has_icon;
  bool operator==(const AddonInstalledTarget&) const = default;
};

struct AddonInstallReport {
  std::string source_file;
  std::string source_name;
  DetectedKind detected_kind = DetectedKind::unknown;
  InstallStatus status = InstallStatus::failed;
  std::vector<std::string> installed_targets;
  std::vector<AddonInstalledTarget> installed_items;
  std::vector<AddonInstallProblem> issues;
  std::vector<std::string> repairs_applied;
  std::optional<std::string> problem;  // written as null when the source did not fail
  std::vector<std::string> details;
  bool operator==(const AddonInstallReport&) const = default;
};

// A pack older than the installed copy, waiting for the user's consent.
struct AddonVersionConflict {
  std::string source_file;
  std::string source_name;
  std::string uuid;
  std::string pack_type;
  std::optional<VersionList> incoming_version;   // null when it could not be determined
  std::optional<VersionList> installed_version;  // likewise
  bool operator==(const AddonVersionConflict&) const = default;
};

// The reply of addons_install.
struct AddonsInstallResult {
  bool success = false;
  std::string message;
  std::vector<std::string> installed_packs;
  std::vector<AddonInstallReport> files;            // one per source, in source order
  std::vector<AddonVersionConflict> pending_downgrades;  // left out when none are pending
  bool operator==(const AddonsInstallResult&) const = default;
};

// The `options` argument of addons_install.
struct AddonsInstallOptions {
  bool allow_downgrades = false;
  bool operator==(const AddonsInstallOptions&) const = default;
};

// "Warning [code] message", or "Error [code] message" for any severity but "warning".
std::string format_issue_line(const AddonInstallProblem& issue);
// Appends unless an equal issue is already listed.
void push_unique_issue(std::vector<AddonInstallProblem>& issues, AddonInstallProblem issue);
// Appends unless the text is empty or already listed.
void push_unique_text(std::vector<std::string>& texts, std::string text);
// Whether some issue's severity is exactly "error".
bool has_error_issue(const std::vector<AddonInstallProblem>& issues);

// ------------------------------------------------------------------ updater

enum class UpdaterState { idle, checking, available, not_available, downloading, downloaded, error, update_pending };

// The reply of the updater commands and the payload of "updater:status"; absent fields are left out.
struct UpdaterStatus {
  UpdaterState status = UpdaterState::idle;
  std::optional<std::string> version;
  std::optional<std::string> release_notes;
  std::optional<double> progress;  // percent; a non-finite value is written as null
  std::optional<std::string> error;
  bool operator==(const UpdaterStatus&) const = default;
};

const json::Enum<FsbFormat>& json_enum(json::Tag<FsbFormat>);
const json::Enum<InstallStatus>& json_enum(json::Tag<InstallStatus>);
const json::Enum<DetectedKind>& json_enum(json::Tag<DetectedKind>);
const json::Enum<InstalledKind>& json_enum(json::Tag<InstalledKind>);
const json::Enum<InstallAction>& json_enum(json::Tag<InstallAction>);
const json::Enum<UpdaterState>& json_enum(json::Tag<UpdaterState>);

const json::Record<FsbStreamEntry>& json_record(json::Tag<FsbStreamEntry>);
const json::Record<PackModuleSummary>& json_record(json::Tag<PackModuleSummary>);
const json::Record<PackDetailsExtra>& json_record(json::Tag<PackDetailsExtra>);
const json::Record<AddonInstallProblem>& json_record(json::Tag<AddonInstallProblem>);
const json::Record<AddonInstalledTarget>& json_record(json::Tag<AddonInstalledTarget>);
const json::Record<AddonInstallReport>& json_record(json::Tag<AddonInstallReport>);
const json::Record<AddonVersionConflict>& json_record(json::Tag<AddonVersionConflict>);
const json::Record<AddonsInstallResult>& json_record(json::Tag<AddonsInstallResult>);
const json::Record<AddonsInstallOptions>& json_record(json::Tag<AddonsInstallOptions>);
const json::Record<UpdaterStatus>& json_record(json::Tag<UpdaterStatus>);

namespace json {
// The bank reply is built as a value tree: keys come out sorted, which is also their table order.
template <>
struct Encoder<FsbBankInfo> {
  static Json encode(const FsbBankInfo& bank);
};
}  // namespace json

}  // namespace tessaline
