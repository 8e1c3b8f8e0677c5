#include "backup/providers/google_drive_sweep.hpp"

#include <unordered_set>

#include <fmt/format.h>

#include "backup/repository/keys.hpp"
#include "backup/providers/drive_listing.hpp"
#include "support/encoding.hpp"
#include "support/text.hpp"

namespace tessaline::backup {

namespace {

// The member of a whole JSON document: its emptiness, or why the document does not tell.
Result<bool> member_is_empty(std::string_view bytes, std::string_view member, Json::value_t container,
                             std::string_view label) {
  auto document = json::parse_text(bytes);
  if (!document) return fail(fmt::format("legacy sweep: {} is corrupt: {}", label, document.error()));
  if (!document->is_object()) return true;
  auto found = document->find(member);
  if (found == document->end()) return true;
  if (found->type() != container) return fail(fmt::format("legacy sweep: {} has an unexpected shape", label));
  return found->empty();
}

bool run_stopped(const LegacySweepContext& context) {
  return context.remaining == 0 || context.consecutive_failures >= 10;
}

bool has_folder(const std::vector<LegacyListEntry>& entries) {
  for (const auto& entry : entries)
    if (entry.is_folder) return true;
  return false;
}

}  // namespace

std::optional<std::string> decode_flat_file_name(std::string_view name) {
  constexpr std::string_view kSuffix = ".tsl";
  if (!name.ends_with(kSuffix) || name.size() == kSuffix.size()) return std::nullopt;
  auto bytes = encoding::base64_decode(name.substr(0, name.size() - kSuffix.size()), encoding::Base64::url_unpadded);
  if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
  return *bytes;
}

LegacyKeyClass classify_legacy_key(std::string_view key) {
  if (key == "index.json" || key.starts_with("objects/") || key.starts_with("snapshots/")) return LegacyKeyClass::v1;
  if (key == "v2/blob-index.json" || key.starts_with("v2/packs/")) return LegacyKeyClass::pack;
  return LegacyKeyClass::not_legacy;
}

Result<bool> v1_index_is_empty(std::string_view bytes) {
  return member_is_empty(bytes, "snapshots", Json::value_t::array, "V1 index");
}

Result<bool> blob_index_is_empty(std::string_view bytes) {
  return member_is_empty(bytes, "blobs", Json::value_t::object, "blob index");
}

std::vector<std::string> collect_file_ids(const std::vector<LegacyListEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries)
    if (!entry.is_folder) out.push_back(entry.id);
  return out;
}

bool delete_ids_in_order(LegacySweepContext& context, const std::vector<std::string>& ids) {
  bool all = true;
  for (const auto& id : ids) {
    switch (google_delete_with_retry(context, id)) {
      case DeleteOutcome::deleted: break;
      case DeleteOutcome::failed: all = false; break;
      case DeleteOutcome::skipped: return false;
    }
  }
  return all;
}

ProviderResult<LegacyListing> list_legacy_folder(GoogleDriveBackend& drive, std::string_view folder_id,
                                                 std::size_t max_pages) {
  const std::string query = "'" + drive_query_escape(folder_id) + "' in parents";
  LegacyListing listing;
  std::optional<std::string> token;
  std::unordered_set<std::string> tokens;
  for (std::size_t page_number = 1;; ++page_number) {
    std::vector<std::pair<std::string, std::string>> parameters = {
        {"q", query}, {"fields", "nextPageToken,incompleteSearch,files(id,name,mimeType)"}, {"pageSize", "1000"}};
    if (token) parameters.emplace_back("pageToken", *token);
    auto response = drive.send(
        drive.limited(drive.authorized(http::get(drive.files_endpoint() + "?" + encoding::form_encode_pairs(parameters)))));
    if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
    if (!response->ok())
      return std::unexpected(drive_http_error(*response, "Google Drive legacy sweep listing failed"));
    auto page = drive::read_sweep_page(response->body);
    if (!page) return std::unexpected(unreadable_reply("Google Drive", page.error()));
    if (page->incomplete_search) return provider_fail("Google Drive legacy sweep listing was incomplete.");
    for (auto& file : page->files)
      listing.entries.push_back({std::move(file.id), std::move(file.name), file.mime_type == drive::kFolderMimeType});
    if (!page->next_page_token) return listing;
    if (!tokens.insert(*page->next_page_token).second)
      return provider_fail("Google Drive repeated a legacy sweep listing page.");
    if (page_number >= max_pages) {
      listing.truncated = true;
      return listing;
    }
    token = std::move(page->next_page_token);
  }
}

ProviderResult<std::optional<std::string>> download_legacy_file(GoogleDriveBackend& drive, std::string_view file_id) {
  auto response = drive.send(drive.limited(drive.authorized(
      http::get(fmt::format("{}/{}?alt=media", drive.files_endpoint(), encoding::percent_encode(file_id))))));
  if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
  if (response->status == 404) return std::optional<std::string>();
  if (!response->ok()) return std::unexpected(drive_http_error(*response, "Google Drive legacy sweep download failed"));
  return std::optional<std::string>(std::move(response->body));
}

