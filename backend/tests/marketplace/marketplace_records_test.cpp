#include <gtest/gtest.h>

#include "marketplace/marketplace_records.hpp"
#include "packs/sanitize.hpp"
#include "support/hostile_input.hpp"

namespace tessaline::marketplace {
namespace {

Json parsed(std::string_view text) {
  auto value = json::parse_text(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : Json();
}

MarketplaceProjectsQuery read_query(std::string_view input) { return deserialize_marketplace_projects_query(parsed(input)); }

constexpr const char* kDefaultKey = R"({"page":1,"pageSize":12,"search":"","category":"all","sortBy":"popular"})";

TEST(MarketplaceQuery, AnythingButAnObjectGivesTheDefaults) {
  EXPECT_EQ(serialize_marketplace_projects_query(deserialize_marketplace_projects_query(std::nullopt)), kDefaultKey);
  for (const char* input : {"null", "5", "true", R"("x")", "[]", "{}", R"({"extra":[1]})"}) {
    const auto query = read_query(input);
    EXPECT_EQ(query, MarketplaceProjectsQuery{}) << input;
    EXPECT_EQ(serialize_marketplace_projects_query(query), kDefaultKey) << input;
  }
}

TEST(MarketplaceQuery, NumbersAreReadLenientlyAndClamped) {
  struct Case {
    const char* input;
    std::uint32_t page;
    std::uint32_t page_size;
  };
  const Case cases[] = {
      {R"({"pageSize":0})", 1, 1},
      {R"({"pageSize":24})", 1, 24},
      {R"({"pageSize":25})", 1, 24},
      {R"({"pageSize":1000})", 1, 24},
      {R"({"pageSize":-3})", 1, 12},
      {R"({"pageSize":12.5})", 1, 12},
      {R"({"pageSize":"12"})", 1, 12},
      {R"({"pageSize":4294967297})", 1, 1},  // low 32 bits first, then the limits
      {R"({"page":0})", 1, 12},
      {R"({"page":-1})", 1, 12},
      {R"({"page":2.5})", 1, 12},
      {R"({"page":"2"})", 1, 12},
      {R"({"page":4294967298})", 2, 12},
      {R"({"page":4294967296})", 1, 12},
      {R"({"page":7,"pageSize":3})", 7, 3},
  };
  for (const auto& c : cases) {
    const auto query = read_query(c.input);
    EXPECT_EQ(query.page, c.page) << c.input;
    EXPECT_EQ(query.page_size, c.page_size) << c.input;
  }
}

TEST(MarketplaceQuery, OnlyA32BitSeedIsKeptAndItEndsTheKey) {
  EXPECT_EQ(read_query(R"({"seed":4294967295})").seed, 4294967295u);
  for (const char* input : {R"({"seed":4294967296})", R"({"seed":-1})", R"({"seed":1.5})", R"({"seed":"7"})"})
    EXPECT_EQ(serialize_marketplace_projects_query(read_query(input)), kDefaultKey) << input;
  EXPECT_EQ(serialize_marketplace_projects_query(read_query(R"({"sortBy":"random","seed":7})")),
            R"({"page":1,"pageSize":12,"search":"","category":"all","sortBy":"random","seed":7})");
  // The same query with and without a seed never shares a key.
  EXPECT_NE(serialize_marketplace_projects_query(read_query(R"({"seed":0})")), kDefaultKey);
}

TEST(MarketplaceQuery, TextsAreTrimmedOnlyInTheSearchAndEscapedInTheKey) {
  auto query = read_query("{\"search\":\" a b\xE3\x80\x80\",\"category\":\"\",\"sortBy\":\" Newest \"}");
  EXPECT_EQ(query.search, "a b");
  EXPECT_EQ(query.category, "");
  EXPECT_EQ(query.sort_by, " Newest ");
  EXPECT_EQ(read_query(R"({"search":" \t\n "})").search, "");

  query = read_query(R"({"search":"q\"b\\s\u001f\u00e9\u007f\n"})");
  EXPECT_EQ(serialize_marketplace_projects_query(query),
            "{\"page\":1,\"pageSize\":12,\"search\":\"q\\\"b\\\\s\\u001f\xC3\xA9\x7F\",\"category\":\"all\","
            "\"sortBy\":\"popular\"}");
  // Requests that read the same share the key.
  EXPECT_EQ(serialize_marketplace_projects_query(read_query(R"({"page":0,"pageSize":1,"search":"  x"})")),
            serialize_marketplace_projects_query(read_query(R"({"page":1,"pageSize":0,"search":"x "})")));
}

TEST(MarketplaceReplies, PagesListProjectMembersInByteOrderAndCleanDescriptions) {
  MarketplaceProjectPage page;
  page.projects = {parsed(R"({"name":"Castle","id":"7","media":{"z":1,"a":[{"y":0,"b":1}]}})"),
                   parsed(R"({"id":8,"descriptionHtml":"<p onclick=\"x()\">Hi<script>steal()</script></p>"})"), 5};
  page.total = 40;
  page.page = 2;
  page.page_size = 3;
  const std::string text = serialize_marketplace_project_page(page);
  const std::string clean = sanitize_description_html(R"html(<p onclick="x()">Hi<script>steal()</script></p>)html");
  EXPECT_EQ(text, R"({"projects":[{"id":"7","media":{"a":[{"b":1,"y":0}],"z":1},"name":"Castle"},)"
                  R"({"descriptionHtml":)" + json::to_compact(Json(clean)) + R"(,"id":8},5],"total":40,"page":2,"pageSize":3})");
  EXPECT_EQ(text.find("onclick"), std::string::npos);
  EXPECT_EQ(text.find("steal"), std::string::npos);

  EXPECT_EQ(json::to_compact(serialize_marketplace_media_entry({"1", "https://x/t.png", std::nullopt})),
            R"({"id":"1","thumbnailUrl":"https://x/t.png","mediaRevision":null})");
}

TEST(MarketplaceReplies, OnlyATextDescriptionOfANonEmptyObjectIsSanitised) {
  for (const char* unchanged : {"5", "null", "{}", R"({"descriptionHtml":null})", R"({"descriptionHtml":5,"id":"1"})",
                                R"({"id":"1","description":"<script>x</script>"})"}) {
    EXPECT_EQ(json::to_compact(sanitize_project_description(parsed(unchanged))), json::to_compact(parsed(unchanged)))
        << unchanged;
  }
  const char* html = R"html(<a href="javascript:alert(1)">x</a><img src=x onerror="alert(2)">)html";
  Json detail = {{"name", "N"}, {"descriptionHtml", html}, {"id", "1"}};
  Json cleaned = sanitize_project_description(detail);
  EXPECT_EQ(cleaned["descriptionHtml"], sanitize_description_html(html));
  EXPECT_EQ(cleaned["descriptionHtml"].get<std::string>().find("onerror"), std::string::npos);
  EXPECT_EQ(cleaned["descriptionHtml"].get<std::string>().find("javascript"), std::string::npos);
  cleaned.erase("descriptionHtml");
  detail.erase("descriptionHtml");
  EXPECT_EQ(cleaned, detail);

  EXPECT_EQ(marketplace_detail_to_json(std::nullopt), Json(nullptr));
  EXPECT_EQ(json::to_compact(marketplace_detail_to_json(parsed(R"({"name":"N","id":"1"})"))), R"({"id":"1","name":"N"})");
}

// ------------------------------------------------------------------ the cache file

TEST(MarketplaceCacheFile, IsWrittenIndentedWithEntriesInTableOrderAndProjectsSorted) {
  MarketplaceCacheState state;
  MarketplaceProjectPage page;
  page.projects = {parsed(R"({"name":"N","id":"1","tags":{"b":true,"a":null}})")};
  page.total = 1;
  state.pages[kDefaultKey] = {page, 1700000000000};
  state.media["1"] = {std::nullopt, "r1", 5};
  state.details["1"] = {parsed(R"({"name":"N","id":"1"})"), 6};
  state.details["0"] = {nullptr, 7};

  EXPECT_EQ(json::to_indented(marketplace_cache_state_to_json(state)),
            R"({
  "pages": {
    "{\"page\":1,\"pageSize\":12,\"search\":\"\",\"category\":\"all\",\"sortBy\":\"popular\"}": {
      "page": {
        "projects": [
          {
            "id": "1",
            "name": "N",
            "tags": {
              "a": null,
              "b": true
            }
          }
        ],
        "total": 1,
        "page": 1,
        "pageSize": 12
      },
      "fetchedAt": 1700000000000
    }
  },
  "media": {
    "1": {
      "thumbnailUrl": null,
      "mediaRevision": "r1",
      "fetchedAt": 5
    }
  },
  "details": {
    "0": {
      "project": null,
      "fetchedAt": 7
    },
    "1": {
      "project": {
        "id": "1",
        "name": "N"
      },
      "fetchedAt": 6
    }
  }
})");
  // An empty cache.
  EXPECT_EQ(json::to_compact(marketplace_cache_state_to_json({})), R"({"pages":{},"media":{},"details":{}})");
}

TEST(MarketplaceCacheFile, ReadsLenientOptionalsAndMapsButRejectsBadRecordsWhole) {
  auto state = deserialize_marketplace_cache_state(R"( {
    "pages": {"k": {"page": {"projects": [{"id": "1", "id": "2"}], "total": 3, "page": 1, "pageSize": 12, "note": 1},
                    "fetchedAt": 9}},
    "media": {"a": {"fetchedAt": 1}, "b": {"thumbnailUrl": null, "mediaRevision": "r", "fetchedAt": 2},
              "a": {"thumbnailUrl": "t", "fetchedAt": 3}},
    "details": {"d": {"project": null, "fetchedAt": 4, "extra": true}},
    "unknown": 1
  } )"
                                                    "\r\n\t");
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(state->pages.at("k").page.total, 3u);
  EXPECT_EQ(state->pages.at("k").page.projects.at(0)["id"], "2");  // inside a project: the later value
  EXPECT_EQ(state->media.at("a"), (MarketplaceMediaCacheEntry{"t", std::nullopt, 3}));  // a repeated map key: the later entry
  EXPECT_EQ(state->media.at("b"), (MarketplaceMediaCacheEntry{std::nullopt, "r", 2}));
  EXPECT_TRUE(state->details.at("d").project.is_null());
  // Unknown members are gone once written back; a missing thumbnail is written as null.
  const std::string written = json::to_compact(marketplace_cache_state_to_json(*state));
  EXPECT_EQ(written.find("note"), std::string::npos);
  EXPECT_EQ(written.find("extra"), std::string::npos);
  EXPECT_NE(written.find(R"("b":{"thumbnailUrl":null,"mediaRevision":"r","fetchedAt":2})"), std::string::npos);

