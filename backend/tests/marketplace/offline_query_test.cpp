#include <gtest/gtest.h>

#include <fmt/format.h>

#include "marketplace/offline_query.hpp"

namespace tessaline::marketplace {
namespace {

Json cached_json(std::string_view text) {
  auto value = json::parse_text(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : Json();
}

// A cache whose pages hold these projects, one page per list, under keys "p0", "p1", …
MarketplaceCacheState cache_of(const std::vector<std::vector<std::string>>& pages,
                               const std::map<std::string, std::string>& details = {}) {
  MarketplaceCacheState state;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    MarketplacePageCacheEntry entry;
    for (const auto& project : pages[i]) entry.page.projects.push_back(cached_json(project));
    entry.fetched_at = 1;
    state.pages[fmt::format("p{}", i)] = std::move(entry);
  }
  for (const auto& [id, project] : details) state.details[id] = {cached_json(project), 1};
  return state;
}

MarketplaceProjectsQuery cache_query(std::string category = "all", std::string search = "", std::string sort_by = "popular") {
  MarketplaceProjectsQuery q;
  q.category = std::move(category);
  q.search = std::move(search);
  q.sort_by = std::move(sort_by);
  q.page_size = 24;
  return q;
}

// The "name" of each project on the page (its id when it has no name).
std::vector<std::string> names(const std::optional<MarketplaceProjectPage>& page) {
  std::vector<std::string> out;
  if (!page) return out;
  for (const auto& project : page->projects) {
    const Json& label = project.contains("name") ? project["name"] : project["id"];
    out.push_back(label.is_string() ? label.get<std::string>() : json::to_compact(label));
  }
  return out;
}

using Names = std::vector<std::string>;

TEST(OfflineQuery, NothingWithAUsableIdGivesNoPage) {
  EXPECT_EQ(query_cached_pages({}, cache_query()), std::nullopt);
  const auto unusable = cache_of({{R"({"name":"no id"})", R"({"id":null,"projectId":"7"})", R"({"id":true})",
                                   R"({"id":[1]})", R"({"projectId":{}})", "5", R"("x")", "null"}},
                                 {{"d", R"({"name":"detail without id"})"}, {"e", "null"}});
  EXPECT_EQ(query_cached_pages(unusable, cache_query()), std::nullopt);
  // Projects that no filter keeps still give a page.
  auto page = query_cached_pages(cache_of({{R"({"id":"1","name":"Farm"})"}}), cache_query("all", "castle"));
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->projects.empty());
  EXPECT_EQ(page->total, 0u);
}

TEST(OfflineQuery, EachIdIsListedOnceAndPagesWinOverDetails) {
  const auto state = cache_of(
      {{R"({"id":"1","name":"first copy"})", R"({"id":42,"name":"number id"})", R"({"projectId":"8","name":"project id"})"},
       {R"({"id":"1","name":"second copy"})", R"({"id":"42","name":"text id"})", R"({"id":null,"projectId":"9","name":"null id"})"},
       {R"({"id":"1","name":"third copy"})", R"({"id":4.5,"name":"fractional id"})"}},
      {{"1", R"({"id":"1","name":"detail of a listed project"})"},
       {"5", R"({"id":"5","name":"detail only","descriptionHtml":"<p>x</p>","wikiUrl":"w"})"}});
  auto page = query_cached_pages(state, cache_query("all", "", "updated"));
  ASSERT_TRUE(page);
  EXPECT_EQ(names(page), (Names{"first copy", "number id", "project id", "fractional id", "detail only"}));
  EXPECT_EQ(page->total, 5u);
  EXPECT_EQ(page->projects.back(), cached_json(R"({"id":"5","name":"detail only","wikiUrl":"w"})"));
  EXPECT_EQ(cached_project_id(cached_json(R"({"id":4.5})")), "4.5");
  EXPECT_EQ(cached_project_id(cached_json(R"({"id":-3})")), "-3");
  // The cache itself is left as it was.
  EXPECT_TRUE(state.details.at("5").project.contains("descriptionHtml"));
}

TEST(OfflineQuery, CategoryIsASubstringOfCategoriesClassNameOrCategory) {
  const auto state = cache_of({{
      R"({"id":"1","name":"class","className":"ADDONS"})",
      R"({"id":"2","name":"pack","categories":[5,"Addon Pack"]})",
      R"({"id":"3","name":"dashed","categories":["Add-ons"],"className":"Add-ons","category":"Add-ons"})",
      R"({"id":"4","name":"own category","category":"addon"})",
      R"({"id":"5","name":"none","categories":"addon","className":null})",
      R"({"id":"6","name":"texture","className":"Texture Packs"})",
  }});
  struct Case {
    std::string category;
    Names kept;
  };
  const Case cases[] = {
      {"addon", {"class", "pack", "own category"}},
      {"ADD", {"class", "pack", "dashed", "own category"}},
      {"all", {"class", "pack", "dashed", "own category", "none", "texture"}},
      {"", {"class", "pack", "dashed", "own category", "none", "texture"}},
      {"ALL", {}},
      {"texture packs", {"texture"}},
  };
  for (const auto& c : cases) {
    auto page = query_cached_pages(state, cache_query(c.category, "", "updated"));
    EXPECT_EQ(names(page), c.kept) << c.category;
    EXPECT_EQ(page->total, c.kept.size()) << c.category;
  }
}

TEST(OfflineQuery, SearchMatchesOneFieldAsAWholeText) {
  const auto state = cache_of({{
      R"({"id":"1","name":"Red Stone Kit"})",
      R"({"id":"2","name":"red and stone"})",
      R"({"id":"3","name":"x","summary":"all RED STONE here"})",
      R"({"id":"4","name":"y","description":"red stone"})",
      R"({"id":"5","name":"null creator","creatorName":null,"author":"Red Stone"})",
      R"({"id":"6","name":"author","author":"red stonemason"})",
      R"({"id":"7","name":"authors","authors":"The Red Stones"})",
      R"({"id":"8","name":"number creator","creatorName":5,"authors":"red stone"})",
      R"({"id":"9","name":"red","description":"stone"})",
  }});
  EXPECT_EQ(names(query_cached_pages(state, cache_query("all", "red stone", "updated"))),
            (Names{"Red Stone Kit", "x", "y", "author", "authors"}));
  EXPECT_EQ(names(query_cached_pages(state, cache_query("all", "ÉCLAIR", "updated"))), Names{});
  EXPECT_EQ(names(query_cached_pages(cache_of({{R"({"id":"1","name":"Éclair"})"}}), cache_query("all", "ÉCLAIR", "updated"))),
            Names{"Éclair"});
}

TEST(OfflineQuery, OrdersByDownloadsCreatedOrUpdatedWithOddValuesLast) {
  const auto state = cache_of({{
      R"({"id":"1","name":"float","downloadsCount":12.0,"dateCreated":null,"releaseDate":"2025-01-01","latestDate":"2024-01-01"})",
      R"({"id":"2","name":"text","downloadsCount":"12","releaseDate":"2023-05-01","dateModified":"2024-06-01"})",
      R"({"id":"3","name":"big","downloadsCount":100,"dateCreated":"2022-01-01","latestDate":"2024-06-01T00:00:00Z"})",
      R"({"id":"4","name":"five","downloadsCount":5,"dateCreated":"2024-02-01","latestDate":5,"dateModified":"2030"})",
      R"({"id":"5","name":"negative","downloadsCount":-3,"dateCreated":"2024-02-01T10:00:00Z"})",
      R"({"id":"6","name":"exponent","downloadsCount":1e3,"latestDate":"2024-12-31"})",
  }});
  EXPECT_EQ(names(query_cached_pages(state, cache_query("all", "", "popular"))),
            (Names{"big", "five", "float", "text", "negative", "exponent"}));
  EXPECT_EQ(names(query_cached_pages(state, cache_query("all", "", "newest"))),
            (Names{"negative", "five", "text", "big", "float", "exponent"}));
  const Names updated{"exponent", "big", "text", "float", "five", "negative"};
  for (const char* sort : {"updated", "random", "", "Newest", "POPULAR"})
    EXPECT_EQ(names(query_cached_pages(state, cache_query("all", "", sort))), updated) << sort;
}

TEST(OfflineQuery, PagesAreCutFromTheOrderedMatches) {
  std::vector<std::string> projects;
  for (int i = 0; i < 15; ++i) projects.push_back(fmt::format(R"({{"id":"{}","name":"castle {}","downloadsCount":{}}})", i, i, 100 - i));
  projects.push_back(R"({"id":"other","name":"farm"})");
  const auto state = cache_of({projects});

  auto q = cache_query("all", "castle", "popular");
  q.page_size = 12;
  struct Case {
    std::uint32_t page;
    std::size_t count;
    const char* first;
  };
  const Case cases[] = {{1, 12, "0"}, {2, 3, "12"}, {3, 0, nullptr}};
  for (const auto& c : cases) {
    q.page = c.page;
    auto page = query_cached_pages(state, q);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->total, 15u);
    EXPECT_EQ(page->page, c.page);
    EXPECT_EQ(page->page_size, 12u);
    ASSERT_EQ(page->projects.size(), c.count) << c.page;
    if (c.first) {
      EXPECT_EQ(page->projects.front()["id"], c.first);
    }
  }

  q.page = 4294967295u;
  q.page_size = 24;
  auto far = query_cached_pages(state, q);
  ASSERT_TRUE(far);
  EXPECT_TRUE(far->projects.empty());
  EXPECT_EQ(far->total, 15u);
  EXPECT_EQ(far->page, 4294967295u);
}

TEST(OfflineQuery, TheSameCopyGivesTheSamePage) {
  auto state = cache_of({{R"({"id":"b","latestDate":"x"})", R"({"id":"a","latestDate":"x"})"},
                         {R"({"id":"c","latestDate":"x"})"}},
                        {{"z", R"({"id":"z","latestDate":"x"})"}, {"y", R"({"id":"y","latestDate":"x"})"}});
  const auto first = query_cached_pages(state, cache_query("all", "", "updated"));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(query_cached_pages(state, cache_query("all", "", "updated")), first);
  // Ties keep the visiting order: pages by key, then details by id.
  EXPECT_EQ(names(first), (Names{"b", "a", "c", "y", "z"}));
}

}  // namespace
}  // namespace tessaline::marketplace
