/*
 * Keeps the profiles in a vector and mirrors it to one JSON file. Loading goes item by item and
 * marks the file store incomplete whenever something had to be left out. Each change edits
 * profiles_ in a short block that holds mutex_, leaves the block, and then calls save(), which
 * locks mutex_ again to encode the list. The mutex is not recursive, so calling save() inside such
 * a block would deadlock. Names, descriptions and empty pack versions are normalised on the way
 * in, while times, ids and seeds come from the clock and random source given in the options.
 */
#include "profiles/profile_store.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "support/log.hpp"
#include "support/text.hpp"
#include "sync/profile_merge.hpp"

namespace tessaline {
namespace fs = std::filesystem;

namespace {

using text::kByteOrderMark;
constexpr std::string_view kCopySuffix = " (Copy)";
// A load message quotes at most this much of an item it could not read.
constexpr std::size_t kItemQuoteLimit = 400;

// A blank name such as "   " trims to nothing and becomes kUntitledProfileName, so creating,
// updating and syncing cannot store an empty name.
std::string normalised_name(std::string_view name) {
  std::string trimmed = text::trim(name);
  return trimmed.empty() ? std::string(kUntitledProfileName) : trimmed;
}

// The cut is made at a byte count and may split a multi-byte character, so the shortened text is
// made valid UTF-8 again before the dots are added.
std::string item_quote(const Json& item) {
  std::string quoted = json::to_compact(item);
  if (quoted.size() <= kItemQuoteLimit) return quoted;
  return text::to_valid_utf8(std::string_view(quoted).substr(0, kItemQuoteLimit)) + "...";
}

// A number written as an integer from 0 to 4294967295.
std::optional<std::uint32_t> seed_value(const Json& value) {
  // The unsigned test must come first, because is_number_integer is also true for unsigned values.
  // 4294967296 is refused here instead of reaching the signed read below.
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v <= 0xFFFFFFFFull) return static_cast<std::uint32_t>(v);
    return std::nullopt;
  }
  if (value.is_number_integer()) {
    auto v = value.get<std::int64_t>();
    if (v >= 0 && v <= 0xFFFFFFFFll) return static_cast<std::uint32_t>(v);
  }
  return std::nullopt;
}

}  // namespace

ProfileUpdates read_profile_updates(const Json& value) {
  ProfileUpdates updates;
  if (!value.is_object()) return updates;
  // A key sent twice: the last one counts, as for every command argument.
  auto member = [&](std::string_view key) -> const Json* {
    const Json* found = nullptr;
    for (auto it = value.begin(); it != value.end(); ++it)
      if (it.key() == key) found = &it.value();
    return found;
  };
  if (const Json* name = member("name"); name && name->is_string()) updates.name = name->get<std::string>();
  if (const Json* description = member("description"); description && description->is_string())
    updates.description = description->get<std::string>();
  if (const Json* packs = member("packs"); packs && packs->is_array()) {
    std::vector<ProfilePackRef> read;
    read.reserve(packs->size());
    // One unreadable element drops the whole list, leaving updates.packs absent, so the stored
    // packs stay rather than being replaced by a partial list. An empty array is complete and
    // clears the packs.
    bool complete = true;
    for (const auto& element : *packs) {
      auto pack = read_stored_pack_ref(element);
      if (!pack) {
        complete = false;
        break;
      }
      read.push_back(std::move(*pack));
    }
    if (complete) updates.packs = std::move(read);
  }
  // A null, negative, fractional or too large seed gives nothing here, which update_addon_profile
  // takes as no change.
  if (const Json* seed = member("iconSeed"); seed) updates.icon_seed = seed_value(*seed);
  return updates;
}

// Each UTF-16 unit is mixed in whole, not byte by byte, and the multiplication wraps modulo 2^32.
// An empty id returns the starting value 2166136261. Any change to these steps gives existing
// profiles without a seed another icon.
std::uint32_t icon_seed_from_id(std::string_view id) {
  std::uint32_t hash = 2166136261u;
  auto mix = [&](std::uint32_t unit) {
    hash ^= unit;
    hash *= 16777619u;
  };
  std::size_t at = 0;
  while (at < id.size()) {
    const std::size_t length = text::utf8_sequence_length(id.substr(at));
    if (length == 0) {  // an ill-formed byte counts as U+FFFD, as the interface reads it
      mix(0xFFFD);
      // Only one byte is skipped, so decoding resumes at the very next one and two bad bytes in a
      // row mix in U+FFFD twice.
      ++at;
      continue;
    }
    auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(id[at + i])); };
    std::uint32_t code = 0;
    // Strips the marker bits and joins the payload bits: the bytes C3 A9 give (0x03 << 6) | 0x29 =
    // 0xE9.
    switch (length) {
      case 1: code = byte(0); break;
      case 2: code = ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F); break;
      case 3: code = ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F); break;
      default:
        code = ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
        break;
    }
    if (code >= 0x10000) {
      // Code points above U+FFFF become a surrogate pair. U+1F600 leaves 0xF600, whose upper bits
      // 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
      code -= 0x10000;
      mix(0xD800 + (code >> 10));
      mix(0xDC00 + (code & 0x3FF));
    } else {
      mix(code);
    }
    at += length;
  }
  return hash;
}

