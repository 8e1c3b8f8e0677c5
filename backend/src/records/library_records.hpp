#pragma once

// The library's items as the listing commands send them and the export commands take them back,
// and the small replies shared by many commands.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/json.hpp"

namespace tessaline {

// A pack or manifest version: normally [major, minor, patch], but any length is kept.
using VersionList = std::vector<std::int32_t>;

struct PackDependency {
  std::string uuid;
  VersionList version;
  bool operator==(const PackDependency&) const = default;
};

// Keys in snake_case, as the manifest spells them.
struct SubpackInfo {
  std::string folder_name;
  std::string name;
  std::int32_t memory_tier = 0;
  bool operator==(const SubpackInfo&) const = default;
};

// One pack applied to a world.
struct ActivePackRef {
  std::string pack_id;
  VersionList version;
  std::optional<std::string> name;  // written as null when unknown
  std::string type;                 // "resource" or "behavior"
  bool operator==(const ActivePackRef&) const = default;
};

// One pack or world of the library.
struct AddonInfo {
  std::string name;
  std::string description;
  std::string uuid;  // a pack's header UUID, a world's folder name
  VersionList version;
  std::string type;  // "resource", "behavior", "skin", "world"; other texts pass through
  std::string path;
  std::optional<std::string> icon_path;  // written as null when absent
  VersionList manifest_version;
  std::vector<PackDependency> dependencies;
  std::uint64_t size = 0;     // 0 while the folder-size cache does not know it
  std::string last_modified;  // RFC 3339
  bool is_development = false;
  // Left out of the JSON when absent.
  std::optional<std::vector<SubpackInfo>> subpacks;
  std::optional<std::vector<ActivePackRef>> active_packs;
  std::optional<bool> is_byos_backed_up;  // set by the interface
  std::optional<bool> is_cloud_only;      // set by the interface
  std::optional<std::string> cloud_updated_at;
  std::optional<std::int32_t> game_type;
  std::optional<std::int32_t> difficulty;
  std::optional<std::int64_t> time_ticks;
  bool operator==(const AddonInfo&) const = default;
};

// A resource pack and a behaviour pack shown as one add-on.
struct AddonPair {
  std::string name;
  AddonInfo resource_pack;
  AddonInfo behavior_pack;
  bool operator==(const AddonPair&) const = default;
};

struct GroupedAddons {
  std::vector<AddonInfo> addons;  // every item that is not part of a pair
  std::vector<AddonPair> addon_pairs;
  bool operator==(const GroupedAddons&) const = default;
};

// The reply of commands that report only success or failure.
struct CommandResult {
  bool success = false;
  std::string message;
  bool operator==(const CommandResult&) const = default;
};

struct BulkExportResult {
  bool success = false;
  std::uint32_t exported = 0;
  std::uint32_t failed = 0;
  bool operator==(const BulkExportResult&) const = default;
};

struct BuiltInAvatar {
  std::string id;
  std::string label;
  std::optional<std::string> path;  // null when the image path could not be formed
  bool operator==(const BuiltInAvatar&) const = default;
};

const json::Record<PackDependency>& json_record(json::Tag<PackDependency>);
const json::Record<SubpackInfo>& json_record(json::Tag<SubpackInfo>);
const json::Record<ActivePackRef>& json_record(json::Tag<ActivePackRef>);
const json::Record<AddonInfo>& json_record(json::Tag<AddonInfo>);
const json::Record<AddonPair>& json_record(json::Tag<AddonPair>);
const json::Record<GroupedAddons>& json_record(json::Tag<GroupedAddons>);
const json::Record<CommandResult>& json_record(json::Tag<CommandResult>);
const json::Record<BulkExportResult>& json_record(json::Tag<BulkExportResult>);
const json::Record<BuiltInAvatar>& json_record(json::Tag<BuiltInAvatar>);

}  // namespace tessaline