ProviderResult<std::optional<std::string>> read_legacy_file(GoogleDriveBackend& drive, std::string_view parent_id,
                                                            std::string_view name) {
  auto found = drive.find_file(parent_id, name);
  if (!found) return std::unexpected(found.error());
  if (!*found) return std::optional<std::string>();
  return download_legacy_file(drive, **found);
}

ProviderResult<std::uint32_t> GoogleDriveBackend::legacy_sweep(std::uint32_t limit) {
  auto found_root = existing_root_folder_id();
  if (!found_root) return std::unexpected(found_root.error());
  if (!*found_root) return 0u;
  const std::string root = **found_root;

  auto listing = list_legacy_folder(*this, root);
  if (!listing) return std::unexpected(listing.error());
  const bool root_complete = !listing->truncated;

  std::optional<std::string> flat_v1_index;
  std::optional<std::string> flat_blob_index;
  std::vector<std::string> flat_v1;
  std::vector<std::string> flat_packs;
  for (const auto& entry : listing->entries) {
    if (entry.is_folder) continue;
    auto key = decode_flat_file_name(entry.name);
    if (!key) continue;
    if (*key == kBackupIndexKey) flat_v1_index = entry.id;
    else if (*key == kV2BlobIndexKey) flat_blob_index = entry.id;
    else if (classify_legacy_key(*key) == LegacyKeyClass::v1) flat_v1.push_back(entry.id);
    else if (classify_legacy_key(*key) == LegacyKeyClass::pack) flat_packs.push_back(entry.id);
  }

  LegacySweepContext context = LegacySweepContext::for_backend(*this, limit);

  // An index is read nested first, flat second; absent in both forms it counts as empty only
  // when the root listing was whole.
  auto index_is_empty = [&](std::optional<std::string> nested_parent, std::string_view name,
                            const std::optional<std::string>& flat,
                            Result<bool> (*test)(std::string_view)) -> ProviderResult<bool> {
    std::optional<std::string> bytes;
    if (nested_parent) {
      auto read = read_legacy_file(*this, *nested_parent, name);
      if (!read) return std::unexpected(read.error());
      bytes = std::move(*read);
    }
    if (!bytes && flat) {
      auto read = download_legacy_file(*this, *flat);
      if (!read) return std::unexpected(read.error());
      bytes = std::move(*read);
    }
    if (!bytes) return root_complete;
    auto empty = test(*bytes);
    if (!empty) return provider_fail(empty.error());
    return *empty;
  };

  auto v1_empty = index_is_empty(root, "index.json", flat_v1_index, v1_index_is_empty);
  if (!v1_empty) return std::unexpected(v1_empty.error());
  if (*v1_empty) {
    if (flat_v1_index) (void)google_delete_with_retry(context, *flat_v1_index);
    (void)delete_ids_in_order(context, flat_v1);
    if (run_stopped(context)) return context.deleted;
    for (std::string_view name : {"objects", "snapshots"}) {
      auto folder = find_folder(root, name);
      if (!folder) return std::unexpected(folder.error());
      if (!*folder) continue;
      auto children = list_legacy_folder(*this, **folder);
      if (!children) return std::unexpected(children.error());
      if (children->truncated) continue;
      if (delete_ids_in_order(context, collect_file_ids(children->entries)) && !has_folder(children->entries))
        (void)google_delete_with_retry(context, **folder);
    }
  }
  if (run_stopped(context)) return context.deleted;

  auto v2 = find_folder(root, "v2");
  if (!v2) return std::unexpected(v2.error());
  auto blobs_empty = index_is_empty(*v2, "blob-index.json", flat_blob_index, blob_index_is_empty);
  if (!blobs_empty) return std::unexpected(blobs_empty.error());
  if (!*blobs_empty) return context.deleted;

  bool clean = root_complete;
  if (flat_blob_index && google_delete_with_retry(context, *flat_blob_index) != DeleteOutcome::deleted) clean = false;
  if (!delete_ids_in_order(context, flat_packs)) clean = false;
  if (*v2) {
    auto packs = find_folder(**v2, "packs");
    if (!packs) return std::unexpected(packs.error());
    if (*packs) {
      auto children = list_legacy_folder(*this, **packs);
      if (!children) return std::unexpected(children.error());
      if (children->truncated) {
        clean = false;
      } else if (!delete_ids_in_order(context, collect_file_ids(children->entries)) || has_folder(children->entries)) {
        clean = false;
      } else {
        (void)google_delete_with_retry(context, **packs);
      }
    }
    if (clean) {
      auto nested = find_file(**v2, "blob-index.json");
      if (!nested) return std::unexpected(nested.error());
      if (*nested) (void)google_delete_with_retry(context, **nested);
    }
  }
  return context.deleted;
}

}  // namespace tessaline::backup
