#include <gtest/gtest.h>

#include <fmt/format.h>

#include "marketplace/catalog_records.hpp"
#include "support/hostile_input.hpp"

namespace tessaline::marketplace {
namespace {

const std::string kManifestHead = R"("schemaVersion":1,"version":5,"checksum":"00","snapshot":{"path":"p","sha256":"h"})";

TEST(CatalogRecords, ProjectWithOnlyRequiredMembersWritesEveryDefault) {
  auto project = json::read_text<CatalogProject>(R"({"id":"42","name":"A","downloadsCount":7})");
  ASSERT_TRUE(project) << project.error();
  EXPECT_EQ(json::write(json::encode(*project)),
            R"({"id":"42","name":"A","description":"","creatorName":"Author","categories":[],"className":null,)"
            R"("classId":null,"latestVersion":"1.0.0","latestDate":null,"downloadsCount":7,"thumbnailUrl":null,)"
            R"("mediaRevision":null})");
  // The positional form with the same two leading values reads the same project.
  auto positional = json::read_text<CatalogProject>(R"(["42","A","","Author",[],null,null,"1.0.0",null,null,7])");
  ASSERT_TRUE(positional) << positional.error();
  EXPECT_EQ(*positional, *project);
}

TEST(CatalogRecords, StoredCatalogRoundTripsByteForByte) {
  StoredCatalog stored{.schema_version = 1, .version = 9, .checksum = "0123456789abcdef"};
  CatalogProject plain{.id = "7", .name = "Plain"};
  CatalogProject full{.id = "+08",
                      .name = "Ünïcödé \"quoted\" \\ back/slash",
                      .description = "tab\there\nline\x01\x1f end \xE2\x9C\x93",
                      .creator_name = "Maker",
                      .categories = {"Maps", "Texture Packs"},
                      .class_name = "worlds",
                      .class_id = -7,
                      .latest_version = "2.1",
                      .latest_date = "2024-05-01T10:00:00Z",
                      .date_created = "2020-01-01T00:00:00+02:00",
                      .downloads_count = 18446744073709551615ull,
                      .thumbnail_url = "https://example.org/t.png",
                      .media_revision = "r2"};
  stored.projects = {plain, full};

  const std::string text = write_stored_catalog(stored);
  bool in_text = false, escaped = false, blank_outside = false;
  for (char c : text) {
    if (in_text) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_text = false;
    } else if (c == '"') {
      in_text = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      blank_outside = true;
    }
  }
  EXPECT_FALSE(blank_outside) << text;
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(text.find("dateCreated"), text.rfind("dateCreated"));  // written for `full` only
  EXPECT_NE(text.find(R"("description":"tab\there\nline\u0001\u001f end )"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(back/slash)"), std::string::npos);
  EXPECT_TRUE(text.starts_with(R"({"schemaVersion":1,"version":9,"checksum":"0123456789abcdef","projects":[)"));

  auto read = read_stored_catalog(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, stored);
  EXPECT_EQ(write_stored_catalog(*read), text);
}

