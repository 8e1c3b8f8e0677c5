#include "packs/sanitize.hpp"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "support/encoding.hpp"
#include "support/text.hpp"
#include "support/url.hpp"

namespace tessaline {
namespace {

// ------------------------------------------------------------------ configuration

constexpr std::array<std::string_view, 76> kAllowedElements = {
    "a",       "abbr",     "acronym", "area",   "article", "aside",   "b",      "bdi",    "bdo",
    "blockquote", "br",    "caption", "center", "cite",    "code",    "col",    "colgroup", "data",
    "dd",      "del",      "details", "dfn",    "div",     "dl",      "dt",     "em",     "figcaption",
    "figure",  "footer",   "h1",      "h2",     "h3",      "h4",      "h5",     "h6",     "header",
    "hgroup",  "hr",       "i",       "img",    "ins",     "kbd",     "li",     "map",    "mark",
    "nav",     "ol",       "p",       "pre",    "q",       "rp",      "rt",     "rtc",    "ruby",
    "s",       "samp",     "small",   "span",   "strike",  "strong",  "sub",    "summary", "sup",
    "table",   "tbody",    "td",      "th",     "thead",   "time",    "tr",     "tt",     "u",
    "ul",      "var",      "wbr",     "iframe"};

// Removed together with everything inside them; every other unknown element is unwrapped.
constexpr std::array<std::string_view, 2> kRemovedWithContent = {"script", "style"};

constexpr std::array<std::string_view, 3> kGlobalAttributes = {"lang", "title", "style"};

struct ElementAttributes {
  std::string_view element;
  std::vector<std::string_view> attributes;
};

const std::vector<ElementAttributes>& element_attributes() {
  static const std::vector<ElementAttributes> table = {
      {"a", {"href", "hreflang"}},
      {"bdo", {"dir"}},
      {"blockquote", {"cite"}},
      {"col", {"align", "char", "charoff", "span"}},
      {"colgroup", {"align", "char", "charoff", "span"}},
      {"del", {"cite", "datetime"}},
      {"ins", {"cite", "datetime"}},
      {"hr", {"align", "size", "width"}},
      {"img", {"align", "alt", "height", "src", "width"}},
      {"ol", {"start"}},
      {"q", {"cite"}},
      {"table", {"align", "char", "charoff", "summary"}},
      {"tbody", {"align", "char", "charoff"}},
      {"tfoot", {"align", "char", "charoff"}},
      {"thead", {"align", "char", "charoff"}},
      {"tr", {"align", "char", "charoff"}},
      {"td", {"align", "char", "charoff", "colspan", "headers", "rowspan"}},
      {"th", {"align", "char", "charoff", "colspan", "headers", "rowspan", "scope"}},
      {"iframe", {"src", "title"}},
  };
  return table;
}

// Set on every iframe, in this order, replacing whatever the description gave.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kIframeAttributes = {{
    {"sandbox", "allow-scripts allow-same-origin allow-presentation allow-popups allow-popups-to-escape-sandbox"},
    {"allowfullscreen", ""},
    {"referrerpolicy", "strict-origin-when-cross-origin"},
    {"loading", "lazy"},
}};

constexpr std::string_view kLinkRelation = "noopener noreferrer";

constexpr std::array<std::string_view, 3> kUrlSchemes = {"http", "https", "mailto"};

constexpr std::array<std::string_view, 46> kStyleProperties = {
    "align-items",     "aspect-ratio",     "background-color", "border",          "border-bottom",
    "border-collapse", "border-color",     "border-left",      "border-radius",   "border-right",
    "border-spacing",  "border-style",     "border-top",       "border-width",    "color",
    "display",         "flex",             "flex-direction",   "flex-wrap",       "float",
    "font-family",     "font-size",        "font-style",       "font-weight",     "gap",
    "justify-content", "letter-spacing",   "line-height",      "margin",          "margin-bottom",
    "margin-left",     "margin-right",     "margin-top",       "max-width",       "min-width",
    "object-fit",      "padding",          "padding-left",     "padding-right",   "text-align",
    "text-decoration", "text-decoration-line", "text-indent",  "text-transform",  "vertical-align",
    "width"};

