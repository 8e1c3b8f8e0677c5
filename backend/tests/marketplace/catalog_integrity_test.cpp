#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <map>

#include "fakes/catalog_host_fake.hpp"
#include "marketplace/catalog_integrity.hpp"
#include "support/hostile_input.hpp"

namespace tessaline::marketplace {
namespace {

using testing::gzip_bytes;

CatalogProject project(std::string id, std::uint64_t downloads = 0, std::optional<std::string> revision = {}) {
  return CatalogProject{.id = id, .name = "P" + id, .downloads_count = downloads, .media_revision = std::move(revision)};
}

std::vector<std::string> ids(const std::vector<CatalogProject>& projects) {
  std::vector<std::string> out;
  for (const auto& p : projects) out.push_back(p.id);
  return out;
}

// A source that serves files from memory.
class MemorySource : public CatalogSource {
 public:
  std::map<std::string, std::string> files;
  CatalogFetch fetch(std::string_view path, std::size_t) const override {
    auto found = files.find(std::string(path));
    if (found == files.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
  }
};

// A gzip member of `size` zero bytes, made without holding them all.
std::string gzip_zeros(std::size_t size) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  const std::string zeros(1 << 20, '\0');
  std::string out;
  char buffer[1 << 16];
  std::size_t left = size;
  int flush = Z_NO_FLUSH;
  do {
    const std::size_t piece = std::min(left, zeros.size());
    left -= piece;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(piece);
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return out;
}

TEST(CatalogIntegrity, ChecksumIsOrderFreeAndVerifiedByteForByte) {
  EXPECT_EQ(catalog_checksum({project("42", 7)}), "b712cee5efa6de8a");
  EXPECT_EQ(catalog_checksum({project("42", 7), project("7", 0, "r2")}), "c3e0de3b331fe7d0");
  EXPECT_EQ(catalog_checksum({project("7", 0, "r2"), project("42", 7)}), "c3e0de3b331fe7d0");
  EXPECT_EQ(catalog_checksum({project("42", 7, "")}), "b712cee5efa6de8a");  // an empty revision hashes as absent

  CatalogManifest manifest{.schema_version = 1, .version = 1, .count = 1, .checksum = "b712cee5efa6de8a"};
  EXPECT_TRUE(verify_catalog({project("42", 7)}, manifest));
  struct Case {
    std::vector<CatalogProject> projects;
    std::uint64_t count;
    std::string checksum;
    std::string error;
  };
  const Case cases[] = {
      {{project("42", 7)}, 1, "B712CEE5EFA6DE8A", "catalog checksum does not match its manifest"},
      {{project("42", 8)}, 1, "b712cee5efa6de8a", "catalog checksum does not match its manifest"},
      {{project("1"), project("2"), project("3")}, 4, "x", "catalog has 3 projects, manifest expects 4"},
      {{}, 0, catalog_checksum({}), "catalog has 0 projects, manifest expects 0"},
  };
  for (const auto& c : cases) {
    manifest.count = c.count;
    manifest.checksum = c.checksum;
    auto verified = verify_catalog(c.projects, manifest);
    ASSERT_FALSE(verified) << c.error;
    EXPECT_EQ(verified.error(), c.error);
  }
}

TEST(CatalogIntegrity, DownloadChecksTheDigestOfTheServedBytes) {
  MemorySource source;
  const std::string served = gzip_bytes(R"({"a":1})");
  const std::string digest = catalog_sha256_hex(served);
  EXPECT_EQ(digest.size(), 64u);
  EXPECT_EQ(digest, [&] {
    std::string lower = digest;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    return lower;
  }());
  source.files["v1/deltas/1.json.gz"] = served;

  std::string upper = digest;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  for (const std::string& expected : {digest, upper}) {
    auto file = download_catalog_file(source, "v1/deltas/1.json.gz", expected, kDeltaByteLimit);
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(*file, R"({"a":1})");
  }
  std::string other = digest;
  other[10] = other[10] == '0' ? '1' : '0';
  for (const std::string& expected : {digest + " ", other, digest.substr(1)}) {
    auto file = download_catalog_file(source, "v1/deltas/1.json.gz", expected, kDeltaByteLimit);
    ASSERT_FALSE(file) << expected;
    EXPECT_EQ(file.error(), "v1/deltas/1.json.gz failed its integrity check");
  }
  auto missing = download_catalog_file(source, "v1/deltas/2.json.gz", digest, kDeltaByteLimit);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "v1/deltas/2.json.gz not found");
}

TEST(CatalogIntegrity, DecompressionIsBoundedAndStrict) {
  // The limit itself passes; one byte more (here in a second member) fails.
  const std::string at_limit = gzip_zeros(kDecompressedByteLimit);
  auto whole = decompress_catalog_file(at_limit);
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(whole->size(), kDecompressedByteLimit);
  whole->clear();
  whole->shrink_to_fit();
  auto over = decompress_catalog_file(at_limit + gzip_bytes("x"));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "catalog file is larger than allowed");
  auto over_in_one = decompress_catalog_file(gzip_zeros(kDecompressedByteLimit + 1));
  ASSERT_FALSE(over_in_one);
  EXPECT_EQ(over_in_one.error(), "catalog file is larger than allowed");