// The stored catalogue and snapshots are decoded project by project as they are parsed; what they
// give, value or error text with its position, is what decoding the whole parsed document gives.
TEST(CatalogRecords, ProjectByProjectReadingGivesWhatTheWholeDocumentGives) {
  const std::string two = R"([{"id":"1","name":"A, [b] \"c\" {d}"},{"id":"2","name":"B","categories":["x","y"]}])";
  // A project holding `levels` nested arrays; the limit counts the root and the projects array.
  const auto deep = [](int levels) {
    return R"({"id":"3","name":"C","extra":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
  };
  const std::string cases[] = {
      R"({"schemaVersion":1,"version":5,"checksum":"x","projects":)" + two + "}",
      R"({"projects":)" + two + R"(,"checksum":"x","version":5,"schemaVersion":1})",
      R"({"schemaVersion":1,"version":5,"checksum":"x","projects":[]})",
      R"({"schemaVersion":1,"version":5,"checksum":"x","projects":[)" + deep(124) + "]}",
      R"({"schemaVersion":1,"version":5,"checksum":"x","projects":[)" + deep(125) + "]}",
      // A bad project early and a syntax error late: the syntax error is told, as before.
      R"({"schemaVersion":1,"version":5,"checksum":"x","projects":[{"id":1,"name":"A"},{"id":"2"]})",
      R"({"schemaVersion":1,"version":5,"checksum":"x","projects":[{"id":"1","name":"A","name":"B"}]})",
      R"({"schemaVersion":1,"version":5,"version":6,"checksum":"x","projects":[]})",
      R"({"schemaVersion":1,"version":5,"checksum":"x","projects":[],"projects":[]})",
      R"({"schemaVersion":1,"version":5,"checksum":"x","projects":{"id":"1"}})",
      R"({"schemaVersion":1,"version":5,"checksum":"x"})",
      R"({"schemaVersion":"1","version":5,"checksum":"x","projects":[{"id":"1","name":"A"}]})",
      R"({"schemaVersion":1,"version":5,"checksum":"x","projects":[{"id":"1","name":"A"},]})",
      R"({"schemaVersion":1,"version":5,"checksum":"x","projects":[{"id":"1","name":"A"}]} x)",
      R"([1,5,"x",[["1","A"]]])",
      "",
  };
  const json::ReadOptions strict{.duplicates = json::Duplicates::reject};
  std::size_t read = 0;
  for (const auto& text : cases) {
    const auto stored = read_stored_catalog(text);
    const auto whole = json::read_text<StoredCatalog>(text, strict);
    ASSERT_EQ(stored.has_value(), whole.has_value()) << text << "\n" << (whole ? stored.error() : whole.error());
    if (stored) {
      EXPECT_EQ(*stored, *whole) << text;
      ++read;
    } else {
      EXPECT_EQ(stored.error(), whole.error()) << text;
    }
    const auto snapshot = read_catalog_snapshot(text);
    const auto whole_snapshot = json::read_text<CatalogSnapshotFile>(text, strict);
    ASSERT_EQ(snapshot.has_value(), whole_snapshot.has_value()) << text;
    if (snapshot) EXPECT_EQ(snapshot->projects, whole_snapshot->projects) << text;
    else EXPECT_EQ(snapshot.error(), whole_snapshot.error()) << text;
  }
  EXPECT_EQ(read, 5u);
}

// A catalogue the program cannot carry is refused at the first project past the limit, however
// the rest of the file reads; one at the limit is read.
TEST(CatalogRecords, ProjectsPastTheLimitAreRefusedWhereTheyStart) {
  const std::string head = R"({"schemaVersion":1,"version":5,"checksum":"x","projects":[)";
  const std::string at_limit = head + R"({"id":"1","name":"A"},{"id":"2","name":"B"}]})";
  // The third project is broken, and the text after it too: the limit is what is told.
  const std::string past_limit = head + R"({"id":"1","name":"A"},{"id":"2","name":"B"},{"id":3},)";
  auto stored = read_stored_catalog(at_limit, {}, 2);
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(stored->projects.size(), 2u);
  auto snapshot = read_catalog_snapshot(at_limit, 2);
  ASSERT_TRUE(snapshot) << snapshot.error();
  EXPECT_EQ(snapshot->projects.size(), 2u);
  EXPECT_EQ(read_stored_catalog(past_limit, {}, 2).error(), kTooManyCatalogProjects);
  EXPECT_EQ(read_catalog_snapshot(past_limit, 2).error(), kTooManyCatalogProjects);
}

