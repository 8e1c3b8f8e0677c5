#include "packs/manifest.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "support/text.hpp"

namespace tessaline {

namespace {

constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();

// A decimal integer with an optional leading "+" or "-" and nothing else (no white space).
template <class T>
std::optional<T> parse_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;  // "+-1"
  }
  if (text.empty()) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // from_chars takes "-" only; a lone "-" or "-+1" fails above.
  return value;
}

std::optional<std::int32_t> parse_i32(std::string_view text) { return parse_decimal<std::int32_t>(text); }

std::int32_t low_32_bits(std::uint64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

std::int32_t saturate_to_i32(double value) {
  if (std::isnan(value)) return 0;
  double truncated = std::trunc(value);
  if (truncated >= static_cast<double>(kI32Max)) return kI32Max;
  if (truncated <= static_cast<double>(kI32Min)) return kI32Min;
  return static_cast<std::int32_t>(truncated);
}

// A number as a version part: integers keep their low 32 bits; integers beyond the signed 64-bit
// range and fractions are truncated and clamped. Absent only for a non-finite float.
std::optional<std::int32_t> version_part_from_number(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return kI32Max;
    return low_32_bits(v);
  }
  if (value.is_number_integer()) return low_32_bits(static_cast<std::uint64_t>(value.get<std::int64_t>()));
  const double d = value.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return saturate_to_i32(d);
}

std::vector<std::string_view> dotted_parts(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

bool is_identifier_list(std::string_view text) {
  if (text.empty()) return false;
  for (std::string_view piece : dotted_parts(text)) {
    if (piece.empty()) return false;
    for (char c : piece) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
      if (!ok) return false;
    }
  }
  return true;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

using json::member;

// The member as trimmed text when it is a text that is not blank.
std::optional<std::string> trimmed_text(const Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  std::string trimmed = text::trim(value->get_ref<const std::string&>());
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

std::optional<VersionList> version_list_of(const Json* value) {
  if (value == nullptr) return std::nullopt;
  return parse_version_list(*value);
}

std::int32_t format_version_of(const Json* value) {
  if (value == nullptr) return 1;
  if (value->is_number_unsigned()) {
    const auto v = value->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return 1;
    return low_32_bits(v);
  }
  if (value->is_number_integer()) return low_32_bits(static_cast<std::uint64_t>(value->get<std::int64_t>()));
  if (value->is_string()) {
    auto parsed = parse_decimal<std::int64_t>(text::trim(value->get_ref<const std::string&>()));
    if (!parsed) return 1;
    return low_32_bits(static_cast<std::uint64_t>(*parsed));
  }
  return 1;
}

std::optional<std::string> generated_with_of(const Json* tools) {
  if (tools == nullptr || !tools->is_object() || tools->empty()) return std::nullopt;
  std::vector<std::string> entries;
  for (auto it = tools->begin(); it != tools->end(); ++it) {
    const Json& versions = it.value();
    std::optional<std::string> version;
    if (versions.is_array() && !versions.empty()) version = trimmed_text(&versions.front());
    entries.push_back(version ? it.key() + " " + *version : it.key());
  }
  std::stable_sort(entries.begin(), entries.end());
  std::string joined;
  for (const auto& entry : entries) {
    if (!joined.empty()) joined += ", ";
    joined += entry;
  }
  return joined;
}

}  // namespace

std::optional<VersionSuffixSplit> strip_version_suffix(std::string_view text) {
  const std::size_t mark = text.find_first_of("+-");
  if (mark == std::string_view::npos) return VersionSuffixSplit{std::string(text), std::nullopt};
  const std::string_view tail = text.substr(mark + 1);
  bool well_formed;
  if (text[mark] == '+') {
    well_formed = is_identifier_list(tail);
  } else if (const std::size_t plus = tail.find('+'); plus != std::string_view::npos) {
    well_formed = is_identifier_list(tail.substr(0, plus)) && is_identifier_list(tail.substr(plus + 1));
  } else {
    well_formed = is_identifier_list(tail);
  }
  if (!well_formed) return std::nullopt;
  return VersionSuffixSplit{std::string(text.substr(0, mark)), std::string(text.substr(mark))};
}

VersionList pack_version_from_json(const Json& value) {
  if (value.is_string()) {
    const std::string& input = value.get_ref<const std::string&>();
    // A rejected suffix leaves the untrimmed text, whose last piece then reads as 0.
    auto split = strip_version_suffix(text::trim(input));
    const std::string core = split ? split->core : input;
    VersionList version;
    for (std::string_view piece : dotted_parts(core)) version.push_back(parse_i32(text::trim(piece)).value_or(0));
    return version;
  }
  if (value.is_array()) {
    VersionList version;
    version.reserve(value.size());
    for (const Json& element : value) {
      if (element.is_number()) version.push_back(version_part_from_number(element).value_or(0));
      else if (element.is_string()) version.push_back(parse_i32(element.get_ref<const std::string&>()).value_or(0));
      else version.push_back(0);
    }
    return version;
  }
  return {1, 0, 0};
}

std::optional<VersionList> parse_version_list(const Json& value) {
  if (value.is_string()) {
    const std::string trimmed = text::trim(value.get_ref<const std::string&>());
    if (trimmed.empty()) return std::nullopt;
    auto split = strip_version_suffix(trimmed);
    if (!split) return std::nullopt;
    VersionList version;
    for (std::string_view piece : dotted_parts(split->core)) {
      const std::string part = text::trim(piece);
      if (part.empty()) {
        version.push_back(0);
        continue;
      }
      auto number = parse_i32(part);
      if (!number) return std::nullopt;
      version.push_back(*number);
    }
    return version;
  }
  if (value.is_array()) {
    if (value.empty()) return std::nullopt;
    VersionList version;
    version.reserve(value.size());
    for (const Json& element : value) {
      if (element.is_number()) {
        auto number = version_part_from_number(element);
        if (!number) return std::nullopt;
        version.push_back(*number);
      } else if (element.is_string()) {
        const std::string part = text::trim(element.get_ref<const std::string&>());
        if (part.empty()) {
          version.push_back(0);
          continue;
        }
        auto number = parse_i32(part);
        if (!number) return std::nullopt;
        version.push_back(*number);
      } else {
        return std::nullopt;
      }
    }
    return version;
  }
  return std::nullopt;
}

std::optional<VersionTriple> parse_version_text(const Json& value) {
  if (value.is_string()) {
    const std::string trimmed = text::trim(value.get_ref<const std::string&>());
    if (trimmed.empty()) return std::nullopt;
    auto split = strip_version_suffix(trimmed);
    if (!split) return std::nullopt;
    auto pieces = dotted_parts(split->core);
    if (pieces.size() != 3) return std::nullopt;
    VersionTriple version{};
    for (std::size_t i = 0; i < 3; ++i) {
      auto number = parse_i32(text::trim(pieces[i]));
      if (!number || *number < 0) return std::nullopt;
      version[i] = *number;
    }
    return version;
  }
  if (value.is_array() && value.size() == 3) {
    VersionTriple version{};
    for (std::size_t i = 0; i < 3; ++i) {
      const Json& element = value[i];
      if (element.is_number_integer()) {
        // Values built in code may hold non-negative integers in the signed form.
        if (!element.is_number_unsigned() && element.get<std::int64_t>() < 0) return std::nullopt;
        const auto v = element.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(kI32Max)) return std::nullopt;
        version[i] = static_cast<std::int32_t>(v);
      } else if (element.is_number_float()) {
        const double d = element.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d || d < 0 || d > static_cast<double>(kI32Max)) return std::nullopt;
        version[i] = static_cast<std::int32_t>(d);
      } else {
        return std::nullopt;
      }
    }
    return version;
  }
  return std::nullopt;
}

