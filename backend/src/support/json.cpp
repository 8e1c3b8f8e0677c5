#include "support/json.hpp"
#include "support/json_stream.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_set>
#include <variant>

#include <fmt/format.h>

#include "support/text.hpp"

namespace tessaline::json {

// ------------------------------------------------------------------ messages

std::string float_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Shortest digits that read back to the same value, written without an exponent.
  char buffer[512];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(buffer, end) : fmt::format("{}", value);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) out += fmt::format("\\u{{{:x}}}", c);
        else out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>() ? "true" : "false");
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", float_text(value.get<double>()));
    case Json::value_t::string: return "string " + debug_quote(value.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary: return "byte array";
    case Json::value_t::discarded: return "discarded value";
  }
  return "value";
}

std::string invalid_type(const Json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(value), expected);
}

std::string invalid_value(const Json& value, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe(value), expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

std::string unknown_variant(std::string_view found, const std::vector<std::string_view>& expected) {
  std::string list;
  if (expected.empty()) return fmt::format("unknown variant `{}`, there are no variants", found);
  if (expected.size() == 1) list = fmt::format("`{}`", expected[0]);
  else if (expected.size() == 2) list = fmt::format("`{}` or `{}`", expected[0], expected[1]);
  else {
    list = "one of ";
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (i) list += ", ";
      list += fmt::format("`{}`", expected[i]);
    }
  }
  return fmt::format("unknown variant `{}`, expected {}", found, list);
}

// ------------------------------------------------------------------ parser

namespace {

struct SyntaxError {
  std::string message;
  std::size_t index;  // bytes counted for the position
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

using ObjectVector = std::vector<std::pair<const std::string, Json>>;
static_assert(std::is_base_of_v<ObjectVector, Json::object_t>);

class Parser {
 public:
  Parser(std::string_view text, const ReadOptions& options, detail::Document* document)
      : text_(text), options_(options), document_(document) {}

  Json parse_root() {
    skip_space();
    Json value = parse_value();
    skip_space();
    if (pos_ < text_.size()) throw peek_error("trailing characters");
    return value;
  }

  // A root that is an object with an array member `key`: each element of that array is parsed on
  // its own into `element` (its repeated keys noted in that document) and handed to `take` before
  // the next is parsed; the other members are gathered into `rest`, where `key` holds an empty
  // array. `expect` first gets the number of elements the array seems to hold, and `passed`, when
  // given, the offset after each element taken. False when the text is not of that shape, a
  // member name repeats at the top level or `take` refuses an element; syntax errors throw as
  // parse_root's do.
  bool parse_streamed_root(std::string_view key, Json& rest, detail::Document& element,
                           const std::function<void(std::size_t)>& expect, const std::function<bool()>& take,
                           const std::function<void(std::size_t)>& passed) {
    skip_space();
    if (pos_ >= text_.size() || text_[pos_] != '{') return false;
    enter();
    ++pos_;
    std::vector<std::pair<std::string, Json>> members;
    std::unordered_set<std::string> names;
    bool streamed = false;
    skip_space();
    if (pos_ >= text_.size()) throw error_here("EOF while parsing an object");
    if (text_[pos_] == '}') {
      ++pos_;
    } else {
      while (true) {
        std::size_t after_name = 0;
        std::string name = parse_member_name(after_name);
        if (!names.insert(name).second) return false;
        if (name == key) {
          if (pos_ >= text_.size() || text_[pos_] != '[') return false;
          expect(count_elements());
          if (!parse_streamed_array(element, take, passed)) return false;
          streamed = true;
          members.emplace_back(std::move(name), Json::array());
        } else {
          Json value = parse_value();
          members.emplace_back(std::move(name), std::move(value));
        }
        if (list_ends('}')) break;
      }
    }
    --depth_;
    skip_space();
    if (pos_ < text_.size()) throw peek_error("trailing characters");
    if (!streamed) return false;
    rest = Json::object();
    auto& object = static_cast<ObjectVector&>(rest.get_ref<Json::object_t&>());
    object.reserve(members.size());
    for (auto& [name, value] : members) object.emplace_back(std::move(name), std::move(value));
    return true;
  }

