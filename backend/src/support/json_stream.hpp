#pragma once

// Reading a record whose one long array member would make the parsed document of the whole text
// many times the text's size: its elements are decoded as they are parsed, one at a time.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "support/json.hpp"

namespace tessaline::json {

namespace detail {

// The other members of the root object, where `key` holds an empty array, or nothing when the
// text is not such an object, does not parse, repeats a member name at the top level or `take`
// refuses an element. `expect` first gets how many elements the array seems to hold; each element
// is handed to `take` in a document that notes its repeated keys, and dropped after; `passed`
// then gets the offset the reader has reached.
std::optional<Json> stream_array_member(std::string_view text, const ReadOptions& options, std::string_view key,
                                        const std::function<void(std::size_t)>& expect,
                                        const std::function<bool(const Document& element)>& take,
                                        const std::function<void(std::size_t)>& passed);

}  // namespace detail

// As read_text<T> for a record T whose member `key` (at `member`) is an array of E, but each
// element is decoded as soon as it is parsed, so that the memory is the text and the decoded
// values. A text that does not read so (not an object, a repeated top-level name, any syntax or
// decoding failure) is read again whole, which gives the error text, with its position, that
// read_text<T> gives. `passed`, when given, is told after each element the offset the reader has
// reached: a mapped file can give back the pages before it (the reading again of a failed text
// goes over them once more).
template <class T, class E>
Result<T> read_text_streaming(std::string_view text, std::string_view key, std::vector<E> T::*member,
                              const ReadOptions& options = {},
                              const std::function<void(std::size_t)>& passed = {}) {
  {
    std::vector<E> elements;
    auto rest = detail::stream_array_member(
        text, options, key, [&](std::size_t expected) { elements.reserve(expected); },
        [&](const detail::Document& element) {
          detail::DecodeScope scope(element);
          auto value = Decoder<E>::decode(element.root);
          if (!value) return false;
          elements.push_back(std::move(*value));
          return true;
        },
        passed);
    if (rest) {
      auto head = Decoder<T>::decode(*rest);
      if (head) {
        (*head).*member = std::move(elements);
        return head;
      }
    }
  }
  return read_text<T>(text, options);
}

}  // namespace tessaline::json
