/*
 * Reads the times, numbers and pack lists that profiles and account rows hold as text or JSON, and
 * merges the account's rows into the local profiles. The readers do not report errors: unreadable
 * times and numbers become 0, and unusable list elements are skipped. merge_remote_profiles
 * decides each profile by its updated_at and settles ties with profile_comparison_text. It returns
 * the merged list, the ids to push and whether the list changed, and leaves both inputs untouched.
 */
#include "sync/profile_merge.hpp"

#include <date/date.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "support/text.hpp"
#include "support/time.hpp"

namespace tessaline::sync {
namespace {

// Stands in for a blank name in the comparison text only, so a blank name and this one compare
// equal; the profile itself keeps its name.
constexpr std::string_view kUntitled = "Untitled Profile";

// One date-library pattern over the whole text; microseconds keep fractions finer than the
// milliseconds we return and still span every four-digit year.
std::optional<std::int64_t> parse_pattern(std::string_view text, const char* pattern) {
  std::istringstream in{std::string(text)};
  date::sys_time<std::chrono::microseconds> instant;
  in >> date::parse(pattern, instant);
  // The text must be used up, so trailing characters make it unreadable. fail() is asked first
  // because peek() at the end of the stream can itself set the fail bit.
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  // Rounds down also before 1970: half a millisecond before the epoch gives -1, not 0.
  return std::chrono::floor<std::chrono::milliseconds>(instant).time_since_epoch().count();
}

std::optional<std::int64_t> parse_rfc3339_millis(std::string_view text) {
  auto millis = parse_rfc3339_unix_millis(text);
  if (!millis) return std::nullopt;
  return *millis;
}

using text::is_ascii_digit;

// "yyyy-mm-dd", "T" or a blank, "hh:mm:ss", an optional fraction, then "+hh", "+hhmm" or "+hh:mm"
// (or "-"). date::parse turns some other texts into arithmetic that overflows, so only this
// shape reaches it.
bool has_offset_time_shape(std::string_view text) {
  // Both helpers move this shared position. one_of leaves it alone when nothing matches, which is
  // what lets it test optional parts; a failed digits may stop midway, but then the whole check
  // fails.
  std::size_t at = 0;
  auto digits = [&](std::size_t n) {
    for (std::size_t i = 0; i < n; ++i, ++at)
      if (at >= text.size() || !is_ascii_digit(text[at])) return false;
    return true;
  };
  auto one_of = [&](std::string_view chars) {
    if (at >= text.size() || chars.find(text[at]) == std::string_view::npos) return false;
    ++at;
    return true;
  };
  // Only the shape is tested here: a month of 13 passes and is left to the parser.
  if (!(digits(4) && one_of("-") && digits(2) && one_of("-") && digits(2) && one_of("T ") && digits(2) &&
        one_of(":") && digits(2) && one_of(":") && digits(2)))
    return false;
  if (one_of(".")) {
    const std::size_t start = at;
    while (at < text.size() && is_ascii_digit(text[at])) ++at;
    // A point needs one to nine digits after it.
    if (at == start || at - start > 9) return false;
  }
  if (!one_of("+-") || !digits(2)) return false;
  if (at == text.size()) return true;
  // The colon is optional but the two digits after it are not: "+02", "+0230" and "+02:30" pass,
  // "+02:" and "+023" do not.
  one_of(":");
  return digits(2) && at == text.size();
}

// Holds the parsed creation time so that sorting does not parse it for every comparison. The
// profile is borrowed and must neither move nor be destroyed while the entry is in use.
struct Keyed {
  std::int64_t created_ms;
  const SyncProfile* profile;
};

// Stable by createdAt, then id in byte order.
void sort_by_creation(std::vector<Keyed>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Keyed& a, const Keyed& b) {
    if (a.created_ms != b.created_ms) return a.created_ms < b.created_ms;
    return a.profile->id < b.profile->id;
  });
}

std::vector<Keyed> keyed(const std::vector<SyncProfile>& profiles) {
  std::vector<Keyed> list;
  list.reserve(profiles.size());
  for (const auto& profile : profiles) list.push_back({parse_timestamp_millis(profile.created_at), &profile});
  return list;
}

// Packs are filtered as they are read, so a candidate may hold fewer than the row lists. The times
// stay as the account wrote them.
SyncProfile candidate_of(const SyncedProfileRow& row) {
  return SyncProfile{
      .id = row.profile_id,
      .name = row.profile_name,
      .description = row.description,
      .packs = profile_pack_refs_from_json(row.packs),
      .created_at = row.created_at,
      .updated_at = row.updated_at,
      .icon_seed = row.icon_seed,
  };
}