bool is_uuid_text(std::string_view input) {
  const std::string text = text::trim(input);
  std::size_t digits = 0;
  bool all_zero = true;
  if (text.size() == 32) {
    for (char c : text) {
      if (!is_hex_digit(c)) return false;
      all_zero = all_zero && c == '0';
    }
    return !all_zero;
  }
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
      continue;
    }
    if (!is_hex_digit(c)) return false;
    ++digits;
    all_zero = all_zero && c == '0';
  }
  return digits == 32 && !all_zero;
}

// ------------------------------------------------------------------ pack details

std::optional<PackDetailsExtra> read_pack_details(const std::filesystem::path& pack_folder) {
  auto manifest = read_json_file(pack_folder / "manifest.json");
  if (!manifest) return std::nullopt;

  PackDetailsExtra details;
  details.format_version = 1;
  if (!manifest->is_object()) return details;

  const Json& root = *manifest;
  details.format_version = format_version_of(member(root, "format_version"));

  if (const Json* header = member(root, "header"); header != nullptr && header->is_object()) {
    details.min_engine_version = version_list_of(member(*header, "min_engine_version"));
    details.pack_scope = trimmed_text(member(*header, "pack_scope"));
  }

  if (const Json* modules = member(root, "modules"); modules != nullptr && modules->is_array()) {
    for (const Json& module : *modules) {
      auto type = trimmed_text(member(module, "type"));
      if (!type) continue;
      details.modules.push_back({std::move(*type), version_list_of(member(module, "version"))});
    }
  }

  if (const Json* metadata = member(root, "metadata"); metadata != nullptr && metadata->is_object()) {
    if (const Json* authors = member(*metadata, "authors"); authors != nullptr) {
      if (authors->is_array()) {
        for (const Json& author : *authors)
          if (auto name = trimmed_text(&author)) details.authors.push_back(std::move(*name));
      } else if (auto name = trimmed_text(authors)) {
        details.authors.push_back(std::move(*name));
      }
    }
    details.license = trimmed_text(member(*metadata, "license"));
    details.url = trimmed_text(member(*metadata, "url"));
    details.generated_with = generated_with_of(member(*metadata, "generated_with"));
  }
  return details;
}

Json serialize_pack_details_reply(const std::optional<PackDetailsExtra>& details) {
  if (!details) return nullptr;
  return json::encode(*details);
}

SubpackInfo subpack_info_from_json(const Json& entry) {
  SubpackInfo info;
  if (!entry.is_object()) return info;
  if (const Json* folder = member(entry, "folder_name"); folder != nullptr && folder->is_string())
    info.folder_name = folder->get<std::string>();
  if (const Json* name = member(entry, "name"); name != nullptr && name->is_string()) info.name = name->get<std::string>();
  else info.name = info.folder_name;

  // The newer key wins even when its value is unusable.
  const Json* tier = member(entry, "memory_performance_tier");
  if (tier == nullptr) tier = member(entry, "memory_tier");
  if (tier != nullptr) {
    if (tier->is_number_integer() && !tier->is_number_unsigned()) {
      info.memory_tier = low_32_bits(static_cast<std::uint64_t>(tier->get<std::int64_t>()));
    } else if (tier->is_number_unsigned()) {
      const auto v = tier->get<std::uint64_t>();
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) info.memory_tier = low_32_bits(v);
    }
  }
  return info;
}

}  // namespace tessaline
