#pragma once

// The add-on profiles: named lists of packs kept in addon-profiles.json in the data folder.
//
// Every change is made to the list in memory under the store's lock; the file is written after
// the lock is released, through addon-profiles.json.tmp and a rename. Saves of the file run one
// at a time and each writes the newest list, so concurrent changes never land out of order. A
// failed save keeps the change in memory; the next successful save stores it. A file that did
// not load completely is copied to addon-profiles.json.corrupt before it is first overwritten.
//
// The store queues no sync operations and sends no events: the profile commands do both.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/profile_records.hpp"
#include "support/file_store.hpp"
#include "support/ids.hpp"
#include "support/json.hpp"
#include "support/result.hpp"
#include "support/time.hpp"

namespace tessaline {

inline constexpr std::string_view kProfilesFileName = "addon-profiles.json";

// The changes of one update; absent values stay as they are. A seed cannot be removed.
struct ProfileUpdates {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::vector<ProfilePackRef>> packs;
  std::optional<std::uint32_t> icon_seed;
  bool operator==(const ProfileUpdates&) const = default;
};

// The `updates` argument of profiles_update, read leniently: any JSON value; a member of the
// wrong type counts as absent, and the packs only count when every element reads as a stored
// pack reference.
ProfileUpdates read_profile_updates(const Json& value);

// The icon seed of a profile without one: 32-bit FNV-1a over the id's UTF-16 code units (the
// interface draws the same icon from the id).
std::uint32_t icon_seed_from_id(std::string_view id);

struct ProfileStoreOptions {
  std::shared_ptr<StoreFileSystem> fs;  // the real file system when null
  std::shared_ptr<Clock> clock;         // the system clock when null
  RandomSource* random = nullptr;       // the system's generator when null
};

class ProfileStore {
 public:
  // Reads <data_dir>/addon-profiles.json; never fails. The readable profiles load; what could
  // not be read is logged.
  static std::shared_ptr<ProfileStore> load_profiles(const std::filesystem::path& data_dir,
                                                     ProfileStoreOptions options = {});

  const std::filesystem::path& file() const { return file_.file(); }

  std::vector<AddonProfile> list_profiles() const;

  // The new profile, appended at the end; or the save's error (the profile stays in the list).
  Result<AddonProfile> create_addon_profile(std::string_view name, std::string_view description,
                                            std::vector<ProfilePackRef> packs, std::optional<std::uint32_t> icon_seed);
  // The changed profile; nothing when no profile has the id (nothing saved); or the save's error.
  // Its updatedAt is the later of now and the old updatedAt plus 1 ms.
  Result<std::optional<AddonProfile>> update_addon_profile(std::string_view id, const ProfileUpdates& updates);
  // The removed profile; nothing when no profile has the id; or the save's error.
  Result<std::optional<AddonProfile>> delete_addon_profile(std::string_view id);
  // The copy, appended at the end; nothing when no profile has the id; or the save's error.
  Result<std::optional<AddonProfile>> duplicate_addon_profile(std::string_view id);
  // Cloud sync's merged list, normalised (names, descriptions, empty versions), in its order.
  Status replace_all_profiles(std::vector<AddonProfile> profiles);
  // Reads the list and replaces it with what `decide` returns (normalised as above; nothing keeps
  // the list) in one hold of the store's lock, so that no change made in between is lost. Saves
  // after the lock is released; a list left as it was is not saved.
  Status update_all_profiles(
      const std::function<std::optional<std::vector<AddonProfile>>(const std::vector<AddonProfile>&)>& decide);

  ProfileStore(std::filesystem::path file, std::vector<AddonProfile> profiles, ProfileStoreOptions options);
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

 private:
  friend struct ProfileStoreLoader;

  std::string now_text() const;
  // The later of now and `previous` plus 1 ms (now when `previous` does not read).
  std::string later_than(std::string_view previous) const;
  std::string new_id();
  std::uint32_t random_seed();
  // Writes the newest list; call without the lock.
  Status save();

  JsonFileStore file_;
  std::shared_ptr<Clock> clock_;
  RandomSource* random_;

  mutable std::mutex mutex_;
  std::vector<AddonProfile> profiles_;
};

}  // namespace tessaline
