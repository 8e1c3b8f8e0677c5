/*
 * Describes how install reports, pack details, sound bank contents and updater status look as
 * JSON, and holds the small helpers that build and query issue lists. Each enum has a table of
 * texts and each plain struct a record of keys, built on first use and then shared for the life of
 * the program. The larger replies nest the smaller ones: an install result holds reports, which
 * hold targets and problems. The sound bank reply is the exception, since it writes a count that
 * no struct member stores.
 */
#include "records/install_records.hpp"

#include <algorithm>

namespace tessaline {

using json::Absent;

// Pairs each codec with its text. The spelling is part of the reply and follows no single rule,
// for example "FAdpcm" but "Vag", so it can't be derived from the enumerator. A new enumerator
// needs its own row, and the compiler does not report a missing one.
const json::Enum<FsbFormat>& json_enum(json::Tag<FsbFormat>) {
  static const json::Enum<FsbFormat> table(
      "FsbFormat", {{FsbFormat::pcm8, "Pcm8"},       {FsbFormat::pcm16, "Pcm16"},         {FsbFormat::pcm24, "Pcm24"},
                    {FsbFormat::pcm32, "Pcm32"},     {FsbFormat::pcm_float, "PcmFloat"},  {FsbFormat::gc_adpcm, "GcAdpcm"},
                    {FsbFormat::ima_adpcm, "ImaAdpcm"}, {FsbFormat::vag, "Vag"},          {FsbFormat::he_vag, "HeVag"},
                    {FsbFormat::xma, "Xma"},         {FsbFormat::mpeg, "Mpeg"},           {FsbFormat::celt, "Celt"},
                    {FsbFormat::atrac9, "Atrac9"},   {FsbFormat::xwma, "Xwma"},           {FsbFormat::vorbis, "Vorbis"},
                    {FsbFormat::fadpcm, "FAdpcm"},   {FsbFormat::opus, "Opus"}});
  return table;
}

const json::Enum<InstallStatus>& json_enum(json::Tag<InstallStatus>) {
  static const json::Enum<InstallStatus> table(
      "InstallStatus",
      {{InstallStatus::success, "success"}, {InstallStatus::partial, "partial"}, {InstallStatus::failed, "failed"}});
  return table;
}

// These texts use underscores, as in "addon_bundle", while the updater states below use hyphens.
// Keep each table's own style, because the texts are what the other side compares.
const json::Enum<DetectedKind>& json_enum(json::Tag<DetectedKind>) {
  static const json::Enum<DetectedKind> table("DetectedKind", {{DetectedKind::pack, "pack"},
                                                               {DetectedKind::addon_bundle, "addon_bundle"},
                                                               {DetectedKind::world, "world"},
                                                               {DetectedKind::java_resource_pack, "java_resource_pack"},
                                                               {DetectedKind::java_shader, "java_shader"},
                                                               {DetectedKind::unknown, "unknown"}});
  return table;
}

// Narrower than DetectedKind: a source detected as "addon_bundle" still has to list its installed
// items as "pack" or "world", as there is no third value.
const json::Enum<InstalledKind>& json_enum(json::Tag<InstalledKind>) {
  static const json::Enum<InstalledKind> table("InstalledKind",
                                               {{InstalledKind::pack, "pack"}, {InstalledKind::world, "world"}});
  return table;
}

const json::Enum<InstallAction>& json_enum(json::Tag<InstallAction>) {
  static const json::Enum<InstallAction> table("InstallAction", {{InstallAction::installed, "installed"},
                                                                 {InstallAction::updated, "updated"},
                                                                 {InstallAction::reinstalled, "reinstalled"},
                                                                 {InstallAction::downgraded, "downgraded"}});
  return table;
}

// Two states are spelled with hyphens, "not-available" and "update-pending", where the enumerators
// have underscores. Copying the enumerator name into the table would change the text that is sent.
const json::Enum<UpdaterState>& json_enum(json::Tag<UpdaterState>) {
  static const json::Enum<UpdaterState> table("UpdaterState", {{UpdaterState::idle, "idle"},
                                                               {UpdaterState::checking, "checking"},
                                                               {UpdaterState::available, "available"},
                                                               {UpdaterState::not_available, "not-available"},
                                                               {UpdaterState::downloading, "downloading"},
                                                               {UpdaterState::downloaded, "downloaded"},
                                                               {UpdaterState::error, "error"},
                                                               {UpdaterState::update_pending, "update-pending"}});
  return table;
}

// An unnamed stream keeps its "name" key with a null value, so the entries have the same shape
// whether or not the bank names them.
const json::Record<FsbStreamEntry>& json_record(json::Tag<FsbStreamEntry>) {
  static const auto record = json::Record<FsbStreamEntry>("FsbStreamEntry")
                                 .required("index", &FsbStreamEntry::index)
                                 .optional("name", &FsbStreamEntry::name, Absent::null);
  return record;
}

// Written by hand because a record ties a key to a struct member, and "num_streams" has none. The
// format goes through the FsbFormat table and the streams through their own record. A Vorbis bank
// with two streams gives format "Vorbis", num_streams 2 and a two-element list.
Json json::Encoder<FsbBankInfo>::encode(const FsbBankInfo& bank) {
  Json out = Json::object();
  out["format"] = json::encode(bank.format);
  // Taken from the list itself, so the count can't disagree with the streams written next to it;
  // an empty bank gives 0. The cast fixes the number's type to 64 bits whatever the platform's
  // size_t is.
  out["num_streams"] = static_cast<std::uint64_t>(bank.streams.size());
  out["streams"] = json::encode(bank.streams);
  return out;
}

// A module without a version loses the "version" key entirely, unlike a stream's name above, which
// stays as null. Code reading the reply has to treat the two cases differently.
const json::Record<PackModuleSummary>& json_record(json::Tag<PackModuleSummary>) {
  static const auto record = json::Record<PackModuleSummary>("PackModuleSummary")
                                 .required("type", &PackModuleSummary::type)
                                 .optional("version", &PackModuleSummary::version, Absent::omit);
  return record;
}

// Modules and authors are plain lists, so having none is an empty list and not an absent key. The
// optional members instead drop their key when unset; an optional that holds an empty string still
// counts as set.
const json::Record<PackDetailsExtra>& json_record(json::Tag<PackDetailsExtra>) {
  static const auto record = json::Record<PackDetailsExtra>("PackDetailsExtra")
                                 .required("formatVersion", &PackDetailsExtra::format_version)
                                 .optional("minEngineVersion", &PackDetailsExtra::min_engine_version, Absent::omit)
                                 .optional("packScope", &PackDetailsExtra::pack_scope, Absent::omit)
                                 .required("modules", &PackDetailsExtra::modules)
                                 .required("authors", &PackDetailsExtra::authors)
                                 .optional("license", &PackDetailsExtra::license, Absent::omit)
                                 .optional("url", &PackDetailsExtra::url, Absent::omit)
                                 .optional("generatedWith", &PackDetailsExtra::generated_with, Absent::omit);
  return record;
}

// All three members are plain text, so swapping two member pointers would still compile. Severity
// is not limited to a table of values here; the helpers further down decide what its text means.
const json::Record<AddonInstallProblem>& json_record(json::Tag<AddonInstallProblem>) {
  static const auto record = json::Record<AddonInstallProblem>("AddonInstallProblem")
                                 .required("severity", &AddonInstallProblem::severity)
                                 .required("code", &AddonInstallProblem::code)
                                 .required("message", &AddonInstallProblem::message);
  return record;
}

// Absence is written in two ways: "uuid" stays as null, while action, type, packPath and hasIcon
// vanish. hasIcon therefore has three states: true, false and left out, where false is a value
// that was set and not a missing one.
const json::Record<AddonInstalledTarget>& json_record(json::Tag<AddonInstalledTarget>) {
  static const auto record = json::Record<AddonInstalledTarget>("AddonInstalledTarget")
                                 .required("name", &AddonInstalledTarget::name)
                                 .required("folderName", &AddonInstalledTarget::folder_name)
                                 .required("installPath", &AddonInstalledTarget::install_path)
                                 .required("kind", &AddonInstalledTarget::kind)
                                 .optional("action", &AddonInstalledTarget::action, Absent::omit)
                                 .optional("type", &AddonInstalledTarget::type, Absent::omit)
                                 .optional("uuid", &AddonInstalledTarget::uuid, Absent::null)
                                 .optional("packPath", &AddonInstalledTarget::pack_path, Absent::omit)
                                 .optional("hasIcon", &AddonInstalledTarget::has_icon, Absent::omit);
  return record;
}

// "installedTargets" holds plain texts while "installedItems" holds full target objects; nothing
// here derives one from the other, so whoever fills the report must keep them in step. The same
// goes for "status", "issues" and "problem", which are written just as they were set.
const json::Record<AddonInstallReport>& json_record(json::Tag<AddonInstallReport>) {
  static const auto record = json::Record<AddonInstallReport>("AddonInstallReport")
                                 .required("sourceFile", &AddonInstallReport::source_file)
                                 .required("sourceName", &AddonInstallReport::source_name)
                                 .required("detectedKind", &AddonInstallReport::detected_kind)
                                 .required("status", &AddonInstallReport::status)
                                 .required("installedTargets", &AddonInstallReport::installed_targets)
                                 .required("installedItems", &AddonInstallReport::installed_items)
                                 .required("issues", &AddonInstallReport::issues)
                                 .required("repairsApplied", &AddonInstallReport::repairs_applied)
                                 .optional("problem", &AddonInstallReport::problem, Absent::null)
                                 .required("details", &AddonInstallReport::details);
  return record;
}

// Both versions stay as keys with null when unknown, so a conflict always shows which side could
// not be determined. For example, an incoming [1, 0, 0] against an unreadable installed copy gives
// that list and a null.
const json::Record<AddonVersionConflict>& json_record(json::Tag<AddonVersionConflict>) {
  static const auto record = json::Record<AddonVersionConflict>("AddonVersionConflict")
                                 .required("sourceFile", &AddonVersionConflict::source_file)
                                 .required("sourceName", &AddonVersionConflict::source_name)
                                 .required("uuid", &AddonVersionConflict::uuid)
                                 .required("packType", &AddonVersionConflict::pack_type)
                                 .optional("incomingVersion", &AddonVersionConflict::incoming_version, Absent::null)
                                 .optional("installedVersion", &AddonVersionConflict::installed_version, Absent::null);
  return record;
}

// omit_when_empty belongs to the pendingDowngrades call just before it, so a member added later
// should go above that pair or after it, not between the two. The lists installedPacks and files
// are required and appear even when empty.
const json::Record<AddonsInstallResult>& json_record(json::Tag<AddonsInstallResult>) {
  static const auto record = json::Record<AddonsInstallResult>("AddonsInstallResult")
                                 .required("success", &AddonsInstallResult::success)
                                 .required("message", &AddonsInstallResult::message)
                                 .required("installedPacks", &AddonsInstallResult::installed_packs)
                                 .required("files", &AddonsInstallResult::files)
                                 .defaulted("pendingDowngrades", &AddonsInstallResult::pending_downgrades)
                                 .omit_when_empty();
  return record;
}

// allowDowngrades is not a required key, and the struct starts it at false, so installing an older
// pack over a newer one takes an explicit true.
const json::Record<AddonsInstallOptions>& json_record(json::Tag<AddonsInstallOptions>) {
  static const auto record = json::Record<AddonsInstallOptions>("AddonsInstallOptions")
                                 .defaulted("allowDowngrades", &AddonsInstallOptions::allow_downgrades)
                                 .short_arrays();
  return record;
}

// Only "status" is required; the other keys depend on which members the updater has set. A
// progress of 0 is a set value and is written, so the start of a download differs from having no
// progress at all.
const json::Record<UpdaterStatus>& json_record(json::Tag<UpdaterStatus>) {
  static const auto record = json::Record<UpdaterStatus>("UpdaterStatus")
                                 .required("status", &UpdaterStatus::status)
                                 .optional("version", &UpdaterStatus::version, Absent::omit)
                                 .optional("releaseNotes", &UpdaterStatus::release_notes, Absent::omit)
                                 .optional("progress", &UpdaterStatus::progress, Absent::omit)
                                 .optional("error", &UpdaterStatus::error, Absent::omit);
  return record;
}

// The comparison is exact and case-sensitive: "warning" gives "Warning [code] message", while
// "Warning" or an empty severity falls to "Error". An empty code still leaves its brackets in the
// line.
std::string format_issue_line(const AddonInstallProblem& issue) {
  return std::string(issue.severity == "warning" ? "Warning" : "Error") + " [" + issue.code + "] " + issue.message;
}

// Equality covers severity, code and message together, so the same code with another message is
// kept as a separate issue. The first occurrence keeps its place. The scan is linear, which suits
// short lists.
void push_unique_issue(std::vector<AddonInstallProblem>& issues, AddonInstallProblem issue) {
  if (std::find(issues.begin(), issues.end(), issue) == issues.end()) issues.push_back(std::move(issue));
}

// Matching is exact, so texts that differ only in case or spacing are both kept. Calling this with
// "a", "", "b", "a" on an empty list leaves "a", "b".
void push_unique_text(std::vector<std::string>& texts, std::string text) {
  if (text.empty() || std::find(texts.begin(), texts.end(), text) != texts.end()) return;
  // The move has to come after the search, which still needs the text intact.
  texts.push_back(std::move(text));
}

// Stricter than format_issue_line: a severity such as "info" is printed as "Error" there but does
// not count here. An empty list gives false.
bool has_error_issue(const std::vector<AddonInstallProblem>& issues) {
  return std::any_of(issues.begin(), issues.end(), [](const AddonInstallProblem& i) { return i.severity == "error"; });
}

}  // namespace tessaline