  // Several members are joined, as gzip -d does.
  auto joined = decompress_catalog_file(gzip_bytes("ab") + gzip_bytes("") + gzip_bytes("cd"));
  ASSERT_TRUE(joined) << joined.error();
  EXPECT_EQ(*joined, "abcd");

  const std::string good = gzip_bytes(std::string(100'000, 'q'));
  struct Case {
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"{\"not\":\"gzip\"}", "could not decompress catalog file: incorrect header check"},
      {good.substr(0, good.size() / 2), "could not decompress catalog file: unexpected end of file"},
      {good.substr(0, good.size() - 1), "could not decompress catalog file: unexpected end of file"},
      {good + "x", "could not decompress catalog file: unexpected end of file"},
      {good + std::string(8, '\0'), "could not decompress catalog file: incorrect header check"},
      {"", "could not decompress catalog file: unexpected end of file"},
      {good.substr(0, good.size() - 1) + "\x7f", "could not decompress catalog file: incorrect length check"},
  };
  for (const auto& c : cases) {
    auto result = decompress_catalog_file(c.bytes);
    ASSERT_FALSE(result) << c.error;
    EXPECT_EQ(result.error(), c.error);
  }
}

TEST(CatalogIntegrity, HostileGzipGivesErrorsNotCrashes) {
  const std::vector<std::string> seeds = {gzip_bytes(R"({"schemaVersion":1,"version":5,"projects":[]})"),
                                          gzip_bytes(std::string(5000, 'z')) + gzip_bytes("tail")};
  testing::for_each_hostile_input(seeds, 3000, 66, [](const std::string& input) {
    auto result = decompress_catalog_file(input, 1 << 20);
    if (result) EXPECT_LE(result->size(), 1u << 20);
    else EXPECT_TRUE(result.error().starts_with("could not decompress catalog file: ") ||
                     result.error() == "catalog file is larger than allowed")
        << result.error();
  });
}

TEST(CatalogIntegrity, DeltaChainsAreGreedyInManifestOrder) {
  auto ref = [](std::uint64_t from, std::uint64_t to) {
    return CatalogDeltaRef{from, to, "v1/deltas/" + std::to_string(from) + "-" + std::to_string(to) + ".json.gz", "h"};
  };
  using Chain = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  auto steps = [](const std::optional<std::vector<CatalogDeltaRef>>& chain) -> std::optional<Chain> {
    if (!chain) return std::nullopt;
    Chain out;
    for (const auto& d : *chain) out.emplace_back(d.from, d.to);
    return out;
  };
  const std::vector<CatalogDeltaRef> deltas = {ref(5, 6), ref(6, 8), ref(6, 7), ref(7, 8)};
  struct Case {
    std::vector<CatalogDeltaRef> deltas;
    std::uint64_t current, target;
    std::optional<Chain> chain;
  };
  const Case cases[] = {
      {deltas, 5, 8, Chain{{5, 6}, {6, 8}}},
      {deltas, 5, 7, std::nullopt},  // 6→8 overshoots although 6→7 exists
      {deltas, 9, 8, std::nullopt},
      {deltas, 8, 8, Chain{}},
      {{}, 5, 8, std::nullopt},
      {{ref(6, 6), ref(5, 5), ref(5, 6)}, 5, 6, Chain{{5, 6}}},  // standing still is never chosen
      {{ref(6, 5), ref(5, 6), ref(6, 7)}, 5, 7, Chain{{5, 6}, {6, 7}}},
  };
  for (const auto& c : cases) EXPECT_EQ(steps(catalog_delta_chain(c.deltas, c.current, c.target)), c.chain);
  EXPECT_EQ(catalog_delta_chain(deltas, 5, 8)->at(1), ref(6, 8));
}

TEST(CatalogIntegrity, IdOrderPutsNumbersFirst) {
  std::vector<CatalogProject> projects;
  for (const char* id : {"10", "9", "0010", "abc", "+9", "-1", ""}) projects.push_back(project(id));
  sort_catalog_projects(projects);
  EXPECT_EQ(ids(projects), (std::vector<std::string>{"+9", "9", "0010", "10", "", "-1", "abc"}));

  EXPECT_EQ(compare_catalog_ids("18446744073709551615", "18446744073709551614"), std::strong_ordering::greater);
  // Past 2^64 - 1 an id sorts with the words, by its bytes.
  EXPECT_EQ(compare_catalog_ids("18446744073709551616", "99"), std::strong_ordering::greater);
  EXPECT_EQ(compare_catalog_ids("18446744073709551616", "abc"), std::strong_ordering::less);
  EXPECT_EQ(compare_catalog_ids("18446744073709551616", "-"), std::strong_ordering::greater);
  EXPECT_EQ(compare_catalog_ids("007", "7"), std::strong_ordering::less);
  EXPECT_EQ(compare_catalog_ids("+", "0"), std::strong_ordering::greater);

  // Equal ids keep their incoming order.
  std::vector<CatalogProject> same = {project("5", 1), project("x"), project("5", 2)};
  sort_catalog_projects(same);
  EXPECT_EQ(same[0].downloads_count, 1u);
  EXPECT_EQ(same[1].downloads_count, 2u);
}

TEST(CatalogIntegrity, DeltaRemovesThenUpsertsThenCounts) {
  const std::vector<CatalogProject> current = {project("10", 1), project("2", 2), project("a", 3)};
  CatalogDeltaFile delta{.schema_version = 1, .from = 1, .to = 2};
  delta.removed = {"2", "a", "missing"};
  delta.upserts = {project("a", 30, "r"), project("1", 5)};
  delta.downloads = {{"a", 99}, {"10", 11}, {"nobody", 4}};
  auto next = apply_catalog_delta(current, delta);
  EXPECT_EQ(ids(next), (std::vector<std::string>{"1", "10", "a"}));
  EXPECT_EQ(next[0].downloads_count, 5u);
  EXPECT_EQ(next[1].downloads_count, 11u);
  EXPECT_EQ(next[2].downloads_count, 99u);  // the count beats the upsert's
  EXPECT_EQ(next[2].media_revision, "r");

  // An empty delta still leaves the list in id order.
  EXPECT_EQ(ids(apply_catalog_delta({project("b"), project("3")}, CatalogDeltaFile{})),
            (std::vector<std::string>{"3", "b"}));
}

TEST(CatalogIntegrity, ManifestPathsStayInTheirFolder) {
  struct Case {
    CatalogPathKind kind;
    std::string path;
    bool passes;
  };
  using enum CatalogPathKind;
  const Case cases[] = {
      {delta, "v1/deltas/5-6.json.gz", true},
      {delta, "v1/deltas/.json.gz", true},
      {delta, "v1/deltas/a_B-9/x.json.gz", true},
      {snapshot, "v1/snapshots/2024-05_01.json.gz", true},
      {snapshot, "v1/snapshots/.json.gz", true},
      {delta, "v1/deltas/../x.json.gz", false},
      {delta, "v1/deltas/a..b.json.gz", false},
      {delta, "v1/deltas/a b.json.gz", false},
      {delta, "v1/deltas/%2e%2e/x.json.gz", false},
      {delta, "v1/deltas/x.json.gz?y", false},
      {delta, "v1/deltas/x.json.gz#y", false},
      {delta, "v1/deltas\\x.json.gz", false},
      {delta, "v1/deltas/\xC3\xA9.json.gz", false},
      {delta, "v1/deltas/x.json", false},
      {delta, "v1/deltasx.json.gz", false},
      {delta, "/v1/deltas/x.json.gz", false},
      {delta, "v1/snapshots/x.json.gz", false},
      {snapshot, "v1/snapshotsx.json.gz", false},
      {snapshot, "v1/snapshots/x.json", false},
      {snapshot, "v1/snapshots/../deltas/x.json.gz", false},
  };
  for (const auto& c : cases) {
    auto checked = check_catalog_path(c.kind, c.path);
    EXPECT_EQ(bool(checked), c.passes) << c.path;
    if (!checked) {
      EXPECT_EQ(checked.error(), c.kind == delta ? "catalog manifest names an unexpected delta path"
                                                 : "catalog manifest names an unexpected snapshot path");
    }
  }
}

}  // namespace
}  // namespace tessaline::marketplace
