#include "sync/synced_rows.hpp"

#include <limits>

namespace tessaline::sync {
namespace {

// A required text member: only a JSON string reads.
bool read_text(const Json& value, std::string& out) {
  if (!value.is_string()) return false;
  out = value.get<std::string>();
  return true;
}

// An optional text member: a string gives the text, null gives none, anything else fails.
bool read_optional_text(const Json& value, std::optional<std::string>& out) {
  if (value.is_null()) {
    out.reset();
    return true;
  }
  if (!value.is_string()) return false;
  out = value.get<std::string>();
  return true;
}

// Only a non-negative integer written without fraction or exponent, up to 2^32 - 1.
std::optional<std::uint32_t> read_icon_seed(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(number);
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0 && number <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(number);
  }
  return std::nullopt;
}

std::vector<std::int64_t> widen(const VersionList& version) { return {version.begin(), version.end()}; }

template <class Row, class Read>
std::vector<Row> read_rows(const Json& reply, Read read) {
  std::vector<Row> rows;
  if (!reply.is_array()) return rows;
  rows.reserve(reply.size());
  for (const auto& element : reply)
    if (auto row = read(element)) rows.push_back(std::move(*row));
  return rows;
}

}  // namespace

namespace {

// With `kTake` the any-value members are moved out of the element (a whole reply read once).
template <bool kTake, class Value>
std::optional<SyncedProfileRow> read_profile_row(Value& value) {
  if (!value.is_object()) return std::nullopt;
  SyncedProfileRow row;
  bool id = false, name = false, description = false, packs = false, created = false, updated = false;
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    auto& member = it.value();
    bool ok = true;
    if (key == "profile_id") ok = id = read_text(member, row.profile_id);
    else if (key == "profile_name") ok = name = read_text(member, row.profile_name);
    else if (key == "description") ok = description = read_text(member, row.description);
    else if (key == "packs") {
      if constexpr (kTake) row.packs = std::move(member);
      else row.packs = member;
      packs = true;
    } else if (key == "created_at") ok = created = read_text(member, row.created_at);
    else if (key == "updated_at") ok = updated = read_text(member, row.updated_at);
    else if (key == "deleted_at") ok = read_optional_text(member, row.deleted_at);
    else if (key == "icon_seed") row.icon_seed = read_icon_seed(member);
    if (!ok) return std::nullopt;
  }
  if (!(id && name && description && packs && created && updated)) return std::nullopt;
  return row;
}

}  // namespace

std::optional<SyncedProfileRow> read_synced_profile_row(const Json& value) { return read_profile_row<false>(value); }

std::optional<SyncedPackMetadataRow> read_synced_pack_metadata_row(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  SyncedPackMetadataRow row;
  bool uuid = false, type = false, name = false, description = false, version = false, manifest = false,
       dependencies = false, updated = false;
  for (const auto& [key, member] : value.items()) {
    bool ok = true;
    if (key == "pack_uuid") ok = uuid = read_text(member, row.pack_uuid);
    else if (key == "pack_type") ok = type = read_text(member, row.pack_type);
    else if (key == "name") ok = name = read_text(member, row.name);
    else if (key == "description") ok = description = read_text(member, row.description);
    else if (key == "version") row.version = member, version = true;
    else if (key == "manifest_version") row.manifest_version = member, manifest = true;
    else if (key == "dependencies") row.dependencies = member, dependencies = true;
    else if (key == "updated_at") ok = updated = read_text(member, row.updated_at);
    else if (key == "last_seen_at") ok = read_optional_text(member, row.last_seen_at);
    if (!ok) return std::nullopt;
  }
  if (!(uuid && type && name && description && version && manifest && dependencies && updated)) return std::nullopt;
  return row;
}

std::optional<SyncedPackMetadataBrief> read_synced_pack_metadata_brief(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto text_of = [&](const char* key) -> const Json* {
    auto it = value.find(key);
    return it != value.end() && it->is_string() ? &*it : nullptr;
  };
  const Json* uuid = text_of("pack_uuid");
  const Json* type = text_of("pack_type");
  if (!uuid || !type) return std::nullopt;
  SyncedPackMetadataBrief brief{.pack_uuid = uuid->get<std::string>(), .pack_type = type->get<std::string>()};
  if (const Json* updated = text_of("updated_at")) brief.updated_at = updated->get<std::string>();
  if (const Json* seen = text_of("last_seen_at")) brief.last_seen_at = seen->get<std::string>();
  return brief;
}

std::vector<SyncedProfileRow> read_synced_profile_rows(const Json& reply) {
  return read_rows<SyncedProfileRow>(reply, read_synced_profile_row);
}

std::vector<SyncedProfileRow> read_synced_profile_rows(Json&& reply) {
  std::vector<SyncedProfileRow> rows;
  if (!reply.is_array()) return rows;
  rows.reserve(reply.size());
  for (auto& element : reply)
    if (auto row = read_profile_row<true>(element)) rows.push_back(std::move(*row));
  return rows;
}

std::vector<SyncedPackMetadataRow> read_synced_pack_metadata_rows(const Json& reply) {
  return read_rows<SyncedPackMetadataRow>(reply, read_synced_pack_metadata_row);
}

std::vector<SyncedPackMetadataBrief> read_synced_pack_metadata_briefs(const Json& reply) {
  return read_rows<SyncedPackMetadataBrief>(reply, read_synced_pack_metadata_brief);
}

std::vector<LocalPackMetadata> local_pack_metadata(const std::vector<AddonInfo>& addons) {
  std::vector<LocalPackMetadata> packs;
  for (const auto& addon : addons) {
    if (addon.type != "resource" && addon.type != "behavior") continue;
    LocalPackMetadata pack{
        .uuid = addon.uuid,
        .name = addon.name,
        .description = addon.description,
        .type = addon.type,
        .version = widen(addon.version),
        .dependencies = {},
        .updated_at = addon.last_modified,
        .manifest_version = widen(addon.manifest_version),
    };
    pack.dependencies.reserve(addon.dependencies.size());
    for (const auto& dependency : addon.dependencies)
      pack.dependencies.push_back({dependency.uuid, widen(dependency.version)});
    packs.push_back(std::move(pack));
  }
  return packs;
}

}  // namespace tessaline::sync
