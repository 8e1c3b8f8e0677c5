// The marketplace commands in a whole application: the hosted function and the catalogue host
// are loopback fakes, time is a fake clock that moves only when a test moves it.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "app/app.hpp"
#include "fakes/catalog_host_fake.hpp"
#include "fakes/hosted_backend_fake.hpp"
#include "marketplace/catalog_integrity.hpp"
#include "marketplace/catalog_records.hpp"
#include "marketplace/catalog_update.hpp"
#include "marketplace/marketplace_service.hpp"
#include "support/app_fixture.hpp"
#include "support/eventually.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::marketplace {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::CatalogHostFake;
using testing::HostedBackendFake;
using testing::Reply;
using testing::reply_text;

constexpr const char* kFunction = "check-pack-updates";
const std::string kFirstPageKey = R"({"page":1,"pageSize":12,"search":"","category":"all","sortBy":"popular"})";

Json parsed(std::string_view text) { return Json::parse(text); }

// The hosted function's projects; "members" lists the same objects with their members reordered.
const Json kProjects = parsed(R"([{"id":"1","name":"Castle","downloads":5},{"id":"2","name":"Bridge","downloads":3}])");
const Json kReordered = parsed(R"([{"name":"Castle","downloads":5,"id":"1"},{"downloads":3,"id":"2","name":"Bridge"}])");
const Json kSwapped = parsed(R"([{"id":"2","name":"Bridge","downloads":3},{"id":"1","name":"Castle","downloads":5}])");

MarketplaceProjectPage page_of(const Json& projects, std::uint32_t total) {
  return {.projects = std::vector<Json>(projects.begin(), projects.end()), .total = total, .page = 1, .page_size = 12};
}

struct AppSetup {
  bool configured = true;
  bool catalog = false;
};

class MarketplaceCommands : public ::testing::Test {
 protected:

  // Each start sets up a new application in its own folder below the test's.
  void start(AppSetup setup = {}) {
    root = temp.path() / std::to_string(++starts);
    AppOptions options;
    AppEnvConfig env;
    if (setup.configured) {
      env.supabase_url = hosted.base_url();
      env.supabase_publishable_key = hosted.publishable_key();
    }
    options.env = env;
    Endpoints endpoints;
    if (setup.catalog) { ASSERT_TRUE(endpoints.set("catalog", catalog_host.base_url())); }
    options.endpoints = endpoints;
    auto created = testing::create_simulated_app(root, std::move(options));
    ASSERT_TRUE(created) << created.error();
    app = std::move(*created);
    app.services().events->subscribe([this](std::string_view event, const Json& payload) {
      if (event != kProjectsUpdatedEvent) return;
      std::lock_guard lock(mutex);
      events.push_back(payload);
    });
  }

  std::shared_ptr<MarketplaceService> service() {
    return std::dynamic_pointer_cast<MarketplaceService>(app.services().managed.state<MarketplacePort>());
  }
  std::uint64_t now() { return marketplace_now_ms(*app.clock); }
  fs::path data_dir() { return root / "appdata" / "com.tessaline.app"; }

  Result<Json> call(std::string_view command, std::string_view args = "{}") {
    return app.app->commands().call(command, Json::parse(args));
  }
  std::string projects(std::string_view args = "{}") { return reply_text(call("marketplace_get_projects", args)); }

  // Waits for every task the commands started (revalidations, catalogue updates).
  void finish() { app.app->shutdown(); }

  std::vector<Json> calls(std::string_view action) {
    std::vector<Json> bodies;
    for (const auto& request : hosted.function_calls(kFunction))
      if (request.json().value("action", "") == action) bodies.push_back(request.json());
    return bodies;
  }
  std::vector<Json> events_seen() {
    std::lock_guard lock(mutex);
    return events;
  }

  void cache_page(const std::string& key, const MarketplaceProjectPage& page, std::uint64_t fetched_at) {
    service()->cache()->update([&](MarketplaceCacheState& state) { state.pages[key] = {page, fetched_at}; });
  }

  TempDir temp;
  int starts = 0;
  fs::path root;
  HostedBackendFake hosted;
  CatalogHostFake catalog_host;
  testing::SimulatedApp app;
  std::mutex mutex;
  std::vector<Json> events;
};