// Elements without content or end tag, among the allowed ones.
constexpr std::array<std::string_view, 6> kVoidElements = {"area", "br", "col", "hr", "img", "wbr"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool attribute_allowed(std::string_view element, std::string_view attribute) {
  if (listed(kGlobalAttributes, attribute)) return true;
  for (const auto& entry : element_attributes())
    if (entry.element == element)
      return std::find(entry.attributes.begin(), entry.attributes.end(), attribute) != entry.attributes.end();
  return false;
}

// The attributes whose value is an address (cite included: it names a source like href).
bool is_url_attribute(std::string_view element, std::string_view attribute) {
  if (attribute == "cite") return true;
  if (attribute == "href" || attribute == "xlink:href")
    return element != "set" && element != "animate" && element != "animateColor" && element != "animateMotion" &&
           element != "animateTransform";
  if (attribute == "src") return true;
  return (element == "a" && attribute == "ping") || (element == "form" && attribute == "action") ||
         ((element == "button" || element == "input") && attribute == "formaction") ||
         (element == "object" && attribute == "data") || (element == "video" && attribute == "poster");
}

// ------------------------------------------------------------------ style attributes

bool css_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trim_css(std::string_view s) {
  while (!s.empty() && css_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && css_space(s.back())) s.remove_suffix(1);
  return s;
}

// One declaration as the splitter left it; `whole` is false when a string, comment or bracket
// was left open (the browser would read on past it, so it is dropped).
void keep_declaration(std::string_view declaration, bool whole, std::string& out) {
  if (!whole) return;
  std::size_t colon = declaration.find(':');
  if (colon == std::string_view::npos) return;
  std::string name = text::ascii_lower(trim_css(declaration.substr(0, colon)));
  std::string_view value = trim_css(declaration.substr(colon + 1));
  if (value.empty() || !listed(kStyleProperties, name)) return;
  if (!out.empty()) out += ';';
  out += name;
  out += ':';
  out += value;
}

// Keeps the allowed declarations of a style attribute. Splits only at semicolons outside
// strings, comments and brackets, so that no kept piece can run into the next one.
std::string filter_style(std::string_view css) {
  std::string out;
  std::string declaration;
  std::vector<char> closers;  // brackets still open
  char quote = 0;
  bool whole = true;
  for (std::size_t i = 0; i < css.size(); ++i) {
    char c = css[i];
    if (quote) {
      declaration += c;
      if (c == '\\' && i + 1 < css.size()) {
        declaration += css[++i];
      } else if (c == quote) {
        quote = 0;
      } else if (c == '\n' || c == '\r' || c == '\f') {
        whole = false;  // a bad string
      }
      continue;
    }
    if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
      std::size_t end = css.find("*/", i + 2);
      if (end == std::string_view::npos) {
        whole = false;
        break;
      }
      declaration += ' ';
      i = end + 1;
      continue;
    }
    switch (c) {
      case '"':
      case '\'':
        quote = c;
        declaration += c;
        break;
      case '\\':
        declaration += c;
        if (i + 1 < css.size()) declaration += css[++i];
        break;
      case '(': closers.push_back(')'); declaration += c; break;
      case '[': closers.push_back(']'); declaration += c; break;
      case '{': closers.push_back('}'); declaration += c; break;
      case ')':
      case ']':
      case '}':
        if (closers.empty() || closers.back() != c) whole = false;
        else closers.pop_back();
        declaration += c;
        break;
      case ';':
        if (closers.empty()) {
          keep_declaration(declaration, whole, out);
          declaration.clear();
          whole = true;
        } else {
          declaration += c;
        }
        break;
      default:
        declaration += c;
    }
  }
  keep_declaration(declaration, whole && quote == 0 && closers.empty(), out);
  return out;
}

// ------------------------------------------------------------------ serialising

void append_escaped_text(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
          out += "&nbsp;";
          ++i;
        } else {
          out += c;
        }
    }
  }
}

void append_escaped_attribute(std::string& out, std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        if (c == '\xC2' && i + 1 < value.size() && value[i + 1] == '\xA0') {
          out += "&nbsp;";
          ++i;
        } else {
          out += c;
        }
    }
  }
}

void append_attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  append_escaped_attribute(out, value);
  out += '"';
}

// The value an allowed attribute keeps, or nothing when it goes.
std::optional<std::string> clean_attribute(std::string_view element, std::string_view name, std::string value) {
  AttributeDecision decision = filter_iframe_src(element, name, value);
  if (decision.kind == AttributeDecision::Kind::drop) return std::nullopt;
  if (decision.kind == AttributeDecision::Kind::replace) value = std::move(decision.value);

  if (name == "style") {
    value = filter_style(value);
    if (value.empty()) return std::nullopt;
  }

  if (is_url_attribute(element, name)) {
    auto url = Url::parse(value);
    if (url) {
      if (!listed(kUrlSchemes, url->scheme())) return std::nullopt;
    } else if (url.error() == "relative URL without a base") {
      auto rewritten = rewrite_description_link(value);
      if (!rewritten) return std::nullopt;
      value = std::move(*rewritten);
    } else {
      return std::nullopt;
    }
  }
  return value;
}

