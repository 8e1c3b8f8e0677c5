#include <gtest/gtest.h>

#include "support/hostile_input.hpp"
#include "support/url.hpp"

namespace tessaline {
namespace {

struct Case {
  std::string input;
  std::string expected;  // the serialisation, or the error text
  std::string base = "";
};

void check(const Case& c) {
  std::optional<Url> base;
  if (!c.base.empty()) {
    auto parsed_base = Url::parse(c.base);
    ASSERT_TRUE(parsed_base) << c.base;
    base = *parsed_base;
  }
  auto url = Url::parse(c.input, base ? &*base : nullptr);
  if (url) {
    EXPECT_EQ(url->href(), c.expected) << c.input;
  } else {
    EXPECT_EQ(url.error(), c.expected) << c.input;
  }
}

TEST(Url, NormalisesSpecialUrls) {
  const Case cases[] = {
      {"HTTP://EXAMPLE.com:80/a/./b/../c?q=1#f", "http://example.com/a/c?q=1#f"},
      {"https://example.com:443", "https://example.com/"},
      {"https://example.com:00443/x", "https://example.com/x"},
      {"https://example.com:8443/", "https://example.com:8443/"},
      {"https://user:pa ss@example.com/", "https://user:pa%20ss@example.com/"},
      {"https://a@b@example.com/", "https://a%40b@example.com/"},
      {"https://m\xc3\xbcnchen.de/", "https://xn--mnchen-3ya.de/"},
      {"https://fa\xc3\x9f.de", "https://xn--fa-hia.de/"},
      {"https://EXAMPLE.COM./x", "https://example.com./x"},
      {"https://ex%41mple.com/", "https://example.com/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
      {"https://example.com/a b?c d#e f", "https://example.com/a%20b?c%20d#e%20f"},
      {"https://example.com/?a='b'", "https://example.com/?a=%27b%27"},
      {"  https://example.com/\t\nx  ", "https://example.com/x"},
      {"http://example.com/%2e%2E/x/%2e", "http://example.com/x/"},
      {"http://example.com/a/..", "http://example.com/"},
      {"http:\\\\example.com\\a\\b", "http://example.com/a/b"},
      {"https:example.com/x", "https://example.com/x"},
      {"https://example.com/\xc3\xa9?\xc3\xa9#\xc3\xa9", "https://example.com/%C3%A9?%C3%A9#%C3%A9"},
      {"file:///etc/passwd", "file:///etc/passwd"},
      {"file://localhost/etc", "file:///etc"},
      {"file:///C|/x", "file:///C:/x"},
  };
  for (const auto& c : cases) check(c);
}

TEST(Url, OtherSchemesKeepOpaqueParts) {
  const Case cases[] = {
      {"tessaline://auth/callback?code=abc#x", "tessaline://auth/callback?code=abc#x"},
      {"TESSALINE://Byos/Callback", "tessaline://Byos/Callback"},  // an opaque host keeps its case
      {"mailto:Someone@Example.com", "mailto:Someone@Example.com"},
      {"tel:+1 555", "tel:+1 555"},
      {"javascript:alert(1)", "javascript:alert(1)"},
      {"web+demo:/.//not-a-host/", "web+demo:/.//not-a-host/"},
      {"tessaline://a b/", "invalid domain character"},
  };
  for (const auto& c : cases) check(c);
}

TEST(Url, Errors) {
  const Case cases[] = {
      {"", "relative URL without a base"},
      {"/relative", "relative URL without a base"},
      {"example.com", "relative URL without a base"},
      {"http://", "empty host"},
      {"http://user@/x", "empty host"},
      {"http://:80/", "empty host"},
      {"http://a b/", "invalid domain character"},
      {"http://exa<mple.com/", "invalid domain character"},
      {"http://999.1.1.1/", "invalid IPv4 address"},
      {"http://1.2.3.4.5/", "invalid IPv4 address"},
      {"http://example.com:65536/", "invalid port number"},
      {"http://example.com:99999999999999999999/", "invalid port number"},
      {"http://example.com:8a/", "invalid port number"},
      {"http://[::1/", "invalid IPv6 address"},
      {"http://[1:2:3:4:5:6:7:8:9]/", "invalid IPv6 address"},
      {"http://[::1.2.3]/", "invalid IPv6 address"},
      {"https://xn--a.com/", "invalid international domain name"},
      {"https://\xef\xbf\xbd.com/", "invalid international domain name"},
      {"y", "relative URL with a cannot-be-a-base base", "mailto:x"},
  };
  for (const auto& c : cases) check(c);
}

TEST(Url, ResolvesAgainstABase) {
  const std::string base = "https://user@example.com:8443/a/b?q#f";
  const Case cases[] = {
      {"../c", "https://user@example.com:8443/c", base},
      {"c/./d", "https://user@example.com:8443/a/c/d", base},
      {"?x", "https://user@example.com:8443/a/b?x", base},
      {"#y", "https://user@example.com:8443/a/b?q#y", base},
      {"", "https://user@example.com:8443/a/b?q", base},
      {"/abs", "https://user@example.com:8443/abs", base},
      {"//other.org/p", "https://other.org/p", base},
      {"http://x.org", "http://x.org/", base},
      {"#frag", "mailto:x#frag", "mailto:x"},
  };
  for (const auto& c : cases) check(c);
}

TEST(Url, PartsAndSetters) {
  auto url = Url::parse("http://u:p@Example.COM:8080/a%20b/c?x=1+2&y=%26&z#top");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "http");
  EXPECT_EQ(url->username(), "u");
  EXPECT_EQ(url->password(), "p");
  EXPECT_EQ(url->host(), "example.com");
  EXPECT_EQ(url->port(), 8080);
  EXPECT_EQ(url->path(), "/a%20b/c");
  EXPECT_EQ(url->query(), "x=1+2&y=%26&z");
  EXPECT_EQ(url->fragment(), "top");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(url->query_pairs(), (Pairs{{"x", "1 2"}, {"y", "&"}, {"z", ""}}));

  auto plain = Url::parse("http://example.com:443/p");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->port(), 443);
  ASSERT_TRUE(plain->set_scheme("https"));  // the port becomes the default and goes
  EXPECT_EQ(plain->href(), "https://example.com/p");
  EXPECT_FALSE(plain->password());
  EXPECT_EQ(plain->port_or_default(), 443);
  EXPECT_FALSE(plain->set_scheme("tessaline"));  // special to other: refused
  EXPECT_FALSE(plain->set_scheme("1x"));
  EXPECT_EQ(plain->href(), "https://example.com/p");

