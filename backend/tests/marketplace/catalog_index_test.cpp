#include <gtest/gtest.h>

#include "marketplace/catalog_index.hpp"

namespace tessaline::marketplace {
namespace {

CatalogProject dated(std::string id, std::optional<std::string> latest, std::optional<std::string> created = {},
                     std::uint64_t downloads = 0) {
  return CatalogProject{.id = std::move(id),
                        .name = "n",
                        .latest_date = std::move(latest),
                        .date_created = std::move(created),
                        .downloads_count = downloads};
}

std::vector<std::string> ids_in(const CatalogIndex& index, const CatalogOrder& order) {
  std::vector<std::string> out;
  for (std::size_t position : order) out.push_back(std::string(index.projects.id(position)));
  return out;
}

TEST(CatalogIndex, InstantKeys) {
  struct Case {
    std::string text;
    std::int64_t key;
  };
  const Case cases[] = {
      {"2024-05-01T12:00:00+02:00", 1714557600000},
      {"2024-05-01T10:00:00Z", 1714557600000},
      {"2024-05-01t10:00:00z", 1714557600000},
      {"2024-05-01 10:00:00Z", 1714557600000},
      {"2024-05-01T10:00:00.9999Z", 1714557600999},
      {"2024-05-01T10:00:00.1234567891Z", 1714557600123},
      {"1969-12-31T23:59:59.9995Z", -1},
      {"2016-12-31T23:59:60Z", 1483228800000},
      {"9999-12-31T23:59:59Z", 253402300799000},
      {"2024-05-01", kNoDateKey},
      {"2024-05-01T10:00:00", kNoDateKey},
      {"2024-02-30T10:00:00Z", kNoDateKey},
      {"2024-05-01T10:00:00Z and more", kNoDateKey},
      {"2024-05-01T10:00:00+0200", kNoDateKey},
      {"1714557600000", kNoDateKey},
      {"", kNoDateKey},
  };
  for (const auto& c : cases) EXPECT_EQ(catalog_instant_key(c.text), c.key) << c.text;
}

TEST(CatalogIndex, OrdersAreStableDescendingSortsOfPositions) {
  auto index = build_catalog_index(
      {
          dated("10", "2024-05-01T10:00:00Z", std::nullopt, 50),
          dated("abc", "2024-05-01T12:00:00+02:00", "not a date", 7),
          dated("9", "1969-12-31T23:59:59Z", "2030-01-01T00:00:00Z", 50),
          dated("-1", std::nullopt, std::nullopt, 100),
          dated("007", "2024-05-01", std::nullopt, 7),
          dated("+5", "2025-01-01T00:00:00Z", "2000-01-01T00:00:00Z", 0),
      },
      42);
  EXPECT_EQ(index.version, 42u);
  EXPECT_EQ(ids_in(index, {0, 1, 2, 3, 4, 5}), (std::vector<std::string>{"+5", "007", "9", "10", "-1", "abc"}));
  // Equal counts keep id order: 9 before 10, 007 before abc.
  EXPECT_EQ(ids_in(index, index.popularity_order), (std::vector<std::string>{"-1", "9", "10", "007", "abc", "+5"}));
  // Equal instants keep id order; no usable date comes last, after 1969, in id order.
  EXPECT_EQ(ids_in(index, index.updated_order), (std::vector<std::string>{"+5", "10", "abc", "9", "007", "-1"}));
  // A dateCreated that does not read goes last even with a recent latestDate.
  EXPECT_EQ(ids_in(index, index.newest_order), (std::vector<std::string>{"9", "10", "+5", "007", "-1", "abc"}));
}

TEST(CatalogIndex, LookUpAndSearchTexts) {
  std::vector<CatalogProject> projects = {
      {.id = "2", .name = "ΣΟΦΊΑ", .description = "ÀLAMODE Straße"},
      {.id = "1", .name = "First", .description = "Plain TEXT"},
      {.id = "2", .name = "Second of two", .downloads_count = 9},
  };
  auto index = build_catalog_index(projects, 1);
  EXPECT_EQ(index.lower_names.to_vector(), (std::vector<std::string>{"first", "σοφία", "second of two"}));
  EXPECT_EQ(index.lower_descriptions.to_vector(), (std::vector<std::string>{"plain text", "àlamode straße", ""}));
  EXPECT_EQ(index.projects[1].name, "ΣΟΦΊΑ");  // the project keeps its letter case

  // Both projects with id 2 stay, in incoming order; the look-up finds the later.
  ASSERT_EQ(index.projects.size(), 3u);
  ASSERT_TRUE(find_catalog_project(index, "2"));
  EXPECT_EQ(find_catalog_project(index, "2")->name, "Second of two");
  EXPECT_EQ(find_catalog_project(index, "1")->name, "First");
  for (const char* absent : {"3", "2 ", " 1", ""}) EXPECT_FALSE(find_catalog_project(index, absent)) << absent;
  auto letters = build_catalog_index({{.id = "abc", .name = "x"}}, 1);
  EXPECT_FALSE(find_catalog_project(letters, "ABC"));

  auto empty = build_catalog_index({}, 3);
  EXPECT_TRUE(empty.projects.empty() && empty.popularity_order.empty() && empty.updated_order.empty() &&
              empty.newest_order.empty() && empty.lower_names.empty());
  EXPECT_FALSE(find_catalog_project(empty, "1"));
}

// Projects are held packed, their shared texts once: each comes back exactly as it went in,
// an absent member apart from an empty one, and a shared text never bleeding into another.
TEST(CatalogIndex, PackedProjectsComeBackAsTheyWentIn) {
  const std::vector<CatalogProject> projects = {
      {.id = "1", .name = "Full", .description = "All members", .creator_name = "Crafter",
       .categories = {"Map", "Skin Pack", ""}, .class_name = "Maps", .class_id = 6913, .latest_version = "2.0.1",
       .latest_date = "2024-05-01T10:00:00Z", .date_created = "2021-01-01T00:00:00.5+02:00",
       .downloads_count = 18446744073709551615u, .thumbnail_url = "https://m/1.png", .media_revision = "r7"},
      {.id = "2", .name = "Bare"},
      {.id = "3", .name = "", .description = "", .creator_name = "", .categories = {""}, .class_name = "",
       .class_id = 0, .latest_version = "", .latest_date = "", .date_created = "", .thumbnail_url = "",
       .media_revision = ""},
      {.id = "4", .name = "Shares", .creator_name = "Crafter", .categories = {"Map", "Skin Pack", ""},
       .class_name = "Maps", .class_id = -5, .latest_version = "2.0.1", .media_revision = "r7"},
      {.id = "5", .name = "Neighbour", .creator_name = "Crafter2", .categories = {"MapSkin Pack"},
       .class_name = "Map", .media_revision = "r"},
  };
  const auto index = build_catalog_index(projects, 1);
  ASSERT_EQ(index.projects.size(), projects.size());
  for (std::size_t i = 0; i < projects.size(); ++i) {
    EXPECT_EQ(index.projects[i], projects[i]) << projects[i].id;
    EXPECT_EQ(find_catalog_project(index, projects[i].id), projects[i]) << projects[i].id;
  }
  EXPECT_EQ(index.projects.to_vector(), projects);
}

TEST(CatalogIndex, ClassNameMaps) {
  for (const char* yes : {"maps", "Maps", "MAPS", "mApS"}) EXPECT_TRUE(class_name_is_maps(yes)) << yes;
  for (const char* no : {"map", "maps.", "maps ", " maps", "", "mäps", "worlds"}) EXPECT_FALSE(class_name_is_maps(no)) << no;
}

}  // namespace
}  // namespace tessaline::marketplace
