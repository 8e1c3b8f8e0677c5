// The release manifest and the order of semantic versions.

#include <gtest/gtest.h>

#include "support/hostile_input.hpp"
#include "updater/release_manifest.hpp"

namespace tessaline::updater {
namespace {

TEST(SemVer, OrdersReleasesAndPreReleases) {
  // Each version ranks below the next.
  const char* ascending[] = {"1.9.9",         "2.2.0",         "2.2.1-alpha",     "2.2.1-alpha.1",
                             "2.2.1-alpha.beta", "2.2.1-beta.2", "2.2.1-beta.11",  "2.2.1-rc.1",
                             "2.2.1",         "2.2.10",        "2.10.0",          "10.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto a = parse_semver(ascending[i]), b = parse_semver(ascending[i + 1]);
    ASSERT_TRUE(a && b) << ascending[i] << " " << ascending[i + 1];
    EXPECT_LT(compare_semver(*a, *b), 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(compare_semver(*b, *a), 0);
  }
  // Build metadata takes no part in the order.
  EXPECT_EQ(compare_semver(parse_semver("2.3.0+linux").value(), parse_semver("2.3.0").value()), 0);
}

TEST(SemVer, RefusesWhatIsNoSemanticVersion) {
  for (const char* text : {"", "2", "2.3", "2.3.0.1", "v2.3.0", "02.3.0", "2.3.x", "2.3.0-", "2.3.0-01",
                           "2.3.0+", "2.3.0-a..b", "2.3.0-a b", "../2.3.0", "2.3.0/x", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parse_semver(text)) << '"' << text << '"';
  }
}

TEST(ReleaseManifest, ReadsThisPlatformsEntryOrTheTopLevelOne) {
  const std::string per_platform = R"({"version":"2.3.0","notes":"Fixes","pub_date":"2024-05-01T12:00:00Z",
      "platforms":{"windows-x86_64":{"url":"https://h/w.zip","signature":"w"},
                   "linux-x86_64":{"url":"https://h/l.zip","signature":"l"}}})";
  auto found = read_release_manifest(per_platform, "2.2.1", "linux-x86_64");
  ASSERT_TRUE(found && *found) << (found ? "none" : found.error());
  EXPECT_EQ(**found, (UpdateDescription{.version = "2.3.0",
                                        .notes = "Fixes",
                                        .pub_date = "2024-05-01T12:00:00Z",
                                        .url = "https://h/l.zip",
                                        .signature = "l"}));

  auto top_level = read_release_manifest(R"({"name":"2.3.0","url":"http://h/p.zip","signature":"s"})", "2.2.1");
  ASSERT_TRUE(top_level && *top_level);
  EXPECT_EQ((*top_level)->version, "2.3.0");
  EXPECT_FALSE((*top_level)->notes);
  EXPECT_EQ((*top_level)->url, "http://h/p.zip");
}

TEST(ReleaseManifest, OffersOnlyNewerReleases) {
  const std::string entry = R"("url":"https://h/p.zip","signature":"s")";
  for (const char* version : {"2.2.1", "2.2.0", "2.2.1-rc.1", "1.0.0", "2.2.1+rebuild"}) {
    auto found = read_release_manifest(std::string(R"({"version":")") + version + "\"," + entry + "}", "2.2.1");
    ASSERT_TRUE(found) << version << ": " << found.error();
    EXPECT_FALSE(*found) << version;
  }
  auto newer = read_release_manifest(std::string(R"({"version":"2.2.2-beta.1",)") + entry + "}", "2.2.1");
  ASSERT_TRUE(newer && *newer);
}

TEST(ReleaseManifest, NamesWhatIsWrong) {
  struct Case {
    const char* manifest;
    const char* error;
  } cases[] = {
      {R"({"version":"2.3.0","signature":"s"})", "the `url` field was not set on the updater response"},
      {R"({"version":"2.3.0","url":"https://h/p.zip"})", "the `signature` field was not set on the updater response"},
      {R"({"version":"2.3.0","platforms":{"linux-x86_64":{"signature":"s"}}})",
       "the `url` field was not set on the updater response"},
      {R"({"version":"2.3.0","platforms":{"windows-x86_64":{"url":"https://h","signature":"s"}}})",
       "the platform `linux-x86_64` was not found on the updater response's `platforms`"},
      {R"({"url":"https://h/p.zip","signature":"s"})", "the `version` field was not set on the updater response"},
      {R"({"version":"latest","url":"https://h/p.zip","signature":"s"})",
       "the release manifest's version \"latest\" is not a semantic version"},
      {R"({"version":"2.3.0","url":"file:///etc/passwd","signature":"s"})",
       "the `url` field of the updater response is not an http or https address"},
      {R"({"version":2,"url":"https://h/p.zip","signature":"s"})", "the `version` field of the updater response is not a text"},
      {R"({"version":"2.3.0","notes":["x"],"url":"https://h/p.zip","signature":"s"})",
       "the `notes` field of the updater response is not a text"},
      {R"(["2.3.0"])", "the release manifest is not a JSON object"},
  };
  for (const auto& c : cases) {
    auto read = read_release_manifest(c.manifest, "2.2.1", "linux-x86_64");
    ASSERT_FALSE(read) << c.manifest;
    EXPECT_EQ(read.error(), c.error);
  }
  auto not_json = read_release_manifest("<html>", "2.2.1");
  ASSERT_FALSE(not_json);
  EXPECT_TRUE(not_json.error().starts_with("the release manifest is not valid JSON")) << not_json.error();
}

TEST(ReleaseManifest, HostileBytesGiveErrorsNotCrashes) {
  const std::string seed =
      R"({"version":"2.3.0","notes":"n","platforms":{"linux-x86_64":{"url":"https://h/p.zip","signature":"s"}}})";
  testing::for_each_hostile_input({seed}, 5000, 69, [](const std::string& bytes) {
    auto read = read_release_manifest(bytes, "2.2.1");
    // Whatever is offered came through every check.
    if (read && *read) { EXPECT_TRUE((*read)->url.starts_with("http")) << bytes; }
  });
}

}  // namespace
}  // namespace tessaline::updater