// ------------------------------------------------------------------ loading

struct ProfileStoreLoader {
  static std::vector<AddonProfile> read(JsonFileStore& file) {
    auto raw = file.read();
    // A missing file is a first start; an unreadable one is logged by the file store, which
    // then refuses to overwrite it.
    if (raw.state != JsonFileStore::LoadState::loaded) return {};
    // Checked before parsing, so that bad bytes are reported as an encoding problem and not as
    // corrupt JSON.
    if (!text::is_valid_utf8(raw.bytes)) {
      logf("[ProfileStore] failed to read profiles file: stream did not contain valid UTF-8");
      file.mark_incomplete("not UTF-8");
      return {};
    }
    std::string_view content = raw.bytes;
    if (content.starts_with(kByteOrderMark)) content.remove_prefix(kByteOrderMark.size());
    auto parsed = json::parse_text(content);
    if (!parsed) {
      logf("[ProfileStore] corrupt JSON in profiles file: {}", parsed.error());
      file.mark_incomplete(parsed.error());
      return {};
    }
    // Stays null when the root is not an object, "profiles" is absent or it is not an array; all
    // three end in the same message below.
    const Json* list = nullptr;
    if (parsed->is_object())
      if (auto found = parsed->find("profiles"); found != parsed->end() && found->is_array()) list = &*found;
    if (list == nullptr) {
      logf("[ProfileStore] profiles file holds no \"profiles\" list; no profile was loaded");
      file.mark_incomplete("no \"profiles\" list");
      return {};
    }
    std::vector<AddonProfile> profiles;
    profiles.reserve(list->size());
    bool dropped = false;
    for (const auto& item : *list) {
      auto profile = read_stored_profile(item);
      if (!profile) {
        logf("[ProfileStore] failed to deserialize individual profile item: {}. Item: {}", profile.error(),
             item_quote(item));
        dropped = true;
        continue;
      }
      profiles.push_back(std::move(*profile));
    }
    // Set once after the loop, however many items were dropped. The readable profiles are still
    // returned, but the next save would write a file without the dropped ones, so the file store
    // has to know.
    if (dropped) file.mark_incomplete("a profile could not be read");
    return profiles;
  }
};

std::shared_ptr<ProfileStore> ProfileStore::load_profiles(const fs::path& data_dir, ProfileStoreOptions options) {
  // The store is built with an empty list first, because the loader must read through the store's
  // own file_: the incomplete mark has to sit on the same object that later does the saving.
  auto store = std::make_shared<ProfileStore>(data_dir / kProfilesFileName, std::vector<AddonProfile>{},
                                              std::move(options));
  // Before the store is shared: no lock needed.
  store->profiles_ = ProfileStoreLoader::read(store->file_);
  return store;
}

// Takes the list as given and does not read the file; load_profiles does that. The random source
// is held as a plain pointer, so one passed in must outlive the store.
ProfileStore::ProfileStore(fs::path file, std::vector<AddonProfile> profiles, ProfileStoreOptions options)
    : file_(std::move(file),
            JsonFileStoreOptions{
                .log_tag = "[ProfileStore]", .layout = json::Layout::indented, .order = json::KeyOrder::sorted},
            std::move(options.fs)),
      clock_(options.clock ? std::move(options.clock) : system_clock()),
      random_(options.random ? options.random : &system_random()),
      profiles_(std::move(profiles)) {}

// ------------------------------------------------------------------ operations

std::string ProfileStore::now_text() const { return format_rfc3339_millis(clock_->now()); }

// With a previous time of 5000 ms and a clock at 3000 the result is 5001; with the clock at 9000
// it is 9000. A previous value of zero or less is ignored, and the test against the maximum keeps
// after + 1 from overflowing.
std::string ProfileStore::later_than(std::string_view previous) const {
  const std::int64_t now = unix_millis(clock_->now());
  const std::int64_t after = sync::parse_timestamp_millis(previous);
  if (after > 0 && after < std::numeric_limits<std::int64_t>::max() && after + 1 > now)
    return format_rfc3339_millis(from_unix_millis(after + 1));
  return format_rfc3339_millis(from_unix_millis(now));
}

std::string ProfileStore::new_id() { return new_uuid_v4(*random_); }