  // Reads over one value of a text that is known to parse; gives its start and end.
  std::pair<std::size_t, std::size_t> span_of(const std::vector<std::variant<std::string, std::size_t>>& path) {
    skip_space();
    for (const auto& step : path) {
      if (const auto* key = std::get_if<std::string>(&step)) {
        // Object: the last member with this key holds the value.
        ++pos_;
        std::size_t found = std::string::npos;
        skip_space();
        if (text_[pos_] == '}') return {pos_, pos_};
        while (true) {
          skip_space();
          std::string name = parse_string();
          skip_space();
          ++pos_;  // ':'
          skip_space();
          if (name == *key) found = pos_;
          skip_value();
          skip_space();
          if (text_[pos_++] == '}') break;
        }
        if (found == std::string::npos) return {pos_, pos_};
        pos_ = found;
      } else {
        std::size_t index = std::get<std::size_t>(step);
        ++pos_;
        for (std::size_t i = 0; i < index; ++i) {
          skip_space();
          skip_value();
          skip_space();
          ++pos_;  // ','
        }
        skip_space();
      }
    }
    std::size_t start = pos_;
    skip_value();
    return {start, pos_};
  }

 private:
  SyntaxError error_here(std::string message) const { return {std::move(message), pos_}; }
  SyntaxError peek_error(std::string message) const {
    return {std::move(message), std::min(text_.size(), pos_ + 1)};
  }

  void skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }

  void skip_value() {
    // Used only on text that parsed; builds nothing for scalars' sake of simplicity.
    std::size_t saved_depth = depth_;
    depth_ = 0;
    detail::Document* saved = document_;
    document_ = nullptr;
    (void)parse_value();
    document_ = saved;
    depth_ = saved_depth;
  }

  Json parse_value() {
    if (pos_ >= text_.size()) throw peek_error("EOF while parsing a value");
    char c = text_[pos_];
    switch (c) {
      case 'n': parse_ident("null"); return nullptr;
      case 't': parse_ident("true"); return true;
      case 'f': parse_ident("false"); return false;
      case '"': return parse_string();
      case '[': return parse_array();
      case '{': return parse_object();
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return parse_number();
        throw peek_error("expected value");
    }
  }

  void parse_ident(std::string_view word) {
    ++pos_;
    for (std::size_t i = 1; i < word.size(); ++i) {
      if (pos_ >= text_.size()) throw error_here("EOF while parsing a value");
      if (text_[pos_++] != word[i]) throw error_here("expected ident");
    }
  }

  Json parse_number() {
    const std::size_t start = pos_;
    bool negative = false;
    if (text_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    if (pos_ >= text_.size()) throw error_here("EOF while parsing a value");
    if (text_[pos_] == '0') {
      ++pos_;
      if (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') throw peek_error("invalid number");
    } else if (text_[pos_] >= '1' && text_[pos_] <= '9') {
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    } else {
      throw peek_error("invalid number");
    }
    bool integral = true;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      integral = false;
      ++pos_;
      std::size_t digits = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      if (pos_ == digits) {
        if (pos_ >= text_.size()) throw error_here("EOF while parsing a value");
        throw peek_error("invalid number");
      }
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      integral = false;
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      std::size_t digits = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      if (pos_ == digits) {
        if (pos_ >= text_.size()) throw error_here("EOF while parsing a value");
        throw peek_error("invalid number");
      }
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    if (integral) {
      // Integers keep their kind; one too large for 64 bits is read as a float.
      if (negative) {
        std::int64_t v = 0;
        auto [ptr, ec] = std::from_chars(first, last, v);
        if (ec == std::errc() && ptr == last) return v;
      } else {
        std::uint64_t v = 0;
        auto [ptr, ec] = std::from_chars(first, last, v);
        if (ec == std::errc() && ptr == last) return v;
      }
    }
    double v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec == std::errc::result_out_of_range) {
      if (scientific_exponent(std::string_view(first, last - first)) < 0) return negative ? -0.0 : 0.0;
      throw error_here("number out of range");
    }
    if (ec != std::errc() || ptr != last) throw error_here("invalid number");
    return v;
  }

  // The power of ten of the lexeme's leading digit, to tell underflow from overflow.
  static long scientific_exponent(std::string_view lexeme) {
    if (!lexeme.empty() && lexeme[0] == '-') lexeme.remove_prefix(1);
    std::size_t e = lexeme.find_first_of("eE");
    long exponent = 0;
    if (e != std::string_view::npos) {
      std::string_view digits = lexeme.substr(e + 1);
      bool neg = !digits.empty() && digits[0] == '-';
      if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
      long value = 0;
      for (char c : digits) value = std::min(value * 10 + (c - '0'), 100000L);
      exponent = neg ? -value : value;
      lexeme = lexeme.substr(0, e);
    }
    std::size_t dot = lexeme.find('.');
    std::string_view integer = lexeme.substr(0, dot);
    std::size_t lead = integer.find_first_not_of('0');
    if (lead != std::string_view::npos) return exponent + static_cast<long>(integer.size() - lead) - 1;
    if (dot == std::string_view::npos) return exponent;
    std::string_view fraction = lexeme.substr(dot + 1);
    std::size_t first = fraction.find_first_not_of('0');
    if (first == std::string_view::npos) return exponent;
    return exponent - static_cast<long>(first) - 1;
  }

  std::uint32_t parse_hex4() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= text_.size()) throw error_here("EOF while parsing a string");
      int d = hex_digit(text_[pos_++]);
      if (d < 0) throw error_here("invalid escape");
      value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return value;
  }

