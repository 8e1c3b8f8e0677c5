#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "support/ids.hpp"

namespace tessaline {
namespace {

TEST(Ids, Version4UuidTexts) {
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string id = new_uuid_v4();
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Ids, ASeededSourceRepeatsItself) {
  SeededRandom a(42), b(42), c(43);
  std::string first = new_uuid_v4(a);
  EXPECT_EQ(first, new_uuid_v4(b));
  EXPECT_NE(first, new_uuid_v4(c));
  EXPECT_NE(first, new_uuid_v4(a));
  EXPECT_EQ(random_bytes(0).size(), 0u);
  EXPECT_EQ(random_bytes(64).size(), 64u);
}

}  // namespace
}  // namespace tessaline
