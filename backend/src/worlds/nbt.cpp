#include "worlds/nbt.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "support/text.hpp"

namespace tessaline {

namespace {

enum NbtTag : std::uint8_t {
  kEnd = 0,
  kByte = 1,
  kShort = 2,
  kInt = 3,
  kLong = 4,
  kFloat = 5,
  kDouble = 6,
  kByteArray = 7,
  kString = 8,
  kList = 9,
  kCompound = 10,
  kIntArray = 11,
  kLongArray = 12,
};

constexpr std::array<std::string_view, 13> kTypeNames = {
    "end",       "byte",   "short", "int",      "long",     "float",     "double",
    "byteArray", "string", "list",  "compound", "intArray", "longArray",
};

std::string depth_error() { return fmt::format("nbt: nesting deeper than {} levels", kNbtMaxDepth); }

// Appends an object member without the ordered map's look-up; keys must already be unique.
void append_member(Json& object, std::string key, Json value) {
  auto& members = object.get_ref<Json::object_t&>();
  static_cast<Json::object_t::Container&>(members).emplace_back(std::move(key), std::move(value));
}

// ------------------------------------------------------------------ reading

class NbtReader {
 public:
  NbtReader(std::string_view bytes, const NbtBudget& budget)
      : bytes_(bytes), budget_(budget), values_left_(budget.values), json_left_(budget.json_bytes) {}

  Result<Json> document() {
    auto tag = u8();
    if (!tag) return fail(std::move(tag.error()));
    if (*tag != kCompound) return fail(fmt::format("nbt: root must be compound, got tag {}", *tag));
    if (auto s = charge(3, 36); !s) return fail(std::move(s.error()));
    auto name = string();
    if (!name) return fail(std::move(name.error()));
    auto value = compound();
    if (!value) return fail(std::move(value.error()));
    Json root = Json::object();
    append_member(root, "name", Json(std::move(*name)));
    append_member(root, "type", Json("compound"));
    append_member(root, "value", std::move(*value));
    return root;
  }

 private:
  std::size_t remaining() const { return bytes_.size() - pos_; }

  Status need(std::size_t n) const {
    if (n > remaining()) return fail(eof(n, pos_));
    return ok();
  }
  std::string eof(std::size_t n, std::size_t at) const {
    return fmt::format("nbt: unexpected eof (need {} at offset {} of {})", n, at, bytes_.size());
  }

  // Little-endian, unchecked: callers have called need().
  std::uint64_t raw(std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    pos_ += n;
    return v;
  }

  // `n` bytes little-endian, checked, as `make` turns them into a value; the error of running
  // out when fewer are left.
  template <class Make>
  auto number(std::size_t n, Make make) -> Result<decltype(make(std::uint64_t{}))> {
    if (auto s = need(n); !s) return fail(std::move(s.error()));
    return make(raw(n));
  }

  Result<std::uint8_t> u8() { return number(1, [](std::uint64_t v) { return static_cast<std::uint8_t>(v); }); }
  Result<std::int32_t> i32() {
    return number(4, [](std::uint64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); });
  }

  // What is left of the budget pays for values about to be made and their JSON text; nothing is
  // made once it is spent.
  Status charge(std::size_t values, std::size_t json_bytes) {
    if (values > values_left_ || json_bytes > json_left_)
      return fail(fmt::format("{} (more than {} values or {} bytes of JSON)", kNbtTooLarge, budget_.values,
                              budget_.json_bytes));
    values_left_ -= values;
    json_left_ -= json_bytes;
    return ok();
  }

  // Its JSON text with quotes and a separator; a control character is written as \u00XX.
  static std::size_t json_text_size(std::string_view text) {
    std::size_t size = text.size() + 3;
    for (unsigned char c : text)
      if (c < 0x20) size += 5;
      else if (c == '"' || c == '\\') size += 1;
    return size;
  }

  // A name or a string payload: its text is charged here, the value (if any) by the caller.
  Result<std::string> string() {
    if (auto s = need(2); !s) return fail(std::move(s.error()));
    std::size_t n = raw(2);
    if (auto s = need(n); !s) return fail(std::move(s.error()));
    std::string_view slice = bytes_.substr(pos_, n);
    pos_ += n;
    std::string out = text::is_valid_utf8(slice) ? std::string(slice) : text::to_valid_utf8(slice);
    if (auto s = charge(0, json_text_size(out)); !s) return fail(std::move(s.error()));
    return out;
  }