  std::string parse_string() {
    ++pos_;  // opening quote
    std::string out;
    while (true) {
      std::size_t run = pos_;
      while (pos_ < text_.size()) {
        unsigned char c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++pos_;
      }
      out.append(text_.data() + run, pos_ - run);
      if (pos_ >= text_.size()) throw error_here("EOF while parsing a string");
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c < 0x20) {
        ++pos_;
        throw error_here("control character (\\u0000-\\u001F) found while parsing a string");
      }
      if (c >= 0x80) {
        std::size_t length = text::utf8_sequence_length(text_.substr(pos_));
        if (length == 0) {
          ++pos_;
          throw error_here("invalid unicode code point");
        }
        out.append(text_.data() + pos_, length);
        pos_ += length;
        continue;
      }
      // Escape.
      ++pos_;
      if (pos_ >= text_.size()) throw error_here("EOF while parsing a string");
      char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp = parse_hex4();
          if (cp >= 0xDC00 && cp <= 0xDFFF) throw error_here("lone leading surrogate in hex escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
              if (pos_ < text_.size()) ++pos_;
              throw error_here("unexpected end of hex escape");
            }
            pos_ += 2;
            std::uint32_t low = parse_hex4();
            if (low < 0xDC00 || low > 0xDFFF) throw error_here("lone leading surrogate in hex escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, cp);
          break;
        }
        default:
          throw error_here("invalid escape");
      }
    }
  }

  // The array at pos_, as parse_array reads it, but each element handed over and dropped.
  bool parse_streamed_array(detail::Document& element, const std::function<bool()>& take,
                            const std::function<void(std::size_t)>& passed) {
    enter();
    ++pos_;
    skip_space();
    if (pos_ >= text_.size()) throw error_here("EOF while parsing a list");
    if (text_[pos_] == ']') {
      ++pos_;
      --depth_;
      return true;
    }
    detail::Document* const saved = document_;
    while (true) {
      skip_space();
      element.repeats.clear();
      document_ = &element;
      element.root = parse_value();
      document_ = saved;
      if (!take()) return false;
      element.root = nullptr;
      if (passed) passed(pos_);
      if (list_ends(']')) break;
    }
    --depth_;
    return true;
  }

  // How many elements the array at pos_ seems to hold, from its commas outside strings and
  // nested values; a hint for reserving, exact only for text that parses.
  std::size_t count_elements() const {
    std::size_t depth = 0, commas = 0;
    bool in_string = false, any = false;
    for (std::size_t at = pos_; at < text_.size(); ++at) {
      const char c = text_[at];
      if (in_string) {
        if (c == '\\') ++at;
        else if (c == '"') in_string = false;
        continue;
      }
      if (c == '"') {
        in_string = true;
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if (c == ']' || c == '}') {
        if (--depth == 0) break;
      } else if (c == ',' && depth == 1) {
        ++commas;
      }
      if (depth >= 1 && at > pos_ && !is_space(c)) any = true;
    }
    return any ? commas + 1 : 0;
  }

  void enter() {
    if (++depth_ >= options_.depth_limit) throw peek_error("recursion limit exceeded");
  }

  // The name of the member at pos_ and where it ends; leaves pos_ at the member's value.
  std::string parse_member_name(std::size_t& after_name) {
    skip_space();
    if (pos_ >= text_.size()) throw error_here("EOF while parsing an object");
    if (text_[pos_] != '"') throw peek_error("key must be a string");
    std::string name = parse_string();
    after_name = pos_;
    skip_space();
    if (pos_ >= text_.size()) throw error_here("EOF while parsing an object");
    if (text_[pos_] != ':') throw peek_error("expected `:`");
    ++pos_;
    skip_space();
    return name;
  }

  // After a member or an element: true when `close` ends the object or list (it is taken),
  // false after the comma before the next one.
  bool list_ends(char close) {
    const bool object = close == '}';
    skip_space();
    if (pos_ >= text_.size()) throw error_here(object ? "EOF while parsing an object" : "EOF while parsing a list");
    const char c = text_[pos_];
    if (c == close) {
      ++pos_;
      return true;
    }
    if (c != ',') throw peek_error(object ? "expected `,` or `}`" : "expected `,` or `]`");
    ++pos_;
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == close) throw peek_error("trailing comma");
    return false;
  }

  Json parse_array() {
    enter();
    ++pos_;
    Json result = Json::array();
    auto& items = result.get_ref<Json::array_t&>();
    skip_space();
    if (pos_ >= text_.size()) throw error_here("EOF while parsing a list");
    if (text_[pos_] == ']') {
      ++pos_;
      --depth_;
      return result;
    }
    while (true) {
      skip_space();
      items.push_back(parse_value());
      if (list_ends(']')) break;
    }
    --depth_;
    return result;
  }

  Json parse_object() {
    enter();
    ++pos_;
    Json result = Json::object();
    // Members gather here first: growing the object's own list would copy its values (its keys
    // are const), and the repeats found inside nested objects are keyed by where those live.
    std::vector<std::pair<std::string, Json>> members;
    // Large objects get an index so that repeated keys are found without quadratic work.
    std::unordered_map<std::string, std::size_t> index;
    skip_space();
    if (pos_ >= text_.size()) throw error_here("EOF while parsing an object");
    if (text_[pos_] == '}') {
      ++pos_;
      --depth_;
      return result;
    }
    while (true) {
      std::size_t after_key = 0;
      std::string key = parse_member_name(after_key);
      Json value = parse_value();

      std::size_t existing = std::string::npos;
      if (members.size() < 16) {
        for (std::size_t i = 0; i < members.size(); ++i)
          if (members[i].first == key) {
            existing = i;
            break;
          }
      } else {
        if (index.empty())
          for (std::size_t i = 0; i < members.size(); ++i) index.emplace(members[i].first, i);
        if (auto it = index.find(key); it != index.end()) existing = it->second;
      }
      if (existing != std::string::npos) {
        if (document_ && options_.duplicates == Duplicates::reject)
          document_->repeats[&result.get_ref<Json::object_t&>()].push_back({key, after_key});
        members[existing].second = std::move(value);
      } else {
        if (!index.empty()) index.emplace(key, members.size());
        members.emplace_back(std::move(key), std::move(value));
      }

      if (list_ends('}')) break;
    }
    auto& object = static_cast<ObjectVector&>(result.get_ref<Json::object_t&>());
    object.reserve(members.size());
    for (auto& [key, value] : members) object.emplace_back(std::move(key), std::move(value));
    --depth_;
    return result;
  }

  std::string_view text_;
  ReadOptions options_;
  detail::Document* document_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
};

