#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "packs/redact.hpp"
#include "support/hostile_input.hpp"

namespace tessaline {
namespace {

using testing::repeated_to;

struct RedactionCase {
  std::string input;
  std::size_t max;
  std::string expected;
};

TEST(ReportRedaction, ReplacesPathsAddressesAndTokensInOrder) {
  const RedactionCase cases[] = {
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

TEST(ReportRedaction, HomesOfEverySystemAndKeysAreGoneButPackIdentifiersStay) {
  const RedactionCase cases[] = {
      {"in /root/packs/x.mcpack now", 300, "in <path> now"},
      {"at /root", 300, "at <path>"},
      {"in /srv/root/x and /rooted", 300, "in /srv/root/x and /rooted"},
      {"from ~/Downloads/pack.zip ok", 300, "from <path> ok"},
      {"see \"~/x y\"", 300, "see \"<path> y\""},
      {"in /var/home/alice/games/p.zip", 300, "in <path>"},
      {"key sk-proj-Abc123xyz end", 300, "key <redacted> end"},
      {"ghp_0123456789abcdefABCDEF and AKIAIOSFODNN7EXAMPLE", 300, "<redacted> and <redacted>"},
      {"token a1b2c3d4e5f6g7h8i9j0 end", 300, "token <redacted> end"},
      {"Ab3deFgh1jkLmn0pQrs9", 300, "<redacted>"},
      // Plain long words and short mixes are no keys.
      {"abcdefghijklmnopqrstuvw and v1_2_3 and abc123", 300, "abcdefghijklmnopqrstuvw and v1_2_3 and abc123"},
      {"uuid 3f1c2a9e-7b7d-4b8e-9c11-2f3a4b5c6d7e kept", 300, "uuid 3f1c2a9e-7b7d-4b8e-9c11-2f3a4b5c6d7e kept"},
      {"x3f1c2a9e-7b7d-4b8e-9c11-2f3a4b5c6d7e", 300, "<redacted>"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_personal_data(c.input, c.max), c.expected) << c.input;
}

// Texts that once left the machine with a user name, an address or a secret in them.
TEST(ReportRedaction, HomesWithAnyUserNameEncodedTextsAndSecretsAfterTheirKeys) {
  const RedactionCase cases[] = {
      // Home folders whose user name holds blanks or sits under other mounts.
      {R"(C:\Users\John Smith\AppData\x.mcpack failed)", 300, "<path> failed"},
      {R"(open "C:\Users\John Smith" now)", 300, R"(open "<path>" now)"},
      {R"(at C:\Users\John Smith)", 300, "at <path>"},
      {R"(C:\Documents and Settings\Ann Lee\Desktop\p.zip)", 300, "<path>"},
      {"C:/Users/Ann Lee/Downloads/p.zip", 300, "<path>"},
      {"/home/Ann Lee/Downloads/p.zip is broken", 300, "<path> is broken"},
      {"/Users/Ann Lee/p.zip", 300, "<path>"},
      {"from /media/alice/USB/pack.zip", 300, "from <path>"},
      {"from /run/media/alice/USB/pack.zip", 300, "from <path>"},
      {"in /run/user/1000/doc/5f3a/pack.zip", 300, "in <path>"},
      {"/mnt/c/Users/alice/Downloads/p.zip", 300, "<path>"},
      {"from ~alice/packs/p.zip ok", 300, "from <path> ok"},
      {"in /home/a and /home/b/x", 300, "in <path> and <path>"},
      // Encoded paths and addresses.
      {"file:///home/alice%20b/p.zip", 300, "file://<path>"},
      {"path=%2Fhome%2Falice%2Fp.zip", 300, "path=<path>"},
      {"C%3A%5CUsers%5Calice%5Cp.zip", 300, "<path>"},
      {"mail alice%40example.com", 300, "mail <email>"},
      {"mail alice%2540example.com", 300, "mail <email>"},
      // Addresses without a dot in the host, and with letters beyond ASCII.
      {"ask root@localhost or bob@corp", 300, "ask <email> or <email>"},
      {"j\u00fcrgen@b\u00fccher.example wrote", 300, "<email> wrote"},
      // Values after the names of secrets, short ones too, "+", "/" and "=" included.
      {"refresh_token=abc&x=1", 300, "refresh_token=<redacted>&x=1"},
      {"?access_token=a+b/c=&type=signup", 300, "?access_token=<redacted>&type=signup"},
      {"session=s3cr3t; path=/", 300, "session=<redacted>; path=/"},
      {"callback?code=4/0Ab_x-y&scope=email", 300, "callback?code=<redacted>&scope=email"},
      {"Authorization: Bearer abc.def", 300, "Authorization: Bearer <redacted>"},
      {"sent Bearer xyz to it", 300, "sent Bearer <redacted> to it"},
      {R"({"client_secret": "hunter2", "name": "x"})", 300, R"({"client_secret": "<redacted>", "name": "x"})"},
      {"password: hunter2", 300, "password: <redacted>"},
      {"apiKey=Zx9", 300, "apiKey=<redacted>"},
      {"https://alice:hunter2@example.com/x", 300, "https://<redacted>@example.com/x"},
      {"https://example.com/login?password=p%40ss", 300, "https://example.com/login?password=<redacted>"},
      // Base64 secrets standing alone.
      {"secret dGhpcyBpcyBh+c2VjcmV0/dmFsdWU= end", 300, "secret <redacted> end"},
      {"sig Ab3dEf9h+JkLm/PqRsTu== end", 300, "sig <redacted> end"},
      // Texts that hold nothing personal stay as they are.
      {"the pack has 100% of its files", 300, "the pack has 100% of its files"},
      {"textures/blocks/stone.png is missing", 300, "textures/blocks/stone.png is missing"},
      {"token abc is short", 300, "token abc is short"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_personal_data(c.input, c.max), c.expected) << c.input;
}

// Texts on which the patterns once tried every start against the rest of the text: 16 KB of
// "a." took minutes, these 64 KiB hours. Each now takes one pass over the text.
TEST(ReportRedaction, LongRunsAreReadOnceWhateverTheyHold) {
  constexpr std::size_t kBytes = 64 * 1024;
  struct Case {
    const char* what;
    std::string text;
    std::string expected;  // before the cut to 80 characters
  } cases[] = {
      {"words and dots without a key's \"=\"", repeated_to("a.", kBytes), repeated_to("a.", kBytes)},
      {"an address's characters without \"@\"", repeated_to("a", kBytes), "<redacted>"},
      {"scheme characters without \"://\"", repeated_to("a+", kBytes), repeated_to("a+", kBytes)},
      {"runs of \"-\" with no word boundary", repeated_to("------------------------.", kBytes),
       repeated_to("------------------------.", kBytes)},
      {"key names without a value", repeated_to("token.", kBytes) + "=", repeated_to("token.", kBytes) + "="},
      {"a secret after a long key", repeated_to("a.", kBytes) + "token=s3cr3t end", repeated_to("a.", kBytes) + "token=<redacted> end"},
      {"an address after a long run", repeated_to("a.", kBytes) + " ann@example.org", repeated_to("a.", kBytes) + " <email>"},
  };
  for (const auto& c : cases) {
    const std::string whole = redact_personal_data(c.text, c.expected.size() + 1);
    EXPECT_TRUE(whole == c.expected) << c.what << ": " << whole.substr(0, 80);
    const std::string cut = c.expected.size() <= 80 ? c.expected : c.expected.substr(0, 79) + "\u2026";
    EXPECT_EQ(redact_personal_data(c.text, 80), cut) << c.what;
  }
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