  // A counted array of fixed-size items; a count beyond the input fails where the first
  // missing item would start, before anything is allocated for it.
  template <class Item>
  Result<Json> fixed_array(std::size_t size, const char* negative, Item item) {
    auto count = i32();
    if (!count) return fail(std::move(count.error()));
    if (*count < 0) return fail(negative);
    const std::size_t n = static_cast<std::size_t>(*count);
    const std::size_t fits = remaining() / size;
    if (n > fits) return fail(eof(size, pos_ + fits * size));
    // Items of 8 bytes are longs: [hi, lo], three values.
    const std::size_t values = size == 8 ? 3 : 1;
    const std::size_t text = size == 1 ? 5 : size == 4 ? 12 : 24;
    if (auto s = charge(n * values, 2 + n * text); !s) return fail(std::move(s.error()));
    Json out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    items.reserve(n);
    for (std::size_t i = 0; i < n; ++i) items.push_back(item());
    return out;
  }

  static std::size_t min_payload_size(std::uint8_t tag) {
    switch (tag) {
      case kByte: return 1;
      case kShort: return 2;
      case kInt:
      case kFloat:
      case kByteArray:
      case kIntArray:
      case kLongArray: return 4;
      case kLong:
      case kDouble: return 8;
      case kString: return 2;
      case kList: return 5;
      case kCompound: return 1;
      default: return 1;
    }
  }

  Result<Json> list() {
    auto element = u8();
    if (!element) return fail(std::move(element.error()));
    auto count = i32();
    if (!count) return fail(std::move(count.error()));
    if (*count < 0) return fail("list negative length");
    const std::size_t n = static_cast<std::size_t>(*count);
    if (auto s = charge(3, 24 + nbt_type_name(*element).size()); !s) return fail(std::move(s.error()));
    Json items = Json::array();
    if (n > 0) {
      auto& vec = items.get_ref<Json::array_t&>();
      // Never trust the count beyond what the remaining bytes or the budget could hold.
      vec.reserve(std::min({n, remaining() / min_payload_size(*element), values_left_}));
      if (++depth_ > kNbtMaxDepth) return fail(depth_error());
      for (std::size_t i = 0; i < n; ++i) {
        auto item = payload(*element);
        if (!item) return fail(std::move(item.error()));
        vec.push_back(std::move(*item));
      }
      --depth_;
    }
    return nbt_typed(nbt_type_name(*element), std::move(items));
  }

  Result<Json> compound() {
    if (++depth_ > kNbtMaxDepth) return fail(depth_error());
    std::vector<std::pair<std::string, Json>> entries;
    for (;;) {
      auto tag = u8();
      if (!tag) return fail(std::move(tag.error()));
      if (*tag == kEnd) break;
      auto name = string();
      if (!name) return fail(std::move(name.error()));
      // The entry's {"type": ..., "value": ...} around its payload.
      if (auto s = charge(2, 21 + nbt_type_name(*tag).size()); !s) return fail(std::move(s.error()));
      auto value = payload(*tag);
      if (!value) return fail(std::move(value.error()));
      entries.emplace_back(std::move(*name), nbt_typed(nbt_type_name(*tag), std::move(*value)));
    }
    --depth_;
    // Entries in byte order of their names; of repeated names the later one stays.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Json out = Json::object();
    out.get_ref<Json::object_t&>().reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i + 1 < entries.size() && entries[i + 1].first == entries[i].first) continue;
      append_member(out, std::move(entries[i].first), std::move(entries[i].second));
    }
    return out;
  }

  static Json finite_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(); }

  Result<Json> payload(std::uint8_t tag) {
    // The value itself and the widest JSON text of its kind; arrays, lists and strings charge
    // their contents as they read them.
    static constexpr std::array<std::uint8_t, 13> kValues = {0, 1, 1, 1, 3, 1, 1, 1, 1, 0, 1, 1, 1};
    static constexpr std::array<std::uint8_t, 13> kText = {0, 5, 7, 12, 24, 25, 25, 0, 0, 0, 3, 0, 0};
    if (tag < kValues.size())
      if (auto s = charge(kValues[tag], kText[tag]); !s) return fail(std::move(s.error()));
    switch (tag) {
      case kByte:
        return number(1, [](std::uint64_t v) { return Json(static_cast<std::int8_t>(v)); });
      case kShort:
        return number(2, [](std::uint64_t v) { return Json(static_cast<std::int16_t>(v)); });
      case kInt:
        return number(4, [](std::uint64_t v) { return Json(static_cast<std::int32_t>(v)); });
      case kLong:
        return number(8, [](std::uint64_t v) { return long_to_json(static_cast<std::int64_t>(v)); });
      case kFloat:
        return number(4, [](std::uint64_t v) {
          return finite_or_null(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(v))));
        });
      case kDouble:
        return number(8, [](std::uint64_t v) { return finite_or_null(std::bit_cast<double>(v)); });
      case kByteArray:
        return fixed_array(1, "byteArray negative length", [&] { return Json(static_cast<std::int8_t>(raw(1))); });
      case kIntArray:
        return fixed_array(4, "intArray negative length", [&] { return Json(static_cast<std::int32_t>(raw(4))); });
      case kLongArray:
        return fixed_array(8, "longArray negative length",
                           [&] { return long_to_json(static_cast<std::int64_t>(raw(8))); });
      case kString: {
        auto s = string();
        if (!s) return fail(std::move(s.error()));
        return Json(std::move(*s));
      }
      case kList: return list();
      case kCompound: return compound();
      default: return fail(fmt::format("nbt: unknown tag {}", tag));
    }
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  NbtBudget budget_;
  std::size_t values_left_;
  std::size_t json_left_;
};