// Line and column of the bytes counted so far: the column counts the bytes of its line.
std::string position_text(std::string_view text, std::size_t index) {
  index = std::min(index, text.size());
  std::size_t start_of_line = 0;
  std::size_t line = 1;
  for (std::size_t i = 0; i < index; ++i)
    if (text[i] == '\n') {
      ++line;
      start_of_line = i + 1;
    }
  return fmt::format(" at line {} column {}", line, index - start_of_line);
}

using Path = std::vector<std::variant<std::string, std::size_t>>;

bool find_path(const Json& node, const Json* target, Path& path) {
  if (&node == target) return true;
  if (node.is_object()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      path.emplace_back(it.key());
      if (find_path(it.value(), target, path)) return true;
      path.pop_back();
    }
  } else if (node.is_array()) {
    for (std::size_t i = 0; i < node.size(); ++i) {
      path.emplace_back(i);
      if (find_path(node[i], target, path)) return true;
      path.pop_back();
    }
  }
  return false;
}

struct DecodeState {
  const detail::Document* document = nullptr;
  std::string error;
  const Json* site = nullptr;
  detail::At where = detail::At::end;
  std::optional<std::size_t> offset;
};

thread_local DecodeState* g_state = nullptr;

}  // namespace

namespace detail {

bool tracking() { return g_state != nullptr; }

void note_failure(const Json& at, const std::string& error, At where) {
  if (!g_state || g_state->error == error) return;
  g_state->error = error;
  g_state->site = &at;
  g_state->where = where;
  g_state->offset.reset();
}

void note_failure_offset(std::size_t offset, const std::string& error) {
  if (!g_state || g_state->error == error) return;
  g_state->error = error;
  g_state->site = nullptr;
  g_state->offset = offset;
}

std::optional<std::size_t> repeated_key(const Json& object, std::string_view key) {
  if (!g_state || !object.is_object()) return std::nullopt;
  auto found = g_state->document->repeats.find(&object.get_ref<const Json::object_t&>());
  if (found == g_state->document->repeats.end()) return std::nullopt;
  for (const auto& repeat : found->second)
    if (repeat.key == key) return repeat.offset;
  return std::nullopt;
}

bool any_repeats() { return g_state && !g_state->document->repeats.empty(); }

Result<Document> parse_document(std::string_view text, const ReadOptions& options) {
  Document document;
  document.text = text;
  try {
    Parser parser(text, options, &document);
    document.root = parser.parse_root();
  } catch (const SyntaxError& e) {
    return fail(e.message + position_text(text, e.index));
  }
  return document;
}

DecodeScope::DecodeScope(const Document& document) : previous_(g_state) {
  g_state = new DecodeState{.document = &document};
}

DecodeScope::~DecodeScope() {
  delete g_state;
  g_state = static_cast<DecodeState*>(previous_);
}

std::string DecodeScope::locate(const std::string& error) const {
  const DecodeState& state = *g_state;
  const Document& document = *state.document;
  std::size_t index = document.text.size();
  if (state.error == error && state.offset) {
    index = *state.offset;
  } else {
    const Json* site = state.error == error && state.site ? state.site : &document.root;
    At where = state.error == error ? state.where : At::end;
    Path path;
    if (find_path(document.root, site, path)) {
      Parser scanner(document.text, ReadOptions{.depth_limit = std::numeric_limits<std::size_t>::max()}, nullptr);
      auto [start, end] = scanner.span_of(path);
      switch (where) {
        case At::end: index = end; break;
        case At::open: index = start + 1; break;
        case At::close: index = end > start ? end - 1 : end; break;
      }
    }
  }
  return error + position_text(document.text, index);
}

std::optional<Json> stream_array_member(std::string_view text, const ReadOptions& options, std::string_view key,
                                        const std::function<void(std::size_t)>& expect,
                                        const std::function<bool(const Document& element)>& take,
                                        const std::function<void(std::size_t)>& passed) {
  Document element;
  element.text = text;
  Json rest;
  try {
    Parser parser(text, options, nullptr);
    if (!parser.parse_streamed_root(key, rest, element, expect, [&] { return take(element); }, passed))
      return std::nullopt;
  } catch (const SyntaxError&) {
    return std::nullopt;
  }
  return rest;
}

}  // namespace detail

