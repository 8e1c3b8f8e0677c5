/*
 * Maps profiles, pack references, sync entries and world options to and from JSON through tables
 * that pair a key with a struct member. The json_record and json_enum overloads serve json::decode
 * and json::encode, while the lenient records in the unnamed namespace are reached through
 * read_stored_profile and read_stored_pack_ref. Saved profiles are therefore read by one record
 * and written by another: profiles_file_text encodes with the strict one. Pack versions of
 * profiles take the same route in both, through read_pack_ref_version and version_part. The
 * records are static locals, built on the first call and then handed out by reference.
 */
#include "records/profile_records.hpp"

#include <charconv>
#include <limits>

#include "support/time.hpp"

namespace tessaline {

using json::Absent;

namespace {

// Turns one element of a version array into a part and falls back to 1 instead of reporting an
// error. For example [1, "2", 3.5] gives the parts 1, 2 and 1, since 3.5 is neither an integer nor
// a text.
std::int32_t version_part(const Json& value) {
  // The integer test also holds for values stored as unsigned, so the second test leaves those to
  // the next branch. Going through uint32 keeps the low 32 bits: -1 stays -1.
  if (value.is_number_integer() && !value.is_number_unsigned())
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.get<std::int64_t>()));
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    // Numbers above the signed 64-bit range do not wrap: 9223372036854775808 gives 1, though its
    // low 32 bits are 0. Numbers inside the range do, so 4294967297 also gives 1, but by
    // truncation.
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return 1;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    std::string_view digits = text;
    // Only one sign is dropped before the digit check, so "+-5" still has a "-" and gives 1.
    // Without this check, the "+" removed below would leave "-5", which from_chars accepts.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    // This also turns away "" and a lone sign, which makes the text.front() below valid.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return 1;
    // from_chars takes a leading "-" but not "+".
    std::string_view number = text.front() == '+' ? std::string_view(text).substr(1) : std::string_view(text);
    std::int32_t parsed = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), parsed);
    // A text outside the 32-bit range is not truncated as a number would be: "2147483648" makes
    // from_chars report an error and gives 1.
    if (ec != std::errc() || end != number.data() + number.size()) return 1;
    return parsed;
  }
  // Booleans, null, decimals, arrays and objects end here.
  return 1;
}

// Handed to the stored record as a function, not as a text: that record is built once, so a text
// would freeze the time of its first use.
std::string now_text() { return format_rfc3339_millis(system_clock()->now()); }

// Puts read_pack_ref_version into the Result form a codec needs. As that function has no failing
// path, a version that is present but malformed does not make its pack unreadable.
const json::Codec<VersionList> kVersionCodec{
    .decode = [](const Json& value) -> Result<VersionList> { return read_pack_ref_version(value); },
    .encode = {},
};

// The lenient twin of the ProfilePackRef json_record further down. The two differ in name and
// type, which may be missing here; a pack without a uuid is still refused.
const json::Record<ProfilePackRef>& stored_pack_record() {
  static const auto record = json::Record<ProfilePackRef>("ProfilePackRef")
                                 .required("uuid", &ProfilePackRef::uuid)
                                 .defaulted("name", &ProfilePackRef::name)
                                 .defaulted("type", &ProfilePackRef::type)
                                 .defaulted("version", &ProfilePackRef::version, VersionList{1, 0, 0}, kVersionCodec)
                                 .short_arrays();
  return record;
}

// The stored form of a profile. Its keys must stay the same as those of the AddonProfile
// json_record below, because that one writes what this one reads back.
const json::Record<AddonProfile>& stored_profile_record() {
  // The packs need their own codec, since the usual route for a list of ProfilePackRef would read
  // the elements with the strict record and refuse a saved pack that has no name or type.
  const json::Codec<std::vector<ProfilePackRef>> stored_packs{
      .decode = [](const Json& value) -> Result<std::vector<ProfilePackRef>> {
        // A packs value that is not an array is a mismatch here, unlike a version, where it turns
        // into a default.
        if (!value.is_array()) return json::type_mismatch(value, "a sequence");
        std::vector<ProfilePackRef> packs;
        packs.reserve(value.size());
        for (const auto& element : value) {
          auto pack = stored_pack_record().decode(element);
          // The first element that does not decode ends the list with its error; the packs read
          // before it are dropped, so a shortened list is not returned as if it were whole.
          if (!pack) return json::nested_failure(element, std::move(pack.error()));
          packs.push_back(std::move(*pack));
        }
        return packs;
      },
      .encode = {},
  };
  static const auto record =
      json::Record<AddonProfile>("AddonProfile")
          .required("id", &AddonProfile::id)
          .defaulted("name", &AddonProfile::name, std::string(kUntitledProfileName))
          .defaulted("description", &AddonProfile::description)
          .defaulted("packs", &AddonProfile::packs, stored_packs)
          .defaulted_by("createdAt", &AddonProfile::created_at, now_text)
          .defaulted_by("updatedAt", &AddonProfile::updated_at, now_text)
          // A bad seed only loses the seed: the interface then draws the icon from the id.
          .optional("iconSeed", &AddonProfile::icon_seed, Absent::omit)
          .forgiving()
          .short_arrays();
  return record;
}

}  // namespace

