#include "marketplace/marketplace_service.hpp"

#include <algorithm>
#include <utility>

#include "marketplace/catalog_index.hpp"
#include "marketplace/catalog_query.hpp"
#include "marketplace/catalog_records.hpp"
#include "marketplace/catalog_update.hpp"
#include "marketplace/offline_query.hpp"
#include "support/log.hpp"

namespace tessaline::marketplace {
namespace {

constexpr std::string_view kTag = "[MarketplaceService] ";

MarketplaceProjectPage empty_page(const MarketplaceProjectsQuery& query) {
  MarketplaceProjectPage page;
  page.page = query.page;
  page.page_size = query.page_size;
  return page;
}

bool is_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; });
}

Json text_or_null(const Json& document, std::string_view name) {
  auto it = document.find(name);
  if (it != document.end() && it->is_string()) return *it;
  return Json();
}

// The media key: the known revisions in id order (or null) and the ids to fetch, sorted.
std::string media_key(std::vector<std::string> ids, const KnownRevisions& known) {
  std::sort(ids.begin(), ids.end());
  Json key = Json::object();
  if (known) {
    Json revisions = Json::object();
    for (const auto& [id, revision] : *known) revisions[id] = revision ? Json(*revision) : Json();
    key["knownRevisions"] = std::move(revisions);
  } else {
    key["knownRevisions"] = Json();
  }
  key["projectIds"] = ids;
  return json::to_compact(key);
}

}  // namespace

bool same_marketplace_page(const MarketplaceProjectPage& a, const MarketplaceProjectPage& b) {
  if (a.total != b.total || a.page != b.page || a.page_size != b.page_size || a.projects.size() != b.projects.size())
    return false;
  for (std::size_t i = 0; i < a.projects.size(); ++i)
    if (with_sorted_members(a.projects[i]) != with_sorted_members(b.projects[i])) return false;
  return true;
}