// ------------------------------------------------------------------ writing

class Writer {
 public:
  Result<std::string> document(const Json& root) {
    if (!root.is_object()) return fail("root must be object");
    auto type = root.find("type");
    if (type == root.end() || !type->is_string()) return fail("root missing type");
    if (type->get_ref<const std::string&>() != "compound") return fail("root must be a compound");
    auto value = root.find("value");
    if (value == root.end() || !value->is_object()) return fail("root missing value object");
    auto name = root.find("name");
    static const std::string empty;
    const std::string& root_name =
        name != root.end() && name->is_string() ? name->get_ref<const std::string&>() : empty;
    out_.push_back(static_cast<char>(kCompound));
    if (auto s = string(root_name); !s) return fail(std::move(s.error()));
    if (auto s = compound(*value); !s) return fail(std::move(s.error()));
    return std::move(out_);
  }

 private:
  void put(std::uint64_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }

  Status count(std::size_t n, std::string_view what) {
    if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      return fail(fmt::format("{} too long for nbt", what));
    put(n, 4);
    return ok();
  }

  Status string(const std::string& s) {
    if (s.size() > 0xFFFF) return fail("string too long for nbt");
    put(s.size(), 2);
    out_.append(s);
    return ok();
  }

  Status compound(const Json& object) {
    if (++depth_ > kNbtMaxDepth) return fail(depth_error());
    std::vector<std::pair<const std::string*, const Json*>> entries;
    entries.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) entries.emplace_back(&it.key(), &it.value());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    for (const auto& [name, entry] : entries) {
      if (!entry->is_object()) return fail(fmt::format("compound entry '{}' must be object", *name));
      auto type = entry->find("type");
      if (type == entry->end() || !type->is_string())
        return fail(fmt::format("compound entry '{}' missing type", *name));
      auto tag = nbt_tag_from_name(type->get_ref<const std::string&>());
      if (!tag)
        return fail(fmt::format("compound entry '{}' has unknown type {}", *name, type->get_ref<const std::string&>()));
      auto value = entry->find("value");
      if (value == entry->end()) return fail(fmt::format("compound entry '{}' missing value", *name));
      out_.push_back(static_cast<char>(*tag));
      if (auto s = string(*name); !s) return s;
      if (auto s = payload(*tag, *value); !s) return s;
    }
    out_.push_back(static_cast<char>(kEnd));
    --depth_;
    return ok();
  }

  Status integer(const Json& v, std::size_t bytes, const char* error) {
    auto i = nbt_integer(v);
    if (!i) return fail(error);
    put(static_cast<std::uint64_t>(*i), bytes);
    return ok();
  }

  Status long_value(const Json& v) {
    auto l = long_from_json(v);
    if (!l) return fail(std::move(l.error()));
    put(static_cast<std::uint64_t>(*l), 8);
    return ok();
  }

  Status list(const Json& v) {
    if (!v.is_object()) return fail("list must be object");
    auto type = v.find("type");
    if (type == v.end() || !type->is_string()) return fail("list missing inner type");
    auto tag = nbt_tag_from_name(type->get_ref<const std::string&>());
    if (!tag) return fail(fmt::format("unknown list type {}", type->get_ref<const std::string&>()));
    auto items = v.find("value");
    if (items == v.end() || !items->is_array()) return fail("list missing value array");
    // Readers refuse a list of "end" with items, so none is written.
    if (*tag == kEnd && !items->empty()) return fail("list of type end must be empty");
    out_.push_back(static_cast<char>(*tag));
    if (auto s = count(items->size(), "list"); !s) return s;
    if (items->empty()) return ok();
    if (++depth_ > kNbtMaxDepth) return fail(depth_error());
    for (const auto& item : *items)
      if (auto s = payload(*tag, item); !s) return s;
    --depth_;
    return ok();
  }

  Status payload(std::uint8_t tag, const Json& v) {
    switch (tag) {
      case kByte: return integer(v, 1, "byte must be int");
      case kShort: return integer(v, 2, "short must be int");
      case kInt: return integer(v, 4, "int must be int");
      case kLong: return long_value(v);
      case kFloat: {
        if (!v.is_number()) return fail("float must be number");
        put(std::bit_cast<std::uint32_t>(static_cast<float>(v.get<double>())), 4);
        return ok();
      }
      case kDouble: {
        if (!v.is_number()) return fail("double must be number");
        put(std::bit_cast<std::uint64_t>(v.get<double>()), 8);
        return ok();
      }
      case kByteArray:
      case kIntArray: {
        const bool bytes = tag == kByteArray;
        if (!v.is_array()) return fail(bytes ? "byteArray must be array" : "intArray must be array");
        if (auto s = count(v.size(), bytes ? "byteArray" : "intArray"); !s) return s;
        for (const auto& item : v)
          if (auto s =
                  integer(item, bytes ? 1 : 4, bytes ? "byteArray entry must be int" : "intArray entry must be int");
              !s)
            return s;
        return ok();
      }
      case kLongArray: {
        if (!v.is_array()) return fail("longArray must be array");
        if (auto s = count(v.size(), "longArray"); !s) return s;
        for (const auto& item : v)
          if (auto s = long_value(item); !s) return s;
        return ok();
      }
      case kString:
        if (!v.is_string()) return fail("string must be string");
        return string(v.get_ref<const std::string&>());
      case kList: return list(v);
      case kCompound:
        if (!v.is_object()) return fail("compound must be object");
        return compound(v);
      default: return fail(fmt::format("nbt: cannot write tag {}", tag));
    }
  }

  std::string out_;
  int depth_ = 0;
};

}  // namespace