// An empty array stays an empty list and does not become [1,0,0], and the number of parts is not
// checked. The text "2.1.0" is not split: it is no array, so it gives [1,0,0].
VersionList read_pack_ref_version(const Json& value) {
  if (!value.is_array()) return {1, 0, 0};
  VersionList parts;
  parts.reserve(value.size());
  for (const auto& element : value) parts.push_back(version_part(element));
  return parts;
}

// The strict form, also used for writing. Name and type must be present, but version keeps the
// lenient codec, so ["1", 2] reads as [1, 2] here too.
const json::Record<ProfilePackRef>& json_record(json::Tag<ProfilePackRef>) {
  static const auto record = json::Record<ProfilePackRef>("ProfilePackRef")
                                 .required("uuid", &ProfilePackRef::uuid)
                                 .required("name", &ProfilePackRef::name)
                                 .required("type", &ProfilePackRef::type)
                                 .defaulted("version", &ProfilePackRef::version, VersionList{1, 0, 0}, kVersionCodec)
                                 .short_arrays();
  return record;
}

// Packs have no codec of their own here, so they follow the strict ProfilePackRef record. A new
// profile field has to be added both here and in stored_profile_record, or it would be written to
// the file and not read back.
const json::Record<AddonProfile>& json_record(json::Tag<AddonProfile>) {
  static const auto record = json::Record<AddonProfile>("AddonProfile")
                                 .required("id", &AddonProfile::id)
                                 .required("name", &AddonProfile::name)
                                 .required("description", &AddonProfile::description)
                                 .required("packs", &AddonProfile::packs)
                                 .required("createdAt", &AddonProfile::created_at)
                                 .required("updatedAt", &AddonProfile::updated_at)
                                 .optional("iconSeed", &AddonProfile::icon_seed, Absent::omit)
                                 .short_arrays();
  return record;
}

// Saved profiles have to come through here: json::decode of an AddonProfile picks the strict
// record and would fail on an older or partial entry.
Result<AddonProfile> read_stored_profile(const Json& value) { return stored_profile_record().decode(value); }

Result<ProfilePackRef> read_stored_pack_ref(const Json& value) { return stored_pack_record().decode(value); }

std::string profiles_file_text(const std::vector<AddonProfile>& profiles) {
  Json file = Json::object();
  file["profiles"] = json::encode(profiles);
  // Sorting makes the text independent of the order in which the records list their keys, so
  // reordering a record does not change the file.
  return json::write(file, json::Layout::indented, json::KeyOrder::sorted);
}

// The version is a plain list of 64-bit numbers without kVersionCodec, so the rule that replaces
// an unreadable part by 1 does not apply.
const json::Record<PackManifestSummary>& json_record(json::Tag<PackManifestSummary>) {
  static const auto record = json::Record<PackManifestSummary>("PackManifestSummary")
                                 .required("uuid", &PackManifestSummary::uuid)
                                 .required("name", &PackManifestSummary::name)
                                 .required("type", &PackManifestSummary::type)
                                 .required("version", &PackManifestSummary::version);
  return record;
}

// The enumerator is called del because delete is a C++ keyword; the JSON text is "delete".
const json::Enum<SyncQueueOperationType>& json_enum(json::Tag<SyncQueueOperationType>) {
  static const json::Enum<SyncQueueOperationType> table(
      "SyncQueueOperationType", {{SyncQueueOperationType::upsert, "upsert"}, {SyncQueueOperationType::del, "delete"}});
  return table;
}