// A missing version becomes 1.0.0, but an empty array stays empty. Unreadable parts keep their
// place as 0: [1, "x", 2] gives 1, 0, 2.
std::vector<std::int64_t> version_from_json(const Json* value) {
  if (!value || !value->is_array()) return {1, 0, 0};
  std::vector<std::int64_t> version;
  version.reserve(value->size());
  for (const auto& part : *value) version.push_back(json_value_as_i64(part));
  return version;
}

using json::member;

// The trimmed uuid of an element, or nothing when it is missing, not a string or blank.
std::optional<std::string> uuid_of(const Json& element) {
  const Json* uuid = member(element, "uuid");
  if (!uuid || !uuid->is_string()) return std::nullopt;
  std::string trimmed = text::trim(uuid->get_ref<const std::string&>());
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

}  // namespace

SyncProfile sync_profile_from(const AddonProfile& profile) {
  SyncProfile out{.id = profile.id,
                  .name = profile.name,
                  .description = profile.description,
                  .packs = {},
                  .created_at = profile.created_at,
                  .updated_at = profile.updated_at,
                  .icon_seed = profile.icon_seed};
  out.packs.reserve(profile.packs.size());
  for (const auto& pack : profile.packs)
    out.packs.push_back({pack.uuid, pack.name, pack.type, {pack.version.begin(), pack.version.end()}});
  return out;
}

AddonProfile addon_profile_from(const SyncProfile& profile) {
  AddonProfile out{.id = profile.id,
                   .name = profile.name,
                   .description = profile.description,
                   .packs = {},
                   .created_at = profile.created_at,
                   .updated_at = profile.updated_at,
                   .icon_seed = profile.icon_seed};
  out.packs.reserve(profile.packs.size());
  for (const auto& pack : profile.packs) {
    // Large parts do not survive the way back: 4294967297, which is 2^32 + 1, becomes 1.
    VersionList version;
    version.reserve(pack.version.size());
    // Two's complement low 32 bits, as the store keeps them.
    for (auto part : pack.version) version.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(part)));
    out.packs.push_back({pack.uuid, pack.name, pack.type, std::move(version)});
  }
  return out;
}

// Tries the strict reader first and looser forms after it. The result 0 also means "no readable
// time", so such a text loses to any time after 1970. "2024-05-01T12:00:00+02:00" is 10:00 UTC and
// gives 1714557600000.
std::int64_t parse_timestamp_millis(std::string_view text) {
  if (text.empty()) return 0;
  if (auto millis = parse_rfc3339_millis(text)) return *millis;
  if (!has_offset_time_shape(text)) return 0;
  // ISO 8601 with an offset, "+hh:mm", "+hhmm" or "+hh".
  if (auto millis = parse_pattern(text, "%FT%T%Ez")) return *millis;
  // %Ez above expects the colon in the offset; %z takes "+0200".
  if (auto millis = parse_pattern(text, "%FT%T%z")) return *millis;

  std::string normalised(text);
  const std::size_t n = normalised.size();
  // Completes an offset of hours alone: "2024-05-01 12:00:00+02" gains ":00". In "+0200" and
  // "+02:00" the third character from the end is no sign, so they stay as they are.
  if (n > 2 && (normalised[n - 3] == '-' || normalised[n - 3] == '+') && is_ascii_digit(normalised[n - 2]) &&
      is_ascii_digit(normalised[n - 1]))
    normalised += ":00";
  if (auto millis = parse_rfc3339_millis(normalised)) return *millis;
  // The patterns with a blank between date and time are tried only here; the two attempts above
  // require the "T".
  for (const char* pattern : {"%FT%T%z", "%FT%T%Ez", "%F %T%z", "%F %T%Ez"})
    if (auto millis = parse_pattern(normalised, pattern)) return *millis;
  return 0;
}

std::int64_t json_value_as_i64(const Json& value) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  // Must come before the next test, which is true for unsigned numbers as well. Values above the
  // signed range wrap: 18446744073709551615 becomes -1.
  if (value.is_number_unsigned()) return static_cast<std::int64_t>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    // Drops the fraction towards zero, so 3.9 gives 3 and -3.9 gives -3.
    const double number = std::trunc(value.get<double>());
    if (std::isnan(number)) return 0;
    // Converting a double outside the range is undefined, so the limits are tested first. 2^63
    // itself does not fit, hence >=, while -2^63 does, hence < below.
    if (number >= 9223372036854775808.0) return kMax;
    if (number < -9223372036854775808.0) return kMin;
    return static_cast<std::int64_t>(number);
  }
  if (value.is_string()) {
    std::string_view text = value.get_ref<const std::string&>();
    // std::from_chars does not accept a leading plus, so it is removed: "+7" gives 7. The second
    // test stops "+-7" from then being read as -7.
    if (!text.empty() && text.front() == '+') {
      text.remove_prefix(1);
      if (!text.empty() && text.front() == '-') return 0;
    }
    if (text.empty()) return 0;
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be one number that fits: "12a" and a number too large both give 0, where
    // a float would be held at the limit.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return number;
  }
  return 0;
}