std::uint32_t ProfileStore::random_seed() {
  std::array<unsigned char, 4> bytes{};
  random_->fill(bytes);
  // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would not
  // fit a signed int. The bytes 01 02 03 04 give 0x01020304.
  return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
         (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

Status ProfileStore::save() {
  // The lock is taken inside the callback, so the list is read when the file store asks for it,
  // not when save() was called. It is released when the callback returns.
  return file_.save_latest([this] {
    Json file = Json::object();
    std::lock_guard lock(mutex_);
    file["profiles"] = json::encode(profiles_);
    return file;
  });
}

std::vector<AddonProfile> ProfileStore::list_profiles() const {
  std::lock_guard lock(mutex_);
  return profiles_;
}

Result<AddonProfile> ProfileStore::create_addon_profile(std::string_view name, std::string_view description,
                                                        std::vector<ProfilePackRef> packs,
                                                        std::optional<std::uint32_t> icon_seed) {
  AddonProfile profile;
  // Read once, so that a new profile has equal creation and update times.
  const std::string now = now_text();
  profile.id = new_id();
  profile.name = normalised_name(name);
  profile.description = text::trim(description);
  profile.packs = std::move(packs);
  profile.created_at = now;
  profile.updated_at = now;
  // Tests for presence, not value, so a given seed of 0 is kept.
  profile.icon_seed = icon_seed ? *icon_seed : random_seed();
  {
    std::lock_guard lock(mutex_);
    profiles_.push_back(profile);
  }
  if (auto saved = save(); !saved) return fail(saved.error());
  return profile;
}

Result<std::optional<AddonProfile>> ProfileStore::update_addon_profile(std::string_view id,
                                                                       const ProfileUpdates& updates) {
  std::optional<AddonProfile> changed;
  {
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find(profiles_, id, &AddonProfile::id);
    if (found == profiles_.end()) return std::optional<AddonProfile>{};
    // The edits go to a copy, so the stored profile keeps its old state until the assignment at
    // the end. An update with no members set still moves updated_at and is saved.
    AddonProfile profile = *found;
    if (updates.name) profile.name = normalised_name(*updates.name);
    if (updates.description) profile.description = text::trim(*updates.description);
    if (updates.packs) profile.packs = *updates.packs;
    if (updates.icon_seed) profile.icon_seed = *updates.icon_seed;
    // Later than the version it replaces, even when this computer's clock is behind the one that
    // wrote it, so that the edit is not taken for an older state elsewhere.
    profile.updated_at = later_than(found->updated_at);
    *found = profile;
    changed = std::move(profile);
  }
  if (auto saved = save(); !saved) return fail(saved.error());
  return changed;
}

Result<std::optional<AddonProfile>> ProfileStore::delete_addon_profile(std::string_view id) {
  std::optional<AddonProfile> removed;
  {
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find(profiles_, id, &AddonProfile::id);
    if (found == profiles_.end()) return removed;
    // Moved out before the erase, which invalidates the iterator. The remaining profiles keep
    // their order.
    removed = std::move(*found);
    profiles_.erase(found);
  }
  if (auto saved = save(); !saved) return fail(saved.error());
  return removed;
}

Result<std::optional<AddonProfile>> ProfileStore::duplicate_addon_profile(std::string_view id) {
  const std::string now = now_text();
  std::string copy_id = new_id();
  std::optional<AddonProfile> copy;
  {
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find(profiles_, id, &AddonProfile::id);
    if (found == profiles_.end()) return std::optional<AddonProfile>{};
    AddonProfile profile = *found;
    profile.id = std::move(copy_id);
    // Appended to the stored name without looking for an earlier suffix, so copying "Base (Copy)"
    // gives "Base (Copy) (Copy)".
    profile.name += kCopySuffix;
    profile.created_at = now;
    profile.updated_at = now;
    // The copy always carries a seed, the one its source's icon is drawn from.
    if (!profile.icon_seed) profile.icon_seed = icon_seed_from_id(found->id);
    // The source must not be used through found after this, because push_back may reallocate the
    // vector. The seed above is taken from found->id since profile.id already holds the new id.
    profiles_.push_back(profile);
    copy = std::move(profile);
  }
  if (auto saved = save(); !saved) return fail(saved.error());
  return copy;
}

namespace {

// Ids, seeds and timestamps pass through untouched; in particular updated_at is not moved, so
// normalising does not look like a newer edit.
void normalise_synced(std::vector<AddonProfile>& profiles) {
  for (auto& profile : profiles) {
    profile.name = normalised_name(profile.name);
    profile.description = text::trim(profile.description);
    for (auto& pack : profile.packs)
      if (pack.version.empty()) pack.version = {1, 0, 0};
  }
}

}  // namespace

Status ProfileStore::replace_all_profiles(std::vector<AddonProfile> profiles) {
  normalise_synced(profiles);
  {
    std::lock_guard lock(mutex_);
    profiles_ = std::move(profiles);
  }
  return save();
}

Status ProfileStore::update_all_profiles(
    const std::function<std::optional<std::vector<AddonProfile>>(const std::vector<AddonProfile>&)>& decide) {
  {
    std::lock_guard lock(mutex_);
    // Runs with mutex_ held: decide must not call back into this store, which would deadlock, and
    // must not keep the reference after it returns.
    auto replacement = decide(profiles_);
    if (!replacement) return ok();
    normalise_synced(*replacement);
    profiles_ = std::move(*replacement);
  }
  return save();
}

}  // namespace tessaline
