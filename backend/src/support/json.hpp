#pragma once

// JSON values and the primitive readers shared by every record and command argument.
// Error texts follow the reader messages the interface and the state files expect:
// "invalid type: {found}, expected {expected}", "invalid value: ...", "missing field `x`".

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.hpp"

namespace tessaline {

using Json = nlohmann::ordered_json;

namespace json {

// How a found value is named in reader messages: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe(const Json& value);
std::string invalid_type(const Json& value, std::string_view expected);
std::string invalid_value(const Json& value, std::string_view expected);
// A float as the messages show it: shortest round-trip digits, always with a decimal point.
std::string float_text(double value);
// A text quoted and escaped the way the messages show it.
std::string debug_quote(std::string_view text);

template <class T>
struct Decoder;  // specialised per type: static Result<T> decode(const Json&)

template <class T>
Result<T> decode(const Json& value) {
  return Decoder<T>::decode(value);
}

template <>
struct Decoder<Json> {
  static Result<Json> decode(const Json& value) { return value; }
};

template <>
struct Decoder<std::string> {
  static Result<std::string> decode(const Json& value) {
    if (!value.is_string()) return fail(invalid_type(value, "a string"));
    return value.get<std::string>();
  }
};

template <>
struct Decoder<bool> {
  static Result<bool> decode(const Json& value) {
    if (!value.is_boolean()) return fail(invalid_type(value, "a boolean"));
    return value.get<bool>();
  }
};

template <class T>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
  else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
  else if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
  else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
  else return "i64";
}

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Decoder<T> {
  static Result<T> decode(const Json& value) {
    constexpr auto name = integer_name<T>();
    if (value.is_number_unsigned()) {
      auto v = value.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        return fail(invalid_value(value, name));
      return static_cast<T>(v);
    }
    if (value.is_number_integer()) {
      auto v = value.get<std::int64_t>();
      if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
        return fail(invalid_value(value, name));
      return static_cast<T>(v);
    }
    return fail(invalid_type(value, name));
  }
};

template <>
struct Decoder<double> {
  static Result<double> decode(const Json& value) {
    if (!value.is_number()) return fail(invalid_type(value, "f64"));
    return value.get<double>();
  }
};

template <class T>
struct Decoder<std::optional<T>> {
  static Result<std::optional<T>> decode(const Json& value) {
    if (value.is_null()) return std::optional<T>{};
    auto inner = Decoder<T>::decode(value);
    if (!inner) return fail(inner.error());
    return std::optional<T>(std::move(*inner));
  }
};

template <class T>
struct Decoder<std::vector<T>> {
  static Result<std::vector<T>> decode(const Json& value) {
    if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
    std::vector<T> out;
    out.reserve(value.size());
    for (const auto& element : value) {
      auto item = Decoder<T>::decode(element);
      if (!item) return fail(item.error());
      out.push_back(std::move(*item));
    }
    return out;
  }
};

template <class T>
struct Decoder<std::map<std::string, T>> {
  static Result<std::map<std::string, T>> decode(const Json& value) {
    if (!value.is_object()) return fail(invalid_type(value, "a map"));
    std::map<std::string, T> out;
    for (auto it = value.begin(); it != value.end(); ++it) {
      auto item = Decoder<T>::decode(it.value());
      if (!item) return fail(item.error());
      out[it.key()] = std::move(*item);  // a repeated key: the last value counts
    }
    return out;
  }
};

}  // namespace json
}  // namespace tessaline

namespace tessaline::json {

// Compact form (no white space); invalid UTF-8 in texts is replaced rather than thrown on.
std::string to_compact(const Json& value);

// Parses a JSON text as received from a peer or the page: nesting deeper than max_depth
// and malformed text are errors, never a crash.
Result<Json> parse_text(std::string_view text, std::size_t max_depth = 128);

}  // namespace tessaline::json
