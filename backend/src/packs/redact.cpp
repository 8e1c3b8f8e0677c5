#include "packs/redact.hpp"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <utility>

#include "support/encoding.hpp"

namespace tessaline {
namespace {

struct Redaction {
  const char* pattern;
  const char* replacement;  // "$1" keeps the first group
};

// A home folder's user name may hold blanks: it runs to the next separator (never ending in a
// blank, so that "/home/a and /home/b" stays two paths), or to a quote or the end of the line when
// no separator follows; otherwise to the next blank.
#define TESSALINE_USER_NAME \
  R"((?:[^\\/\x22'\r\n]*[^\s\\/\x22'](?=[\\/])|[^\\/\x22'\r\n]+(?=[\x22'\r\n]|$)|[^\s\\/\x22']+))"

// What ends a value given after a key name; "+", "/" and "=" belong to the value (base64).
#define TESSALINE_VALUE R"([^\s&;,\x22'<>()\[\]{}]+)"

// Applied in this order, each to the output of the one before: a path that holds an address
// is gone before the address pattern runs, and homes go before the plain drive paths that would
// stop at a blank inside a user name. A UUID in its 8-4-4-4-12 form names a pack, not a person,
// and stays.
constexpr std::array<Redaction, 13> kRedactions = {{
    // Home folders of every system, also under a drive letter or a WSL mount.
    {R"((?i)(?:\b[a-z]:|/mnt/[a-z])?[\\/](?:Users|Documents and Settings|home|var[\\/]home|(?:run[\\/])?media|run[\\/]user)[\\/])"
     TESSALINE_USER_NAME R"((?:[\\/][^\s\x22']*)?)",
     "<path>"},
    {R"((?i)[a-z]:\\[^\s\x22']*)", "<path>"},
    {R"(\\\\[^\s\x22']+)", "<path>"},
    {R"((?<![\w.\-])/root(?![\w.\-])(?:/[^\s\x22']*)?)", "<path>"},
    // "~/..." and "~user/...".
    {R"((?<![\w~])~(?:/|[A-Za-z_][\w.\-]*/?)[^\s\x22']*)", "<path>"},
    // The user and password of an address.
    {R"((?i)\b([a-z][a-z0-9+.\-]*://)[^\s/?#@\x22'<>]+@)", "$1<redacted>@"},
    // A value after a key name that marks a secret: "refresh_token=...", "password: ...",
    // "\"code\": \"...\"", "Authorization: Bearer ...".
    {R"((?i)(\b[\w.\-]*(?:token|secret|password|passwd|pwd|passphrase|key|code|session|sid|auth|authorization|bearer|credentials?|signature|sig|cookie)[\w\-]*[\x22']?\s*[=:]\s*[\x22']?(?:bearer\s+)?))"
     TESSALINE_VALUE,
     "$1<redacted>"},
    {R"((?i)\b(bearer)\s+)" TESSALINE_VALUE, "$1 <redacted>"},
    {R"([\p{L}\p{N}._%+\-]+@[\p{L}\p{N}](?:[\p{L}\p{N}.\-]*[\p{L}\p{N}])?)", "<email>"},
    // Keys and tokens of well-known services, by their prefixes.
    {R"(\b(?:(?:sk|pk|rk)-[A-Za-z0-9_\-]{8,}|gh[oprsu]_[A-Za-z0-9]{16,}|github_pat_[A-Za-z0-9_]{16,}|xox[abposr]-[A-Za-z0-9\-]{8,}|AKIA[0-9A-Z]{12,}|AIza[0-9A-Za-z_\-]{16,}|sb_(?:secret|publishable)_[A-Za-z0-9_\-]{8,}))",
     "<redacted>"},
    {R"((?<![A-Za-z0-9_\-])(?![0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}(?![A-Za-z0-9_\-]))[A-Za-z0-9_\-]{24,}\.?[A-Za-z0-9_\-.]*\b)",
     "<redacted>"},
    // Shorter runs that mix letters and digits read as keys too.
    {R"((?<![A-Za-z0-9_\-])(?![0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}(?![A-Za-z0-9_\-])))"
     R"((?=[A-Za-z_\-]*[0-9])(?=[0-9_\-]*[A-Za-z])[A-Za-z0-9_\-]{20,}(?:\.[A-Za-z0-9_\-]+)*)",
     "<redacted>"},
    // Base64 secrets: "+" or "/" among mixed letters and digits, with or without padding.
    {R"((?<![A-Za-z0-9+/=_\-])(?=[A-Za-z0-9+/]*[0-9])(?=[A-Za-z0-9+/]*[a-z])(?=[A-Za-z0-9+/]*[A-Z])(?=[A-Za-z0-9]*[+/]))"
     R"([A-Za-z0-9+/]{20,}={0,2}(?![A-Za-z0-9+/=]))",
     "<redacted>"},
}};

#undef TESSALINE_USER_NAME
#undef TESSALINE_VALUE

struct CompiledRedaction {
  std::unique_ptr<icu::RegexPattern> pattern;
  icu::UnicodeString replacement;
};

// Compiled on first use and shared, read-only, by every thread after that.
const std::array<CompiledRedaction, kRedactions.size()>& compiled_redactions() {
  static const auto compiled = [] {
    std::array<CompiledRedaction, kRedactions.size()> out;
    for (std::size_t i = 0; i < kRedactions.size(); ++i) {
      UErrorCode status = U_ZERO_ERROR;
      UParseError parse_error{};
      out[i].pattern.reset(
          icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(kRedactions[i].pattern), 0, parse_error, status));
      if (U_FAILURE(status)) out[i].pattern.reset();
      // "$1" in a replacement is the first group; no other "$" or "\" is used.
      out[i].replacement = icu::UnicodeString::fromUTF8(kRedactions[i].replacement);
    }
    return out;
  }();
  return compiled;
}

}  // namespace

std::string redact_personal_data(std::string_view text, std::size_t max_characters) {
  constexpr std::size_t kLargestText = 1u << 30;  // ICU indexes with 32-bit integers
  if (text.size() > kLargestText) text = text.substr(0, kLargestText);
  // "%2Fhome%2Fname" and "name%40mail.example" are matched as what they stand for; a text
  // encoded twice is decoded twice.
  std::string decoded(text);
  for (int round = 0; round < 3 && decoded.find('%') != std::string::npos; ++round) {
    std::string next = encoding::percent_decode(decoded);
    if (next == decoded) break;
    decoded = std::move(next);
  }
  icu::UnicodeString current =
      icu::UnicodeString::fromUTF8(icu::StringPiece(decoded.data(), static_cast<int32_t>(decoded.size())));
  for (const auto& redaction : compiled_redactions()) {
    if (!redaction.pattern) continue;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(redaction.pattern->matcher(current, status));
    if (U_FAILURE(status) || !matcher) continue;
    icu::UnicodeString replaced = matcher->replaceAll(redaction.replacement, status);
    if (U_SUCCESS(status)) current = std::move(replaced);
  }

  const int32_t length = current.countChar32();
  if (length >= 0 && static_cast<std::size_t>(length) > max_characters) {
    icu::UnicodeString cut;
    if (max_characters > 0) {
      int32_t end = current.moveIndex32(0, static_cast<int32_t>(max_characters - 1));
      cut = current.tempSubString(0, end);
    }
    cut.append(static_cast<UChar32>(0x2026));
    current = std::move(cut);
  }
  std::string out;
  current.toUTF8String(out);
  return out;
}

}  // namespace tessaline
