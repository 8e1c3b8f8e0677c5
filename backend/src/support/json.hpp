#pragma once

// JSON values, the record codec and the text reader and writers.
//
// Reading: `read_text<T>(text)` parses a whole UTF-8 text with our own strict parser and decodes
// it into T; `decode<T>(value)` decodes an already parsed value (command arguments). Error texts
// are the reader messages that the interface and the state files expect: "invalid type: {found},
// expected {expected}", "invalid value: ...", "invalid length ...", "missing field `x`",
// "duplicate field `x`", "unknown variant `x`, expected ..."; a text read adds
// " at line L column C".
//
// Records are declared once, field by field, next to their type:
//
//   const json::Record<Foo>& json_record(json::Tag<Foo>) {
//     static const auto record = json::Record<Foo>("Foo")
//                                    .required("id", &Foo::id)
//                                    .defaulted("count", &Foo::count)
//                                    .optional("note", &Foo::note, json::Absent::null);
//     return record;
//   }
//
// after which Foo, std::vector<Foo>, std::optional<Foo> ... decode and encode everywhere.
// Enumerations declare their texts the same way with `json_enum(json::Tag<E>)`.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.hpp"

// The JSON value's members are compiled once, in json_instances.cpp, and linked from the core
// everywhere else: generating them anew in each source that uses a value took a sixth of the
// core's compile time. Member templates (constructors from string literals and the like) still
// compile where they are used.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template class nlohmann::ordered_map<std::string, nlohmann::ordered_json>;
extern template class std::vector<nlohmann::ordered_json>;
extern template class nlohmann::detail::serializer<nlohmann::ordered_json>;
extern template class nlohmann::detail::iter_impl<const nlohmann::ordered_json>;
extern template class nlohmann::detail::json_ref<nlohmann::ordered_json>;