// An element needs a non-blank uuid, a name that is a string and one of the two types, or it is
// dropped. A bad version never drops it. The order is kept, and so are duplicates.
std::vector<PackManifestSummary> profile_pack_refs_from_json(const Json& value) {
  std::vector<PackManifestSummary> packs;
  if (!value.is_array()) return packs;
  for (const auto& element : value) {
    if (!element.is_object()) continue;
    auto uuid = uuid_of(element);
    if (!uuid) continue;
    const Json* name = member(element, "name");
    if (!name || !name->is_string()) continue;
    const Json* type = member(element, "type");
    if (!type || !type->is_string()) continue;
    const auto& type_text = type->get_ref<const std::string&>();
    if (type_text != "resource" && type_text != "behavior") continue;
    packs.push_back({std::move(*uuid), name->get<std::string>(), type_text, version_from_json(member(element, "version"))});
  }
  return packs;
}

// Uses the same rules for uuid and version as the profile's packs, but asks for no name or type.
std::vector<CloudSyncPackRef> dependencies_from_json(const Json& value) {
  std::vector<CloudSyncPackRef> dependencies;
  if (!value.is_array()) return dependencies;
  for (const auto& element : value) {
    if (!element.is_object()) continue;
    auto uuid = uuid_of(element);
    if (!uuid) continue;
    dependencies.push_back({std::move(*uuid), version_from_json(member(element, "version"))});
  }
  return dependencies;
}

namespace {

// The stored bytes exactly: the comparison must not repair what it compares.
void append_json_string(std::string& out, std::string_view text) {
  json::append_quoted(out, text, json::InvalidUtf8::keep);
}

void append_member(std::string& out, std::string_view key, std::string_view value) {
  append_json_string(out, key);
  out += ':';
  append_json_string(out, value);
}

}  // namespace

// Written directly: the merge computes it for every tie and every changed-test position.
std::string profile_comparison_text(const SyncProfile& profile) {
  // The member order is fixed and the surrounding blanks of name and description are removed, so
  // equal content gives the same bytes on every device. Changing the order or the trimming would
  // let devices on different builds settle the same tie differently.
  std::string name = text::trim(profile.name);
  if (name.empty()) name = kUntitled;
  std::string out;
  out.reserve(160 + profile.packs.size() * 96);
  out += '{';
  append_member(out, "id", profile.id);
  out += ',';
  append_member(out, "name", name);
  out += ',';
  append_member(out, "description", text::trim(profile.description));
  out += ",\"packs\":[";
  bool first = true;
  for (const auto& pack : profile.packs) {
    // What writing the packs and reading them back keeps: a non-blank uuid, trimmed, and the
    // two pack types.
    if (pack.type != "resource" && pack.type != "behavior") continue;
    std::string uuid = text::trim(pack.uuid);
    if (uuid.empty()) continue;
    // The comma depends on what was written, not on the position, because skipped packs must leave
    // no gap.
    if (!first) out += ',';
    first = false;
    out += '{';
    append_member(out, "uuid", uuid);
    out += ',';
    append_member(out, "name", pack.name);
    out += ',';
    append_member(out, "type", pack.type);
    out += ",\"version\":[";
    for (std::size_t i = 0; i < pack.version.size(); ++i) {
      if (i > 0) out += ',';
      out += std::to_string(pack.version[i]);
    }
    out += "]}";
  }
  out += "],";
  // Times go in as text, not as instants: the same moment written with "Z" and with "+00:00" is a
  // tie by time but gives different texts here.
  append_member(out, "createdAt", profile.created_at);
  out += ',';
  append_member(out, "updatedAt", profile.updated_at);
  // An absent seed leaves the member out, which keeps it distinct from a seed of 0.
  if (profile.icon_seed) {
    out += ",\"iconSeed\":";
    out += std::to_string(*profile.icon_seed);
  }
  out += '}';
  return out;
}

