#pragma once

// Little-endian NBT (the byte format of a world's level.dat) and its typed JSON form:
//
//   root            {"name": text, "type": "compound", "value": {entries}}
//   compound entry  "<name>": {"type": "<type name>", "value": payload}
//   list            {"type": "<element type name>", "value": [bare payloads]}
//   long            [hi, lo], each half a signed 32-bit integer
//
// Type names: end byte short int long float double byteArray string list compound intArray
// longArray. Objects come out with their keys in ascending byte order, and compounds are written
// in that order whatever order the JSON has. Both directions work in memory, keep no state and
// return an error text on any failure; hostile bytes never crash, and reading stops at a budget
// (values made and bytes of their JSON text) that bounds what one document costs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline {

// Lists and compounds nested deeper than this are refused by both directions.
inline constexpr int kNbtMaxDepth = 512;

// What reading one document may make. One byte of NBT can become a JSON value of a hundred
// bytes in memory (a list of empty compounds), so the size of a file alone bounds nothing; a real
// level.dat holds a few hundred values and some kilobytes of text.
struct NbtBudget {
  std::size_t values = 100'000;
  std::size_t json_bytes = std::size_t(4) << 20;  // of the typed form written compactly
};

// The beginning of the error of a document beyond its budget (see nbt_too_large).
inline constexpr std::string_view kNbtTooLarge = "nbt: document too large";
bool nbt_too_large(std::string_view error);

// The bytes of one document (root tag 10, root name, compound). Bytes after the root are ignored.
Result<Json> nbt_parse(std::string_view bytes, const NbtBudget& budget = {});

// The bytes of one document from its typed JSON root; the caller adds any header.
Result<std::string> nbt_serialize(const Json& root);

// The tag of a type name (0 to 12), or nothing for any other text (names are case-sensitive).
std::optional<std::uint8_t> nbt_tag_from_name(std::string_view name);
// The type name of a tag; "unknown" above 12.
std::string_view nbt_type_name(std::uint8_t tag);

// A compound entry or list: {"type": type, "value": value}.
Json nbt_typed(std::string_view type, Json value);

// A typed-JSON integer: a JSON number without fraction or exponent in the signed 64-bit range.
std::optional<std::int64_t> nbt_integer(const Json& value);

// A 64-bit value as its [hi, lo] halves, and back (only the low 32 bits of each half count).
Json long_to_json(std::int64_t value);
Result<std::int64_t> long_from_json(const Json& value);

}  // namespace tessaline
