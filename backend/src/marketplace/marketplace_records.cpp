#include "marketplace/marketplace_records.hpp"

namespace tessaline::marketplace {

Json marketplace_page_to_json(const MarketplaceProjectPage& page) {
  Json out = Json::object();
  out["projects"] = Json(page.projects);
  out["total"] = page.total;
  out["page"] = page.page;
  out["pageSize"] = page.page_size;
  return out;
}

}  // namespace tessaline::marketplace
