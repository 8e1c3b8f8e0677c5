#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "packs/redact.hpp"

namespace tessaline {
namespace {

struct Case {
  std::string input;
  std::size_t max;
  std::string expected;
};

TEST(ReportRedaction, ReplacesPathsAddressesAndTokensInOrder) {
  const Case cases[] = {
      {R"(C:\Users\Name\AppData\file.mcpack)", 300, "<path>"},
      {R"(failed "d:\packs\My Pack.mcpack" twice)", 300, R"(failed "<path> Pack.mcpack" twice)"},
      {R"(see "C:\x\b.zip", 'e:\y z')", 300, R"(see "<path>", '<path> z')"},
      {R"(open C:\Games\My Pack\manifest.json)", 300, R"(open <path> Pack\manifest.json)"},
      {R"(copy \\server\share\pack.zip now)", 300, "copy <path> now"},
      {"from /Users/name/Downloads/pack.mcaddon", 300, "from <path>"},
      {"in /home/name and /HOME/other/x.zip", 300, "in <path> and <path>"},
      {"in /usr/share/games", 300, "in /usr/share/games"},
      {"write to jane.doe+test@mail.example.org please", 300, "write to <email> please"},
      {"hash 0123456789abcdef0123456789abcdef end", 300, "hash <redacted> end"},
      {"token abcdefghijklmnopqrstuvw end", 300, "token abcdefghijklmnopqrstuvw end"},
      {"jwt eyJhbGciOiJIUzI1NiIsInR5cCI6.eyJzdWIiOiIxMjM0 end", 300, "jwt <redacted> end"},
      {R"(C:\Users\jane@mail.example\pack.zip)", 300, "<path>"},
      {"12345678901234567890", 16, "123456789012345\u2026"},
      {"1234567890123456", 16, "1234567890123456"},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u2026"},
      {"\U0001F600\U0001F600\U0001F600", 2, "\U0001F600\u2026"},
      {"anything", 0, "\u2026"},
      {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_personal_data(c.input, c.max), c.expected) << c.input;
}

TEST(ReportRedaction, IsSafeFromManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<std::string> results(8);
  for (std::size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] { results[i] = redact_personal_data(R"(at C:\x\y by a@b.example)", 64); });
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, "at <path> by <email>");
}

}  // namespace
}  // namespace tessaline
