// Storage providers' replies: Drive listing pages and flat file names, OneDrive and Dropbox
// listing pages and upload offsets, resumable-upload ranges, Retry-After headers and the
// account identity replies.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backup/connection/provider_access.hpp"
#include "backup/providers/drive_listing.hpp"
#include "backup/providers/dropbox.hpp"
#include "backup/providers/google_drive.hpp"
#include "backup/providers/google_drive_sweep.hpp"
#include "backup/providers/onedrive.hpp"
#include "support/http_client.hpp"
#include "support/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  using namespace tessaline::backup;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)drive::read_sweep_page(text);
  (void)drive::read_tree_page(text);
  if (auto key = decode_flat_file_name(text)) (void)classify_legacy_key(*key);
  if (auto page = json::parse_text(text)) {
    (void)read_onedrive_children_page(*page);
    (void)onedrive_next_expected_offset(*page);
    (void)read_dropbox_list_page(*page);
  }
  (void)drive_confirmed_bytes(text);
  for (ByosProvider provider : {ByosProvider::google_drive, ByosProvider::onedrive, ByosProvider::dropbox})
    (void)account_email_from_reply(provider, text);
  (void)http::parse_retry_after(text, SystemTime(std::chrono::seconds(1'700'000'000)));
  return 0;
}
