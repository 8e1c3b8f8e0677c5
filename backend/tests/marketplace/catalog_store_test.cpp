#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "marketplace/catalog_integrity.hpp"
#include "marketplace/catalog_store.hpp"
#include "support/failing_store_fs.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::marketplace {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

StoredCatalog catalog_of(std::vector<std::string> ids, std::uint64_t version = 3) {
  StoredCatalog stored{.schema_version = 1, .version = version};
  for (auto& id : ids) stored.projects.push_back({.id = id, .name = "Project " + id, .downloads_count = 4});
  stored.checksum = catalog_checksum(stored.projects);
  return stored;
}

TEST(CatalogStore, SavesCompactlyAndAFailedRenameKeepsTheOldFile) {
  TempDir dir;
  const auto path = dir.path() / "data" / "marketplace-catalog.json";
  auto fs = std::make_shared<testing::FailingFileSystem>();
  const StoredCatalog first = catalog_of({"1", "2"});
  ASSERT_TRUE(save_catalog(path, first, fs));
  const std::string saved = read_file(path);
  EXPECT_EQ(saved, write_stored_catalog(first));

  fs->fail_rename = true;
  auto failed = save_catalog(path, catalog_of({"3"}, 4), fs);
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("No space left on device"), std::string::npos) << failed.error();
  EXPECT_EQ(read_file(path), saved);
  // The next save overwrites the temporary file it left.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "marketplace-catalog.json.tmp"));
  fs->fail_rename = false;
  ASSERT_TRUE(save_catalog(path, catalog_of({"3"}, 4), fs));
  EXPECT_EQ(read_file(path), write_stored_catalog(catalog_of({"3"}, 4)));
}

// The catalogue is written to its file project by project, in pieces; the file holds what writing
// the whole document gives, through the real file system (each piece written as it comes) and
// through one that gathers the pieces.
TEST(CatalogStore, WrittenInPiecesTheFileIsWhatTheWholeDocumentWrites) {
  TempDir dir;
  const auto path = dir.path() / "marketplace-catalog.json";
  StoredCatalog many = catalog_of({});
  for (int i = 0; i < 600; ++i)
    many.projects.push_back({.id = std::to_string(i),
                             .name = "Ünïcödé \"" + std::to_string(i) + "\"",
                             .description = std::string(200, 'd') + "\n\x01 \xE2\x9C\x93",
                             .class_name = i % 2 ? std::optional<std::string>("worlds") : std::nullopt,
                             .date_created = i % 3 ? std::optional<std::string>("2020-01-01") : std::nullopt,
                             .downloads_count = static_cast<std::uint64_t>(i) * 1000003});
  many.checksum = catalog_checksum(many.projects);
  StoredCatalog bad_text = catalog_of({"1", "2"});
  bad_text.projects[1].name = "cut \xE2\x9C in two";  // written as U+FFFD, as every text is
  struct Case {
    std::string what;
    StoredCatalog catalog;
  };
  const Case cases[] = {
      {"no projects", catalog_of({})},
      {"two projects", catalog_of({"a", "b"})},
      {"a text that is no valid UTF-8", bad_text},
      {"many pieces", many},
  };
  const auto gathering = std::make_shared<testing::FailingFileSystem>();
  for (const auto& c : cases) {
    const std::string whole = json::write(json::encode(c.catalog), json::Layout::compact);
    ASSERT_TRUE(save_catalog(path, c.catalog)) << c.what;
    EXPECT_EQ(read_file(path), whole) << c.what;
    ASSERT_TRUE(save_catalog(path, c.catalog, gathering)) << c.what;
    EXPECT_EQ(read_file(path), whole) << c.what;
    EXPECT_EQ(write_stored_catalog(c.catalog), whole) << c.what;
  }
  EXPECT_GT(read_file(path).size(), 3u * 64 * 1024);  // the last case went in several pieces
}