namespace tessaline {

using Json = nlohmann::ordered_json;

namespace json {

// ------------------------------------------------------------------ messages

// How a found value is named in reader messages: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
// An object's member, or null when the value is no object or has no such member.
const Json* member(const Json& object, std::string_view key);
// An object's member when it is a string; nothing when it is missing or of another type.
std::optional<std::string> text_member(const Json& object, std::string_view key);
// The same, without a copy: null when missing or not a string.
const std::string* text_ref(const Json& object, std::string_view key);

std::string describe(const Json& value);
std::string invalid_type(const Json& value, std::string_view expected);
std::string invalid_value(const Json& value, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
// "unknown variant `x`, expected `a` or `b`" / "... expected one of `a`, `b`, `c`".
std::string unknown_variant(std::string_view found, const std::vector<std::string_view>& expected);
// A float as the messages show it: shortest round-trip digits, always with a decimal point.
std::string float_text(double value);
// A text quoted and escaped the way the messages show it.
std::string debug_quote(std::string_view text);

// ------------------------------------------------------------------ failure positions

namespace detail {

// Where a failure sits inside its value, for the position of a text read.
enum class At { end, open, close };

// Whether a text read is being decoded on this thread. Outside one, the notes below do nothing.
bool tracking();
// Remembers the value that a failure is about; the innermost note of a failure wins.
void note_failure(const Json& at, const std::string& error, At where = At::end);
void note_failure_offset(std::size_t offset, const std::string& error);
// The offset of a repeat of `key` inside `object`, when the current text read found one.
std::optional<std::size_t> repeated_key(const Json& object, std::string_view key);
bool any_repeats();

}  // namespace detail

// The value does not have the expected JSON type: the error text, noted for its position.
inline std::unexpected<std::string> type_mismatch(const Json& value, std::string_view expected) {
  std::string text = invalid_type(value, expected);
  if (detail::tracking())
    detail::note_failure(value, text, value.is_structured() ? detail::At::open : detail::At::end);
  return fail(std::move(text));
}

inline std::unexpected<std::string> value_mismatch(const Json& value, std::string_view expected) {
  std::string text = invalid_value(value, expected);
  if (detail::tracking()) detail::note_failure(value, text, detail::At::end);
  return fail(std::move(text));
}

// A failure of a nested value, passed on by the container that holds it.
inline std::unexpected<std::string> nested_failure(const Json& child, std::string error) {
  if (detail::tracking()) detail::note_failure(child, error, detail::At::end);
  return fail(std::move(error));
}

// ------------------------------------------------------------------ decoders and encoders

// Names the type for argument-dependent look-up of `json_record` and `json_enum`.
template <class T>
struct Tag {};

template <class T>
struct Decoder;  // specialised per type: static Result<T> decode(const Json&)
template <class T>
struct Encoder;  // specialised per type: static Json encode(const T&)

template <class T>
Result<T> decode(const Json& value) {
  return Decoder<T>::decode(value);
}

template <class T>
Json encode(const T& value) {
  return Encoder<T>::encode(value);
}

template <>
struct Decoder<Json> {
  static Result<Json> decode(const Json& value) { return value; }
};
template <>
struct Encoder<Json> {
  static Json encode(const Json& value) { return value; }
};

template <>
struct Decoder<std::string> {
  static Result<std::string> decode(const Json& value) {
    if (!value.is_string()) return type_mismatch(value, "a string");
    return value.get<std::string>();
  }
};
template <>
struct Encoder<std::string> {
  static Json encode(const std::string& value) { return value; }
};

template <>
struct Decoder<bool> {
  static Result<bool> decode(const Json& value) {
    if (!value.is_boolean()) return type_mismatch(value, "a boolean");
    return value.get<bool>();
  }
};
template <>
struct Encoder<bool> {
  static Json encode(bool value) { return value; }
};

template <class T>
constexpr std::string_view integer_name() {
  constexpr bool is_signed = std::is_signed_v<T>;
  if constexpr (sizeof(T) == 1) return is_signed ? "i8" : "u8";
  else if constexpr (sizeof(T) == 2) return is_signed ? "i16" : "u16";
  else if constexpr (sizeof(T) == 4) return is_signed ? "i32" : "u32";
  else return is_signed ? "i64" : "u64";
}

template <class T>
concept Integer = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>;

// An integer field takes only a number written without fraction or exponent that fits its width.
template <Integer T>
struct Decoder<T> {
  static Result<T> decode(const Json& value) {
    constexpr auto name = integer_name<T>();
    if (value.is_number_unsigned()) {
      auto v = value.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return value_mismatch(value, name);
      return static_cast<T>(v);
    }
    if (value.is_number_integer()) {
      auto v = value.get<std::int64_t>();
      if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
        return value_mismatch(value, name);
      return static_cast<T>(v);
    }
    return type_mismatch(value, name);
  }
};
template <Integer T>
struct Encoder<T> {
  static Json encode(T value) { return value; }
};

// A float field takes any number; it is always written as a float ("5.0").
template <>
struct Decoder<double> {
  static Result<double> decode(const Json& value) {
    if (!value.is_number()) return type_mismatch(value, "f64");
    return value.get<double>();
  }
};
template <>
struct Encoder<double> {
  static Json encode(double value) { return Json(value); }
};

template <class T>
struct Decoder<std::optional<T>> {
  static Result<std::optional<T>> decode(const Json& value) {
    if (value.is_null()) return std::optional<T>{};
    auto inner = Decoder<T>::decode(value);
    if (!inner) return fail(std::move(inner.error()));
    return std::optional<T>(std::move(*inner));
  }
};
template <class T>
struct Encoder<std::optional<T>> {
  static Json encode(const std::optional<T>& value) { return value ? Encoder<T>::encode(*value) : Json(nullptr); }
};

template <class T>
struct Decoder<std::vector<T>> {
  static Result<std::vector<T>> decode(const Json& value) {
    if (!value.is_array()) return type_mismatch(value, "a sequence");
    std::vector<T> out;
    out.reserve(value.size());
    for (const auto& element : value) {
      auto item = Decoder<T>::decode(element);
      if (!item) return nested_failure(element, std::move(item.error()));
      out.push_back(std::move(*item));
    }
    return out;
  }
};
template <class T>
struct Encoder<std::vector<T>> {
  static Json encode(const std::vector<T>& value) {
    Json out = Json::array();
    for (const auto& item : value) out.push_back(Encoder<T>::encode(item));
    return out;
  }
};

// ------------------------------------------------------------------ enumerations

// How an enumeration's value may be written when read.
enum class EnumForms {
  text,             // its text only
  text_or_tagged,   // also an object of one member named by the text, whose value is null
};

// The fixed lower-case texts of an enumeration, compared exactly.
template <class E>
class Enum {
 public:
  Enum(std::string name, std::initializer_list<std::pair<E, std::string_view>> texts,
       EnumForms forms = EnumForms::text)
      : name_(std::move(name)), texts_(texts), forms_(forms) {}

  const std::string& name() const { return name_; }
  EnumForms forms() const { return forms_; }

  std::string_view text(E value) const {
    for (const auto& [v, t] : texts_)
      if (v == value) return t;
    return {};
  }

  Result<E> parse(std::string_view text) const {
    for (const auto& [v, t] : texts_)
      if (t == text) return v;
    return fail(unknown_variant(text, texts()));
  }

  std::vector<std::string_view> texts() const {
    std::vector<std::string_view> out;
    for (const auto& entry : texts_) out.push_back(entry.second);
    return out;
  }

 private:
  std::string name_;
  std::vector<std::pair<E, std::string_view>> texts_;
  EnumForms forms_ = EnumForms::text;
};

template <class E>
concept Enumerated = std::is_enum_v<E> && requires { { json_enum(Tag<E>{}) } -> std::same_as<const Enum<E>&>; };

template <Enumerated E>
std::string_view enum_text(E value) {
  return json_enum(Tag<E>{}).text(value);
}

template <Enumerated E>
Result<E> enum_from_text(std::string_view text) {
  return json_enum(Tag<E>{}).parse(text);
}

template <Enumerated E>
struct Decoder<E> {
  static Result<E> decode(const Json& value) {
    const auto& table = json_enum(Tag<E>{});
    if (value.is_object() && table.forms() == EnumForms::text_or_tagged) {
      if (value.size() != 1) return value_mismatch(value, "map with a single key");
      auto member = value.begin();
      if (!member.value().is_null()) return nested_failure(member.value(), invalid_type(member.value(), "unit"));
      auto parsed = table.parse(member.key());
      if (!parsed) return value_failure(value, std::move(parsed.error()));
      return parsed;
    }
    if (!value.is_string()) return type_mismatch(value, "enum " + table.name());
    auto parsed = table.parse(value.get_ref<const std::string&>());
    if (!parsed) return value_failure(value, std::move(parsed.error()));
    return parsed;
  }
  static std::unexpected<std::string> value_failure(const Json& value, std::string text) {
    if (detail::tracking()) detail::note_failure(value, text, detail::At::end);
    return fail(std::move(text));
  }
};
template <Enumerated E>
struct Encoder<E> {
  static Json encode(E value) { return std::string(enum_text(value)); }
};

// ------------------------------------------------------------------ maps

// Object members keyed by text or by an enumeration's texts; a repeated name keeps the later value.
template <class K>
struct MapKey;
template <>
struct MapKey<std::string> {
  static Result<std::string> parse(const std::string& key) { return key; }
  static std::string text(const std::string& key) { return key; }
};
template <Enumerated E>
struct MapKey<E> {
  static Result<E> parse(const std::string& key) { return enum_from_text<E>(key); }
  static std::string text(E key) { return std::string(enum_text(key)); }
};

template <class Map>
struct MapDecoder {
  using K = typename Map::key_type;
  using T = typename Map::mapped_type;
  static Result<Map> decode(const Json& value) {
    if (!value.is_object()) return type_mismatch(value, "a map");
    Map out;
    for (auto it = value.begin(); it != value.end(); ++it) {
      auto key = MapKey<K>::parse(it.key());
      if (!key) return nested_failure(it.value(), std::move(key.error()));
      auto item = Decoder<T>::decode(it.value());
      if (!item) return nested_failure(it.value(), std::move(item.error()));
      out.insert_or_assign(std::move(*key), std::move(*item));
    }
    return out;
  }
};
template <class Map>
struct MapEncoder {
  using K = typename Map::key_type;
  using T = typename Map::mapped_type;
  static Json encode(const Map& value) {
    // The map's keys are distinct, so members are appended without the object's linear look-up.
    Json out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    members.reserve(value.size());
    for (const auto& [key, item] : value) members.emplace_back(MapKey<K>::text(key), Encoder<T>::encode(item));
    return out;
  }
};

template <class K, class T>
struct Decoder<std::map<K, T>> : MapDecoder<std::map<K, T>> {};
template <class K, class T>
struct Encoder<std::map<K, T>> : MapEncoder<std::map<K, T>> {};
template <class K, class T>
struct Decoder<std::unordered_map<K, T>> : MapDecoder<std::unordered_map<K, T>> {};
template <class K, class T>
struct Encoder<std::unordered_map<K, T>> : MapEncoder<std::unordered_map<K, T>> {};

// ------------------------------------------------------------------ records

// How an absent optional field is written: left out, or as null.
enum class Absent { omit, null };

// A replacement reader or writer for one field (lenient lists, versions, ...).
template <class T>
struct Codec {
  std::function<Result<T>(const Json&)> decode;
  std::function<Json(const T&)> encode;
};

// A field of a type without its own Decoder or Encoder is given both halves of a Codec; a record
// that lacks one refuses to be built.
template <class T>
concept HasDecoder = requires(const Json& value) { Decoder<T>::decode(value); };
template <class T>
concept HasEncoder = requires(const T& value) { Encoder<T>::encode(value); };

template <class T>
Result<T> default_decode(const Json& value) {
  if constexpr (HasDecoder<T>) return Decoder<T>::decode(value);
  else return fail("this field has no reader");
}
template <class T>
Json default_encode(const T& value) {
  if constexpr (HasEncoder<T>) return Encoder<T>::encode(value);
  else return Json();
}

template <class T>
void require_codec(const std::string& record, const std::string& key, const Codec<T>& codec) {
  if ((!HasDecoder<T> && !codec.decode) || (!HasEncoder<T> && !codec.encode))
    throw std::logic_error("field `" + key + "` of " + record + " needs a reader and a writer");
}

template <class R>
class Record {
 public:
  explicit Record(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // Must be present; "missing field `key`" otherwise.
  template <class T>
  Record& required(std::string key, T R::*member, std::type_identity_t<Codec<T>> codec = {}) {
    return add(std::move(key), Presence::required, member, std::move(codec), std::optional<T>());
  }
  // May be absent: the member keeps the value it has in a default-built R.
  template <class T>
  Record& defaulted(std::string key, T R::*member, std::type_identity_t<Codec<T>> codec = {}) {
    return add(std::move(key), Presence::defaulted, member, std::move(codec), std::optional<T>());
  }
  // May be absent: the member takes `fallback`.
  template <class T>
  Record& defaulted(std::string key, T R::*member, std::type_identity_t<T> fallback,
                    std::type_identity_t<Codec<T>> codec = {}) {
    return add(std::move(key), Presence::defaulted, member, std::move(codec), std::optional<T>(std::move(fallback)));
  }
  // May be absent: the member takes what `make` gives at the time of reading (the current time, ...).
  template <class T>
  Record& defaulted_by(std::string key, T R::*member, std::type_identity_t<std::function<T()>> make,
                       std::type_identity_t<Codec<T>> codec = {}) {
    add(std::move(key), Presence::defaulted, member, std::move(codec), std::optional<T>());
    fields_.back().fill = [member, make = std::move(make)](R& out) { out.*member = make(); };
    return *this;
  }
  // Null or absent reads as none; none is written as null or left out.
  template <class T>
  Record& optional(std::string key, std::optional<T> R::*member, Absent absent,
                   std::type_identity_t<Codec<T>> codec = {}) {
    require_codec(name_, key, codec);
    Field field;
    field.key = std::move(key);
    field.presence = Presence::optional;
    field.absent = absent;
    field.read = [member, decode = std::move(codec.decode)](R& out, const Json& value) -> Status {
      if (value.is_null()) {
        (out.*member).reset();
        return ok();
      }
      Result<T> decoded = decode ? decode(value) : default_decode<T>(value);
      if (!decoded) return fail(std::move(decoded.error()));
      out.*member = std::move(*decoded);
      return ok();
    };
    field.write = [member, encode = std::move(codec.encode)](const R& in) -> std::optional<Json> {
      const auto& v = in.*member;
      if (!v) return std::nullopt;
      return encode ? encode(*v) : default_encode<T>(*v);
    };
    return push(std::move(field));
  }

  // Another accepted name of the last field added.
  Record& alias(std::string name) {
    index_.emplace(name, fields_.size() - 1);
    return *this;
  }
  // The last field added is read but never written.
  Record& read_only() {
    fields_.back().written = false;
    return *this;
  }
  // A value of the last field added that does not read counts as missing: the field takes its
  // default, or stays absent, instead of failing the record.
  Record& forgiving() {
    fields_.back().forgiving = true;
    return *this;
  }
  // The last field added is left out when it is written as an empty array or object.
  Record& omit_when_empty() {
    fields_.back().omit_empty = true;
    return *this;
  }
  // Members with unknown keys are kept here (an object; a repeated key keeps the later value)
  // and written after the fields. Such a record has no array form.
  Record& rest(Json R::*member) {
    rest_ = member;
    array_form_ = false;
    return *this;
  }
  // The record is only read from an object.
  Record& objects_only() {
    array_form_ = false;
    return *this;
  }
  // The array form may leave off trailing fields that are not required; an array that stops
  // before a required field, or that is longer than the record, fails.
  Record& short_arrays() {
    short_arrays_ = true;
    return *this;
  }
  // An array longer than the record fails with "trailing characters" at its first extra element,
  // as a text reader meets it, instead of with an invalid length.
  Record& extra_elements_trail() {
    extra_trailing_ = true;
    return *this;
  }

  Result<R> decode(const Json& value) const {
    R out{};
    if (value.is_object()) {
      if (auto status = read_object(out, value); !status) return fail(std::move(status.error()));
      return out;
    }
    if (value.is_array() && array_form_) {
      if (auto status = read_array(out, value); !status) return fail(std::move(status.error()));
      return out;
    }
    return type_mismatch(value, "struct " + name_);
  }

  Json encode(const R& in) const {
    // Field names are distinct, so members are appended without the object's linear look-up.
    Json out = Json::object();
    auto& members = out.get_ref<typename Json::object_t&>();
    members.reserve(fields_.size());
    for (const auto& field : fields_) {
      if (!field.written) continue;
      auto value = field.write(in);
      if (value && field.omit_empty && value->is_structured() && value->empty()) continue;
      if (value) members.emplace_back(field.key, std::move(*value));
      else if (field.absent == Absent::null) members.emplace_back(field.key, nullptr);
    }
    if (rest_ && (in.*rest_).is_object())
      for (auto it = (in.*rest_).begin(); it != (in.*rest_).end(); ++it)
        if (!index_.contains(it.key())) out[it.key()] = it.value();
    return out;
  }

 private:
  enum class Presence { required, defaulted, optional };
  struct Field {
    std::string key;
    Presence presence = Presence::required;
    Absent absent = Absent::null;
    bool written = true;
    bool forgiving = false;
    bool omit_empty = false;
    std::function<Status(R&, const Json&)> read;
    std::function<void(R&)> fill;  // absent value, when one is given
    std::function<std::optional<Json>(const R&)> write;
  };

  template <class T>
  Record& add(std::string key, Presence presence, T R::*member, Codec<T> codec, std::optional<T> fallback) {
    require_codec(name_, key, codec);
    Field field;
    field.key = std::move(key);
    field.presence = presence;
    field.read = [member, decode = std::move(codec.decode)](R& out, const Json& value) -> Status {
      Result<T> decoded = decode ? decode(value) : default_decode<T>(value);
      if (!decoded) return fail(std::move(decoded.error()));
      out.*member = std::move(*decoded);
      return ok();
    };
    if (fallback) field.fill = [member, v = std::move(*fallback)](R& out) { out.*member = v; };
    field.write = [member, encode = std::move(codec.encode)](const R& in) -> std::optional<Json> {
      return encode ? encode(in.*member) : default_encode<T>(in.*member);
    };
    return push(std::move(field));
  }

  Record& push(Field field) {
    index_.emplace(field.key, fields_.size());
    fields_.push_back(std::move(field));
    return *this;
  }

  Status read_object(R& out, const Json& value) const {
    std::vector<bool> seen(fields_.size(), false);
    const bool repeats = detail::any_repeats();
    for (auto it = value.begin(); it != value.end(); ++it) {
      auto found = index_.find(it.key());
      if (found == index_.end()) {
        if (rest_) (out.*rest_)[it.key()] = it.value();
        continue;
      }
      const std::size_t i = found->second;
      if (repeats) {
        if (auto offset = detail::repeated_key(value, it.key())) {
          std::string text = duplicate_field(fields_[i].key);
          detail::note_failure_offset(*offset, text);
          return fail(std::move(text));
        }
      }
      if (seen[i]) {  // a name and its alias
        std::string text = duplicate_field(fields_[i].key);
        if (detail::tracking()) detail::note_failure(it.value(), text, detail::At::open);
        return fail(std::move(text));
      }
      if (auto status = fields_[i].read(out, it.value()); !status) {
        if (fields_[i].forgiving) continue;
        return nested_failure(it.value(), std::move(status.error()));
      }
      seen[i] = true;
    }
    if (rest_ && !(out.*rest_).is_object()) out.*rest_ = Json::object();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (seen[i]) continue;
      const auto& field = fields_[i];
      if (field.presence == Presence::required) {
        std::string text = missing_field(field.key);
        if (detail::tracking()) detail::note_failure(value, text, detail::At::close);
        return fail(std::move(text));
      }
      if (field.fill) field.fill(out);
    }
    return ok();
  }

  std::string array_expectation() const {
    return "struct " + name_ + " with " + std::to_string(fields_.size()) + (fields_.size() == 1 ? " element" : " elements");
  }

  Status length_failure(const Json& value, std::size_t length, const std::string& expected) const {
    std::string text = invalid_length(length, expected);
    if (detail::tracking()) detail::note_failure(value, text, detail::At::close);
    return fail(std::move(text));
  }

  Status read_array(R& out, const Json& value) const {
    const bool too_long = value.size() > fields_.size();
    if (!(extra_trailing_ && too_long) &&
        (short_arrays_ ? too_long : value.size() != fields_.size()))
      return length_failure(value, value.size(), short_arrays_ ? "fewer elements in array" : array_expectation());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const auto& field = fields_[i];
      if (i >= value.size()) {
        if (field.presence == Presence::required) return length_failure(value, i, array_expectation());
        if (field.fill) field.fill(out);
        continue;
      }
      if (auto status = field.read(out, value[i]); !status) {
        if (!field.forgiving || field.presence == Presence::required)
          return nested_failure(value[i], std::move(status.error()));
        if (field.fill) field.fill(out);
      }
    }
    if (extra_trailing_ && too_long) {
      std::string text = "trailing characters";
      if (detail::tracking()) detail::note_failure(value[fields_.size()], text, detail::At::open);
      return fail(std::move(text));
    }
    return ok();
  }

  std::string name_;
  std::vector<Field> fields_;
  std::unordered_map<std::string, std::size_t> index_;
  Json R::*rest_ = nullptr;
  bool array_form_ = true;
  bool short_arrays_ = false;
  bool extra_trailing_ = false;
};

template <class R>
concept Recorded = requires { { json_record(Tag<R>{}) } -> std::same_as<const Record<R>&>; };

template <Recorded R>
struct Decoder<R> {
  static Result<R> decode(const Json& value) { return json_record(Tag<R>{}).decode(value); }
};
template <Recorded R>
struct Encoder<R> {
  static Json encode(const R& value) { return json_record(Tag<R>{}).encode(value); }
};

// ------------------------------------------------------------------ reading text

// The application's files and peers' replies fail on a repeated known key; command arguments
// and game files take the last value.
enum class Duplicates { reject, last_wins };

struct ReadOptions {
  Duplicates duplicates = Duplicates::reject;
  // Nesting this many levels deep fails ("recursion limit exceeded"); one level less is read.
  std::size_t depth_limit = 128;
};

namespace detail {

struct Repeat {
  std::string key;
  std::size_t offset = 0;  // just after the repeated key
};

struct Document {
  std::string_view text;
  Json root;
  std::unordered_map<const void*, std::vector<Repeat>> repeats;  // by object storage
};

Result<Document> parse_document(std::string_view text, const ReadOptions& options);

// Makes a text read's failures carry positions while it is alive.
class DecodeScope {
 public:
  explicit DecodeScope(const Document& document);
  ~DecodeScope();
  DecodeScope(const DecodeScope&) = delete;
  DecodeScope& operator=(const DecodeScope&) = delete;
  // The error text with " at line L column C" of the value the failure was noted on.
  std::string locate(const std::string& error) const;

