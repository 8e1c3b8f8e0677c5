#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "marketplace/marketplace_cache.hpp"
#include "support/failing_store_fs.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::marketplace {
namespace {

namespace fs = std::filesystem;

std::string read_cache_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_cache_file(const fs::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string file_form(const MarketplaceCacheState& state) { return json::to_indented(marketplace_cache_state_to_json(state)); }

MarketplaceProjectPage page_of(std::string id, std::uint32_t total = 1) {
  MarketplaceProjectPage page;
  page.projects = {Json{{"id", std::move(id)}}};
  page.total = total;
  return page;
}

class MarketplaceCacheStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path file = dir.path() / "marketplace-cache.json";
};

TEST_F(MarketplaceCacheStoreTest, AMissingOrUnreadableFileGivesAnEmptyCacheSilentlyAndStaysUntilTheFirstSave) {
  for (const char* bad : {"", "{\"pages\":{},\"media\":{}}", "{\"pages\":{},\"media\":{},\"details\":{}} #", "\xFF\xFE"}) {
    write_cache_file(file, bad);
    ::testing::internal::CaptureStderr();
    auto store = load_marketplace_cache(file);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(store->snapshot(), MarketplaceCacheState{});
    EXPECT_EQ(read_cache_file(file), bad);
    store->update([](MarketplaceCacheState& state) { store_fetched_detail(state, "1", nullptr, 5); });
    EXPECT_EQ(read_cache_file(file), file_form(store->snapshot()));
    EXPECT_FALSE(fs::exists(dir.path() / "marketplace-cache.json.corrupt"));
  }
  fs::remove(file);
  EXPECT_EQ(load_marketplace_cache(file)->snapshot(), MarketplaceCacheState{});
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(MarketplaceCacheStoreTest, LoadingPrunesToTheNewestThirtyPages) {
  MarketplaceCacheState state;
  // Keys in an order unlike their stamps; one page is stamped 0.
  for (int i = 0; i < 40; ++i) state.pages[fmt::format("k{:02}", (i * 7) % 40)] = {page_of("p"), i * 1000u};
  state.media["m"] = {std::nullopt, std::nullopt, 0};
  write_cache_file(file, file_form(state));

  const auto loaded = load_marketplace_cache(file)->snapshot();
  ASSERT_EQ(loaded.pages.size(), 30u);
  for (const auto& [key, entry] : loaded.pages) EXPECT_GE(entry.fetched_at, 10'000u) << key;
  EXPECT_FALSE(loaded.pages.contains("k00"));  // stamped 0
  EXPECT_EQ(loaded.media.size(), 1u);
}

TEST(MarketplaceCachePruning, OldestStampsGoFirstAndTiesBySmallerKey) {
  MarketplaceCacheState state;
  for (int i = 0; i < 500; ++i) state.media[fmt::format("m{:03}", i)] = {std::nullopt, std::nullopt, 1000u + i};
  state.media["m250"].fetched_at = 10;  // the oldest, whatever its key
  for (int i = 0; i < 30; ++i) state.pages[fmt::format("p{:02}", i)] = {page_of("x"), 1};  // all older than any medium
  for (int i = 0; i < 50; ++i) state.details[fmt::format("d{:02}", i)] = {nullptr, 1};

  FakeClock clock;
  store_fetched_media(state, {{"new", "t", std::nullopt}}, clock);
  EXPECT_EQ(state.media.size(), 500u);
  EXPECT_FALSE(state.media.contains("m250"));
  EXPECT_EQ(state.media.at("new"), (MarketplaceMediaCacheEntry{"t", std::nullopt, marketplace_now_ms(clock)}));
  EXPECT_EQ(state.pages.size(), 30u);
  EXPECT_EQ(state.details.size(), 50u);

  // Equal stamps: the smaller keys leave first, so the result never depends on the map.
  store_fetched_detail(state, "d99", Json{{"id", "99"}}, 1);
  store_fetched_detail(state, "a", nullptr, 1);
  EXPECT_FALSE(state.details.contains("a"));
  EXPECT_FALSE(state.details.contains("d00"));
  EXPECT_TRUE(state.details.contains("d01"));
  EXPECT_TRUE(state.details.contains("d99"));

  // A stored page replaces the entry under its key.
  store_fetched_page(state, "p05", page_of("y", 9), 77);
  EXPECT_EQ(state.pages.at("p05"), (MarketplacePageCacheEntry{page_of("y", 9), 77}));
}

TEST(MarketplaceCacheAge, EachRuleHasItsBoundAndAZeroStampIsNeverFresh) {
  const std::uint64_t now = 10'000'000'000;
  struct Case {
    CacheAgeRule rule;
    std::uint64_t age;
    bool passes;
  };
  const Case cases[] = {
      {CacheAgeRule::page, 0, true},
      {CacheAgeRule::page, 119'999, true},
      {CacheAgeRule::page, 120'000, false},
      {CacheAgeRule::detail, 299'999, true},
      {CacheAgeRule::detail, 300'000, false},
      {CacheAgeRule::first_page_total, 1'799'999, true},
      {CacheAgeRule::first_page_total, 1'800'000, false},
      {CacheAgeRule::media, 86'399'999, true},
      {CacheAgeRule::media, 86'400'000, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(within_cache_age(c.rule, now - c.age, now), c.passes) << static_cast<int>(c.rule) << " " << c.age;
  for (auto rule : {CacheAgeRule::page, CacheAgeRule::detail, CacheAgeRule::first_page_total, CacheAgeRule::media}) {
    EXPECT_FALSE(within_cache_age(rule, 0, now));
    EXPECT_FALSE(within_cache_age(rule, 0, 0));
    EXPECT_TRUE(within_cache_age(rule, now + 3'600'000, now));  // stamped in the future: age 0
  }
  EXPECT_EQ(cache_entry_age(now + 5, now), 0u);
  EXPECT_EQ(cache_entry_age(5, now), now - 5);

  FakeClock before_1970(SystemTime(std::chrono::milliseconds(-1)));
  EXPECT_EQ(marketplace_now_ms(before_1970), 0u);
  FakeClock later(SystemTime(std::chrono::microseconds(1'700'000'000'123'999)));
  EXPECT_EQ(marketplace_now_ms(later), 1'700'000'000'123u);
}

TEST(MarketplaceCacheAge, LaterPagesTakeTheTotalOfTheirYoungFirstPage) {
  const std::uint64_t now = 10'000'000;
  MarketplaceProjectsQuery query{.search = "castle", .sort_by = "random", .seed = 7, .page = 3, .page_size = 6};
  MarketplaceProjectsQuery first = query;
  first.page = 1;
  MarketplaceCacheState state;
  store_fetched_page(state, serialize_marketplace_projects_query(first), page_of("1", 41), now - 1'799'999);

  EXPECT_EQ(cached_first_page_total(state, query, now), 41u);
  EXPECT_EQ(cached_first_page_total(state, first, now), std::nullopt);  // page 1 never takes it
  EXPECT_EQ(cached_first_page_total(state, query, now + 1), std::nullopt);
  auto other_seed = query;
  other_seed.seed.reset();
  EXPECT_EQ(cached_first_page_total(state, other_seed, now), std::nullopt);
  state.pages.begin()->second.fetched_at = 0;
  EXPECT_EQ(cached_first_page_total(state, query, now), std::nullopt);
}

TEST(MarketplaceCacheAge, MediaNeedsAKnownRevisionToMatch) {
  const std::uint64_t now = 100'000'000;
  const MarketplaceMediaCacheEntry with_revision{"t", "r1", now - 1000};
  const MarketplaceMediaCacheEntry without_revision{"t", std::nullopt, now - 1000};
  const MarketplaceMediaCacheEntry old{"t", "r1", now - 86'400'000};
  struct Case {
    const MarketplaceMediaCacheEntry* entry;
    KnownRevision known;
    bool current;
  };
  const Case cases[] = {
      {&with_revision, std::nullopt, true},
      {&with_revision, std::optional<std::string>("r1"), true},
      {&with_revision, std::optional<std::string>("r2"), false},
      {&with_revision, std::optional<std::string>(), false},  // null differs from a revision
      {&without_revision, std::optional<std::string>(), true},  // null equals none
      {&without_revision, std::optional<std::string>("r1"), false},
      {&old, std::nullopt, false},
      {&old, std::optional<std::string>("r1"), false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(media_entry_current(*cases[i].entry, cases[i].known, now), cases[i].current) << "case " << i;
}

TEST_F(MarketplaceCacheStoreTest, EveryChangeIsSavedAndTheFileEndsWithTheFinalState) {
  auto store = load_marketplace_cache(file);
  MarketplaceCacheState copy = store->update([](MarketplaceCacheState& state) {
    store_fetched_page(state, "k", page_of("1"), 1);
  });
  EXPECT_EQ(copy, store->snapshot());
  EXPECT_EQ(read_cache_file(file), file_form(copy));
  EXPECT_FALSE(fs::exists(dir.path() / "marketplace-cache.json.tmp"));

  constexpr int kThreads = 8;
  constexpr int kPerThread = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        store->update([&](MarketplaceCacheState& state) {
          store_fetched_media(state, {{fmt::format("{}-{}", t, i), std::nullopt, std::nullopt}}, *system_clock());
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const auto final_state = store->snapshot();
  EXPECT_EQ(final_state.media.size(), 200u);
  EXPECT_EQ(read_cache_file(file), file_form(final_state));
  EXPECT_EQ(load_marketplace_cache(file)->snapshot(), final_state);

  // replace() saves too.
  store->replace({});
  EXPECT_EQ(read_cache_file(file), file_form({}));
}

TEST_F(MarketplaceCacheStoreTest, AFailedSaveKeepsTheOldFileAndTheChangeInMemory) {
  auto failing = std::make_shared<testing::FailingFileSystem>();
  auto store = load_marketplace_cache(file, failing);
  store->update([](MarketplaceCacheState& state) { store_fetched_detail(state, "1", Json{{"id", "1"}}, 5); });
  const std::string before = read_cache_file(file);

  failing->fail_rename = true;
  ::testing::internal::CaptureStderr();
  store->update([](MarketplaceCacheState& state) { store_fetched_detail(state, "2", Json{{"id", "2"}}, 6); });
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_cache_file(file), before);
  EXPECT_TRUE(store->snapshot().details.contains("2"));

  failing->fail_rename = false;
  store->update([](MarketplaceCacheState& state) { store_fetched_detail(state, "3", Json{{"id", "3"}}, 7); });
  const auto reloaded = load_marketplace_cache(file)->snapshot();
  EXPECT_TRUE(reloaded.details.contains("2"));
  EXPECT_TRUE(reloaded.details.contains("3"));
}

}  // namespace
}  // namespace tessaline::marketplace