Result<Json> parse_text(std::string_view text, const ReadOptions& options) {
  try {
    Parser parser(text, options, nullptr);
    return parser.parse_root();
  } catch (const SyntaxError& e) {
    return fail(e.message + position_text(text, e.index));
  }
}

Result<Json> parse_text(std::string_view text, std::size_t depth_limit) {
  return parse_text(text, ReadOptions{.duplicates = Duplicates::last_wins, .depth_limit = depth_limit});
}

// ------------------------------------------------------------------ writer

namespace {

// Shortest round-trip digits; plain notation from 1e-5 up to below 1e16, else d.ddde±x.
void write_float(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view sci(buffer, ec == std::errc() ? end - buffer : 0);
  if (sci.empty()) {
    out += "0.0";
    return;
  }
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  const int length = static_cast<int>(digits.size());
  const int kk = exponent + 1;  // position of the decimal point after the first kk digits
  if (length <= kk && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(kk - length), '0');
    out += ".0";
  } else if (0 < kk && kk <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (-5 < kk && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
}

void append_quoted_text(std::string& out, std::string_view text, InvalidUtf8 invalid) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain ASCII goes over in one run.
    std::size_t run = i;
    while (run < text.size()) {
      const unsigned char p = static_cast<unsigned char>(text[run]);
      if (p < 0x20 || p >= 0x80 || p == '"' || p == '\\') break;
      ++run;
    }
    if (run > i) {
      out.append(text.data() + i, run - i);
      i = run;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 && invalid == InvalidUtf8::replace) {
      std::size_t length = text::utf8_sequence_length(text.substr(i));
      if (length == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD for each byte that starts no valid sequence
        ++i;
      } else {
        out.append(text.data() + i, length);
        i += length;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

void write_string(std::string& out, std::string_view text) { append_quoted(out, text, InvalidUtf8::replace); }

class Writer {
 public:
  Writer(Layout layout, KeyOrder order) : indented_(layout == Layout::indented), sorted_(order == KeyOrder::sorted) {}

  void value(std::string& out, const Json& v, int level) {
    switch (v.type()) {
      case Json::value_t::null: out += "null"; break;
      case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
      case Json::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
      case Json::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
      case Json::value_t::number_float: write_float(out, v.get<double>()); break;
      case Json::value_t::string: write_string(out, v.get_ref<const std::string&>()); break;
      case Json::value_t::array: array(out, v, level); break;
      case Json::value_t::object: object(out, v, level); break;
      case Json::value_t::binary:
      case Json::value_t::discarded: out += "null"; break;
    }
  }

 private:
  void newline(std::string& out, int level) {
    out += '\n';
    out.append(static_cast<std::size_t>(level) * 2, ' ');
  }

  void array(std::string& out, const Json& v, int level) {
    if (v.empty()) {
      out += "[]";
      return;
    }
    out += '[';
    bool first = true;
    for (const auto& item : v) {
      if (!first) out += ',';
      first = false;
      if (indented_) newline(out, level + 1);
      value(out, item, level + 1);
    }
    if (indented_) newline(out, level);
    out += ']';
  }

  void object(std::string& out, const Json& v, int level) {
    if (v.empty()) {
      out += "{}";
      return;
    }
    std::vector<std::pair<const std::string*, const Json*>> members;
    members.reserve(v.size());
    for (auto it = v.begin(); it != v.end(); ++it) members.emplace_back(&it.key(), &it.value());
    if (sorted_)
      std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    out += '{';
    bool first = true;
    for (const auto& [key, item] : members) {
      if (!first) out += ',';
      first = false;
      if (indented_) newline(out, level + 1);
      write_string(out, *key);
      out += indented_ ? ": " : ":";
      value(out, *item, level + 1);
    }
    if (indented_) newline(out, level);
    out += '}';
  }

  bool indented_;
  bool sorted_;
};

}  // namespace

void append_quoted(std::string& out, std::string_view text, InvalidUtf8 invalid) {
  append_quoted_text(out, text, invalid);
}

std::string write(const Json& value, Layout layout, KeyOrder order) {
  std::string out;
  Writer(layout, order).value(out, value, 0);
  return out;
}

std::string to_compact(const Json& value) { return write(value, Layout::compact); }
std::string to_indented(const Json& value) { return write(value, Layout::indented); }

const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> text_member(const Json& object, std::string_view key) {
  const std::string* text = text_ref(object, key);
  if (text == nullptr) return std::nullopt;
  return *text;
}

const std::string* text_ref(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_string()) return nullptr;
  return &value->get_ref<const std::string&>();
}

}  // namespace tessaline::json
