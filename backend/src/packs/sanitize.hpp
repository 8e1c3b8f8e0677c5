#pragma once

// Marketplace descriptions arrive as HTML written by project creators. Before the interface
// shows one it is reduced to a fixed set of harmless elements, attributes, style properties and
// URL schemes; embedded videos stay only as https embeds of the video service.

#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

// The most characters (Unicode scalar values) of a description that are parsed; the rest is cut.
inline constexpr std::size_t kDescriptionCharacterLimit = 120'000;

// Untrusted HTML in, safe HTML out. Never fails: what is not allowed is removed, never rejected
// as a whole. Invalid UTF-8 is read with U+FFFD in place of each ill-formed part.
std::string sanitize_description_html(std::string_view html);

// The rule for link and resource addresses without a scheme, on the value's exact bytes:
// "//host/x" gets https, a "/linkout?remoteUrl=..." address becomes its http(s) target (encoded
// once or twice), anything else gives nothing (the attribute is removed).
std::optional<std::string> rewrite_description_link(std::string_view value);

}  // namespace tessaline