 private:
  void* previous_;
};

}  // namespace detail

// Parses a whole text into a value; a repeated key keeps the later value. Only JSON white space
// may surround the value. Malformed text, bad UTF-8 in strings and too deep nesting are errors.
Result<Json> parse_text(std::string_view text, std::size_t depth_limit = 128);
Result<Json> parse_text(std::string_view text, const ReadOptions& options);

// Parses a whole text and decodes it into T; failures carry their position.
template <class T>
Result<T> read_text(std::string_view text, const ReadOptions& options = {}) {
  auto document = detail::parse_document(text, options);
  if (!document) return fail(std::move(document.error()));
  detail::DecodeScope scope(*document);
  auto value = Decoder<T>::decode(document->root);
  if (!value) return fail(scope.locate(value.error()));
  return value;
}

// ------------------------------------------------------------------ writing

enum class Layout {
  compact,   // no white space (command replies, event payloads)
  indented,  // two spaces per level, ": " after names, no final line break (files)
};
enum class KeyOrder {
  as_built,  // members in insertion order (a record's declaration order)
  sorted,    // members of every object in ascending byte order of the key
};

// Floats come out in their shortest round-trip form with ".0" when integral; non-finite floats
// as null; invalid UTF-8 in texts as U+FFFD. Never throws.
std::string write(const Json& value, Layout layout = Layout::compact, KeyOrder order = KeyOrder::as_built);
std::string to_compact(const Json& value);
std::string to_indented(const Json& value);

// What a quoted text does with bytes that are no valid UTF-8.
enum class InvalidUtf8 {
  replace,  // each such byte as U+FFFD, as `write` does
  keep,     // copied as they are, for texts compared byte for byte
};
// Appends the text as a JSON string: quotes, escapes, control characters as \u00XX.
void append_quoted(std::string& out, std::string_view text, InvalidUtf8 invalid = InvalidUtf8::replace);

}  // namespace json
}  // namespace tessaline