// The lower-case name of an HTML element, or "" for other namespaces and unknown tags (neither
// is ever allowed).
std::string_view html_element_name(const GumboElement& element) {
  if (element.tag_namespace != GUMBO_NAMESPACE_HTML || element.tag == GUMBO_TAG_UNKNOWN ||
      element.tag == GUMBO_TAG_LAST)
    return {};
  return gumbo_normalized_tagname(element.tag);
}

// Known in any namespace: an SVG script goes too.
bool removed_with_content(const GumboElement& element) {
  return element.tag != GUMBO_TAG_UNKNOWN && element.tag != GUMBO_TAG_LAST &&
         listed(kRemovedWithContent, gumbo_normalized_tagname(element.tag));
}

void append_start_tag(std::string& out, std::string_view name, const GumboElement& element) {
  out += '<';
  out += name;
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
    std::string_view attribute_name = attribute->name;
    if (!attribute_allowed(name, attribute_name)) continue;
    if (auto value = clean_attribute(name, attribute_name, attribute->value))
      append_attribute(out, attribute_name, *value);
  }
  if (name == "iframe")
    for (const auto& [forced, value] : kIframeAttributes) append_attribute(out, forced, value);
  if (name == "a") append_attribute(out, "rel", kLinkRelation);
  out += '>';
}

// Walks the parsed fragment without recursion (descriptions may nest deeply), writing allowed
// elements with their cleaned attributes and the text of everything else.
std::string serialise_clean(const GumboNode* root) {
  struct Frame {
    const GumboVector* children;
    unsigned next;
    std::string_view end_tag;  // empty for an unwrapped element
  };
  std::string out;
  std::vector<Frame> stack;
  stack.push_back({&root->v.element.children, 0, {}});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next >= frame.children->length) {
      if (!frame.end_tag.empty()) {
        out += "</";
        out += frame.end_tag;
        out += '>';
      }
      stack.pop_back();
      continue;
    }
    const auto* node = static_cast<const GumboNode*>(frame.children->data[frame.next++]);
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        append_escaped_text(out, node->v.text.text ? std::string_view(node->v.text.text) : std::string_view());
        break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboElement& element = node->v.element;
        if (removed_with_content(element)) break;
        std::string_view name = html_element_name(element);
        if (name.empty() || !listed(kAllowedElements, name)) {
          stack.push_back({&element.children, 0, {}});
          break;
        }
        append_start_tag(out, name, element);
        if (listed(kVoidElements, name)) break;
        // A frame's content is never shown; dropping it keeps raw text out of the output.
        if (name == "iframe") {
          out += "</iframe>";
          break;
        }
        stack.push_back({&element.children, 0, name});
        break;
      }
      default:  // comments (and a document node, which a fragment never holds)
        break;
    }
  }
  return out;
}

// The first `limit` characters of valid UTF-8 text.
std::string_view first_characters(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count++ == limit) return text.substr(0, i);
  }
  return text;
}

}  // namespace

std::string sanitize_description_html(std::string_view html) {
  if (html.empty()) return {};
  std::string repaired;
  if (!text::is_valid_utf8(html)) repaired = text::to_valid_utf8(html);
  const std::string_view input = first_characters(repaired.empty() ? html : repaired, kDescriptionCharacterLimit);

  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_DIV;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;  // errors are of no use here; recording them only costs memory
  GumboOutput* output = gumbo_parse_with_options(&options, input.data(), input.size());
  if (output == nullptr) return {};
  std::string cleaned;
  if (output->root != nullptr && output->root->type == GUMBO_NODE_ELEMENT) cleaned = serialise_clean(output->root);
  gumbo_destroy_output(&options, output);
  return cleaned;
}

std::optional<std::string> rewrite_description_link(std::string_view value) {
  if (value.size() < 2) return std::nullopt;
  if (value.starts_with("//")) return "https://" + std::string(value.substr(2));
  constexpr std::string_view kLinkOut = "/linkout?";
  if (!value.starts_with(kLinkOut)) return std::nullopt;

  std::optional<std::string> target;
  for (auto& [name, pair_value] : encoding::form_decode_pairs(value.substr(kLinkOut.size()))) {
    if (name == "remoteUrl") {
      target = std::move(pair_value);
      break;
    }
  }
  if (!target) return std::nullopt;
  if (auto url = is_http_url(*target)) return url->href();
  // Some links carry their target encoded twice.
  std::string_view once = *target;
  once = once.substr(0, once.find('&'));
  if (auto url = is_http_url(encoding::percent_decode_text(once))) return url->href();
  return std::nullopt;
}

}  // namespace tessaline
