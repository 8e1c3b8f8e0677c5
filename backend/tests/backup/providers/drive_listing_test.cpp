/*
 * Checks the two readers for Drive listing pages: the sweep page, whose files need id, name and
 * mimeType, and the tree page, whose files need only id and mimeType. Each reader returns either a
 * page or an error text. The tests compare pages member by member and errors by their beginning,
 * then feed both readers damaged input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/providers/drive_listing.hpp"
#include "support/hostile_input.hpp"

namespace tessaline::backup::drive {
namespace {

TEST(DriveListingPages, ReadTheirMembersStrictly) {
  // Only files is required; the token and the incomplete flag fall back to their defaults.
  auto empty = read_sweep_page(R"( {"files": []} )");
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(*empty, Page<File>{});

  // Unknown members such as kind and size are skipped whatever their type, and empty strings are
  // valid values.
  auto full = read_sweep_page(R"({"kind": "drive#fileList", "nextPageToken": "t2", "incompleteSearch": true,
      "files": [{"id": "a", "name": "n", "mimeType": "application/vnd.google-apps.folder", "size": "5", "kind": 1},
                {"id": "", "name": "", "mimeType": ""}]})");
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->next_page_token, "t2");
  EXPECT_TRUE(full->incomplete_search);
  ASSERT_EQ(full->files.size(), 2u);
  EXPECT_TRUE(full->files[0].is_folder());
  EXPECT_EQ(full->files[1], (File{"", "", ""}));

  // A null token means the same as no token, whereas a null incompleteSearch is refused below.
  auto null_token = read_tree_page(R"({"files": [{"id": "a", "mimeType": "m"}], "nextPageToken": null})");
  ASSERT_TRUE(null_token) << null_token.error();
  EXPECT_EQ(null_token->next_page_token, std::nullopt);

  // A file without name fails the three-field page and reads in the two-field one.
  const std::string nameless = R"({"files": [{"id": "a", "mimeType": "m"}]})";
  EXPECT_TRUE(read_sweep_page(nameless).error().starts_with("missing field `name`")) << read_sweep_page(nameless).error();
  EXPECT_TRUE(read_tree_page(nameless));
  // To the two-field reader name is just another unknown member.
  EXPECT_TRUE(read_tree_page(R"({"files": [{"id": "a", "name": "x", "mimeType": "m"}]})"));

  // The array form: the page's last value may be left off.
  auto array = read_tree_page(R"([[["a", "m"]], "t"])");
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(array->files, (std::vector<TreeFile>{{"a", "m"}}));
  EXPECT_EQ(array->next_page_token, "t");
  EXPECT_FALSE(array->incomplete_search);

  struct Refused {
    std::string body;
    std::string error;
  };
  // A repeated member is an error instead of the last one winning, numbers and strings are not
  // converted, and text after the document is refused.
  const std::vector<Refused> refused = {
      {R"({"nextPageToken": "t"})", "missing field `files`"},
      {R"({"files": [], "incompleteSearch": null})", "invalid type: null, expected a boolean"},
      {R"({"files": [], "files": []})", "duplicate field `files`"},
      {R"({"files": {}})", "invalid type: map, expected a sequence"},
      {R"({"files": ["a"]})", "invalid type: string \"a\", expected struct File"},
      {R"({"files": [{"id": 1, "name": "n", "mimeType": "m"}]})", "invalid type: integer `1`, expected a string"},
      {R"({"files": [], "incompleteSearch": "true"})", "invalid type: string \"true\", expected a boolean"},
      {R"("files")", "invalid type: string \"files\", expected struct Page"},
      {R"({"files": []} x)", "trailing characters"},
  };
  for (const auto& c : refused) {
    auto page = read_sweep_page(c.body);
    // Stops the test on an unexpected page, because the next line reads the error.
    ASSERT_FALSE(page) << c.body;
    EXPECT_TRUE(page.error().starts_with(c.error)) << c.body << " → " << page.error();
  }
}

TEST(DriveListingPages, HostileRepliesGiveAnErrorOrAPage) {
  // One valid page in object form and one in array form, so the altered inputs reach both ways of
  // reading.
  const std::vector<std::string> seeds = {
      R"({"nextPageToken": "t", "incompleteSearch": false, "files": [{"id": "a", "name": "n", "mimeType": "m"}]})",
      R"([[["a", "n", "m"]], null, true])"};
  // The results are dropped on purpose: either outcome is fine, as long as both readers return.
  testing::for_each_hostile_input(seeds, 3000, 49, [](const std::string& body) {
    (void)read_sweep_page(body);
    (void)read_tree_page(body);
  });
}

}  // namespace
}  // namespace tessaline::backup::drive
