#pragma once

// How much of the disk a restore may take at once. Items are staged (their archive downloaded
// and unpacked, or their files written) in the restore's temporary folder while it has room for
// them, several side by side only as far as the free space allows; an item larger than the
// temporary folder can ever hold is staged beside its target, on the game folder's own file
// system. Each item reserves what its recorded sizes say it takes before it starts and gives it
// back once it is placed.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tessaline::backup {

// The file system holding a folder, and the bytes free on it for this user.
struct FolderSpace {
  std::uint64_t device = 0;
  std::uint64_t free = 0;
};
// What a restore learns of a folder's file system; none when it cannot tell.
using FolderSpaceProbe = std::function<std::optional<FolderSpace>(const std::filesystem::path&)>;
// The folder's own file system, or that of its nearest existing parent.
std::optional<FolderSpace> folder_space(const std::filesystem::path& folder);

class SpaceGate {
 public:
  enum class Place { temporary, beside_target };
  struct Need {
    std::uint64_t staging = 0;  // while staged: archive and unpacked files
    std::uint64_t placed = 0;   // in place on the target's file system, when staged elsewhere
  };

  class Grant {
   public:
    Grant(Grant&& other) noexcept;
    Grant& operator=(Grant&& other) noexcept;
    Grant(const Grant&) = delete;
    Grant& operator=(const Grant&) = delete;
    ~Grant() { release(); }

    Place place() const { return place_; }
    // Whether another item held space at some moment while this one did: a lack of space then
    // may be theirs.
    bool crowded() const;
    void release();

   private:
    friend class SpaceGate;
    struct Held;
    Grant(SpaceGate* gate, std::shared_ptr<Held> held, Place place) : gate_(gate), held_(std::move(held)), place_(place) {}
    SpaceGate* gate_ = nullptr;
    std::shared_ptr<Held> held_;
    Place place_ = Place::temporary;
  };

  // A probe left empty reads the file systems themselves.
  SpaceGate(FolderSpaceProbe probe, std::filesystem::path temp_folder);

  // Waits its turn (requests are served in the order they come) until the item can start: in
  // the temporary folder while that has room, else beside the target (`target_base`) once the
  // temporary folder, with nothing else of this restore in it, would still be too small. With
  // `alone` it also waits until no other item holds space; with `beside_only` the temporary
  // folder is not considered. None when the item fits nowhere even with nothing else staged.
  std::optional<Grant> acquire(const std::filesystem::path& target_base, Need need, bool alone = false,
                               bool beside_only = false);

 private:
  std::optional<FolderSpace> probe(const std::filesystem::path& folder) const;
  void give_back(Grant::Held& held);

  FolderSpaceProbe probe_;
  std::filesystem::path temp_folder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
  std::map<std::uint64_t, std::uint64_t> reserved_;  // device → bytes
  std::map<Grant::Held*, std::shared_ptr<Grant::Held>> holders_;
};

}  // namespace tessaline::backup