// ------------------------------------------------------------------ pages

TEST_F(MarketplaceCommands, CachedPagesAnswerByAgeAndARefreshAnnouncesOnlyAChange) {
  struct Case {
    const char* name;
    std::int64_t age_ms;  // negative: fetchedAt lies in the future; 0 with `zero`: fetchedAt 0
    bool zero;
    Json served;  // what the back end now answers
    bool refreshed;
    bool announced;
  };
  const Case cases[] = {
      {"fresh", 119'999, false, kSwapped, false, false},
      {"stale, members reordered", 120'000, false, kReordered, true, false},
      {"stale, two projects swapped", 120'000, false, kSwapped, true, true},
      {"fetchedAt 0", 0, true, kProjects, true, false},
      {"fetchedAt in the future", -5'000, false, kSwapped, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hosted.clear_requests();
    events.clear();
    start();
    hosted.set_marketplace_projects(std::vector<Json>(c.served.begin(), c.served.end()));
    const std::uint64_t fetched_at = c.zero ? 0 : std::uint64_t(std::int64_t(now()) - c.age_ms);
    cache_page(kFirstPageKey, page_of(kProjects, 2), fetched_at);

    // The cached page answers at once in every case.
    EXPECT_EQ(projects(), json::to_compact(marketplace_page_to_json(page_of(kProjects, 2))));
    finish();
    EXPECT_EQ(calls("get_marketplace").size(), c.refreshed ? 1u : 0u);
    auto seen = events_seen();
    ASSERT_EQ(seen.size(), c.announced ? 1u : 0u);
    if (c.announced) { EXPECT_EQ(seen[0], marketplace_page_to_json(page_of(kSwapped, 2))); }
  }
}

TEST_F(MarketplaceCommands, MissingPagesAreFetchedSharedAndFallBackWithoutAnEvent) {
  // Unconfigured with nothing cached: the empty page of the query, no event.
  start({.configured = false});
  EXPECT_EQ(projects(R"({"input":{"page":2,"pageSize":6}})"), R"({"projects":[],"total":0,"page":2,"pageSize":6})");
  // Any input value reads as a query: 5 is the default page.
  EXPECT_EQ(projects(R"({"input":5})"), R"({"projects":[],"total":0,"page":1,"pageSize":12})");
  EXPECT_TRUE(hosted.function_calls(kFunction).empty());
  finish();
  EXPECT_TRUE(events_seen().empty());
}

// A back end that fails is an outage, told apart from a marketplace with no projects: the empty
// page says that it could not be reached, and only then.
TEST_F(MarketplaceCommands, AnOutageIsToldApartFromAnEmptyMarketplace) {
  struct Case {
    const char* name;
    std::optional<Reply> reply;  // none: the back end's own answer, an empty list
    bool unreachable;
  };
  const Case cases[] = {
      {"an error", Reply::text(500, "down"), true},
      {"a reply that does not read", Reply::text(200, "<html>", "text/html"), true},
      {"no projects", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    start();
    hosted.set_marketplace_projects({});
    if (c.reply) hosted.script_function(kFunction, "get_marketplace", *c.reply, 1);
    auto page = call("marketplace_get_projects");
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ((*page)["projects"], Json::array());
    EXPECT_EQ(page->value("unreachable", false), c.unreachable);
    finish();
    // A page the back end gave is announced; a fallback is not.
    EXPECT_EQ(events_seen().empty(), c.unreachable);
  }
  // A page known from before is answered as it was, outage or not.
  start();
  cache_page(kFirstPageKey, page_of(kProjects, 2), now() - 200'000);
  hosted.script_function(kFunction, "get_marketplace", Reply::text(500, "down"), 1);
  EXPECT_EQ(projects(), json::to_compact(marketplace_page_to_json(page_of(kProjects, 2))));
}

TEST_F(MarketplaceCommands, AFetchedPageIsRepliedAndAnnouncedAndConcurrentCallersShareOneRequest) {
  start();
  hosted.set_marketplace_projects(std::vector<Json>(kProjects.begin(), kProjects.end()));
  // Hold the first request so that the second caller finds it in flight.
  hosted.script_function(kFunction, "get_marketplace",
                         [] {
                           Reply reply = Reply::json(200, {{"success", true},
                                                           {"projects", kProjects},
                                                           {"total", 2},
                                                           {"page", 1},
                                                           {"pageSize", 12}});
                           reply.delay = 300ms;
                           return reply;
                         }(),
                         1);
  auto first = std::async(std::launch::async, [&] { return projects(); });
  ASSERT_TRUE(hosted.wait_for_requests(1));
  auto second = std::async(std::launch::async, [&] { return projects(); });
  const std::string expected = json::to_compact(marketplace_page_to_json(page_of(kProjects, 2)));
  EXPECT_EQ(first.get(), expected);
  EXPECT_EQ(second.get(), expected);
  finish();
  EXPECT_EQ(calls("get_marketplace").size(), 1u);
  auto seen = events_seen();
  ASSERT_FALSE(seen.empty());
  for (const auto& event : seen) EXPECT_EQ(json::to_compact(event), expected) << "reply and event carry one page";
}

TEST_F(MarketplaceCommands, LaterPagesReuseTheFirstPagesRecentTotal) {
  struct Case {
    std::uint64_t age_ms;
    bool include_total;
    std::uint32_t total;
  };
  for (const Case c : {Case{1'799'999, false, 40}, Case{1'800'000, true, 0}}) {
    SCOPED_TRACE(c.age_ms);
    hosted.clear_requests();
    start();
    // A reply without a total.
    hosted.script_function(kFunction, "get_marketplace",
                           Reply::json(200, {{"success", true}, {"projects", Json::array()}, {"page", 3}}), 1);
    cache_page(kFirstPageKey, page_of(kProjects, 40), now() - c.age_ms);
    auto reply = call("marketplace_get_projects", R"({"input":{"page":3}})");
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ((*reply)["total"], c.total);
    auto sent = calls("get_marketplace");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["includeTotal"], c.include_total);
    finish();
  }
}

TEST_F(MarketplaceCommands, ADescriptionInAPageArrivesSanitisedWhileTheCacheKeepsItAsReceived) {
  start();
  const std::string hostile = R"(<img src=x onerror=alert(1)>)";
  hosted.set_marketplace_projects({Json{{"id", "1"}, {"name", "Castle"}, {"descriptionHtml", hostile}}});
  auto reply = call("marketplace_get_projects");
  ASSERT_TRUE(reply) << reply.error();
  const std::string shown = (*reply)["projects"][0]["descriptionHtml"].get<std::string>();
  EXPECT_EQ(shown.find("onerror"), std::string::npos) << shown;
  finish();
  for (const auto& event : events_seen())
    EXPECT_EQ(event["projects"][0]["descriptionHtml"].get<std::string>().find("onerror"), std::string::npos);
  EXPECT_NE(testing::read_file(data_dir() / "marketplace-cache.json").find("onerror=alert(1)"), std::string::npos);
}

// ------------------------------------------------------------------ media

TEST_F(MarketplaceCommands, MediaComesFromTheCacheWhileCurrentElseFromTheBackEnd) {
  start();
  hosted.set_marketplace_projects({Json{{"id", "1"}, {"thumbnailUrl", "https://t/1b"}, {"mediaRevision", "r2"}},
                                   Json{{"id", "2"}, {"thumbnailUrl", "https://t/2"}, {"mediaRevision", nullptr}}});
  struct Case {
    const char* name;
    std::uint64_t age_ms;
    std::optional<std::string> cached_revision;
    const char* known;  // the knownRevisions argument, as JSON
    bool asks;
  };
  const Case cases[] = {
      {"young, no known revision", 86'399'999, "r1", "null", false},
      {"a day old", 86'400'000, "r1", "null", true},
      {"known null against a revision", 1'000, "r1", R"({"1":null})", true},
      {"known equal", 1'000, "r1", R"({"1":"r1"})", false},
      {"known another text", 1'000, "r1", R"({"1":"r9"})", true},
      {"known null, no cached revision", 1'000, std::nullopt, R"({"1":null})", false},
      {"known text, no cached revision", 1'000, std::nullopt, R"({"1":"r1"})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hosted.clear_requests();
    service()->cache()->update([&](MarketplaceCacheState& state) {
      state.media.clear();
      state.media["1"] = {"https://t/1a", c.cached_revision, now() - c.age_ms};
    });
    auto reply = call("marketplace_get_project_media", std::string(R"({"projectIds":["1"],"knownRevisions":)") + c.known + "}");
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(calls("get_marketplace_media").size(), c.asks ? 1u : 0u);
    EXPECT_EQ((*reply)[0]["thumbnailUrl"], c.asks ? "https://t/1b" : "https://t/1a");
  }

  // An id the reply leaves out: its older entry, or nothing.
  hosted.clear_requests();
  hosted.script_function(kFunction, "get_marketplace_media", Reply::json(200, {{"success", true}, {"media", Json::array()}}), 1);
  service()->cache()->update([&](MarketplaceCacheState& state) {
    state.media.clear();
    state.media["1"] = {"https://t/old", "r0", 0};
  });
  EXPECT_EQ(reply_text(call("marketplace_get_project_media", R"({"projectIds":["1","3"]})")),
            R"([{"id":"1","thumbnailUrl":"https://t/old","mediaRevision":"r0"}])");
  // A failing back end: the cached entries whatever their age.
  hosted.script_function(kFunction, "get_marketplace_media", Reply::text(500, "down"), 1);
  EXPECT_EQ(reply_text(call("marketplace_get_project_media", R"({"projectIds":["3","1"]})")),
            R"([{"id":"1","thumbnailUrl":"https://t/old","mediaRevision":"r0"}])");
}

TEST_F(MarketplaceCommands, ConcurrentMediaCallersEachGetExactlyTheirIds) {
  start();
  hosted.set_marketplace_projects({Json{{"id", "1"}, {"thumbnailUrl", "a"}}, Json{{"id", "2"}, {"thumbnailUrl", "b"}},
                                   Json{{"id", "3"}, {"thumbnailUrl", "c"}}});
  // 1 and 3 are young in the cache, so both callers need only 2 and share that request.
  service()->cache()->update([&](MarketplaceCacheState& state) {
    state.media["1"] = {"a", std::nullopt, now()};
    state.media["3"] = {"c", std::nullopt, now()};
  });
  Reply slow = Reply::json(200, {{"success", true}, {"media", Json::array({Json{{"id", "2"}, {"thumbnailUrl", "b"}, {"mediaRevision", nullptr}}})}});
  slow.delay = 300ms;
  hosted.script_function(kFunction, "get_marketplace_media", slow, 1);
  auto first = std::async(std::launch::async, [&] { return reply_text(call("marketplace_get_project_media", R"({"projectIds":["1","2"]})")); });
  ASSERT_TRUE(hosted.wait_for_requests(1));
  auto second = std::async(std::launch::async, [&] { return reply_text(call("marketplace_get_project_media", R"({"projectIds":["2","3"]})")); });
  EXPECT_EQ(first.get(), R"([{"id":"1","thumbnailUrl":"a","mediaRevision":null},{"id":"2","thumbnailUrl":"b","mediaRevision":null}])");
  EXPECT_EQ(second.get(), R"([{"id":"2","thumbnailUrl":"b","mediaRevision":null},{"id":"3","thumbnailUrl":"c","mediaRevision":null}])");
}

TEST_F(MarketplaceCommands, ArgumentsThatDoNotReadFailBeforeAnyRequest) {
  start();
  EXPECT_EQ(reply_text(call("marketplace_get_project_media", "{}")),
            "error: invalid args `projectIds` for command `marketplace_get_project_media`: command "
            "marketplace_get_project_media missing required key projectIds");
  EXPECT_EQ(reply_text(call("marketplace_get_project_media", R"({"projectIds":["1"],"knownRevisions":{"1":5}})")),
            "error: invalid args `knownRevisions` for command `marketplace_get_project_media`: invalid type: integer "
            "`5`, expected a string or null");
  EXPECT_TRUE(reply_text(call("marketplace_get_project_detail", R"({"projectId":7})")).starts_with("error: invalid args `projectId`"));
  EXPECT_TRUE(hosted.function_calls(kFunction).empty());
}

// ------------------------------------------------------------------ details

TEST_F(MarketplaceCommands, DetailsFollowTheirAgeAndFallBackToWhatWasKnown) {
  start();
  hosted.set_marketplace_projects({Json{{"id", "5"}, {"name", "New"}}});
  struct Case {
    const char* name;
    std::uint64_t age_ms;
    std::optional<Reply> scripted;
    std::string name_answered;
  };
  const Case cases[] = {
      {"young", 299'999, std::nullopt, "Old"},
      {"five minutes", 300'000, std::nullopt, "New"},
      {"five minutes, back end failing", 300'000, Reply::text(500, "down"), "Old"},
      {"five minutes, no project", 300'000, Reply::json(200, {{"success", true}, {"project", nullptr}}), "Old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hosted.clear_scripts();
    if (c.scripted) hosted.script_function(kFunction, "get_project_detail", *c.scripted, 1);
    service()->cache()->update([&](MarketplaceCacheState& state) {
      state.details["5"] = {Json{{"id", "5"}, {"name", "Old"}}, now() - c.age_ms};
    });
    auto reply = call("marketplace_get_project_detail", R"({"projectId":"5"})");
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ((*reply)["name"], c.name_answered);
  }
  // Nothing known anywhere: null, not an error.
  hosted.script_function(kFunction, "get_project_detail", Reply::json(200, {{"success", true}, {"project", nullptr}}), 1);
  EXPECT_EQ(reply_text(call("marketplace_get_project_detail", R"({"projectId":"9"})")), "null");
  hosted.script_function(kFunction, "get_project_detail", Reply::text(500, "down"), 1);
  EXPECT_EQ(reply_text(call("marketplace_get_project_detail", R"({"projectId":"9"})")), "null");
}

// ------------------------------------------------------------------ with the catalogue

class MarketplaceCatalogCommands : public MarketplaceCommands {
 protected:
  // A verified catalogue saved before the start, and the same one on the host.
  void start_with_catalog(std::vector<CatalogProject> projects) {
    auto manifest = catalog_host.publish({.version = 3, .projects = projects});
    StoredCatalog stored{.schema_version = 1, .version = 3, .checksum = manifest.checksum, .projects = projects};
    const fs::path next_data_dir = temp.path() / std::to_string(starts + 1) / "appdata" / "com.tessaline.app";
    fs::create_directories(next_data_dir);
    testing::write_file(next_data_dir / "marketplace-catalog.json", write_stored_catalog(stored));
    start({.configured = true, .catalog = true});
  }

  std::vector<std::string> catalog_fetches(std::string_view prefix) {
    std::vector<std::string> found;
    for (const auto& path : catalog_host.fetched())
      if (path.starts_with(prefix)) found.push_back(path);
    return found;
  }
};

TEST_F(MarketplaceCatalogCommands, TheLocalCatalogueAnswersPagesAndMediaAndStartsOneUpdate) {
  start_with_catalog({{.id = "1", .name = "Castle", .downloads_count = 9, .thumbnail_url = "https://t/1", .media_revision = "m1"},
                      {.id = "2", .name = "Bridge", .downloads_count = 4}});
  // A cached page under the same key is not read.
  cache_page(kFirstPageKey, page_of(kSwapped, 99), now());
  const std::string cache_file = testing::read_file(data_dir() / "marketplace-cache.json");
  auto reply = call("marketplace_get_projects");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ((*reply)["total"], 2);
  EXPECT_EQ((*reply)["projects"][0]["id"], "1");
  for (int i = 0; i < 3; ++i) {
    app.clock->advance(9min);
    ASSERT_TRUE(call("marketplace_get_projects", R"({"input":{"search":"bridge"}})"));
  }
  EXPECT_EQ(reply_text(call("marketplace_get_project_media", R"({"projectIds":["2","1"]})")),
            R"([{"id":"2","thumbnailUrl":null,"mediaRevision":null},{"id":"1","thumbnailUrl":"https://t/1","mediaRevision":"m1"}])");
  finish();
  EXPECT_EQ(catalog_fetches("v1/manifest.json").size(), 1u) << "the first call's update; none due for 30 minutes";
  EXPECT_TRUE(hosted.function_calls(kFunction).empty());
  EXPECT_TRUE(events_seen().empty());
  EXPECT_EQ(testing::read_file(data_dir() / "marketplace-cache.json"), cache_file)
      << "the page cache is neither read nor written";
}

// A first start: no saved catalogue and no hosted back end. The empty first answer says that it
// waits for the catalogue, and the catalogue's page follows as an event once the update is in;
// an update that fails ends the wait with an empty page.
TEST_F(MarketplaceCatalogCommands, AnEmptyPageWhileTheFirstCatalogueLoadsWaitsForItsEvent) {
  struct Case {
    const char* name;
    int manifest_status;
    std::size_t projects_announced;
    bool hosted_down = false;  // a hosted back end, failing: the empty page says it was not reached
  };
  const Case cases[] = {
      {"the catalogue arrives", 200, 2},
      {"the update fails", 500, 0},
      {"the update fails and the back end is down", 500, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto manifest = catalog_host.publish({.version = 4, .projects = {{.id = "1", .name = "Castle"}, {.id = "2", .name = "Bridge"}}});
    Reply slow = Reply::text(c.manifest_status, c.manifest_status == 200 ? json::to_compact(json::encode(manifest)) : "down",
                             "application/octet-stream");
    slow.delay = 400ms;
    catalog_host.reply(std::string(kManifestPath), slow);
    start({.configured = c.hosted_down, .catalog = true});
    if (c.hosted_down) hosted.script_function(kFunction, "get_marketplace", Reply::text(503, "down"));
    {
      std::lock_guard lock(mutex);
      events.clear();
    }
    auto first = call("marketplace_get_projects");
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ((*first)["projects"], Json::array());
    EXPECT_EQ(first->value("pending", false), true);
    // A search made meanwhile waits too; the event announces the page now asked for, the search's.
    auto searched = call("marketplace_get_projects", R"({"input":{"search":"bridge"}})");
    ASSERT_TRUE(searched) << searched.error();
    EXPECT_EQ(searched->value("pending", false), true);
    ASSERT_TRUE(testing::eventually([&] { return !events_seen().empty(); }));
    auto seen = events_seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].contains("pending"));
    EXPECT_EQ(seen[0].value("unreachable", false), c.hosted_down);
    EXPECT_EQ(seen[0]["projects"].size(), c.projects_announced ? 1u : 0u);
    if (c.projects_announced) { EXPECT_EQ(seen[0]["projects"][0]["name"], "Bridge"); }
    // Afterwards nothing waits any more: the catalogue answers, or the page is simply empty.
    auto later = call("marketplace_get_projects");
    ASSERT_TRUE(later) << later.error();
    EXPECT_FALSE(later->contains("pending"));
    EXPECT_EQ((*later)["projects"].size(), c.projects_announced);
    finish();
    EXPECT_EQ(events_seen().size(), 1u);
  }
}

TEST_F(MarketplaceCatalogCommands, MediaWithAnIdOutsideTheCatalogueGoesThroughTheCache) {
  start_with_catalog({{.id = "1", .name = "Castle", .thumbnail_url = "https://t/1"}});
  hosted.set_marketplace_projects({Json{{"id", "1"}, {"thumbnailUrl", "https://b/1"}}, Json{{"id", "7"}, {"thumbnailUrl", "https://b/7"}}});
  EXPECT_EQ(reply_text(call("marketplace_get_project_media", R"({"projectIds":["1","7"]})")),
            R"([{"id":"1","thumbnailUrl":"https://b/1","mediaRevision":null},{"id":"7","thumbnailUrl":"https://b/7","mediaRevision":null}])");
  EXPECT_EQ(calls("get_marketplace_media").size(), 1u);
}

TEST_F(MarketplaceCatalogCommands, DetailFilesAreReadForShortDigitIdsAndComposedWithTheCatalogue) {
  start_with_catalog({{.id = "123456789012", .name = "Castle", .thumbnail_url = "https://t/base"},
                      {.id = "42", .name = "Bridge", .thumbnail_url = "https://t/42"}});
  hosted.set_marketplace_projects({Json{{"id", "42"}, {"descriptionHtml", "<p>From the back end</p>"}},
                                   Json{{"id", "7"}, {"name", "Remote"}, {"descriptionHtml", "<p>remote</p>"}}});
  Json shots = Json::array({"https://s/1", "   ", "https://s/2", "https://s/3", "https://s/4", "https://s/5",
                            "https://s/6", "https://s/7", "https://s/8", "https://s/9"});
  catalog_host.put("v1/details/123456789012.json",
                   json::to_compact(Json{{"project", {{"id", "123456789012"}}},
                                         {"descriptionHtml", "<img src=x onerror=alert(1)>"},
                                         {"screenshots", shots},
                                         {"wikiUrl", "https://wiki"}}));
  catalog_host.put("v1/details/42.json", json::to_compact(Json{{"project", {{"id", "42"}}}}));
  catalog_host.put("v1/details/7.json", json::to_compact(Json{{"project", {{"id", 7}}}}));

  auto full = call("marketplace_get_project_detail", R"({"projectId":"123456789012"})");
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ((*full)["name"], "Castle");
  EXPECT_EQ((*full)["screenshots"],
            Json::array({"https://s/1", "https://s/2", "https://s/3", "https://s/4", "https://s/5", "https://s/6",
                         "https://s/7", "https://s/8"}));
  EXPECT_EQ((*full)["thumbnailUrl"], "https://s/1");
  EXPECT_EQ((*full)["curseforgeUrl"], "");
  EXPECT_EQ((*full)["wikiUrl"], "https://wiki");
  EXPECT_EQ((*full)["sourceUrl"], nullptr);
  const std::string shown = (*full)["descriptionHtml"].get<std::string>();
  EXPECT_EQ(shown.find("onerror"), std::string::npos) << shown;
  EXPECT_NE(testing::read_file(data_dir() / "marketplace-cache.json").find("onerror=alert(1)"), std::string::npos)
      << "the cache keeps what was received";

  // Without a description: the back end gives only that; without screenshots or icon the
  // catalogue's thumbnail stays.
  auto partial = call("marketplace_get_project_detail", R"({"projectId":"42"})");
  ASSERT_TRUE(partial) << partial.error();
  EXPECT_EQ((*partial)["name"], "Bridge");
  EXPECT_EQ((*partial)["descriptionHtml"], "<p>From the back end</p>");
  EXPECT_EQ((*partial)["thumbnailUrl"], "https://t/42");

  // A file naming the id as a number is not this project's: the back end answers.
  ::testing::internal::CaptureStderr();
  auto other = call("marketplace_get_project_detail", R"({"projectId":"7"})");
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(other) << other.error();
  EXPECT_EQ((*other)["name"], "Remote");
  EXPECT_NE(log.find("[MarketplaceService] catalog detail error: project detail is for a different project"),
            std::string::npos)
      << log;

  // Ids that cannot name a file fetch none.
  for (const char* id : {"1234567890123", "12a", ""}) {
    (void)call("marketplace_get_project_detail", std::string(R"({"projectId":")") + id + "\"}");
  }
  EXPECT_EQ(catalog_fetches("v1/details/"),
            (std::vector<std::string>{"v1/details/123456789012.json", "v1/details/42.json", "v1/details/7.json"}));
}

TEST_F(MarketplaceCatalogCommands, AnIdleIndexLeavesMemoryOnTheMinuteTask) {
  start_with_catalog({{.id = "1", .name = "Castle"}});
  ASSERT_TRUE(call("marketplace_get_projects"));
  ASSERT_TRUE(service()->catalog()->read_index());
  ASSERT_TRUE(app.sleeper->run_until(540s));
  EXPECT_TRUE(service()->catalog()->read_index()) << "used less than ten minutes ago";
  // Released by the first minute tick after ten idle minutes; the use may have landed just after
  // the clock's start, so the tick at 600 s can still find it nine minutes and some old.
  ASSERT_TRUE(app.sleeper->run_until(660s));
  EXPECT_FALSE(service()->catalog()->read_index());
}

}  // namespace
}  // namespace tessaline::marketplace