// Brings both accepted forms down to one text and then looks it up in the table. {"delete": null}
// gives "delete" and so del, while {"delete": 1} or an object with two members is a type mismatch.
Result<SyncQueueOperationType> json::Decoder<SyncQueueOperationType>::decode(const Json& value) {
  const auto& table = json_enum(Tag<SyncQueueOperationType>{});
  std::string_view text;
  // The text is a view into the value, not a copy, so it must not outlive it. The size test has to
  // come before begin() is read, because an empty object has no first member.
  if (value.is_string()) text = value.get_ref<const std::string&>();
  else if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) text = value.begin().key();
  else return type_mismatch(value, "enum " + table.name());
  auto parsed = table.parse(text);
  if (!parsed) return nested_failure(value, std::move(parsed.error()));
  return parsed;
}

// The type goes through the decoder above, so a queued operation may hold either form of it.
const json::Record<SyncQueueOperation>& json_record(json::Tag<SyncQueueOperation>) {
  static const auto record = json::Record<SyncQueueOperation>("SyncQueueOperation")
                                 .required("type", &SyncQueueOperation::type)
                                 .required("profileId", &SyncQueueOperation::profile_id)
                                 .required("timestamp", &SyncQueueOperation::timestamp);
  return record;
}

// The two times are written as null when they are not set, so the keys stay in the reply, whereas
// iconSeed of a profile is left out.
const json::Record<CloudSyncStatus>& json_record(json::Tag<CloudSyncStatus>) {
  static const auto record = json::Record<CloudSyncStatus>("CloudSyncStatus")
                                 .required("queueLength", &CloudSyncStatus::queue_length)
                                 .optional("lastPullAt", &CloudSyncStatus::last_pull_at, Absent::null)
                                 .optional("lastPushAt", &CloudSyncStatus::last_push_at, Absent::null)
                                 .required("enabled", &CloudSyncStatus::enabled);
  return record;
}

const json::Record<CloudSyncPackRef>& json_record(json::Tag<CloudSyncPackRef>) {
  static const auto record = json::Record<CloudSyncPackRef>("CloudSyncPackRef")
                                 .required("uuid", &CloudSyncPackRef::uuid)
                                 .required("version", &CloudSyncPackRef::version);
  return record;
}

// The keys are the column names of the row, hence snake_case. Version, manifest_version and
// dependencies are kept as raw JSON, so whoever uses them must check their shape, but the keys
// themselves must be present.
const json::Record<SyncedPackMetadataRow>& json_record(json::Tag<SyncedPackMetadataRow>) {
  static const auto record = json::Record<SyncedPackMetadataRow>("SyncedPackMetadataRow")
                                 .required("pack_uuid", &SyncedPackMetadataRow::pack_uuid)
                                 .required("pack_type", &SyncedPackMetadataRow::pack_type)
                                 .required("name", &SyncedPackMetadataRow::name)
                                 .required("description", &SyncedPackMetadataRow::description)
                                 .required("version", &SyncedPackMetadataRow::version)
                                 .required("manifest_version", &SyncedPackMetadataRow::manifest_version)
                                 .required("dependencies", &SyncedPackMetadataRow::dependencies)
                                 .required("updated_at", &SyncedPackMetadataRow::updated_at)
                                 .optional("last_seen_at", &SyncedPackMetadataRow::last_seen_at, Absent::null)
                                 .objects_only();
  return record;
}

// An empty object reads as empty texts, zeros and false. No range is set for the numbers, so a
// game mode or difficulty outside the known values passes through to the code that uses it.
const json::Record<CreateWorldOptions>& json_record(json::Tag<CreateWorldOptions>) {
  static const auto record = json::Record<CreateWorldOptions>("CreateWorldOptions")
                                 .defaulted("name", &CreateWorldOptions::name)
                                 .defaulted("generatorType", &CreateWorldOptions::generator_type)
                                 .defaulted("seed", &CreateWorldOptions::seed)
                                 .defaulted("gameMode", &CreateWorldOptions::game_mode)
                                 .defaulted("difficulty", &CreateWorldOptions::difficulty)
                                 .defaulted("cheatsEnabled", &CreateWorldOptions::cheats_enabled)
                                 .defaulted("showCoordinates", &CreateWorldOptions::show_coordinates)
                                 .defaulted("bonusChest", &CreateWorldOptions::bonus_chest)
                                 .defaulted("startWithMap", &CreateWorldOptions::start_with_map)
                                 .short_arrays();
  return record;
}

}  // namespace tessaline