bool catalog_detail_id(std::string_view id) {
  return !id.empty() && id.size() <= kCatalogDetailIdLength &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Result<Json> compose_catalog_detail(std::string_view bytes, const std::string& project_id, const CatalogIndex* index,
                                    const Clock& clock) {
  auto document = json::parse_text(bytes);
  if (!document) return fail("invalid project detail: " + document.error());
  if (!document->is_object()) return fail("project detail has no project");
  auto project = document->find("project");
  if (project == document->end() || !project->is_object()) return fail("project detail has no project");
  auto id = project->find("id");
  if (id == project->end() || !id->is_string() || id->get_ref<const std::string&>() != project_id)
    return fail("project detail is for a different project");

  std::optional<CatalogProject> base;
  if (index)
    base = find_catalog_project(*index, project_id);
  if (!base) {
    auto read = catalog_project_from_json_value(*project);
    if (!read) return fail("invalid project detail: " + read.error());
    base = std::move(*read);
  }

  std::vector<std::string> screenshots;
  if (auto list = document->find("screenshots"); list != document->end() && list->is_array()) {
    for (const auto& shot : *list) {
      if (screenshots.size() == kDetailScreenshots) break;
      if (shot.is_string() && !is_blank(shot.get_ref<const std::string&>()))
        screenshots.push_back(shot.get<std::string>());
    }
  }

  Json answer = catalog_project_to_json(*base, clock);
  answer["descriptionHtml"] = text_or_null(*document, "descriptionHtml");
  for (const char* name : {"wikiUrl", "sourceUrl", "mcpedlUrl"}) answer[name] = text_or_null(*document, name);
  Json curseforge = text_or_null(*document, "curseforgeUrl");
  answer["curseforgeUrl"] = curseforge.is_null() ? Json("") : curseforge;
  Json icon = text_or_null(*document, "iconUrl");
  answer["iconUrl"] = icon;
  if (!screenshots.empty())
    answer["thumbnailUrl"] = screenshots.front();
  else if (!icon.is_null())
    answer["thumbnailUrl"] = icon;
  else
    answer["thumbnailUrl"] = base->thumbnail_url ? Json(*base->thumbnail_url) : Json();
  answer["screenshots"] = screenshots;
  return with_sorted_members(answer);
}

MarketplaceService::MarketplaceService(Parts parts) : parts_(std::move(parts)) {
  if (!parts_.clock) parts_.clock = system_clock();
  if (const auto& catalog = parts_.catalog; catalog && parts_.emit) {
    // The hook holds what it uses, not the service: an update may end after the service is gone.
    std::lock_guard next(catalog->next_update_lock);
    catalog->after_update = [waiters = waiters_, weak = std::weak_ptr(catalog), clock = parts_.clock, emit = parts_.emit] {
      if (auto held = weak.lock()) announce_waiting(waiters, held, clock, emit);
    };
  }
}

void MarketplaceService::announce_waiting(const std::shared_ptr<CatalogWaiters>& waiters,
                                          const std::shared_ptr<MarketplaceCatalog>& catalog,
                                          const std::shared_ptr<Clock>& clock, const std::function<void(const Json&)>& emit) {
  std::optional<MarketplaceProjectsQuery> query;
  bool unreachable = false;
  {
    std::lock_guard lock(waiters->mutex);
    query.swap(waiters->query);
    unreachable = std::exchange(waiters->unreachable, false);
  }
  if (!query) return;
  // Without a catalogue (the run failed, or local browsing is off) the page stays empty, and the
  // interface learns that nothing more is coming.
  auto index = catalog->current_catalog();
  try {
    Json page = marketplace_page_to_json(index ? local_marketplace_page(*index, *query, *clock) : empty_page(*query));
    if (!index && unreachable) page["unreachable"] = true;
    emit(page);
  } catch (...) {
  }
}

std::uint64_t MarketplaceService::now() const { return marketplace_now_ms(*parts_.clock); }

MarketplaceBackendResult MarketplaceService::invoke(std::string_view action, const Json& body) const {
  if (!parts_.backend) return std::unexpected(MarketplaceBackendError{.not_configured = true});
  return parts_.backend->invoke_marketplace_function(action, body);
}

void MarketplaceService::release_idle_catalog() {
  if (parts_.catalog) parts_.catalog->release_idle_catalog();
}

// ------------------------------------------------------------------ pages

FetchedPage MarketplaceService::fetch_marketplace_page(const MarketplaceProjectsQuery& query, const std::string& key) {
  return pages_.share(key, [&]() -> FetchedPage {
    std::optional<MarketplaceProjectPage> previous;
    {
      auto state = parts_.cache->snapshot();
      if (auto it = state.pages.find(key); it != state.pages.end()) previous = it->second.page;
    }
    if (!previous) previous = query_cached_pages(parts_.cache->snapshot(), query);
    auto known_total = cached_first_page_total(parts_.cache->snapshot(), query, now());

    auto fallback = [&](bool unreachable) {
      return FetchedPage{previous ? *previous : empty_page(query), false, unreachable};
    };
    auto reply = invoke(kGetMarketplaceAction, marketplace_page_request_body(query, !known_total.has_value()));
    if (!reply) {
      if (reply.error().not_configured) return fallback(false);
      log_line(fmt::format("{}marketplace error: {}", kTag, reply.error().text));
      return fallback(true);
    }
    auto page = read_marketplace_page_reply(*reply, query, known_total);
    if (!page) {
      log_line(fmt::format("{}marketplace backend response error: {}", kTag, page.error()));
      return fallback(true);
    }
    bool changed = !previous || !same_marketplace_page(*previous, *page);
    const auto stamped = now();
    parts_.cache->update([&](MarketplaceCacheState& state) { store_fetched_page(state, key, *page, stamped); });
    return FetchedPage{std::move(*page), changed};
  });
}

void MarketplaceService::revalidate_marketplace_page(const MarketplaceProjectsQuery& query, const std::string& key) {
  auto fetched = fetch_marketplace_page(query, key);
  if (fetched.changed && parts_.emit) parts_.emit(marketplace_page_to_json(fetched.page));
}

MarketplaceProjectPage MarketplaceService::get_projects(const MarketplaceProjectsQuery& query) {
  return answer_projects(query).page;
}

ProjectsAnswer MarketplaceService::answer_projects(const MarketplaceProjectsQuery& query) {
  const auto& catalog = parts_.catalog;
  if (catalog) {
    auto index = catalog->current_catalog();
    start_catalog_update_if_due(catalog);
    if (index) return {local_marketplace_page(*index, query, *parts_.clock)};
  }
  ProjectsAnswer answer = hosted_projects(query);
  if (!catalog) return answer;
  if (!answer.page.projects.empty()) {
    // The page asked for now is shown: an earlier waiting one must not replace it.
    std::lock_guard lock(waiters_->mutex);
    waiters_->query.reset();
    return answer;
  }
  // Nothing to show yet: while an update runs, the page waits for it. The check and the entry
  // are made under the update's own lock, so a run that ends now still announces this query.
  {
    std::lock_guard next(catalog->next_update_lock);
    if (catalog->update_started && catalog->after_update) {
      std::lock_guard lock(waiters_->mutex);
      waiters_->query = query;
      waiters_->unreachable = answer.unreachable;
      answer.catalog_pending = true;
      return answer;
    }
  }
  // A run that ended since the first look may have brought the catalogue.
  if (auto index = catalog->current_catalog()) answer = {local_marketplace_page(*index, query, *parts_.clock)};
  return answer;
}

ProjectsAnswer MarketplaceService::hosted_projects(const MarketplaceProjectsQuery& query) {
  const std::string key = serialize_marketplace_projects_query(query);
  {
    auto state = parts_.cache->snapshot();
    auto it = state.pages.find(key);
    if (it != state.pages.end() && within_cache_age(CacheAgeRule::page, it->second.fetched_at, now()))
      return {it->second.page};
  }
  {
    auto state = parts_.cache->snapshot();
    if (auto it = state.pages.find(key); it != state.pages.end()) {
      auto task = [this, query, key] {
        try {
          revalidate_marketplace_page(query, key);
        } catch (...) {
        }
      };
      if (!parts_.spawn || !parts_.spawn(task)) task();
      return {it->second.page};
    }
  }
  auto fetched = fetch_marketplace_page(query, key);
  if (fetched.changed && parts_.emit) parts_.emit(marketplace_page_to_json(fetched.page));
  return {.page = std::move(fetched.page), .unreachable = fetched.unreachable};
}

// ------------------------------------------------------------------ media

std::vector<MarketplaceMediaEntry> MarketplaceService::cached_media(const MarketplaceCacheState& state,
                                                                    const std::vector<std::string>& ids) const {
  std::vector<MarketplaceMediaEntry> entries;
  for (const auto& id : ids)
    if (auto it = state.media.find(id); it != state.media.end())
      entries.push_back({id, it->second.thumbnail_url, it->second.media_revision});
  return entries;
}

std::vector<MarketplaceMediaEntry> MarketplaceService::fetch_marketplace_media(
    const std::vector<std::string>& project_ids, const KnownRevisions& known) {
  if (project_ids.empty()) return {};
  if (parts_.catalog) {
    if (auto index = parts_.catalog->current_catalog()) {
      std::vector<MarketplaceMediaEntry> entries;
      for (const auto& id : project_ids) {
        const std::optional<CatalogProject> project = find_catalog_project(*index, id);
        if (!project) break;
        entries.push_back({id, project->thumbnail_url, project->media_revision});
      }
      if (entries.size() == project_ids.size()) return entries;
    }
  }

  auto state = parts_.cache->snapshot();
  const auto at = now();
  std::vector<std::string> to_fetch;
  for (const auto& id : project_ids) {
    KnownRevision revision;
    if (known)
      if (auto it = known->find(id); it != known->end()) revision = it->second;
    auto entry = state.media.find(id);
    if (entry == state.media.end() || !media_entry_current(entry->second, revision, at)) to_fetch.push_back(id);
  }
  if (to_fetch.empty()) return cached_media(state, project_ids);

  // Every caller answers its own ids from the cache as the shared request left it.
  media_.share(media_key(to_fetch, known), [&]() -> bool {
    auto reply = invoke(kGetMarketplaceMediaAction, marketplace_media_request_body(to_fetch, known));
    if (!reply) {
      if (!reply.error().not_configured)
        log_line(fmt::format("{}marketplace media error: {}", kTag, reply.error().text));
      return false;
    }
    auto media = read_marketplace_media_reply(*reply);
    if (!media) return false;
    parts_.cache->update([&](MarketplaceCacheState& cache) { store_fetched_media(cache, *media, *parts_.clock); });
    return true;
  });
  return cached_media(parts_.cache->snapshot(), project_ids);
}

std::vector<MarketplaceMediaEntry> MarketplaceService::get_project_media(const std::vector<std::string>& project_ids,
                                                                         const KnownRevisions& known) {
  return fetch_marketplace_media(project_ids, known);
}

// ------------------------------------------------------------------ details

std::optional<Json> MarketplaceService::fetch_project_detail(const std::string& project_id) {
  auto state = parts_.cache->snapshot();
  std::optional<Json> previous;
  if (auto it = state.details.find(project_id); it != state.details.end()) {
    if (within_cache_age(CacheAgeRule::detail, it->second.fetched_at, now())) return it->second.project;
    previous = it->second.project;
  }
  return details_.share(project_id, [&]() -> std::optional<Json> {
    auto reply = invoke(kGetProjectDetailAction, project_detail_request_body(project_id));
    if (!reply) {
      if (!reply.error().not_configured)
        log_line(fmt::format("{}project detail error: {}", kTag, reply.error().text));
      return previous;
    }
    auto project = read_project_detail_reply(*reply);
    if (!project) return previous;
    const auto stamped = now();
    parts_.cache->update(
        [&](MarketplaceCacheState& cache) { store_fetched_detail(cache, project_id, *project, stamped); });
    return project;
  });
}

std::optional<Json> MarketplaceService::catalog_detail(const std::string& project_id) {
  const auto& catalog = parts_.catalog;
  {
    auto state = parts_.cache->snapshot();
    if (auto it = state.details.find(project_id);
        it != state.details.end() && within_cache_age(CacheAgeRule::detail, it->second.fetched_at, now()))
      return it->second.project;
  }
  if (!catalog->local_browsing.load() || !catalog_detail_id(project_id) || !catalog->source) return std::nullopt;

  auto error = [](std::string text) -> std::optional<Json> {
    log_line(fmt::format("{}catalog detail error: {}", kTag, text));
    return std::nullopt;
  };
  auto fetched = catalog->source->fetch("v1/details/" + project_id + ".json", kCatalogDetailLimit);
  if (!fetched) return error(std::move(fetched.error()));
  if (!*fetched) return std::nullopt;
  auto index = catalog->current_catalog();
  auto composed = compose_catalog_detail(**fetched, project_id, index.get(), *parts_.clock);
  if (!composed) return error(std::move(composed.error()));
  Json answer = std::move(*composed);

  if (answer["descriptionHtml"].is_null()) {
    if (auto remote = fetch_project_detail(project_id); remote && remote->is_object()) {
      if (auto description = remote->find("descriptionHtml");
          description != remote->end() && description->is_string())
        answer["descriptionHtml"] = *description;
    }
  }
  const auto stamped = now();
  parts_.cache->update([&](MarketplaceCacheState& cache) { store_fetched_detail(cache, project_id, answer, stamped); });
  return answer;
}

std::optional<Json> MarketplaceService::get_project_detail(const std::string& project_id) {
  std::optional<Json> answer;
  if (parts_.catalog) answer = catalog_detail(project_id);
  if (!answer) answer = fetch_project_detail(project_id);
  return answer;
}

}  // namespace tessaline::marketplace