TEST(CatalogRecords, ReadersFailWithTheTextAndPosition) {
  struct Case {
    const char* what;
    std::string text;
    Result<void> (*read)(std::string_view);
    std::string error;  // empty: the text reads
  };
  auto manifest = [](std::string_view bytes) -> Result<void> {
    auto r = read_catalog_manifest(bytes);
    return r ? Result<void>() : fail(r.error());
  };
  auto project = [](std::string_view bytes) -> Result<void> {
    auto r = json::read_text<CatalogProject>(bytes);
    return r ? Result<void>() : fail(r.error());
  };
  auto file_ref = [](std::string_view bytes) -> Result<void> {
    auto r = json::read_text<CatalogFileRef>(bytes);
    return r ? Result<void>() : fail(r.error());
  };
  auto delta = [](std::string_view bytes) -> Result<void> {
    auto r = read_catalog_delta(bytes);
    return r ? Result<void>() : fail(r.error());
  };
  const std::string m = "{" + kManifestHead;
  const Case cases[] = {
      {"id as a number", R"({"id":42,"name":"A"})", project,
       "invalid type: integer `42`, expected a string at line 1 column 8"},
      {"negative classId", R"({"id":"1","name":"A","classId":-7})", project, ""},
      {"fractional classId", R"({"id":"1","name":"A","classId":1.5})", project,
       "invalid type: floating point `1.5`, expected i64 at line 1 column 34"},
      {"classId 2^63", R"({"id":"1","name":"A","classId":9223372036854775808})", project,
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 50"},
      {"null className", R"({"id":"1","name":"A","className":null})", project, ""},
      {"null description", R"({"id":"1","name":"A","description":null})", project,
       "invalid type: null, expected a string at line 1 column 39"},
      {"negative downloads", R"({"id":"1","name":"A","downloadsCount":-1})", project,
       "invalid value: integer `-1`, expected u64 at line 1 column 40"},
      {"foreign ID only", R"({"ID":"1","name":"A","x":{"deep":[1,{"y":null}]}})", project,
       "missing field `id` at line 1 column 48"},
      {"repeated member", R"({"id":"1","name":"A","name":"B"})", project,
       "duplicate field `name` at line 1 column 27"},
      {"byte order mark", "\xEF\xBB\xBF{\"id\":\"1\",\"name\":\"A\"}", project,
       "expected value at line 1 column 1"},
      {"trailing blanks", "{\"id\":\"1\",\"name\":\"A\"} \t\r\n ", project, ""},
      {"trailing x", R"({"id":"1","name":"A"}x)", project, "trailing characters at line 1 column 22"},
      {"14 values", R"(["1","A","","Author",[],null,null,"1.0.0",null,null,0,null,null,"x"])", project,
       "trailing characters at line 1 column 65"},
      {"a 2-value array", R"(["p","h"])", file_ref, ""},
      {"a 1-value array", R"(["p"])", file_ref,
       "invalid length 1, expected struct CatalogFileRef with 2 elements at line 1 column 4"},
      {"a text", R"("p")", file_ref, "invalid type: string \"p\", expected struct CatalogFileRef at line 1 column 3"},
      {"minimal manifest", m + R"(,"count":0})", manifest, ""},
      {"count 3.0", m + R"(,"count":3.0})", manifest,
       "invalid type: floating point `3.0`, expected usize at line 1 column 95"},
      {"count \"3\"", m + R"(,"count":"3"})", manifest,
       "invalid type: string \"3\", expected usize at line 1 column 95"},
      {"count -1", m + R"(,"count":-1})", manifest, "invalid value: integer `-1`, expected usize at line 1 column 94"},
      {"schemaVersion 2^32", R"({"schemaVersion":4294967296})", manifest,
       "invalid value: integer `4294967296`, expected u32 at line 1 column 27"},
      {"localBrowsing null", m + R"(,"count":0,"localBrowsing":null})", manifest,
       "invalid type: null, expected a boolean at line 1 column 114"},
      {"delta with header only", R"({"schemaVersion":1,"from":1,"to":2})", delta, ""},
      {"removed number", R"({"schemaVersion":1,"from":1,"to":2,"removed":["a",3]})", delta,
       "invalid type: integer `3`, expected a string at line 1 column 51"},
      {"downloads list", R"({"schemaVersion":1,"from":1,"to":2,"downloads":[]})", delta,
       "invalid type: sequence, expected a map at line 1 column 48"},
  };
  for (const auto& c : cases) {
    auto result = c.read(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(result) << c.what << ": " << result.error();
    } else {
      ASSERT_FALSE(result) << c.what;
      EXPECT_EQ(result.error(), c.error) << c.what;
    }
  }
}

TEST(CatalogRecords, DefaultsAndLaterDownloadCounts) {
  auto manifest = read_catalog_manifest("{" + kManifestHead + R"(,"count":3})");
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_TRUE(manifest->deltas.empty());
  EXPECT_TRUE(manifest->local_browsing);
  EXPECT_EQ(manifest->snapshot, (CatalogFileRef{"p", "h"}));
  EXPECT_EQ(json::read_text<CatalogFileRef>(R"(["p","h"])"), (CatalogFileRef{"p", "h"}));

  auto delta = read_catalog_delta(R"({"schemaVersion":1,"from":1,"to":2,"downloads":{"a":1,"b":2,"a":3}})");
  ASSERT_TRUE(delta) << delta.error();
  EXPECT_EQ(delta->downloads, (std::map<std::string, std::uint64_t>{{"a", 3}, {"b", 2}}));
  EXPECT_TRUE(delta->upserts.empty());
  EXPECT_TRUE(delta->removed.empty());
}

TEST(CatalogRecords, OneBadProjectFailsTheWholeSnapshot) {
  std::string text = R"({"schemaVersion":1,"version":3,"projects":[)";
  for (int i = 0; i < 1000; ++i) {
    if (i) text += ',';
    text += fmt::format(R"({{"id":"{}","name":"P{}"{}}})", i, i, i == 617 ? R"(,"description":null)" : "");
  }
  text += "]}";
  auto snapshot = read_catalog_snapshot(text);
  ASSERT_FALSE(snapshot);
  EXPECT_TRUE(snapshot.error().starts_with("invalid type: null, expected a string at line 1 column ")) << snapshot.error();
  // Without the bad member all thousand read.
  auto fixed = read_catalog_snapshot(text.replace(text.find(R"(,"description":null)"), 19, ""));
  ASSERT_TRUE(fixed) << fixed.error();
  EXPECT_EQ(fixed->projects.size(), 1000u);
}

TEST(CatalogRecords, ReplyObjectSortsMembersAndLeavesAMissingDateNull) {
  using namespace std::chrono;
  FakeClock clock(SystemTime(seconds(1'714'557'600) + milliseconds(500)));
  CatalogProject project{.id = "42", .name = "Name", .date_created = "2020-01-01T00:00:00Z", .downloads_count = 7};
  // Without a date the reply has none, whatever the clock says: a project must not look updated today.
  for (SystemTime now : {SystemTime(seconds(1'714'557'600)), SystemTime(seconds(-1))}) {
    clock.set(now);
    EXPECT_EQ(json::write(catalog_project_to_json(project, clock)),
              R"({"categories":[],"classId":null,"className":null,"creatorName":"Author","description":"Name",)"
              R"("downloadsCount":7,"id":"42","latestDate":null,"latestVersion":"1.0.0",)"
              R"("mediaRevision":null,"name":"Name","thumbnailUrl":null})");
  }

  project.latest_date = "yesterday";
  project.description = "Desc";
  project.class_id = -3;
  const Json given = catalog_project_to_json(project, clock);
  EXPECT_EQ(given["latestDate"], "yesterday");
  EXPECT_EQ(given["description"], "Desc");
  EXPECT_EQ(given["classId"], -3);
  EXPECT_FALSE(given.contains("dateCreated"));
}

}  // namespace
}  // namespace tessaline::marketplace

namespace tessaline::marketplace {
namespace {

TEST(CatalogRecords, HostileBytesGiveErrorsNotCrashes) {
  const std::vector<std::string> seeds = {
      R"({"schemaVersion":1,"version":5,"count":1,"checksum":"b712cee5efa6de8a",)"
      R"("snapshot":["v1/snapshots/5.json.gz","ab"],"deltas":[[4,5,"v1/deltas/4.json.gz","cd"]],"localBrowsing":true})",
      R"({"schemaVersion":1,"from":4,"to":5,"upserts":[{"id":"42","name":"A","classId":-1,"categories":["Maps"]}],)"
      R"("downloads":{"42":7},"removed":["9"]})",
      R"({"schemaVersion":1,"version":5,"checksum":"x","projects":[["42","A","d","c",[],null,4984,"1",null,null,7]]})",
  };
  std::size_t read = 0;
  testing::for_each_hostile_input(seeds, 4000, 65, [&](const std::string& input) {
    read += bool(read_catalog_manifest(input)) + bool(read_catalog_delta(input)) + bool(read_catalog_snapshot(input)) +
            bool(read_stored_catalog(input));
    auto stored = read_stored_catalog(input);
    if (stored) {
      EXPECT_EQ(read_stored_catalog(write_stored_catalog(*stored)), stored);
    }
  });
  EXPECT_GT(read, 0u);  // the mutations were not all refused outright
}

}  // namespace
}  // namespace tessaline::marketplace