  const std::string page_entry = R"({"page":{"projects":[],"total":0,"page":1,"pageSize":12},"fetchedAt":1})";
  const char* const rejected[] = {
      R"({"pages":{},"media":{}})",
      R"({"pages":{},"media":{"a":{"fetchedAt":-1}},"details":{}})",
      R"({"pages":{},"media":{"a":{"fetchedAt":1.5}},"details":{}})",
      R"({"pages":{},"media":{"a":{"fetchedAt":1.0}},"details":{}})",
      R"({"pages":{},"media":{"a":{"thumbnailUrl":"t"}},"details":{}})",
      R"({"pages":{},"media":{"a":{"thumbnailUrl":5,"fetchedAt":1}},"details":{}})",
      R"({"pages":{},"media":{"a":{"fetchedAt":1,"fetchedAt":2}},"details":{}})",
      R"({"pages":{},"media":{},"details":{"d":{"fetchedAt":1}}})",
      R"({"pages":{},"media":{},"details":{},"details":{}})",
      R"({"pages":{"k":{"page":{"projects":[],"total":-1,"page":1,"pageSize":12},"fetchedAt":1}},"media":{},"details":{}})",
      R"({"pages":{"k":{"page":{"projects":[],"total":4294967296,"page":1,"pageSize":12},"fetchedAt":1}},"media":{},"details":{}})",
      R"({"pages":{"k":{"page":{"projects":{},"total":0,"page":1,"pageSize":12},"fetchedAt":1}},"media":{},"details":{}})",
      R"({"pages":{},"media":{},"details":{}} x)",
      R"({"pages":{},"media":{},"details":{}}{})",
      "[]",
      "",
      "{\"pages\":{},\"media\":{\"\xFF\":{\"fetchedAt\":1}},\"details\":{}}",
  };
  for (const char* text : rejected) EXPECT_FALSE(deserialize_marketplace_cache_state(text)) << text;
  // A valid page entry for comparison: the rejection comes from the change alone.
  EXPECT_TRUE(deserialize_marketplace_cache_state(R"({"pages":{"k":)" + page_entry + R"(},"media":{},"details":{}})"));
}

TEST(MarketplaceCacheFile, HostileBytesAreRejectedWithoutACrash) {
  const std::vector<std::string> seeds = {
      R"({"pages":{"k":{"page":{"projects":[{"id":"1","n":[1,2.5,null]}],"total":3,"page":1,"pageSize":12},"fetchedAt":9}},)"
      R"("media":{"a":{"thumbnailUrl":"t","mediaRevision":null,"fetchedAt":3}},"details":{"d":{"project":{"x":{}},"fetchedAt":4}}})"};
  testing::for_each_hostile_input(seeds, 3000, 67, [&](const std::string& bytes) {
    if (auto state = deserialize_marketplace_cache_state(bytes)) {
      // Whatever reads also writes and reads back to the same text.
      const std::string text = json::to_indented(marketplace_cache_state_to_json(*state));
      auto again = deserialize_marketplace_cache_state(text);
      ASSERT_TRUE(again) << again.error();
      EXPECT_EQ(json::to_indented(marketplace_cache_state_to_json(*again)), text);
    }
  });
}

}  // namespace
}  // namespace tessaline::marketplace
