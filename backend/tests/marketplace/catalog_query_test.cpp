#include <gtest/gtest.h>

#include <fmt/format.h>

#include "marketplace/catalog_query.hpp"

namespace tessaline::marketplace {
namespace {

const FakeClock kClock;

std::vector<std::string> page_ids(const MarketplaceProjectPage& page) {
  std::vector<std::string> out;
  for (const auto& project : page.projects) out.push_back(project["id"].get<std::string>());
  return out;
}

MarketplaceProjectPage query(const CatalogIndex& index, const MarketplaceProjectsQuery& q) {
  return local_marketplace_page(index, q, kClock);
}

TEST(CatalogQuery, RandomOrderFollowsTheSeededHash) {
  EXPECT_EQ(catalog_random_key("abc", 0), 0x1CC93DBCu);
  EXPECT_EQ(catalog_random_key("abc", 1), 0x0DF01178u);
  EXPECT_EQ(catalog_random_key("1", 0), 0x551F758Fu);
  EXPECT_EQ(catalog_random_key("1000", 7), 0x03AF9E86u);

  auto index = build_catalog_index({{.id = "1", .name = "one"}, {.id = "42", .name = "forty-two"},
                                    {.id = "1000", .name = "thousand"}},
                                   1);
  struct Case {
    std::optional<std::uint32_t> seed;
    std::string search;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {0, "", {"42", "1", "1000"}},
      {std::nullopt, "", {"42", "1", "1000"}},
      {7, "", {"1000", "1", "42"}},
      {7, "t", {"1000", "42"}},  // only matches, in the same relative order
  };
  for (const auto& c : cases) {
    auto page = query(index, {.search = c.search, .sort_by = "random", .seed = c.seed});
    EXPECT_EQ(page_ids(page), c.ids) << c.search;
    EXPECT_EQ(page.total, c.ids.size());
  }
}

TEST(CatalogQuery, CategoriesSelectByClassAndExactCategoryNames) {
  auto index = build_catalog_index(
      {
          {.id = "1", .name = "a", .categories = {"Maps"}, .class_name = "skins", .class_id = 4984},
          {.id = "2", .name = "b", .categories = {"Addon", "Addons"}},
          {.id = "3", .name = "c", .class_name = "MAPS"},
          {.id = "4", .name = "d", .categories = {"maps"}},
          {.id = "5", .name = "e", .class_id = 6929},
          {.id = "6", .name = "f", .categories = {"Shader"}},
          {.id = "7", .name = "g", .class_name = "Scripting"},
          {.id = "8", .name = "h", .class_name = "addons "},
          {.id = "9", .name = "i", .class_id = 6913, .latest_date = "x"},
          {.id = "10", .name = "j", .categories = {"Skin Pack"}},
      },
      1);
  struct Case {
    std::string category;
    std::vector<std::string> ids;
  };
  const std::vector<std::string> all = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  const Case cases[] = {
      {"addon", {"1"}},
      {" ADDON ", {"1"}},
      {"Addon", {"1"}},
      {"world", {"1", "3", "9"}},
      {"texture", {"5", "6"}},
      {"script", {"7"}},
      {"skin", {"1", "10"}},
      {"all", all},
      {"addons", all},
      {"", all},
  };
  for (const auto& c : cases) {
    auto page = query(index, {.category = c.category});
    EXPECT_EQ(page_ids(page), c.ids) << c.category;
    EXPECT_EQ(page.total, c.ids.size()) << c.category;
  }
}

TEST(CatalogQuery, SearchMatchesLowerCasedPiecesOfNameOrDescription) {
  auto index = build_catalog_index(
      {
          {.id = "1", .name = "Minecraft World", .downloads_count = 3},
          {.id = "2", .name = "Other", .description = "A handCRAFTed map", .downloads_count = 2},
          {.id = "3", .name = "ΣΟΦΊΑ", .downloads_count = 1},
          {.id = "4", .name = "Àlamode", .description = "", .downloads_count = 0},
      },
      1);
  struct Case {
    std::string search;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {" \t\u3000 ", {"1", "2", "3", "4"}},
      {"craft", {"1", "2"}},
      {" CRAFT ", {"1", "2"}},
      {"ecraf", {"1"}},
      {"handcrafted", {"2"}},
      {"σοφία", {"3"}},
      {"ΣΟΦΊΑ", {"3"}},
      {"à", {"4"}},
      {"nothing", {}},
      {"worldo", {}},  // pieces never run from one project's text into the next
      {"dother", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(page_ids(query(index, {.search = c.search})), c.ids) << c.search;
  auto accented = query(index, {.search = "à"});
  ASSERT_EQ(accented.projects.size(), 1u);
  EXPECT_EQ(accented.projects[0]["name"], "Àlamode");
  EXPECT_EQ(accented.projects[0]["description"], "Àlamode");
}

TEST(CatalogQuery, SortTextsAreComparedExactly) {
  auto index = build_catalog_index({{.id = "1", .latest_date = "2020-01-01T00:00:00Z", .downloads_count = 1},
                                    {.id = "2", .latest_date = "2024-01-01T00:00:00Z", .date_created = "2019-01-01T00:00:00Z"},
                                    {.id = "3", .latest_date = "2022-01-01T00:00:00Z", .downloads_count = 5}},
                                   1);
  struct Case {
    std::string sort_by;
    std::vector<std::string> ids;
  };
  const std::vector<std::string> popular = {"3", "1", "2"};
  const Case cases[] = {
      {"updated", {"2", "3", "1"}}, {"newest", {"3", "1", "2"}}, {"popular", popular},
      {"Updated", popular},         {" updated", popular},       {"", popular},
  };
  for (const auto& c : cases) EXPECT_EQ(page_ids(query(index, {.sort_by = c.sort_by})), c.ids) << c.sort_by;
}

TEST(CatalogQuery, PagesCountEveryMatch) {
  std::vector<CatalogProject> projects;
  for (int i = 1; i <= 40; ++i)
    projects.push_back({.id = std::to_string(i), .name = i <= 30 ? "match " + std::to_string(i) : "other",
                        .downloads_count = static_cast<std::uint64_t>(100 - i)});
  auto index = build_catalog_index(projects, 1);
  struct Case {
    std::uint32_t page;
    std::size_t size;
    std::string first;
  };
  for (const Case& c : {Case{1, 12, "1"}, Case{2, 12, "13"}, Case{3, 6, "25"}, Case{4, 0, ""}, Case{0, 12, "1"}}) {
    auto page = local_marketplace_page(index, {.search = "match", .page = c.page, .page_size = 12}, kClock);
    EXPECT_EQ(page.projects.size(), c.size) << c.page;
    EXPECT_EQ(page.total, 30u);
    EXPECT_EQ(page.page, c.page);
    EXPECT_EQ(page.page_size, 12u);
    if (c.size) {
      EXPECT_EQ(page.projects[0]["id"], c.first) << c.page;
    }
  }
  auto huge = local_marketplace_page(index, {.page = 4294967295u, .page_size = 24}, kClock);
  EXPECT_TRUE(huge.projects.empty());
  EXPECT_EQ(huge.total, 40u);
  EXPECT_TRUE(local_marketplace_page(index, {.page_size = 0}, kClock).projects.empty());

  const auto empty = build_catalog_index({}, 1);
  for (const char* sort : {"popular", "random", "updated", "newest"}) {
    auto page = local_marketplace_page(empty, {.search = "x", .sort_by = sort}, kClock);
    EXPECT_TRUE(page.projects.empty());
    EXPECT_EQ(page.total, 0u);
  }
  EXPECT_EQ(json::write(marketplace_page_to_json(local_marketplace_page(empty, {.page = 3}, kClock))),
            R"({"projects":[],"total":0,"page":3,"pageSize":12})");
}

}  // namespace
}  // namespace tessaline::marketplace
