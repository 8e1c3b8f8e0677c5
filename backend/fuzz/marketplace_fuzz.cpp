// Marketplace replies of the hosted function, the page query as the interface sends it, and the
// marketplace cache as read back from disk.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "marketplace/marketplace_backend.hpp"
#include "marketplace/marketplace_records.hpp"
#include "support/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  using namespace tessaline::marketplace;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto cache = deserialize_marketplace_cache_state(bytes)) (void)cache;
  auto value = json::parse_text(bytes);
  if (!value) return 0;
  const auto query = deserialize_marketplace_projects_query(*value);
  if (auto page = read_marketplace_page_reply(*value, query, 100)) (void)marketplace_page_to_json(*page);
  (void)read_marketplace_media_reply(*value);
  (void)read_project_detail_reply(*value);
  return 0;
}
