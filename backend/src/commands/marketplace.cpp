// The marketplace commands: a page of projects, their media, one project's detail. Each runs on
// a blocking worker, since catalogue loads and back-end requests block. Marketplace failures end
// in fallback answers; only arguments that do not read fail a call.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/command_table.hpp"
#include "commands/command_support.hpp"
#include "commands/commands.hpp"
#include "marketplace/marketplace_service.hpp"

namespace tessaline {
namespace {

using marketplace::MarketplaceService;

// The service the set-up step registered under its port.
std::shared_ptr<MarketplaceService> service_of(CommandContext& context) {
  auto service =
      std::dynamic_pointer_cast<MarketplaceService>(context.services.managed.try_state<marketplace::MarketplacePort>());
  if (!service) throw std::runtime_error("the marketplace service is not set up");
  return service;
}

// An object of id → text or null; null or absent is no map.
Result<marketplace::KnownRevisions> read_known_revisions(const CommandArgs& args) {
  const Json* value = args.find("knownRevisions");
  if (value == nullptr || value->is_null()) return marketplace::KnownRevisions{};
  if (!value->is_object()) return fail(args.wrap("knownRevisions", json::invalid_type(*value, "a map")));
  std::map<std::string, std::optional<std::string>> known;
  for (auto it = value->begin(); it != value->end(); ++it) {
    if (it->is_string())
      known[it.key()] = it->get<std::string>();
    else if (it->is_null())
      known[it.key()] = std::nullopt;
    else
      return fail(args.wrap("knownRevisions", json::invalid_type(*it, "a string or null")));
  }
  return marketplace::KnownRevisions(std::move(known));
}

}  // namespace

void register_marketplace_commands(CommandTable& table) {
  table.bind("marketplace_get_projects", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    std::optional<Json> input;
    if (const Json* value = args.find("input")) input = *value;
    auto query = marketplace::deserialize_marketplace_projects_query(input);
    auto service = service_of(ctx);
    return run_blocking<Json>(ctx.services, [service, query] {
      auto answer = service->answer_projects(query);
      Json page = marketplace::marketplace_page_to_json(answer.page);
      // The page shows loading rather than "no projects" until the catalogue's event.
      if (answer.catalog_pending) page["pending"] = true;
      // Empty for want of an answer, not for want of projects: the page offers to try again.
      if (answer.unreachable) page["unreachable"] = true;
      return page;
    });
  });

  table.bind("marketplace_get_project_media", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto ids = args.get<std::vector<std::string>>("projectIds");
    if (!ids) return fail(std::move(ids.error()));
    auto known = read_known_revisions(args);
    if (!known) return fail(std::move(known.error()));
    auto service = service_of(ctx);
    return run_blocking<Json>(ctx.services, [service, ids = std::move(*ids), known = std::move(*known)] {
      Json list = Json::array();
      for (const auto& entry : service->get_project_media(ids, known))
        list.push_back(marketplace::serialize_marketplace_media_entry(entry));
      return list;
    });
  });

  table.bind("marketplace_get_project_detail", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto id = args.get<std::string>("projectId");
    if (!id) return fail(std::move(id.error()));
    auto service = service_of(ctx);
    return run_blocking<Json>(ctx.services, [service, id = std::move(*id)] {
      return marketplace::marketplace_detail_to_json(service->get_project_detail(id));
    });
  });
}

}  // namespace tessaline
