// How many bytes the backups occupy on Google Drive: the sizes of every file below the root
// folder, walked depth first, trashed entries left out.

#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include "backup/providers/drive_listing.hpp"
#include "backup/providers/google_drive.hpp"
#include "support/encoding.hpp"

namespace tessaline::backup {

namespace {

// The size member as the walk counts it: an unsigned decimal text (a leading "+" allowed) or a
// non-negative integer number; anything else counts 0.
std::uint64_t lenient_size(const Json& size) {
  if (size.is_number_unsigned()) return size.get<std::uint64_t>();
  if (size.is_number_integer()) {
    const auto value = size.get<std::int64_t>();
    return value > 0 ? static_cast<std::uint64_t>(value) : 0;
  }
  if (!size.is_string()) return 0;
  std::string_view digits = size.get_ref<const std::string&>();
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

ProviderResult<std::uint64_t> GoogleDriveBackend::storage_usage() {
  auto root = root_folder_id();
  if (!root) return std::unexpected(root.error());

  std::vector<std::string> stack{*root};
  std::uint64_t total = 0;
  while (!stack.empty()) {
    const std::string folder = std::move(stack.back());
    stack.pop_back();
    const std::string query = "'" + drive_query_escape(folder) + "' in parents and trashed=false";
    std::optional<std::string> token;
    std::unordered_set<std::string> tokens;
    ListingPages pages;
    while (true) {
      std::string url = fmt::format("{}?q={}&fields=nextPageToken,files(id,mimeType,size)&pageSize=1000",
                                    files_endpoint_, encoding::percent_encode(query));
      if (token) url += "&pageToken=" + encoding::percent_encode(*token);
      // No limit of its own: the client's stall guard ends a request that hangs.
      auto response = send(authorized(http::get(url)));
      if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
      if (!response->ok()) return std::unexpected(drive_http_error(*response, "Google Drive storage usage files query failed"));
      auto reply = response->json();
      if (!reply) return std::unexpected(unreadable_reply("Google Drive", reply.error()));
      if (!reply->is_object()) break;
      std::size_t entries = 0;
      if (auto files = reply->find("files"); files != reply->end() && files->is_array()) {
        entries = files->size();
        for (const auto& file : *files) {
          if (!file.is_object()) continue;
          auto id = file.find("id");
          if (id == file.end() || !id->is_string()) continue;
          auto mime = file.find("mimeType");
          if (mime != file.end() && mime->is_string() && mime->get_ref<const std::string&>() == drive::kFolderMimeType) {
            stack.push_back(id->get<std::string>());
            continue;
          }
          if (auto size = file.find("size"); size != file.end()) {
            const std::uint64_t bytes = lenient_size(*size);
            total = bytes > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                              : total + bytes;
          }
        }
      }
      auto next = reply->find("nextPageToken");
      if (next == reply->end() || !next->is_string()) break;
      if (!tokens.insert(next->get<std::string>()).second)
        return provider_fail("Google Drive repeated a storage usage page. Please try again.");
      if (!pages.take(entries)) return std::unexpected(endless_listing_error("Google Drive"));
      token = next->get<std::string>();
    }
  }
  return total;
}

}  // namespace tessaline::backup
