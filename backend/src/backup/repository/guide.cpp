#include "backup/repository/guide.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "support/json.hpp"

namespace tessaline::backup {

namespace {

struct Totals {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

struct Listed {
  const SnapshotItemMetadata* item;
  Totals totals;
};

std::string_view type_label(BackupItemType type) {
  switch (type) {
    case BackupItemType::resource: return "Resource";
    case BackupItemType::behavior: return "Behavior";
    case BackupItemType::skin: return "Skin";
    case BackupItemType::world: return "World";
  }
  return "";
}

void line(std::string& out, std::string_view text) {
  out += text;
  out += '\n';
}

// "  - <folder>" padded so that every colon stands in column 35.
void folder_line(std::string& out, std::string_view folder, std::string_view description) {
  out += fmt::format("  - {:<30}: {}\n", folder, description);
}

Json summary_item(const Listed& listed, bool with_type) {
  const auto& item = *listed.item;
  Json out = Json::object();
  out["containerFolder"] = item.container_folder;
  out["fileCount"] = listed.totals.files;
  out["folderName"] = item.folder_name;
  out["itemKey"] = item.item_key;
  out["name"] = item.name;
  out["totalBytes"] = listed.totals.bytes;
  if (with_type) out["type"] = std::string(json::enum_text(item.item_type));
  out["uuid"] = item.uuid;
  return out;
}

}  // namespace

RepositoryGuide build_repository_guide(const SnapshotManifest& manifest) {
  std::unordered_map<std::string_view, Totals> totals;
  std::uint64_t total_size = 0;
  for (const auto& entry : manifest.entries) {
    auto& item = totals[entry.item_key];
    item.files += 1;
    item.bytes += entry.size;
    total_size += entry.size;
  }
  std::vector<Listed> worlds;
  std::vector<Listed> packs;
  for (const auto& item : manifest.items) {
    Totals found;
    if (auto hit = totals.find(item.item_key); hit != totals.end()) found = hit->second;
    (item.item_type == BackupItemType::world ? worlds : packs).push_back({&item, found});
  }

  const std::string equals(80, '=');
  const std::string dashes(80, '-');
  std::string out;
  line(out, equals);
  line(out, "TESSALINE CLOUD BACKUP");
  line(out, equals);
  line(out, "");
  line(out, "This directory contains cloud backups created by Tessaline.");
  line(out, "Your Minecraft content is saved in standard, double-clickable formats below:");
  line(out, "  - .mcpack  : Resource packs, behavior packs, and skin packs (double-click to install)");
  line(out, "  - .mcworld : Minecraft worlds (double-click to install directly into Minecraft)");
  line(out, "  - .png     : Standalone custom skins");
  line(out, "");
  line(out, "Folder Structure:");
  folder_line(out, "minecraftWorlds/", "Packaged .mcworld files");
  folder_line(out, "resource_packs/", "Packaged .mcpack resource packs");
  folder_line(out, "behavior_packs/", "Packaged .mcpack behavior packs");
  folder_line(out, "skin_packs/", "Packaged .mcpack skin packs");
  folder_line(out, "development_resource_packs/", "Packaged .mcpack development resource packs");
  folder_line(out, "development_behavior_packs/", "Packaged .mcpack development behavior packs");
  folder_line(out, "development_skin_packs/", "Packaged .mcpack development skin packs");
  folder_line(out, "skins/", "Custom skin .png files");
  folder_line(out, "versions/", "Earlier copies kept for restoring older backups");
  folder_line(out, "v2/", "Versioned backup manifests and index");
  line(out, "");
  line(out, "Backup Snapshot Details:");
  line(out, fmt::format("  Snapshot ID:      {}", manifest.snapshot_id));
  line(out, fmt::format("  Backup Timestamp: {}", manifest.created_at));
  line(out, fmt::format("  Protected Items:  {}", manifest.items.size()));
  line(out, fmt::format("  Total Files:      {}", manifest.entries.size()));
  line(out, fmt::format("  Total Size:       {} bytes", total_size));
  line(out, "");
  line(out, dashes);
  line(out, fmt::format("Protected Worlds ({})", worlds.size()));
  line(out, dashes);
  for (const auto& world : worlds)
    line(out, fmt::format("  * {} (File: {}.mcworld, Size: {} bytes, UUID: {})", world.item->name,
                          world.item->folder_name, world.totals.bytes, world.item->uuid));
  if (worlds.empty()) line(out, "  (None)");
  line(out, "");
  line(out, dashes);
  line(out, fmt::format("Protected Addons, Skins & Packs ({})", packs.size()));
  line(out, dashes);
  for (const auto& pack : packs) {
    const std::string_view extension = pack.item->container_folder == "skins" ? "" : ".mcpack";
    line(out, fmt::format("  * [{}] {} (File: {}{}, Size: {} bytes, UUID: {})", type_label(pack.item->item_type),
                          pack.item->name, pack.item->folder_name, extension, pack.totals.bytes, pack.item->uuid));
  }
  if (packs.empty()) line(out, "  (None)");
  line(out, "");
  line(out, equals);

  Json summary = Json::object();
  summary["application"] = "Tessaline";
  summary["backupTimestamp"] = manifest.created_at;
  summary["formatVersion"] = 2;
  Json pack_list = Json::array();
  for (const auto& pack : packs) pack_list.push_back(summary_item(pack, true));
  summary["packs"] = std::move(pack_list);
  summary["snapshotId"] = manifest.snapshot_id;
  summary["totalBytes"] = total_size;
  summary["totalFiles"] = manifest.entries.size();
  summary["totalItems"] = manifest.items.size();
  Json world_list = Json::array();
  for (const auto& world : worlds) world_list.push_back(summary_item(world, false));
  summary["worlds"] = std::move(world_list);

  RepositoryGuide guide;
  guide.readme = std::move(out);
  guide.summary = json::write(summary, json::Layout::indented, json::KeyOrder::sorted);
  return guide;
}

bool guide_listing_differs(const SnapshotManifest& before, const SnapshotManifest& after) {
  auto listed = [](const SnapshotItemMetadata& a, const SnapshotItemMetadata& b) {
    return a.item_key == b.item_key && a.name == b.name && a.container_folder == b.container_folder &&
           a.folder_name == b.folder_name && a.uuid == b.uuid && a.item_type == b.item_type;
  };
  return !std::equal(before.items.begin(), before.items.end(), after.items.begin(), after.items.end(), listed);
}

}  // namespace tessaline::backup