Json nbt_typed(std::string_view type, Json value) {
  Json entry = Json::object();
  append_member(entry, "type", Json(std::string(type)));
  append_member(entry, "value", std::move(value));
  return entry;
}

std::optional<std::int64_t> nbt_integer(const Json& v) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::uint8_t> nbt_tag_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i)
    if (kTypeNames[i] == name) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

std::string_view nbt_type_name(std::uint8_t tag) { return tag < kTypeNames.size() ? kTypeNames[tag] : "unknown"; }

Json long_to_json(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  return Json::array({static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32)),
                      static_cast<std::int32_t>(static_cast<std::uint32_t>(bits))});
}

Result<std::int64_t> long_from_json(const Json& value) {
  if (!value.is_array() || value.size() != 2) return fail("long must be [hi, lo]");
  auto hi = nbt_integer(value[0]);
  if (!hi) return fail("long hi must be int");
  auto lo = nbt_integer(value[1]);
  if (!lo) return fail("long lo must be int");
  const std::uint64_t bits =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(*hi)) << 32) | static_cast<std::uint32_t>(*lo);
  return static_cast<std::int64_t>(bits);
}

bool nbt_too_large(std::string_view error) { return error.starts_with(kNbtTooLarge); }

Result<Json> nbt_parse(std::string_view bytes, const NbtBudget& budget) { return NbtReader(bytes, budget).document(); }

Result<std::string> nbt_serialize(const Json& root) { return Writer().document(root); }

}  // namespace tessaline