  auto app = Url::parse("tessaline://auth/callback");
  ASSERT_TRUE(app);
  EXPECT_FALSE(app->set_scheme("https"));
  app->set_query_pairs({{"redirect_to", "https://x.org/?a=b c"}, {"state", "s&t"}});
  EXPECT_EQ(app->href(), "tessaline://auth/callback?redirect_to=https%3A%2F%2Fx.org%2F%3Fa%3Db+c&state=s%26t");
  EXPECT_EQ(app->query_pairs()[0].second, "https://x.org/?a=b c");
  app->set_fragment("a b");
  app->set_query(std::nullopt);
  EXPECT_EQ(app->href(), "tessaline://auth/callback#a%20b");
  plain->set_query("?q='1 2'");
  EXPECT_EQ(plain->href(), "https://example.com/p?q=%271%202%27");
}

TEST(Url, HttpCheck) {
  EXPECT_EQ(is_http_url("https://example.org/a")->href(), "https://example.org/a");
  EXPECT_EQ(is_http_url("http://example.org")->href(), "http://example.org/");
  auto upper = is_http_url("HTTPS://EXAMPLE.ORG/Path");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->scheme(), "https");
  EXPECT_EQ(upper->host(), "example.org");
  EXPECT_EQ(upper->path(), "/Path");
  for (const char* text : {"ftp://example.org/", "no address at all", "mailto:a@b.c", "javascript:alert(1)",
                           "data:text/html,x", "file:///etc/passwd", "//example.org/x", ""})
    EXPECT_FALSE(is_http_url(text)) << text;
}