// Each row is judged against the local list as it came in, through reference, and the decisions go
// into working. A profile can be taken from the account, pushed to it, removed, or left as it is.
ProfileMergeResult merge_remote_profiles(const std::vector<SyncProfile>& local,
                                         const std::vector<SyncedProfileRow>& remote) {
  std::vector<Keyed> sorted_local = keyed(local);
  sort_by_creation(sorted_local);

  // The reference index stays as the local list was; the working map points at the outcome
  // (a local profile or a remote candidate), so nothing is copied until the end.
  std::unordered_map<std::string_view, const SyncProfile*> reference;
  reference.reserve(sorted_local.size());
  // For a repeated local id the last in creation order wins. The others still count in
  // sorted_local.
  for (const auto& entry : sorted_local) reference[entry.profile->id] = entry.profile;
  std::unordered_map<std::string_view, const SyncProfile*> working(reference);
  working.reserve(sorted_local.size() + remote.size());
  // A deque, because adding at its end leaves earlier elements in place. working holds pointers to
  // the candidates and views of their ids, which a growing vector would break.
  std::deque<SyncProfile> candidates;

  std::unordered_set<std::string_view> remote_ids;
  remote_ids.reserve(remote.size());
  std::unordered_set<std::string_view> push;

  for (const auto& row : remote) {
    // Recorded for tombstones too; otherwise the loop after this one would push a profile the
    // account has just reported as deleted.
    remote_ids.insert(row.profile_id);
    const std::int64_t remote_ms = parse_timestamp_millis(row.updated_at);
    auto found = reference.find(row.profile_id);
    const SyncProfile* original = found == reference.end() ? nullptr : found->second;
    auto take = [&](SyncProfile candidate) {
      const SyncProfile& kept = candidates.emplace_back(std::move(candidate));
      working.insert_or_assign(kept.id, &kept);
    };

    if (!row.deleted_at) {
      if (!original) {
        take(candidate_of(row));
        continue;
      }
      const std::int64_t local_ms = parse_timestamp_millis(original->updated_at);
      if (remote_ms > local_ms) {
        take(candidate_of(row));
      } else if (remote_ms < local_ms) {
        push.insert(original->id);
      } else {
        // Equal times: the larger normalised text wins on every device, so they converge.
        SyncProfile candidate = candidate_of(row);
        const std::string remote_text = profile_comparison_text(candidate);
        const std::string local_text = profile_comparison_text(*original);
        // Identical texts do neither: the local profile stays and nothing is pushed.
        if (remote_text > local_text) take(std::move(candidate));
        else if (local_text > remote_text) push.insert(original->id);
      }
      continue;
    }

    // A deletion of a profile this computer does not have needs no action.
    if (!original) continue;
    const std::int64_t local_ms = parse_timestamp_millis(original->updated_at);
    // On equal times the deletion wins: an edit at 12:00 against a deletion at 12:00 is removed,
    // an edit at 12:01 is kept and pushed to replace the tombstone.
    if (local_ms > remote_ms) push.insert(original->id);
    else working.erase(row.profile_id);
  }

  // Pushes the profiles for which the account sent no row at all.
  for (const auto& [id, profile] : reference)
    if (!remote_ids.contains(id)) push.insert(id);

  // The map has no order of its own; (createdAt, id) is unique in it, so any sort is stable.
  std::vector<Keyed> outcome;
  outcome.reserve(working.size());
  for (const auto& [id, profile] : working) outcome.push_back({parse_timestamp_millis(profile->created_at), profile});
  std::sort(outcome.begin(), outcome.end(), [](const Keyed& a, const Keyed& b) {
    if (a.created_ms != b.created_ms) return a.created_ms < b.created_ms;
    return a.profile->id < b.profile->id;
  });

  ProfileMergeResult result;
  // Different lengths are already a change, including when duplicates of a local id fell together
  // in the map.
  if (outcome.size() != sorted_local.size()) {
    result.changed = true;
  } else {
    // Both lists are sorted by creation time and id, so unchanged lists match position by
    // position.
    for (std::size_t i = 0; i < sorted_local.size(); ++i) {
      const SyncProfile& before = *sorted_local[i].profile;
      const SyncProfile& after = *outcome[i].profile;
      if (&before == &after || before == after) continue;  // identical records have identical texts
      // Records that differ only in what the text evens out, such as blanks around the name, do
      // not count as a change.
      if (profile_comparison_text(before) != profile_comparison_text(after)) {
        result.changed = true;
        break;
      }
    }
  }

  result.profiles.reserve(outcome.size());
  for (const auto& entry : outcome) result.profiles.push_back(*entry.profile);
  result.push_ids.assign(push.begin(), push.end());
  // The set has no fixed order; sorting makes the result the same for the same input.
  std::sort(result.push_ids.begin(), result.push_ids.end());
  return result;
}

}  // namespace tessaline::sync
