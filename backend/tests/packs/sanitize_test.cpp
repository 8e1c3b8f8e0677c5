/*
 * Pins down how pack descriptions are sanitised and how their links are rewritten. Fixed tables
 * compare exact output strings, so attribute order, quoting and entity spelling count as part of
 * the result. Where no exact output can be listed, expect_only_allowed parses the result again and
 * holds each element, attribute, style property and address against allow lists kept in this test.
 * Those lists are separate from the sanitiser, so a change to what it lets through has to be made
 * here too.
 */
#include <gtest/gtest.h>
#include <gumbo.h>

#include <algorithm>
#include <set>
#include <vector>

#include "packs/sanitize.hpp"
#include "support/hostile_input.hpp"
#include "support/url.hpp"

namespace tessaline {
namespace {

// The attributes expected on each frame after cleaning, in output order. The text begins with a
// space so that it can follow either the tag name or a src attribute directly.
constexpr std::string_view kSandbox =
    R"( sandbox="allow-scripts allow-same-origin allow-presentation allow-popups allow-popups-to-escape-sandbox")"
    R"( allowfullscreen="" referrerpolicy="strict-origin-when-cross-origin" loading="lazy")";

// Builds the expected frame markup. The argument is either empty, for a frame whose address was
// refused, or starts with its own space, as in " src=\"...\"", because nothing is inserted between
// the pieces.
std::string iframe(std::string_view src_attribute) {
  return "<iframe" + std::string(src_attribute) + std::string(kSandbox) + "></iframe>";
}

// Reserves the full size first, so the inputs of several hundred thousand bytes below are built
// without repeated reallocation. Zero repetitions give an empty string.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct Case {
  std::string input;
  std::string expected;
};

TEST(DescriptionSanitiser, KeepsOnlyAllowedMarkup) {
  // Rows fall into groups: elements dropped with their content (script, style) or unwrapped with
  // their content kept (font, svg, tfoot), then style filtering, then links. A style is written
  // back with lower-case names and no spare semicolons, and the attribute disappears when no
  // declaration survives. A link always ends up with the same rel, even when its href is refused,
  // and whatever rel or target it brought along is gone.
  const Case cases[] = {
      {"", ""},
      {"<p>a<script>alert(1)</script>b</p>", "<p>ab</p>"},
      {"<style>p{color:red}</style><p>x</p>", "<p>x</p>"},
      {"<svg><script>alert(1)</script><text>t</text></svg>", "t"},
      {"<font color=\"red\">kept <b>text</b></font>", "kept <b>text</b>"},
      {"<p onclick=\"x()\" title=\"t\">a</p><em title=\"e\" id=\"i\">b</em>", "<p title=\"t\">a</p><em title=\"e\">b</em>"},
      {"<p style=\"color:red;position:fixed\">a</p>", "<p style=\"color:red\">a</p>"},
      {"<p style=\"POSITION:fixed; Color : red ;\">a</p>", "<p style=\"color:red\">a</p>"},
      {"<p style=\"position:fixed\">a</p>", "<p>a</p>"},
      {"<p style='font-family:\"a;position:fixed\";width:1px'>a</p>",
       "<p style=\"font-family:&quot;a;position:fixed&quot;;width:1px\">a</p>"},
      {"<p style=\"color:red/*;position:fixed*/;width:2px\">a</p>", "<p style=\"color:red;width:2px\">a</p>"},
      {"<p style=\"width:calc(1px;position:fixed)\">a</p>", "<p style=\"width:calc(1px;position:fixed)\">a</p>"},
      {"<p style=\"color:red;width:'open\">a</p>", "<p style=\"color:red\">a</p>"},
      {"<a href=\"javascript:alert(1)\">x</a>", "<a rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\" JaVa\tScRiPt:alert(1)\">x</a>", "<a rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"mailto:a@b.example\">x</a>", "<a href=\"mailto:a@b.example\" rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"https://h.example/?a=1&amp;b=2\" rel=\"opener\" target=\"_top\">x</a>",
       "<a href=\"https://h.example/?a=1&amp;b=2\" rel=\"noopener noreferrer\">x</a>"},
      {"<blockquote cite=\"data:text/html,x\">q</blockquote>", "<blockquote>q</blockquote>"},
      {"<table><tfoot><tr><td>x</td></tr></tfoot></table>", "<table><tr><td>x</td></tr></table>"},
      {"<img src=x onerror=alert(1)>", "<img>"},
      {"<img src=\"//cdn.example/a.png\" alt=\"a\">", "<img src=\"https://cdn.example/a.png\" alt=\"a\">"},
      {"<a href=\"/linkout?remoteUrl=https%3A%2F%2Fhost%2Fpage\">x</a>",
       "<a href=\"https://host/page\" rel=\"noopener noreferrer\">x</a>"},
      {"<a href=\"/page.html\">x</a><a href=\"#top\">y</a>",
       "<a rel=\"noopener noreferrer\">x</a><a rel=\"noopener noreferrer\">y</a>"},
      {"<!-- note --><p>a &lt;b&gt; &amp; \xC2\xA0" "c</p>", "<p>a &lt;b&gt; &amp; &nbsp;c</p>"},
      {"<textarea><b>x</b></textarea>", "&lt;b&gt;x&lt;/b&gt;"},
      {"<p>unclosed <b>bold <i>both", "<p>unclosed <b>bold <i>both</i></b></p>"},
      {"<br><hr size=\"2\"><wbr>", "<br><hr size=\"2\"><wbr>"},
  };
  // The input is streamed into the failure message because the loop gives all rows the same source
  // line.
  for (const auto& c : cases) EXPECT_EQ(sanitize_description_html(c.input), c.expected) << c.input;
}

TEST(DescriptionSanitiser, CutsAtTheCharacterLimitBeforeCleaning) {
  // Two-byte characters: the limit counts characters, not bytes.
  const std::string text = repeat("\xC3\xA9", kDescriptionCharacterLimit + 1 - 3);
  // The text holds the limit minus 2 characters, so with the three of "<p>" the input is one
  // character too long. The last two-byte character is cut whole, never halved. The closing tag is
  // added after the cut, so it does not count towards the limit.
  EXPECT_EQ(sanitize_description_html("<p>" + text),
            "<p>" + text.substr(0, text.size() - 2) + "</p>");
  // Within the limit nothing is cut.
  EXPECT_EQ(sanitize_description_html("<p>" + text.substr(2)), "<p>" + text.substr(2) + "</p>");
}

TEST(DescriptionSanitiser, LetsOnlyVideoEmbedsIntoFrames) {
  // A refused address removes only the src; the frame itself stays with its fixed attributes.
  // Accepted rows show http and scheme-relative addresses becoming https with the query kept.
  // Refused rows each differ from a good address in one respect, such as the host, the path, an
  // explicit port, a user name or the scheme.
  const Case cases[] = {
      {"<iframe src=\"http://www.youtube.com/embed/abc?start=3\"></iframe>",
       iframe(" src=\"https://www.youtube.com/embed/abc?start=3\"")},
      {"<iframe src=\"//youtube-nocookie.com/embed/abc\" title=\"Video\"></iframe>",
       iframe(" src=\"https://youtube-nocookie.com/embed/abc\" title=\"Video\"")},
      {"<iframe src=\"https://evil.example/embed/abc\"></iframe>", iframe("")},
      {"<iframe src=\"https://www.youtube.com/watch?v=abc\"></iframe>", iframe("")},
      {"<iframe src=\"https://www.youtube.com:8443/embed/abc\"></iframe>", iframe("")},
      {"<iframe src=\"https://user@www.youtube.com/embed/abc\"></iframe>", iframe("")},
      {"<iframe src=\"javascript:alert(1)\"></iframe>", iframe("")},
      // What the description sets itself is replaced, and a frame's content never shows.
      {"<iframe sandbox=\"allow-top-navigation\" loading=\"eager\" onload=\"x()\">&lt;/iframe&gt;<b>x</b></iframe>",
       iframe("")},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_description_html(c.input), c.expected) << c.input;
}

TEST(DescriptionLinks, RewritesOnlySchemelessFormsItKnows) {
  struct LinkCase {
    std::string value;
    std::optional<std::string> expected;
  };
  // A leading "//" simply gets "https:" put in front, whatever follows. For /linkout the path and
  // the parameter name are case-sensitive, but the name is percent-decoded first, so "remote%55rl"
  // matches because %55 is "U". A target encoded twice still resolves, "+" reads as a space, and
  // the result must be http or https. Only the first remoteUrl counts: with "x" first, the valid
  // second one is not tried.
  const LinkCase cases[] = {
      {"//host/a.png", "https://host/a.png"},
      {"//", "https://"},
      {"///x", "https:///x"},
      {"", std::nullopt},
      {"/", std::nullopt},
      {"a", std::nullopt},
      {"/page.html", std::nullopt},
      {"#top", std::nullopt},
      {"?x=1", std::nullopt},
      {" //host", std::nullopt},
      {"/linkout?remoteUrl=https%3A%2F%2Fhost%2Fpage", "https://host/page"},
      {"/linkout?remoteUrl=https%253A%252F%252Fhost%252Fpage", "https://host/page"},
      {"/linkout?&&x=1&remoteUrl=http%3A%2F%2Fhost", "http://host/"},
      {"/linkout?remoteUrl=HTTPS%3A%2F%2FHost", "https://host/"},
      {"/linkout?remoteUrl=https://host/a+b", "https://host/a%20b"},
      {"/linkout?remote%55rl=https%3A%2F%2Fhost", "https://host/"},
      {"/linkout?remoteUrl=https%3A%2F%2Fh%C3%B6st%2F%E2%82%AC%3Fq%3D%25%26x%23f", "https://xn--hst-sna/%E2%82%AC?q=%&x#f"},
      {"/linkout?remoteUrl=https%3A%2F%2Fhost#frag", "https://host/#frag"},
      {"/linkout?remoteUrl=mailto%3Ax", std::nullopt},
      {"/linkout?remoteUrl=ftp%3A%2F%2Fhost", std::nullopt},
      {"/linkout?remoteURL=https%3A%2F%2Fhost", std::nullopt},
      {"/LinkOut?remoteUrl=https%3A%2F%2Fhost", std::nullopt},
      {"/linkout", std::nullopt},
      {"/linkout?", std::nullopt},
      {"/linkout?remoteUrl=x&remoteUrl=https%3A%2F%2Fhost", std::nullopt},
      {"/linkout?remoteUrl=", std::nullopt},
      {"/linkout?remoteUrl", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(rewrite_description_link(c.value), c.expected) << c.value;
}

// ------------------------------------------------------------------ hostile input

const std::set<std::string, std::less<>> kElements = {
    "a", "abbr", "acronym", "area", "article", "aside", "b", "bdi", "bdo", "blockquote", "br", "caption",
    "center", "cite", "code", "col", "colgroup", "data", "dd", "del", "details", "dfn", "div", "dl", "dt",
    "em", "figcaption", "figure", "footer", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "hr",
    "i", "img", "ins", "kbd", "li", "map", "mark", "nav", "ol", "p", "pre", "q", "rp", "rt", "rtc", "ruby",
    "s", "samp", "small", "span", "strike", "strong", "sub", "summary", "sup", "table", "tbody", "td", "th",
    "thead", "time", "tr", "tt", "u", "ul", "var", "wbr", "iframe"};

// Lower-case names, compared exactly, so a property that came back in capitals would fail the
// check. "position", which the style rows above expect to vanish, is deliberately absent.
const std::set<std::string, std::less<>> kProperties = {
    "align-items", "aspect-ratio", "background-color", "border", "border-bottom", "border-collapse",
    "border-color", "border-left", "border-radius", "border-right", "border-spacing", "border-style",
    "border-top", "border-width", "color", "display", "flex", "flex-direction", "flex-wrap", "float",
    "font-family", "font-size", "font-style", "font-weight", "gap", "justify-content", "letter-spacing",
    "line-height", "margin", "margin-bottom", "margin-left", "margin-right", "margin-top", "max-width",
    "min-width", "object-fit", "padding", "padding-left", "padding-right", "text-align", "text-decoration",
    "text-decoration-line", "text-indent", "text-transform", "vertical-align", "width"};

// Tells whether an attribute may appear on an element in sanitised output. Three names are
// accepted on every element; the rest need a matching pair in the table, so "href" passes on "a"
// but not on "img".
bool attribute_expected(std::string_view element, std::string_view name) {
  // Static because the function runs for each attribute of thousands of documents. The transparent
  // comparator lets equal_range take a string_view without building a string.
  static const std::multimap<std::string, std::string, std::less<>> per_element = {
      {"a", "href"}, {"a", "hreflang"}, {"a", "rel"}, {"bdo", "dir"}, {"blockquote", "cite"},
      {"col", "align"}, {"col", "char"}, {"col", "charoff"}, {"col", "span"}, {"colgroup", "align"},
      {"colgroup", "char"}, {"colgroup", "charoff"}, {"colgroup", "span"}, {"del", "cite"}, {"del", "datetime"},
      {"ins", "cite"}, {"ins", "datetime"}, {"hr", "align"}, {"hr", "size"}, {"hr", "width"}, {"img", "align"},
      {"img", "alt"}, {"img", "height"}, {"img", "src"}, {"img", "width"}, {"ol", "start"}, {"q", "cite"},
      {"table", "align"}, {"table", "char"}, {"table", "charoff"}, {"table", "summary"}, {"tbody", "align"},
      {"tbody", "char"}, {"tbody", "charoff"}, {"thead", "align"}, {"thead", "char"}, {"thead", "charoff"},
      {"tr", "align"}, {"tr", "char"}, {"tr", "charoff"}, {"td", "align"}, {"td", "char"}, {"td", "charoff"},
      {"td", "colspan"}, {"td", "headers"}, {"td", "rowspan"}, {"th", "align"}, {"th", "char"},
      {"th", "charoff"}, {"th", "colspan"}, {"th", "headers"}, {"th", "rowspan"}, {"th", "scope"},
      {"iframe", "src"}, {"iframe", "title"}, {"iframe", "sandbox"}, {"iframe", "allowfullscreen"},
      {"iframe", "referrerpolicy"}, {"iframe", "loading"}};
  if (name == "lang" || name == "title" || name == "style") return true;
  // For "img" the range covers its five entries. An element without entries gives an empty range,
  // for which any_of returns false.
  auto [from, to] = per_element.equal_range(element);
  return std::any_of(from, to, [&](const auto& entry) { return entry.second == name; });
}

// The property names of a style value, split at semicolons outside strings and brackets.
std::vector<std::string> style_properties(std::string_view style) {
  std::vector<std::string> names;
  std::string current;
  char quote = 0;
  int depth = 0;
  // Keeps what stands before the first colon, or the whole piece when there is none. An empty
  // style or a trailing semicolon therefore yields an empty name, which kProperties does not
  // contain, so the caller reports it.
  auto finish = [&] {
    names.push_back(current.substr(0, current.find(':')));
    current.clear();
  };
  for (std::size_t i = 0; i < style.size(); ++i) {
    char c = style[i];
    if (quote) {
      // Skips the escaped character, so that an escaped quote does not end the string and expose a
      // later semicolon as a separator.
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      --depth;
    } else if (c == ';' && depth == 0) {
      // Only a semicolon at depth 0 separates declarations: "color:red;width:calc(1px;2px)" gives
      // "color" and "width". The continue keeps the separator itself out of the next name.
      finish();
      continue;
    }
    current += c;
  }
  // The last declaration has no semicolon after it, so it must be closed here.
  finish();
  return names;
}

// Re-parses sanitised output the way a browser would and checks that nothing but the allowed
// markup comes back.
void expect_only_allowed(const std::string& html) {
  GumboOptions options = kGumboDefaultOptions;
  // Parses the text as the content of a div, which is how a fragment is read, rather than as a
  // whole document with a head and body of its own.
  options.fragment_context = GUMBO_TAG_DIV;
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  ASSERT_NE(output, nullptr);
  // An explicit stack instead of recursion, because the nesting tests pass in thousands of nested
  // elements. Nodes come off last child first, which does not matter as each is judged by itself.
  std::vector<const GumboNode*> stack = {output->root};
  bool root = true;
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    // Must come before the type test below, which skips everything that is not an element,
    // comments included.
    if (node->type == GUMBO_NODE_COMMENT) ADD_FAILURE() << "comment in " << html;
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
    const GumboElement& element = node->v.element;
    for (unsigned i = 0; i < element.children.length; ++i)
      stack.push_back(static_cast<const GumboNode*>(element.children.data[i]));
    // The first node is the html element the parser wraps around the fragment. It is not in
    // kElements and is not part of the output, so it is exempt, but only after its children have
    // been pushed.
    if (std::exchange(root, false)) continue;
    // The namespace is checked apart from the name, since an "a" inside svg shares its name with
    // the allowed HTML element.
    ASSERT_EQ(element.tag_namespace, GUMBO_NAMESPACE_HTML) << html;
    ASSERT_NE(element.tag, GUMBO_TAG_UNKNOWN) << html;
    std::string_view name = gumbo_normalized_tagname(element.tag);
    ASSERT_TRUE(kElements.contains(name)) << name << " in " << html;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
      const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
      std::string_view attribute_name = attribute->name;
      std::string_view value = attribute->value;
      ASSERT_TRUE(attribute_expected(name, attribute_name)) << name << " " << attribute_name << " in " << html;
      if (attribute_name == "style")
        for (const auto& property : style_properties(value)) {
          std::string trimmed(property);
          // Removes leading blanks only. For a name made up of blanks, find_first_not_of returns
          // npos and the erase empties the string, which then fails the lookup.
          trimmed.erase(0, trimmed.find_first_not_of(" \t\n\r\f"));
          EXPECT_TRUE(kProperties.contains(trimmed)) << "property \"" << property << "\" in " << html;
        }
      if (attribute_name == "href" || attribute_name == "src" || attribute_name == "cite") {
        auto url = Url::parse(value);
        // An address that does not parse passes only with an https prefix, because rewriting puts
        // "https:" before anything that starts with "//" without requiring a usable host after it.
        bool allowed = url ? (url->scheme() == "http" || url->scheme() == "https" || url->scheme() == "mailto")
                           : value.starts_with("https://");
        EXPECT_TRUE(allowed) << attribute_name << "=" << value << " in " << html;
        // Frames are held to a stricter rule than links: http and mailto are not enough.
        if (name == "iframe") {
          EXPECT_TRUE(value.starts_with("https://")) << html;
        }
      }
    }
  }
  // Names and values above are views into the parse tree, so it is freed only after the walk, with
  // the same options because these carry the deallocator.
  gumbo_destroy_output(&options, output);
}

TEST(DescriptionSanitiser, HostileInputGivesOnlyAllowedMarkup) {
  // The seeds mix tables, foreign content, raw-text elements, forms and templates, where parsers
  // rearrange markup. The last one gives its length, 26, because the literal contains a zero byte
  // that would otherwise end the string early; it also ends in the middle of a UTF-8 character.
  const std::vector<std::string> seeds = {
      "<p style=\"color:red;position:fixed\" onclick=x>a<b>b</b></p><a href=\"//h/x\">l</a>",
      "<table><tfoot><tr><td style='width:1px'>x</td></tr></tfoot><caption>c</caption></table>",
      "<svg><a xlink:href=\"javascript:x\"><text>t</text></a><style><img src=x onerror=y></style></svg>",
      "<math><mi><b>x</b></mi><mglyph><style><img src=x onerror=y></style></mglyph></math>",
      "<iframe src=\"//www.youtube.com/embed/x\"><script>x</script></iframe><noscript><p>n</p></noscript>",
      "<q cite=\"/x\">q</q><del cite=\"javascript:x\" datetime=\"2020\">d</del><blockquote cite=\"//h/c\">b</blockquote>",
      "<a href=\"/linkout?remoteUrl=https%3A%2F%2Fh%2F\">x</a><img src=\"https://h/i.png\" width=1>",
      "<select><option><b>o</b></option></select><form><input formaction=x></form><template><i>t</i></template>",
      std::string("<p>nul\0byte \xff\xfe bad <b>utf\xc3", 26),
  };
  testing::for_each_hostile_input(seeds, 3000, 32, [](const std::string& input) {
    expect_only_allowed(sanitize_description_html(input));
  });
}

TEST(DescriptionSanitiser, SurvivesDeepNestingAndHugeAttributes) {
  // Stresses depth, element count and attribute size separately. The output is only checked
  // against the allow lists, so these rows do not fix how much of the nesting survives.
  const std::string cases[] = {
      repeat("<div>", 3'000),
      repeat("<b><i>", 3'000),
      repeat("<table><tr><td>", 3'000),
      repeat("<a>", 20'000),
      "<p title=\"" + repeat("x", 200'000) + "\">a</p>",
      "<p style=\"" + repeat("color:red;", 11'000) + "\">a</p>",
      repeat("<p><!--", 20'000),
  };
  for (const auto& input : cases) expect_only_allowed(sanitize_description_html(input));
  // Foreign elements nest without limit; the walk must not recurse through them.
  EXPECT_EQ(sanitize_description_html(repeat("<svg>", 20'000) + "<p>deep"), "deep");
  // Ordinary shallow nesting must come back complete, with the missing end tags added.
  EXPECT_EQ(sanitize_description_html(repeat("<div>", 3)), "<div><div><div></div></div></div>");
}

}  // namespace
}  // namespace tessaline
