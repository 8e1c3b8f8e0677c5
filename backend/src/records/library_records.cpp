/*
 * Gives the JSON keys for library items, their groupings and the small replies shared by commands.
 * The records build on one another: grouped add-ons hold items and pairs, a pair holds two whole
 * items, and an item holds its dependencies, subpacks and active packs. A key changed in the item
 * record therefore shows up at every level above it. Each record is created on first use and
 * handed out by reference afterwards.
 */
#include "records/library_records.hpp"

namespace tessaline {

using json::Absent;

// The version is a list of numbers, so 1.2.0 is written as [1, 2, 0] and not as a dotted string.
const json::Record<PackDependency>& json_record(json::Tag<PackDependency>) {
  static const auto record = json::Record<PackDependency>("PackDependency")
                                 .required("uuid", &PackDependency::uuid)
                                 .required("version", &PackDependency::version);
  return record;
}

// The keys keep their underscores, unlike the camelCase keys of the item that contains them.
// Changing them for consistency would break the match with the manifest's spelling.
const json::Record<SubpackInfo>& json_record(json::Tag<SubpackInfo>) {
  static const auto record = json::Record<SubpackInfo>("SubpackInfo")
                                 .required("folder_name", &SubpackInfo::folder_name)
                                 .required("name", &SubpackInfo::name)
                                 .required("memory_tier", &SubpackInfo::memory_tier);
  return record;
}

// An unknown name is kept as null, so the reader can tell the pack is applied even though nothing
// names it; packId and version are what identify it.
const json::Record<ActivePackRef>& json_record(json::Tag<ActivePackRef>) {
  static const auto record = json::Record<ActivePackRef>("ActivePackRef")
                                 .required("packId", &ActivePackRef::pack_id)
                                 .required("version", &ActivePackRef::version)
                                 .optional("name", &ActivePackRef::name, Absent::null)
                                 .required("type", &ActivePackRef::type);
  return record;
}

// Two kinds of absence matter here: "iconPath" stays as null, while the members from "subpacks" on
// lose their key. For those, absent and empty differ: an unset subpacks list has no key, but a
// set, empty one is still a value, and likewise a gameType or timeTicks of 0. "version" and
// "manifestVersion" share one type, so swapping their members would compile without complaint.
const json::Record<AddonInfo>& json_record(json::Tag<AddonInfo>) {
  static const auto record = json::Record<AddonInfo>("AddonInfo")
                                 .required("name", &AddonInfo::name)
                                 .required("description", &AddonInfo::description)
                                 .required("uuid", &AddonInfo::uuid)
                                 .required("version", &AddonInfo::version)
                                 .required("type", &AddonInfo::type)
                                 .required("path", &AddonInfo::path)
                                 .optional("iconPath", &AddonInfo::icon_path, Absent::null)
                                 .required("manifestVersion", &AddonInfo::manifest_version)
                                 .required("dependencies", &AddonInfo::dependencies)
                                 .required("size", &AddonInfo::size)
                                 .required("lastModified", &AddonInfo::last_modified)
                                 .required("isDevelopment", &AddonInfo::is_development)
                                 .optional("subpacks", &AddonInfo::subpacks, Absent::omit)
                                 .optional("activePacks", &AddonInfo::active_packs, Absent::omit)
                                 .optional("isByosBackedUp", &AddonInfo::is_byos_backed_up, Absent::omit)
                                 .optional("isCloudOnly", &AddonInfo::is_cloud_only, Absent::omit)
                                 .optional("cloudUpdatedAt", &AddonInfo::cloud_updated_at, Absent::omit)
                                 .optional("gameType", &AddonInfo::game_type, Absent::omit)
                                 .optional("difficulty", &AddonInfo::difficulty, Absent::omit)
                                 .optional("timeTicks", &AddonInfo::time_ticks, Absent::omit);
  return record;
}

// Both sides are required and written in full, so an item with only one half can't be sent as a
// pair and belongs in the plain list of GroupedAddons.
const json::Record<AddonPair>& json_record(json::Tag<AddonPair>) {
  static const auto record = json::Record<AddonPair>("AddonPair")
                                 .required("name", &AddonPair::name)
                                 .required("resourcePack", &AddonPair::resource_pack)
                                 .required("behaviorPack", &AddonPair::behavior_pack);
  return record;
}

// Both lists are required, so an empty library is an object with two empty lists.
const json::Record<GroupedAddons>& json_record(json::Tag<GroupedAddons>) {
  static const auto record = json::Record<GroupedAddons>("GroupedAddons")
                                 .required("addons", &GroupedAddons::addons)
                                 .required("addonPairs", &GroupedAddons::addon_pairs);
  return record;
}

const json::Record<CommandResult>& json_record(json::Tag<CommandResult>) {
  static const auto record = json::Record<CommandResult>("CommandResult")
                                 .required("success", &CommandResult::success)
                                 .required("message", &CommandResult::message);
  return record;
}

// "success" is written as it was set, not worked out from the counts, so the caller decides what a
// mix such as 3 exported and 1 failed means.
const json::Record<BulkExportResult>& json_record(json::Tag<BulkExportResult>) {
  static const auto record = json::Record<BulkExportResult>("BulkExportResult")
                                 .required("success", &BulkExportResult::success)
                                 .required("exported", &BulkExportResult::exported)
                                 .required("failed", &BulkExportResult::failed);
  return record;
}

// An avatar without an image path still appears with its id and label, and with "path" as null.
const json::Record<BuiltInAvatar>& json_record(json::Tag<BuiltInAvatar>) {
  static const auto record = json::Record<BuiltInAvatar>("BuiltInAvatar")
                                 .required("id", &BuiltInAvatar::id)
                                 .required("label", &BuiltInAvatar::label)
                                 .optional("path", &BuiltInAvatar::path, Absent::null);
  return record;
}

}  // namespace tessaline