TEST(Url, IframeSourceRule) {
  using Kind = AttributeDecision::Kind;
  struct SrcCase {
    std::string value;
    AttributeDecision decision;
  };
  const SrcCase cases[] = {
      {"//www.youtube.com/embed/abc123", {Kind::replace, "https://www.youtube.com/embed/abc123"}},
      {"http://www.youtube-nocookie.com/embed/abc?start=10&rel=0",
       {Kind::replace, "https://www.youtube-nocookie.com/embed/abc?start=10&rel=0"}},
      {"  \xe3\x80\x80https://youtube.com/embed/x#t=5\n", {Kind::replace, "https://youtube.com/embed/x#t=5"}},
      {"HTTPS://YOUTUBE-NOCOOKIE.COM/embed/x", {Kind::replace, "https://youtube-nocookie.com/embed/x"}},
      {"https://www.youtube.com:443/embed/x", {Kind::replace, "https://www.youtube.com/embed/x"}},
      {"https://www.youtube.com/watch?v=abc", {Kind::drop, {}}},
      {"https://m.youtube.com/embed/abc", {Kind::drop, {}}},
      {"https://www.youtube.com.evil.org/embed/abc", {Kind::drop, {}}},
      {"https://user@www.youtube.com/embed/abc", {Kind::drop, {}}},
      {"https://:pw@www.youtube.com/embed/abc", {Kind::drop, {}}},
      {"https://www.youtube.com:8443/embed/abc", {Kind::drop, {}}},
      {"https://www.youtube.com/embed", {Kind::drop, {}}},
      {"https://www.youtube.com/embed/", {Kind::replace, "https://www.youtube.com/embed/"}},
      {"javascript:alert(1)", {Kind::drop, {}}},
      {"ftp://www.youtube.com/embed/x", {Kind::drop, {}}},
      {"", {Kind::drop, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(filter_iframe_src("iframe", "src", c.value), c.decision) << c.value;
  EXPECT_EQ(filter_iframe_src("iframe", "title", "javascript:x"), (AttributeDecision{Kind::keep, {}}));
  EXPECT_EQ(filter_iframe_src("img", "src", "javascript:x"), (AttributeDecision{Kind::keep, {}}));
  EXPECT_EQ(filter_iframe_src("IFRAME", "src", "javascript:x"), (AttributeDecision{Kind::keep, {}}));
}

TEST(Url, HostileInputEndsInAnErrorOrAStableUrl) {
  const std::vector<std::string> seeds = {
      "https://user:pw@www.example.com:8080/a/../b/./c?x=1&y=2#frag",
      "http://[::ffff:192.168.0.1]:80/%2e%2e/x",
      "tessaline://auth/callback?code=1",
      "file:///C:/Windows/../x",
      "https://m\xc3\xbcnchen.de/\xc3\xa9",
      "http://0x7f.0.0.1./",
      "mailto:x@y",
  };
  std::size_t parsed = 0;
  testing::for_each_hostile_input(seeds, 20000, 5, [&](const std::string& input) {
    auto url = Url::parse(input);
    if (!url) return;
    ++parsed;
    // A serialisation parses back to itself.
    auto again = Url::parse(url->href());
    ASSERT_TRUE(again) << input << " -> " << url->href() << ": " << again.error();
    EXPECT_EQ(again->href(), url->href()) << input;
  });
  EXPECT_GT(parsed, 5000u);
}

}  // namespace
}  // namespace tessaline