TEST(CatalogStore, LoadsInStoredOrderOrIgnoresTheFileWithOneLine) {
  TempDir dir;
  const auto path = dir.path() / "marketplace-catalog.json";
  // Stored order is kept (a snapshot's order need not be the id order).
  const StoredCatalog stored = catalog_of({"b", "10", "9"}, 12);
  ASSERT_TRUE(save_catalog(path, stored));
  ::testing::internal::CaptureStderr();
  auto loaded = load_saved_catalog(path);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->version, 12u);
  EXPECT_EQ(loaded->projects, stored.projects);

  const std::string checks = "[MarketplaceCatalog] ignoring saved catalog that failed its checks\n";
  StoredCatalog schema2 = stored;
  schema2.schema_version = 2;
  StoredCatalog empty = catalog_of({});
  StoredCatalog capitals = stored;
  for (char& c : capitals.checksum) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  StoredCatalog wrong_sum = stored;
  wrong_sum.projects[0].downloads_count = 5;
  struct Case {
    std::string what;
    std::string text;
    std::string log;
  };
  const Case cases[] = {
      {"schema 2", write_stored_catalog(schema2), checks},
      {"no projects", write_stored_catalog(empty), checks},
      {"checksum in capitals", write_stored_catalog(capitals), checks},
      {"changed count", write_stored_catalog(wrong_sum), checks},
      {"not JSON", "not json",
       "[MarketplaceCatalog] ignoring unreadable saved catalog: expected ident at line 1 column 2\n"},
      {"no checksum", R"({"schemaVersion":1,"version":1,"projects":[]})",
       "[MarketplaceCatalog] ignoring unreadable saved catalog: missing field `checksum` at line 1 column 44\n"},
  };
  for (const auto& c : cases) {
    write_file(path, c.text);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(load_saved_catalog(path)) << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.log) << c.what;
    EXPECT_EQ(read_file(path), c.text) << c.what;  // left as it is, and not copied aside
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << c.what;
  }

  // Larger than any catalogue the update accepts is saved: not read at all.
  ASSERT_TRUE(save_catalog(path, stored));
  std::filesystem::resize_file(path, kSavedCatalogByteLimit + 1);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(load_saved_catalog(path));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[MarketplaceCatalog] ignoring unreadable saved catalog: catalog file is larger than allowed\n");

  // Missing, or unreadable for the system: nothing, silently.
  auto fs = std::make_shared<testing::FailingFileSystem>();
  fs->fail_read = true;
  ASSERT_TRUE(save_catalog(path, stored));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(load_saved_catalog(dir.path() / "missing.json"));
  EXPECT_FALSE(load_saved_catalog(path, fs));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The saved catalogue is read from a mapping whose pages are given back as the projects are
// decoded; a text that then fails is read again whole from pages the reader had given back. Every
// case gives what reading the whole document from memory gives, value or error text.
TEST(CatalogStore, AMappedFileGivenBackAsItIsReadGivesWhatTheWholeDocumentGives) {
  TempDir dir;
  const auto path = dir.path() / "marketplace-catalog.json";
  StoredCatalog stored{.schema_version = 1, .version = 7};
  for (int i = 0; i < 400; ++i)
    stored.projects.push_back({.id = std::to_string(i),
                               .name = "Château \"" + std::to_string(i) + "\" ✓",
                               .description = std::string(1500, 'd') + "\n\u00e9\t" + std::to_string(i * 7),
                               .categories = {"Maps", "Ünïcödé"},
                               .downloads_count = static_cast<std::uint64_t>(i)});
  stored.checksum = catalog_checksum(stored.projects);
  const std::string text = write_stored_catalog(stored);
  ASSERT_GT(text.size(), 512u * 1024);  // pages are given back 256 KiB at a time, twice before the end
  const std::string last_count = R"("downloadsCount":399)";
  ASSERT_EQ(text.rfind(last_count), text.find(last_count));
  const std::string last_name = "Château \\\"399";
  ASSERT_NE(text.find(last_name), std::string::npos);

  struct Case {
    std::string what;
    std::string text;
  };
  const Case cases[] = {
      {"as saved", text},
      {"the last project refused",
       std::string(text).replace(text.find(last_count), last_count.size(), R"("downloadsCount":-1)")},
      {"a bad escape in the last project",
       std::string(text).replace(text.find(last_name) + 9, 2, "\\q")},
      {"a member named again after the projects", text.substr(0, text.size() - 1) + R"(,"version":8})"},
      {"cut two thirds in", text.substr(0, text.size() * 2 / 3)},
      {"cut at a project's end", text.substr(0, text.rfind("},{") + 1)},
  };
  const json::ReadOptions strict{.duplicates = json::Duplicates::reject};
  for (const auto& c : cases) {
    write_file(path, c.text);
    auto raw = real_store_file_system()->read_for_one_pass(path);
    ASSERT_EQ(raw.state, StoreFileSystem::ReadState::ok) << c.what;
    ASSERT_TRUE(raw.mapped.mapped()) << c.what;
    const auto read = read_stored_catalog(raw.text(), [&raw](std::size_t offset) { raw.passed(offset); });
    const auto whole = json::read_text<StoredCatalog>(c.text, strict);
    ASSERT_EQ(read.has_value(), whole.has_value()) << c.what << ": " << (read ? whole.error() : read.error());
    if (read) EXPECT_EQ(*read, *whole) << c.what;
    else EXPECT_EQ(read.error(), whole.error()) << c.what;
  }
  // As saved, it loads whole.
  ASSERT_TRUE(save_catalog(path, stored));
  auto loaded = load_saved_catalog(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->projects, stored.projects);
}

TEST(CatalogStore, RemovingAMissingFileIsNoFailure) {
  TempDir dir;
  const auto path = dir.path() / "marketplace-catalog.json";
  ASSERT_TRUE(save_catalog(path, catalog_of({"1"})));
  EXPECT_TRUE(remove_saved_catalog(path));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(remove_saved_catalog(path));
  std::filesystem::create_directories(path / "inside");
  auto refused = remove_saved_catalog(path);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("(os error"), std::string::npos) << refused.error();
}

}  // namespace
}  // namespace tessaline::marketplace
